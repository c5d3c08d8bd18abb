// SPDX-License-Identifier: MIT
// The pick lists: one pop-up list engine (a framed box over the text page, a highlight bar
// moved by keys, initial letters and the mouse, the covered cells put back afterwards) and its
// two users, the string list `pickstr` and the file list `pickf`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"
#include "picklist/memblock.h"
#include "render/text.h"

namespace kib {

// How every pick list looks and behaves; one constant record for the whole program.
struct PickSettings {
  std::uint8_t NormalAttr = 0x07;  // the box's inside and the items not under the bar
  std::uint8_t BarAttr = 0x70;     // the whole field of the current item
  std::uint8_t FrameAttr = 0x0F;
  std::uint8_t HotAttr = 0x0F;        // the hot letter of items not under the bar
  std::uint8_t FrameStyle = 0xFF;     // FFh double line, 00h single line, else that character
  std::uint16_t ExitScanCode = 0;     // an extended key with this scan code ends the pick
  std::uint16_t SelectOnLetter = 0;   // non-zero: a letter that moves the bar also chooses
  std::uint16_t BottomRowOffset = 1;  // the lowest row a box may use is R - BottomRowOffset
};

inline constexpr std::uint8_t kDoubleFrame = 0xFF;
inline constexpr std::uint8_t kSingleFrame = 0x00;

// Which BIOS keyboard services the pick lists read keys with.
enum class KeyboardServices : std::uint8_t { kUndetermined, kStandard, kEnhanced };

// The pick lists' program-wide record.
struct PickListState {
  explicit PickListState(const PickSettings& settings = {}) : Settings(settings) {}

