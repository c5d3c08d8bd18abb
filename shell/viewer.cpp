// SPDX-License-Identifier: MIT
#include "shell/viewer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "ansi/sequence_grammar.h"
#include "sauce/sauce.h"
#include "shell/binary_picture.h"

namespace kib {
namespace {

constexpr std::int16_t kEscape = 27;
constexpr int kLastRow = kScreenRows - 1;

void reset_for_new_file(Viewer& viewer) {
  RenderState& rs = viewer.render;
  start_file_colours(viewer.escape);
  viewer.stored_colours.clear();
  rs.TextAttr = kNormalAttr;
  rs.CursorRow = 0;
  rs.CursorCol = 0;
  rs.ScrollbackUsed = 0;
  rs.PageLineCount = 0;
  rs.ScrollbackPos = viewer.scrollback_store().size;
  viewer.viewing.PaletteShown = false;
}

void open_view_file(Viewer& viewer) {
  std::uint16_t handle = 0;
  const DosError error =
      viewer.console.files.open(viewer.viewing.FileName.data(), kReadAccess, handle);
  if (error == dos_error::kNone) {
    viewer.render.FileStatus = file_status::kOk;
    viewer.ViewFile = ViewFileRef{handle, true};
  } else {
    viewer.render.FileStatus = static_cast<std::int16_t>(error);
  }
}

// A file whose trailer asks for iCE colours is drawn, and viewed, with bit 7 as a bright
// background; every other file with bit 7 blinking.
void choose_bit7_for_view_file(Viewer& viewer) {
  const SauceInfo* sauce =
      viewer.ViewFile.open ? viewer.console.files.sauce_of(viewer.ViewFile.handle) : nullptr;
  const bool ice = sauce != nullptr && sauce_wants_ice(sauce->record);
  viewer.console.screen.set_bit7(ice ? Bit7::kBrightBackground : Bit7::kBlink);
}

// The glyphs look as the view file's trailer asks; a picture with a font of its own changes
// the look again once it is read.
void choose_glyph_look_for_view_file(Viewer& viewer) {
  const SauceInfo* sauce =
      viewer.ViewFile.open ? viewer.console.files.sauce_of(viewer.ViewFile.handle) : nullptr;
  viewer.console.screen.set_glyph_look(glyph_look_of(sauce, std::nullopt));
}

// A wide picture's own width: what its trailer says, when that is more than 80 columns, at
// most kMaxScreenCols.
int columns_of(const SauceInfo* sauce) {
  const int columns = sauce != nullptr ? sauce_text_columns(sauce->record) : 0;
  return std::clamp(columns, kScreenCols, kMaxScreenCols);
}

// The page takes the width asked for every file, else the view file's own.
void choose_columns_for_view_file(Viewer& viewer) {
  const SauceInfo* sauce =
      viewer.ViewFile.open ? viewer.console.files.sauce_of(viewer.ViewFile.handle) : nullptr;
  const int columns = viewer.viewing.Columns != 0 ? viewer.viewing.Columns : columns_of(sauce);
  set_page_columns(viewer, columns);
}

// An ESC has been read: a sequence when "[" follows, a string when "]" does, else both bytes
// are drawn as characters. Returns false when the file ended after the ESC.
bool handle_escape(Viewer& viewer) {
  RenderState& rs = viewer.render;
  read_byte(viewer);
  if (rs.FileStatus != file_status::kOk) {
    rs.CurChar = kEscape;
    put_char(viewer);
    return false;
  }
  if (rs.CurChar == kControlSequenceOpener) {
    viewer.escape.EscParamCount = 0;
    parse_escape(viewer);
    return true;
  }
  if (rs.CurChar == kOsStringOpener) {
    skip_os_string(viewer);
    return true;
  }
  const std::int16_t kept = rs.CurChar;
  rs.CurChar = kEscape;
  put_char(viewer);
  rs.CurChar = kept;
  put_char(viewer);
  return true;
}

// Every byte but the four the loop treats otherwise: CR, LF and Ctrl-Z, which put_char does
// not draw, and ESC, which may start a sequence. All four lie below 28.
constexpr std::uint32_t kNotGlyphs =
    1u << kCarriageReturn | 1u << kLineFeed | 1u << kCtrlZ | 1u << kEscape;
constexpr bool is_glyph(std::uint8_t byte) {
  return byte > kEscape || ((kNotGlyphs >> byte) & 1) == 0;
}

// Little-endian machines find glyph runs and draw cells eight bytes at a time.
constexpr bool kWordWise = std::endian::native == std::endian::little;

std::uint64_t load_word(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// How many of the eight bytes of `word`, first in memory first, come before one below 28. A
// byte's flag is set by a borrow only from a byte below it, so the lowest flag is exact.
int bytes_before_one_below_28(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const std::uint64_t flags = (word - kOnes * 28) & ~word & kHighBits;
  return std::countr_zero(flags) / 8;  // 8 when there is none
}

// How many bytes from `from` on, up to `limit`, are glyphs; `end` is the end of what may be
// read.
std::ptrdiff_t glyph_run(const std::uint8_t* from, const std::uint8_t* limit,
                         const std::uint8_t* end) {
  const std::uint8_t* at = from;
  if constexpr (kWordWise) {
    while (at < limit && end - at >= 8) {
      const int before = bytes_before_one_below_28(load_word(at));
      at += before;
      if (before == 8) continue;
      if (at >= limit || !is_glyph(*at)) return std::min(at, limit) - from;
      ++at;  // a control code drawn as a glyph
    }
    at = std::min(at, limit);
  }
  while (at != limit && is_glyph(*at)) ++at;
  return at - from;
}

// Four glyphs as four cells: each glyph in the low byte of a 16-bit lane, `attrs` above it.
std::uint64_t cells_of(std::uint32_t four_glyphs, std::uint64_t attrs) {
  std::uint64_t cells = four_glyphs;
  cells = (cells | cells << 16) & 0x0000FFFF0000FFFF;
  cells = (cells | cells << 8) & 0x00FF00FF00FF00FF;
  return cells | attrs;
}

// Of 16 bytes of cells, the first 2 x n for n = 0 to 8, as masks of the low and high eight.
constexpr std::array<std::uint64_t, 9> kLowCells = {
    0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFF, ~0ULL, ~0ULL, ~0ULL, ~0ULL, ~0ULL};
constexpr std::array<std::uint64_t, 9> kHighCells = {
    0, 0, 0, 0, 0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFF, ~0ULL};

// Cells for `count` glyphs from `glyphs` on, all in `attr`. A short run whose eight glyph
// bytes and 16 cell bytes can all be reached is drawn without a branch on its length: the
// cells past it are written back as they were.
void draw_glyphs(std::uint8_t* cell, const std::uint8_t* glyphs, std::ptrdiff_t count,
                 std::uint8_t attr, bool eight_reachable) {
  std::ptrdiff_t i = 0;
  if constexpr (kWordWise) {
    const std::uint64_t attrs = 0x0100010001000100 * std::uint64_t{attr};
    std::uint32_t four[2];
    if (count <= 8 && eight_reachable) {
      std::memcpy(four, glyphs, sizeof four);
      const std::uint64_t low_mask = kLowCells[count];
      const std::uint64_t high_mask = kHighCells[count];
      const std::uint64_t low =
          (cells_of(four[0], attrs) & low_mask) | (load_word(cell) & ~low_mask);
      const std::uint64_t high =
          (cells_of(four[1], attrs) & high_mask) | (load_word(cell + 8) & ~high_mask);
      std::memcpy(cell, &low, sizeof low);
      std::memcpy(cell + 8, &high, sizeof high);
      return;
    }
    // Four at a time, the last four ending with the run even where they overlap the others.
    if (count >= 4) {
      for (;; i += 4) {
        if (count - i < 4) i = count - 4;
        std::memcpy(four, glyphs + i, sizeof four[0]);
        const std::uint64_t cells = cells_of(four[0], attrs);
        std::memcpy(cell + 2 * i, &cells, sizeof cells);
        if (i + 4 == count) return;
      }
    }
  }
  for (; i < count; ++i) {
    cell[2 * i] = glyphs[i];
    cell[2 * i + 1] = attr;
  }
}

// A burst of the byte loop: as many of its steps as the read-ahead holds the bytes for and the
// keyboard will answer "no key" to, with the render state in local variables. Each step is one
// poll and what the ordinary path would read after it: a run of glyphs up to the row's end, a
// carriage return and the byte it swallows, a line feed, Ctrl-Z, ESC and a glyph, a whole
// ESC "[" sequence or a whole ESC "]" string. The state goes back to its records before anything
// that may look at it (the line advance, every command, the burst's end). Anything else is left to
// the ordinary path.
class Burst {
 public:
  Burst(Viewer& viewer, std::span<const std::uint8_t> ahead, int quiet)
      : viewer_(viewer),
        rs_(viewer.render),
        begin_(ahead.data()),
        end_(begin_ + ahead.size()),
        next_(begin_),
        granted_(quiet),
        quiet_(quiet),
        polls_(quiet),
        col_(rs_.CursorCol),
        attr_(rs_.TextAttr),
        cur_(rs_.CurChar),
        last_col_(viewer.page().shape().last_col()),
        page_end_(viewer.page().end()),
        cell_(viewer.page().cell(rs_.CursorRow, col_)),
        sequences_end_(rs_.DisplaySpeed > 0 ? begin_ : last_sequence_end(begin_, end_)),
        colours_(colour_state(viewer.escape)),
        second_path_(second_path_bytes(!colours_.pair.empty())),
        plain_(pen_and_plane_plain()) {}

  // Takes the steps; false when not one could be taken.
  bool run() {
    while (polls_ > 0 && next_ != end_) {
      const Step step = take_step();
      if (step == Step::kLeft) break;
      if (step == Step::kBurstDone) return true;
    }
    if (polls_ == granted_) return false;
    write_back();
    return true;
  }

 private:
  // kTaken: go on; kLeft: this step is the ordinary path's; kBurstDone: the state is back in
  // its records and the burst is over.
  enum class Step { kTaken, kLeft, kBurstDone };

  // Just past the last byte that is neither a digit nor ";": every ordinary sequence that
  // starts before it ends at it or earlier. While a display speed is set, every sequence is
  // the ordinary path's, which waits after it.
  static const std::uint8_t* last_sequence_end(const std::uint8_t* begin, const std::uint8_t* end) {
    while (end != begin && continues_parameters(end[-1])) --end;
    return end;
  }

  // Classic art draws no colours of its own onto a plane that has none: its cells need no
  // second write.
  bool pen_and_plane_plain() { return colours_.pair.empty() && viewer_.colours().clear(); }

  // The pair's colours for the `count` cells from column `col` of the burst's row on.
  void colour_drawn_cells(std::int16_t col, std::ptrdiff_t count) {
    if (plain_) return;
    viewer_.colours().set_in_row(rs_.CursorRow, col, static_cast<int>(count), colours_.pair);
  }

  // The bytes that are no glyph, most often met first: ESC, CR, LF, Ctrl-Z.
  Step take_step() {
    const std::uint8_t byte = *next_;
    if (is_glyph(byte)) return draw_glyph_run();
    if (byte == kEscape) {
      if (end_ - next_ < 2) return Step::kLeft;
      if (next_[1] == kControlSequenceOpener) return perform_sequence();
      if (next_[1] == kOsStringOpener) return skip_os_string();
      return draw_escape_and_byte();
    }
    if (byte == kCarriageReturn) {
      return end_ - next_ < 2 ? Step::kLeft : end_line_at_carriage_return();
    }
    if (byte == kLineFeed) return end_line_at_line_feed();
    return skip_ctrl_z();
  }

  // Glyphs up to the row's end, the polls left or the read-ahead's end.
  Step draw_glyph_run() {
    const std::ptrdiff_t room =
        std::min<std::ptrdiff_t>({last_col_ + 1 - col_, polls_, end_ - next_});
    const std::ptrdiff_t drawn = 1 + glyph_run(next_ + 1, next_ + room, end_);
    const bool eight_reachable = end_ - next_ >= 8 && page_end_ - cell_ >= 16;
    draw_glyphs(cell_, next_, drawn, static_cast<std::uint8_t>(attr_), eight_reachable);
    cell_ += 2 * drawn;
    colour_drawn_cells(col_, drawn);
    next_ += drawn;
    cur_ = next_[-1];
    col_ = static_cast<std::int16_t>(col_ + drawn);
    polls_ -= static_cast<int>(drawn);
    return col_ > last_col_ ? end_line() : Step::kTaken;
  }

  Step skip_ctrl_z() {
    cur_ = kCtrlZ;
    ++next_;
    --polls_;
    return Step::kTaken;
  }

  // The byte after a carriage return goes with it, whatever it is.
  Step end_line_at_carriage_return() {
    cur_ = next_[1];
    next_ += 2;
    --polls_;
    return end_line();
  }

  Step end_line_at_line_feed() {
    cur_ = kLineFeed;
    ++next_;
    --polls_;
    return end_line();
  }

  // ESC "]" and a whole string, when it ends within the read-ahead.
  Step skip_os_string() {
    const std::uint8_t* const first = next_ + 2;
    OsString string;
    const std::size_t taken = string.feed({first, end_});
    if (!string.ended()) return Step::kLeft;
    next_ = first + taken;
    cur_ = next_[-1];
    --polls_;
    return Step::kTaken;
  }

  // ESC and a byte that opens nothing: both drawn, within the row.
  Step draw_escape_and_byte() {
    const std::uint8_t second = next_[1];
    if (col_ > last_col_ - 2 || second == kCarriageReturn || second == kLineFeed) {
      return Step::kLeft;
    }
    draw_cell(kEscape);
    if (second != kCtrlZ) draw_cell(second);
    cur_ = second;
    next_ += 2;
    --polls_;
    return Step::kTaken;
  }

  void draw_cell(std::uint8_t glyph) {
    cell_[0] = glyph;
    cell_[1] = static_cast<std::uint8_t>(attr_);
    cell_ += 2;
    colour_drawn_cells(col_, 1);
    ++col_;
  }

  // ESC "[" and a whole ordinary sequence. Only one that starts before the last byte that
  // would end it is taken, so it ends within the read-ahead.
  Step perform_sequence() {
    const std::uint8_t* const first = next_ + 2;
    if (first >= sequences_end_ || opens_private_sequence(*first)) {
      return Step::kLeft;
    }
    // The parameters go to slots of the step's own: a colour command leaves EscParams as
    // they are between sequences, all 0, and only the count to be stored.
    EscParamSlots params;
    std::int16_t count = 0;
    ControlSequence sequence(params, count);
    ClassicColourFold classic(colours_.packed, second_path_);
    next_ = sequence.feed_whole(first, classic);
    cur_ = sequence.command();
    --polls_;
    viewer_.escape.EscParamCount = count;
    // The colour commands look at nothing the burst holds and keep it on its row; every
    // other command may look at the cursor or move it.
    if (cur_ == kColourCommand) {
      set_colours(params, count, classic);
      return Step::kTaken;
    }
    if (cur_ == kTrueColourCommand) {
      set_true_colour(params, count);
      return Step::kTaken;
    }
    write_back();
    EscapeState& es = viewer_.escape;
    std::copy_n(params.begin() + 1, std::min<int>(count, kEscParamSlots), es.EscParams.begin() + 1);
    perform_command(viewer_, cur_);
    clear_params(es);
    return Step::kBurstDone;
  }

  // Classic values have done all they do as they were read; the others take the slots.
  void set_colours(const EscParamSlots& params, std::int16_t count,
                   const ClassicColourFold& classic) {
    if (classic.complete()) [[likely]] {
      colours_.packed = classic.packed();
    } else {
      const bool pair_set = apply_colour_parameters(colours_, params, count);
      second_path_ = second_path_bytes(pair_set);
      // A colour command leaves the plane as it is: a clear one needs no second look.
      plain_ = !pair_set && (plain_ || viewer_.colours().clear());
    }
    attr_ = colours_.packed;
    colours_set_ = true;
  }

  // "t" can only give the pair a colour, never take one away.
  void set_true_colour(const EscParamSlots& params, std::int16_t count) {
    apply_true_colour(colours_.pair, params, count);
    const bool pair_set = !colours_.pair.empty();
    second_path_ = second_path_bytes(pair_set);
    plain_ = plain_ && !pair_set;
    colours_set_ = true;
  }

  Step end_line() {
    write_back();
    new_line(viewer_);
    return Step::kBurstDone;
  }

  // Inline wherever it is called, so that nothing takes the burst's address and its state
  // can stay in registers.
  [[gnu::always_inline]] void write_back() {
    rs_.CursorCol = col_;
    rs_.TextAttr = attr_;
    rs_.CurChar = cur_;
    if (colours_set_) store_colour_state(viewer_.escape, colours_);
    viewer_.files.take_read_ahead(static_cast<std::size_t>(next_ - begin_));
    begin_ = next_;
    // The polls leave ViewKey and ExtendedKey as they are: the drawing always ends on a poll
    // of the ordinary path, which empties them, and nothing looks at them before.
    viewer_.console.keyboard.use_quiet_polls(quiet_ - polls_);
    quiet_ = polls_;
  }

  Viewer& viewer_;
  RenderState& rs_;
  const std::uint8_t* begin_;  // the first byte not yet handed back as read
  const std::uint8_t* const end_;
  const std::uint8_t* next_;
  const int granted_;  // the quiet polls the keyboard promised
  int quiet_;          // of those, the ones not yet handed back as used
  int polls_;
  std::int16_t col_;
  std::int16_t attr_;
  std::int16_t cur_;
  const int last_col_;  // the page's last column: a row wraps after it
  std::uint8_t* const page_end_;
  std::uint8_t* cell_;
  const std::uint8_t* const sequences_end_;
  // The colour components and the pair, as the colour commands leave them.
  ColourState colours_;
  bool colours_set_ = false;
  // What sends a colour value down the second path while the pair is as it is now.
  std::uint32_t second_path_;
  bool plain_;
};

// Draws a burst when the read-ahead, the keyboard and the cursor allow one (a burst ends with
// every change of row, so it starts on the page); false when the ordinary path must go on.
bool draw_burst(Viewer& viewer) {
  const std::span<const std::uint8_t> ahead = viewer.files.read_ahead_span(viewer.ViewFile.handle);
  const int quiet = viewer.console.keyboard.quiet_polls();
  const RenderState& rs = viewer.render;
  if (ahead.empty() || quiet <= 0 || rs.CursorRow < 0 || rs.CursorRow > kLastRow ||
      rs.CursorCol < 0 || rs.CursorCol > viewer.page().shape().last_col()) {
    return false;
  }
  return Burst(viewer, ahead, quiet).run();
}

// How far Left and Right move the window of a wide page.
constexpr int kPanStep = 8;

// On a page wider than the display, Left and Right move the window shown by kPanStep columns,
// Home and End to the page's edges: the key is taken and the wait goes on. On a page shown
// whole, and for every other key, the key stays and ends the wait.
void pan_step(Viewer& viewer, KeyText& wait_key) {
  Screen& screen = viewer.console.screen;
  if (viewer.page().columns() <= kScreenCols || screen.shows_whole_page()) return;
  int by = 0;
  if (wait_key.holds(scan::kLeft)) by = -kPanStep;
  if (wait_key.holds(scan::kRight)) by = kPanStep;
  if (wait_key.holds(scan::kHome)) by = -kMaxScreenCols;
  if (wait_key.holds(scan::kEnd)) by = kMaxScreenCols;
  if (by == 0) return;
  screen.pan(by);
  wait_key = KeyText{};
}

constexpr std::int32_t kFirstRequestPlusStep = 66559;
constexpr std::int32_t kRequestStep = 1024;

}  // namespace

void close_view_file(Viewer& viewer) {
  if (!viewer.ViewFile.open) return;
  viewer.console.files.close(viewer.ViewFile.handle);
  viewer.ViewFile.open = false;
}

namespace {

// The poll before each byte: false when a key stopped the drawing, which closes the file.
bool no_key_before_byte(Viewer& viewer) {
  poll_key(viewer.console.keyboard, viewer.viewing.ViewKey, viewer.viewing.ExtendedKey);
  if (viewer.viewing.ViewKey.empty) return true;
  close_view_file(viewer);
  return false;
}

// The byte read into CurChar, drawn or, for an ESC, the sequence it opens performed; false when
// the file ended after an ESC.
bool draw_byte_read(Viewer& viewer) {
  if (viewer.render.CurChar == kEscape) return handle_escape(viewer);
  put_char(viewer);
  return true;
}

// The byte loop, to the end of the file or a key.
template <bool kShortcuts>
DrawingEnd draw_bytes(Viewer& viewer) {
  RenderState& rs = viewer.render;
  while (rs.FileStatus == file_status::kOk) {
    if constexpr (kShortcuts) {
      if (draw_burst(viewer)) continue;
    }
    if (!no_key_before_byte(viewer)) return DrawingEnd::kStoppedByKey;
    read_byte(viewer);
    if (rs.FileStatus != file_status::kOk || !draw_byte_read(viewer)) break;
  }
  return DrawingEnd::kEndOfFile;
}

// A file whose name or trailer makes it a picture of cells is read whole and placed. Any other
// starts with the byte loop's first step, whose byte and the read-ahead after it may still hold
// a picture's signature; text goes on through the byte loop, its first byte drawn as the loop
// draws every byte.
template <bool kShortcuts>
DrawingEnd draw_view_file(Viewer& viewer) {
  if (viewer.render.FileStatus != file_status::kOk) return DrawingEnd::kEndOfFile;
  if (named_cell_picture(viewer)) return draw_cell_picture(viewer, false);
  if (!no_key_before_byte(viewer)) return DrawingEnd::kStoppedByKey;
  read_byte(viewer);
  if (viewer.render.FileStatus != file_status::kOk) return DrawingEnd::kEndOfFile;
  if (starts_cell_picture(viewer)) return draw_cell_picture(viewer, true);
  if (!draw_byte_read(viewer)) return DrawingEnd::kEndOfFile;
  return draw_bytes<kShortcuts>(viewer);
}

}  // namespace

template <bool kShortcuts>
DrawingEnd draw_file(Viewer& viewer) {
  clear_page(viewer.console.screen);
  viewer.console.screen.set_cursor(kHiddenCursorRow, 0);
  open_view_file(viewer);
  choose_columns_for_view_file(viewer);
  reset_for_new_file(viewer);
  choose_bit7_for_view_file(viewer);
  choose_glyph_look_for_view_file(viewer);
  viewer.draw_with(viewer.escape.TruePair);
  const DrawingEnd end = draw_view_file<kShortcuts>(viewer);
  viewer.draw_plain();
  return end;
}

template DrawingEnd draw_file<true>(Viewer& viewer);
template DrawingEnd draw_file<false>(Viewer& viewer);

void end_of_file_wait(Viewer& viewer) {
  close_view_file(viewer);
  ViewerState& viewing = viewer.viewing;
  viewing.WaitKey = KeyText{};
  while (viewing.WaitKey.empty) {
    poll_key(viewer.console.keyboard, viewing.WaitKey, viewing.ExtendedKey);
    if (!viewing.ExtendedKey) continue;
    if (viewing.WaitKey.holds(scan::kUp)) {
      review_step(viewer, viewing.WaitKey);
    } else {
      pan_step(viewer, viewing.WaitKey);
    }
  }
}

void view_file(Viewer& viewer) {
  if (draw_file(viewer) == DrawingEnd::kEndOfFile) end_of_file_wait(viewer);
  // The file list and the menu blink as the machine does, on a page of 80 columns, in the
  // VGA's own font and colours.
  viewer.console.screen.set_bit7(Bit7::kBlink);
  viewer.console.screen.set_glyph_look(GlyphLook{});
  if (viewer.viewing.PaletteShown) viewer.colours().clear_all();
  viewer.viewing.PaletteShown = false;
  set_page_columns(viewer, kScreenCols);
}

void set_page_columns(Viewer& viewer, int columns) {
  if (columns == viewer.page().columns()) return;
  viewer.console.screen.set_columns(columns);
  viewer.page_reshaped();
  // The rows stored at the old width went with its store.
  viewer.render.ScrollbackPos = viewer.scrollback_store().size;
  viewer.render.ScrollbackUsed = 0;
  viewer.stored_colours.clear();
}

void acquire_scrollback(RenderState& rs, const BlockRequest& request) {
  rs.ScrollbackSize = kFirstRequestPlusStep;
  rs.ScrollbackBuffer = 0;
  while (rs.ScrollbackBuffer == 0) {
    rs.ScrollbackSize -= kRequestStep;
    if (rs.ScrollbackSize < kRequestStep) break;
    rs.ScrollbackBuffer = request(rs.ScrollbackSize);
  }
}

}  // namespace kib
