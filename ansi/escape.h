// SPDX-License-Identifier: MIT
// The ANSI escape interpreter: ESC "[" parameters ";" ... command byte, read straight from the
// viewed file, with the colour, cursor and erase commands and the display-speed wait.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "ansi/colour_table.h"
#include "console/colour_plane.h"
#include "console/pc/sgr_colours.h"
#include "console/pc/vga_palette.h"
#include "render/render_state.h"

namespace kib {

inline constexpr int kEscParamSlots = 16;

// Slots 1 to 16 are used; slot 0 stays unused so slot k holds the k-th parameter.
using EscParamSlots = std::array<std::int16_t, kEscParamSlots + 1>;

struct EscapeState {
  EscParamSlots EscParams{};
  std::int16_t EscParamCount = 0;
  std::int16_t AttrFore = 0;
  std::int16_t AttrBack = 0;
  std::int16_t AttrBright = 0;
  std::int16_t AttrBlink = 0;
  std::int16_t SavedRow = 0;
  std::int16_t SavedCol = 0;
  // The true-colour pair that the cells drawn now take (console/colour_plane.h).
  ColourPair TruePair{};
};

struct EscapeContext : RenderContext {
  using RenderContext::RenderContext;
  EscapeState escape;
};

// Reads the rest of a sequence after ESC "[" (EscParamCount 0) through read_byte, performs its
// command, clears the parameters and waits DisplaySpeed ticks. The grammar is
// ansi/sequence_grammar.h's.
void parse_escape(EscapeContext& ctx);
// Reads an operating-system string after ESC "]" through read_byte, to its end or the end of
// the file; nothing of it is drawn, and no wait follows.
void skip_os_string(EscapeContext& ctx);
// Carries out the command that `command` names, with the parameters in EscParams; any other
// byte does nothing.
void perform_command(EscapeContext& ctx, std::int16_t command);
// Slots 1 to 16 back to 0, as they are between sequences (slot 0 is always 0).
inline void clear_params(EscapeState& es) {
  es.EscParams.fill(0);
}
// A missing or zero count in slot 1 means one step.
void default_count(EscapeContext& ctx);

inline constexpr std::int16_t kColourCommand = 'm';
inline constexpr std::int16_t kTrueColourCommand = 't';

// "t": 1;R;G;B sets the pair's foreground, 0;R;G;B its background; anything else nothing.
void set_true_colour(EscapeContext& ctx);
// The four colour components as one byte laid out as the attribute (see colour_table.h), and
// back again.
inline std::uint8_t packed_colours(const EscapeState& es) {
  return static_cast<std::uint8_t>(es.AttrBack + es.AttrFore + es.AttrBright + es.AttrBlink);
}
inline void unpack_colours(EscapeState& es, std::uint8_t packed) {
  es.AttrFore = static_cast<std::int16_t>(packed & colour_bits::kFore);
  es.AttrBright = static_cast<std::int16_t>(packed & colour_bits::kBright);
  es.AttrBack = static_cast<std::int16_t>(packed & colour_bits::kBack);
  es.AttrBlink = static_cast<std::int16_t>(packed & colour_bits::kBlink);
}
// A file starts in the normal attribute, and its colour components say so: a first ESC[1m
// gives bright white, whatever the file before it left. The pair starts empty.
void start_file_colours(EscapeState& es);

// What "m" works on: the four components packed as the attribute, and the pair.
struct ColourState {
  std::uint8_t packed = 0;
  ColourPair pair;
};
inline ColourState colour_state(const EscapeState& es) {
  return {packed_colours(es), es.TruePair};
}
inline void store_colour_state(EscapeState& es, ColourState colours) {
  unpack_colours(es, colours.packed);
  es.TruePair = colours.pair;
}

// A colour component as the sequences give it: the 16-bit value held to 0-255 (40000, which
// is -25536, gives 0).
inline std::uint8_t colour_component(std::int16_t value) {
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// What "t" does to `pair`, with `count` parameters in `params`.
inline void apply_true_colour(ColourPair& pair, const EscParamSlots& params, std::int16_t count) {
  if (count < 4) return;
  const OwnColour colour = own_colour(colour_component(params[2]), colour_component(params[3]),
                                      colour_component(params[4]));
  if (params[1] == 1) pair.fg = colour;
  if (params[1] == 0) pair.bg = colour;
}

// The colour that ";2;R;G;B" or ";5;N" after a 38 or 48 in slot `at` names, and how many slots
// it takes; none (0 slots) when neither form is complete within slot `last`.
struct NamedColour {
  OwnColour colour = kNoOwnColour;
  int slots = 0;
};

// What a value other than a classic one, or one that clears a half of a pair that is set,
// does beside its bits: the colours after it, and how many more slots it took; -1 when the
// command's colours end there. Everything by value, so that the loop keeps its colours in
// registers.
struct ExtraColour {
  ColourState colours;
  int slots_taken = 0;
};
[[gnu::always_inline]] inline NamedColour colour_after(const EscParamSlots& params, int at,
                                                       int last) {
  if (at + 1 > last) return {};
  const std::int16_t form = params[at + 1];
  if (form == 2 && at + 4 <= last) {
    return {own_colour(colour_component(params[at + 2]), colour_component(params[at + 3]),
                       colour_component(params[at + 4])),
            4};
  }
  if (form == 5 && at + 2 <= last) {
    const Rgb rgb = palette_256(colour_component(params[at + 2]));
    return {own_colour(rgb.r, rgb.g, rgb.b), 2};
  }
  return {};
}

[[gnu::always_inline]] inline ExtraColour apply_colour_extra(ColourState colours,
                                                             const EscParamSlots& params, int at,
                                                             int last) {
  const auto value = static_cast<std::uint16_t>(params[at]);
  const ColourEffect& effect = kColourEffects[value];
  ColourPair& pair = colours.pair;
  if (effect.clears & pair_halves::kForeground) pair.fg = kNoOwnColour;
  if (effect.clears & pair_halves::kBackground) pair.bg = kNoOwnColour;
  switch (effect.kind) {
    case ColourKind::kBits:
      break;
    case ColourKind::kSwap:
      colours.packed = swap_colours(colours.packed);
      break;
    case ColourKind::kBrightBackground: {
      const Rgb rgb = vga_rgb(kPcOfAnsi[value - 100] + 8);
      pair.bg = own_colour(rgb.r, rgb.g, rgb.b);
      break;
    }
    case ColourKind::kOwnForeground:
    case ColourKind::kOwnBackground: {
      const NamedColour named = colour_after(params, at, last);
      if (named.slots == 0) return {colours, -1};  // an incomplete colour ends the colours
      (effect.kind == ColourKind::kOwnForeground ? pair.fg : pair.bg) = named.colour;
      return {colours, named.slots};
    }
  }
  return {colours, 0};
}

// The bytes of a value's effect that send it down the second path: its kind, and while the
// pair has a colour, the halves it clears. Tested as one word, so that a classic value costs
// one test whether or not the pair has a colour.
constexpr std::uint32_t second_path_bytes(bool pair_set) {
  return std::bit_cast<std::uint32_t>(ColourEffect{
      0, 0, static_cast<ColourKind>(0xFF), pair_set ? std::uint8_t{0xFF} : std::uint8_t{0}});
}
static_assert(ColourKind::kBits == ColourKind{}, "a classic value's kind is all zero bits");

// A value's bits applied to the packed colours; nonzero when it takes the second path too.
[[gnu::always_inline]] inline std::uint32_t apply_classic_bits(std::uint8_t& packed,
                                                               std::int16_t value,
                                                               std::uint32_t second_path) {
  // A value from 256 up, negative ones among them, does nothing: a branch, which the
  // processor predicts, rather than a longer chain of dependent steps.
  const auto index = static_cast<std::uint16_t>(value);
  if (index > 0xFF) return 0;
  const ColourEffect effect = kColourEffects[index];
  packed = static_cast<std::uint8_t>((packed & effect.keep) | effect.set);
  return std::bit_cast<std::uint32_t>(effect) & second_path;
}

// The colour command's classic values folded in as a sequence's parameters are read, before
// its command byte is known: when the command is "m" and no value took the second path, the
// packed colours are the command's whole effect, and the pair stays as it is.
class ClassicColourFold {
 public:
  // `second_path` as second_path_bytes gives it for the pair before the command.
  ClassicColourFold(std::uint8_t packed, std::uint32_t second_path)
      : packed_(packed), second_path_(second_path) {}
  // Takes a value; false once one has taken the second path, after which no more are needed.
  // The grammar hands it no more values after that, so the last value says whether all did.
  [[gnu::always_inline]] bool operator()(std::int16_t value) {
    second_path_met_ = apply_classic_bits(packed_, value, second_path_);
    return second_path_met_ == 0;
  }
  bool complete() const { return second_path_met_ == 0; }
  std::uint8_t packed() const { return packed_; }

 private:
  std::uint8_t packed_;
  std::uint32_t second_path_;
  std::uint32_t second_path_met_ = 0;
};

// The parameters of an "m" applied, left to right. A classic value keeps and sets bits, and
// while the pair is empty that is all it does; the others take a second path.
// `count` parameters in `params`, as EscParams and EscParamCount hold them. Returns whether
// the pair has a colour afterwards.
[[gnu::always_inline]] inline bool apply_colour_parameters(ColourState& colours,
                                                           const EscParamSlots& params,
                                                           std::int16_t count) {
  std::uint8_t packed = colours.packed;
  ColourPair pair = colours.pair;
  bool pair_set = !pair.empty();
  std::uint32_t second_path = second_path_bytes(pair_set);
  const std::int16_t* value_at = &params[1];
  const std::int16_t* const end = value_at + (count < kEscParamSlots ? count : kEscParamSlots);
  for (; value_at < end; ++value_at) {
    if (apply_classic_bits(packed, *value_at, second_path) == 0) [[likely]]
      continue;
    const int at = static_cast<int>(value_at - params.data());
    const ExtraColour extra =
        apply_colour_extra({packed, pair}, params, at, static_cast<int>(end - params.data()) - 1);
    if (extra.slots_taken < 0) break;
    packed = extra.colours.packed;
    pair = extra.colours.pair;
    value_at += extra.slots_taken;
    pair_set = !pair.empty();
    second_path = second_path_bytes(pair_set);
  }
  colours = {packed, pair};
  return pair_set;
}

// "m": applies the parameters to the colour components and the true-colour pair, and
// rebuilds TextAttr from the components.
inline void set_colours(EscapeContext& ctx) {
  ColourState colours = colour_state(ctx.escape);
  apply_colour_parameters(colours, ctx.escape.EscParams, ctx.escape.EscParamCount);
  store_colour_state(ctx.escape, colours);
  ctx.render.TextAttr = colours.packed;
}

// "H" and "f", "A", "B", "C", "D", "s", "u".
void set_cursor_position(EscapeContext& ctx);
void cursor_up(EscapeContext& ctx);
void cursor_down(EscapeContext& ctx);
void cursor_right(EscapeContext& ctx);
void cursor_left(EscapeContext& ctx);
void save_cursor(EscapeContext& ctx);
void restore_cursor(EscapeContext& ctx);
// "J": every cell a space in TextAttr, cursor home; nothing scrolls or is stored.
void clear_screen(EscapeContext& ctx);
// "K": spaces from the cursor to the end of its row through put_char, so the line advances.
void blank_to_line_end(EscapeContext& ctx);

// Busy-waits until the `ticks`-th tick boundary after the call, across midnight.
void dlay(Clock& clock, std::uint16_t& ticks);
// The display speed's wait after a sequence: DisplaySpeed ticks of dlay, none at full speed.
void wait_display_speed(EscapeContext& ctx);

}  // namespace kib