  const PickSettings Settings;
  // Worked out once per run, on the first key check that finds the keyboard buffer empty.
  KeyboardServices KeyboardKind = KeyboardServices::kUndetermined;
  // 0: no mouse takes part in the pick; otherwise the driver's button count.
  std::uint8_t MouseButtons = 0;
};

// What the pick lists work with: the machine, the memory blocks' set-up state, their record.
struct PickContext {
  Console& console;
  MemoryState& memory;
  PickListState& picks;
};

// The result of a pick: 13 ENTER, 27 ESC, 3 Ctrl-C, 256 x the button mask for a click, the
// scan code for ExitScanCode (0 for Ctrl-Break); 0 also when a list had nothing to show.
namespace pick_key {
inline constexpr KeyWord kNone = 0;
inline constexpr KeyWord kCtrlC = 3;
inline constexpr KeyWord kEnter = 13;
inline constexpr KeyWord kEscape = 27;
}  // namespace pick_key

// --- Screen geometry ---

// The text page as the BIOS data area describes it.
struct ScreenGeometry {
  std::uint16_t R;    // rows: the byte at 0040:0084h plus 1 when above 10, else 25
  std::uint16_t C;    // columns: the byte at 0040:004Ah
  bool monochrome;    // equipment byte bits 4 and 5 both set: the page at B000h
  bool retrace_wait;  // a colour adapter without an active EGA or VGA: wait to avoid snow
};
ScreenGeometry read_geometry(BiosData& bios);

// A cell position; it may lie off the page, where nothing is drawn.
struct CellPos {
  std::int16_t row;
  std::int16_t col;
};

// --- The box ---

// The box's edges, inclusive, frame included. A box too large for the screen reaches past
// its edges; only its cells on the page are saved, blanked and framed.
struct PickBox {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

// Where a box of `inner_width` columns (the item field and a blank column either side) and
// `n` item rows goes for the 1-based row and column places of its corner (0 counts as 1, 255
// centres).
PickBox place_pick_box(const PickSettings& settings, const ScreenGeometry& geometry,
                       std::uint8_t row_place, std::uint8_t col_place, std::uint16_t inner_width,
                       std::uint16_t n);

struct OpenedPickBox {
  PickBox box;
  CellPos first_interior;                   // (top + 1, left + 1)
  std::optional<std::uint16_t> ScreenSave;  // the block holding the covered cells, if granted
};

// Places the box; when a ScreenSave block is granted, copies the covered cells into it, blanks
// the box and draws its frame. Without one, the screen is left as it is.
OpenedPickBox open_pick_box(PickContext& ctx, std::uint8_t row_place, std::uint8_t col_place,
                            std::uint16_t inner_width, std::uint16_t n);
// Copies the saved cells back over the box and releases the ScreenSave block.
void close_pick_box(PickContext& ctx, const PickBox& box, std::uint16_t screen_save);

// --- The pick ---

// The running state of one pick. Between events top <= current < top + V <= N.
struct PickState {
  std::uint16_t N;
  std::uint16_t Wd;
  std::uint16_t current;
  std::uint16_t top;
  std::uint16_t V;  // item rows shown, 1 to N
  CellPos first_text;
  std::uint16_t R;
  std::uint16_t C;
};

enum class PickEventKind : std::uint8_t {
  kOrdinary,  // value: the ASCII code
  kExtended,  // value: the scan code
  kEnds,      // value: the key word with which the pick ends (Ctrl-C, a click)
};

struct PickEvent {
  PickEventKind kind;
  std::uint16_t value;
};

// What handling an event did: ended the pick with `key`, or changed the list (`redraw`).
struct PickStep {
  bool ends;
  KeyWord key;
  bool redraw;
};

// The first letter "A" to "Z" of an item's text (its bytes up to the first NUL), if any.
std::optional<std::uint8_t> hot_letter(std::span<const std::uint8_t> record);

// The state at the start of a pick over `n` items of `wd` bytes whose first text cell is
// `first_text`, with the bar on `initial` (clamped to 0 to n - 1).
PickState start_pick(const PickSettings& settings, const ScreenGeometry& geometry, std::uint16_t n,
                     std::uint16_t wd, CellPos first_text, std::int16_t initial);
// Applies one event: moves the bar, searches by letter, or ends the pick.
PickStep handle_pick_event(PickState& state, const PickSettings& settings,
                           std::span<const std::uint8_t> table, PickEvent event);

// Waits for a key or a mouse event. Keys come first; the mouse is read only when no key is
// waiting and a mouse takes part in the pick.
PickEvent read_pick_event(PickContext& ctx);
// Resets the mouse driver when no mouse is known yet, then hides the pointer and centres it.
void enable_mouse(PickContext& ctx);

struct PickResult {
  KeyWord key;
  std::uint16_t current;
};

// Runs a pick over the ItemTable `table` (n records of wd bytes) until an ending key or click.
PickResult run_pick(PickContext& ctx, std::span<const std::uint8_t> table, std::uint16_t n,
                    std::uint16_t wd, CellPos first_text, std::int16_t initial);

// --- The two lists ---

// A pick over `strings` up to the first empty one. `choice` is the bar's item on entry and
// the item under the bar afterwards; `key` the key word. With nothing to list or no memory
// for the table, nothing is shown, `choice` is left alone, `key` is 0 and false is returned.
bool pickstr(PickContext& ctx, std::span<const Text> strings, const std::int16_t& row_place,
             const std::int16_t& col_place, std::int16_t& choice, KeyWord& key);

// The directory entries matching a mask, in directory order, 12 bytes each.
struct NameTable {
  std::uint16_t segment;
  std::uint16_t N;
};
inline constexpr std::uint16_t kNameBytes = 12;
inline constexpr std::uint16_t kMostNames = 5461;  // 12 x 5,461 bytes stay within 65,535

// Gathers the names that `mask` and `attribute` find (the entry "." left out), at most
// kMostNames of them; nothing when none matches or the table cannot be had.
std::optional<NameTable> collect_names(PickContext& ctx, const Text& mask, std::uint16_t attribute);

// A pick over the matching names, the bar on the first, or on the name `start_on` when it is
// listed. `name` becomes the name under the bar whatever the key; with nothing to list (or no
// memory) nothing is shown, `name` is left alone and `key` is 0.
void pickf(PickContext& ctx, const Text& mask, const std::uint16_t& attribute,
           const std::int16_t& row_place, const std::int16_t& col_place, Text& name, KeyWord& key,
           std::string_view start_on = {});

}  // namespace kib
