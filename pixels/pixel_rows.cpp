// SPDX-License-Identifier: MIT
#include "pixels/pixel_rows.h"

#include <array>
#include <bit>
#include <cstring>

namespace kib {
namespace {

constexpr std::uint32_t kEveryNibble = 0x11111111;

// The line-drawing codes, whose ninth column repeats the eighth so that lines join.
bool extends_ninth_column(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

// The word whose bytes lie in memory in the order of `value`'s, highest first.
constexpr std::uint32_t in_memory_order(std::uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) return value;
  return value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}

// For a glyph row's byte: a nibble of ones under each set bit, in the order the four bytes of a
// cell lie in memory, the leftmost pixel in the high nibble of the first. Made at compile time,
// so that no picture spends its start on it.
constexpr std::array<std::uint32_t, 256> kSetNibbles = [] {
  std::array<std::uint32_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint32_t nibbles = 0;
    for (int x = 0; x < 8; ++x) {
      if ((bits & (0x80 >> x)) != 0) nibbles |= 0xFu << (28 - 4 * x);
    }
    table[bits] = in_memory_order(nibbles);
  }
  return table;
}();

}  // namespace

CellColours colours_of(std::uint8_t attribute, bool ice, bool second_set_bit) {
  return {static_cast<std::uint8_t>(attribute & (second_set_bit ? 0x07 : 0x0F)),
          static_cast<std::uint8_t>((attribute >> 4) & (ice ? 0x0F : 0x07)),
          !ice && (attribute & 0x80) != 0};
}

PixelRows::PixelRows(const Picture& picture, const Font& font, PixelLayout layout, BlinkPhase phase)
    : picture_(picture),
      font_(font),
      layout_(layout),
      phase_(phase),
      width_(static_cast<std::size_t>(picture.columns) * layout.cell_width * layout.scale),
      row_cells_(static_cast<std::size_t>(picture.columns)),
      indexes_(width_) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellColours colours = drawn_colours(static_cast<std::uint8_t>(attribute));
    const std::uint32_t background = colours.background * kEveryNibble;
    colour_words_[attribute] = {background, (colours.foreground * kEveryNibble) ^ background};
  }
  palette_.assign(kVgaPalette.begin(), kVgaPalette.end());
  if (!picture.colours.empty()) choose_format();
}

CellColours PixelRows::drawn_colours(std::uint8_t attribute) const {
  CellColours colours = colours_of(attribute, picture_.ice, font_.glyph_count == 512);
  if (colours.blinks && phase_ == BlinkPhase::kHidden) colours.foreground = colours.background;
  return colours;
}

OwnColour PixelRows::shown(std::uint8_t pc_colour, OwnColour own) const {
  if (own != kNoOwnColour) return own;
  const Rgb rgb = vga_rgb(pc_colour);
  return own_colour(rgb.r, rgb.g, rgb.b);
}

// Every colour a cell shows, foreground and background, in the order first met: up to 16 of
// them fit 4-bit indexes, up to 256 8-bit ones, more need red, green and blue bytes.
void PixelRows::choose_format() {
  constexpr std::size_t kMostIndexed = 256;
  palette_.clear();
  const auto add = [this](OwnColour colour) {
    if (index_of_.size() > kMostIndexed || index_of_.contains(colour)) return;
    index_of_.emplace(colour, static_cast<std::uint8_t>(palette_.size()));
    palette_.push_back(Rgb{red_of(colour), green_of(colour), blue_of(colour)});
  };
  for (std::size_t r = 0; r < picture_.rows() && index_of_.size() <= kMostIndexed; ++r) {
    const auto row = picture_.row(r);
    const auto pairs = picture_.row_colours(r);
    for (int col = 0; col < picture_.columns; ++col) {
      const CellColours colours =
          colours_of(row[2 * col + 1], picture_.ice, font_.glyph_count == 512);
      add(shown(colours.foreground, pairs[col].fg));
      add(shown(colours.background, pairs[col].bg));
    }
  }
  if (index_of_.size() > kMostIndexed) {
    format_ = PixelFormat::kRgb;
    palette_.clear();
    index_of_.clear();
  } else {
    format_ = palette_.size() <= 16 ? PixelFormat::kIndexed4 : PixelFormat::kIndexed8;
  }
  pixel_colours_.resize(width_);
}

void PixelRows::scanline(std::size_t y, std::uint8_t* out) const {
  const std::size_t unscaled = y / layout_.scale;
  const auto glyph_height = static_cast<std::size_t>(font_.height);
  const std::size_t text_row = unscaled / glyph_height;
  const int glyph_y = static_cast<int>(unscaled % glyph_height);
  if (!picture_.colours.empty()) {
    own_colours(text_row, glyph_y, out);
  } else if (layout_.scale == 1) {
    if (text_row != decoded_row_) decode_row(text_row);
    if (layout_.cell_width == kGlyphWidth) {
      unscaled_eight(glyph_y, out);
    } else {
      unscaled_nine(glyph_y, out);
    }
  } else {
    any_layout(picture_.row(text_row), glyph_y, out);
  }
}

void PixelRows::decode_row(std::size_t text_row) const {
  const auto row = picture_.row(text_row);
  for (int col = 0; col < picture_.columns; ++col) {
    const std::uint8_t attribute = row[2 * col + 1];
    const std::uint8_t code = row[2 * col];
    row_cells_[col] = {glyph_rows(code, attribute), colour_words_[attribute],
                       extends_ninth_column(code)};
  }
  decoded_row_ = text_row;
}

// The common case, four bytes a cell with no pixel handled on its own.
void PixelRows::unscaled_eight(int glyph_y, std::uint8_t* out) const {
  for (const RowCell& cell : row_cells_) {
    const std::uint32_t pixels = cell.colours.background ^ (kSetNibbles[cell.glyph[glyph_y]] &
                                                            cell.colours.foreground_change);
    std::memcpy(out, &pixels, sizeof pixels);
    out += sizeof pixels;
  }
}

// Nine pixels a cell, 36 bits, gathered into whole bytes as they fill.
void PixelRows::unscaled_nine(int glyph_y, std::uint8_t* out) const {
  std::uint64_t pending = 0;  // its lowest `pending_bits` bits are not yet stored
  int pending_bits = 0;
  for (const RowCell& cell : row_cells_) {
    const std::uint8_t bits = cell.glyph[glyph_y];
    const bool ninth = cell.ninth_repeats_eighth && (bits & 0x01) != 0;
    const std::uint64_t set =
        std::uint64_t{in_memory_order(kSetNibbles[bits])} << 4 | (ninth ? 0xF : 0);
    // Every nibble of the colour words is the same, so a ninth one is one more of them.
    const auto nine_nibbles = [](std::uint32_t eight) {
      return std::uint64_t{eight} << 4 | (eight & 0xF);
    };
    pending = pending << 36 | (nine_nibbles(cell.colours.background) ^
                               (set & nine_nibbles(cell.colours.foreground_change)));
    // 36 to 43 bits are pending: four whole bytes go at once, then the fifth when it is whole.
    pending_bits += 36 - 32;
    const std::uint32_t four = in_memory_order(static_cast<std::uint32_t>(pending >> pending_bits));
    std::memcpy(out, &four, sizeof four);
    out += sizeof four;
    if (pending_bits >= 8) {
      pending_bits -= 8;
      *out++ = static_cast<std::uint8_t>(pending >> pending_bits);
    }
  }
  // An odd number of cells leaves the last pixel, the high half of the last byte; 0 after it.
  if (pending_bits != 0) *out = static_cast<std::uint8_t>(pending << (8 - pending_bits));
}

void PixelRows::any_layout(std::span<const std::uint8_t> row, int glyph_y,
                           std::uint8_t* out) const {
  std::vector<std::uint8_t>& line = indexes_;
  std::size_t x = 0;
  for (int col = 0; col < picture_.columns; ++col) {
    const std::uint8_t code = row[2 * col];
    const std::uint8_t attribute = row[2 * col + 1];
    const CellColours colours = drawn_colours(attribute);
    const std::uint8_t bits = glyph_rows(code, attribute)[glyph_y];
    for (int px = 0; px < layout_.cell_width; ++px) {
      const bool set = px < kGlyphWidth ? (bits & (0x80 >> px)) != 0
                                        : extends_ninth_column(code) && (bits & 0x01) != 0;
      const std::uint8_t index = set ? colours.foreground : colours.background;
      for (int repeat = 0; repeat < layout_.scale; ++repeat) line[x++] = index;
    }
  }
  for (std::size_t byte = 0; byte < scanline_bytes(); ++byte) {
    const std::size_t right = 2 * byte + 1;  // past the width in an odd one's last byte: 0
    out[byte] = static_cast<std::uint8_t>(line[2 * byte] << 4 | (right < width_ ? line[right] : 0));
  }
}

// A picture with colours of its own, a pixel at a time in any layout.
void PixelRows::own_colours(std::size_t r, int glyph_y, std::uint8_t* out) const {
  const auto row = picture_.row(r);
  const auto pairs = picture_.row_colours(r);
  std::size_t x = 0;
  for (int col = 0; col < picture_.columns; ++col) {
    const std::uint8_t code = row[2 * col];
    const std::uint8_t attribute = row[2 * col + 1];
    const CellColours colours = colours_of(attribute, picture_.ice, font_.glyph_count == 512);
    const OwnColour background = shown(colours.background, pairs[col].bg);
    const bool hidden = colours.blinks && phase_ == BlinkPhase::kHidden;
    const OwnColour foreground = hidden ? background : shown(colours.foreground, pairs[col].fg);
    const std::uint8_t bits = glyph_rows(code, attribute)[glyph_y];
    for (int px = 0; px < layout_.cell_width; ++px) {
      const bool set = px < kGlyphWidth ? (bits & (0x80 >> px)) != 0
                                        : extends_ninth_column(code) && (bits & 0x01) != 0;
      for (int repeat = 0; repeat < layout_.scale; ++repeat) {
        pixel_colours_[x++] = set ? foreground : background;
      }
    }
  }
  switch (format_) {
    case PixelFormat::kRgb:
      for (std::size_t px = 0; px < width_; ++px) {
        out[3 * px] = red_of(pixel_colours_[px]);
        out[3 * px + 1] = green_of(pixel_colours_[px]);
        out[3 * px + 2] = blue_of(pixel_colours_[px]);
      }
      return;
    case PixelFormat::kIndexed8:
      for (std::size_t px = 0; px < width_; ++px) out[px] = index_of_.at(pixel_colours_[px]);
      return;
    case PixelFormat::kIndexed4:
      for (std::size_t byte = 0; byte < scanline_bytes(); ++byte) {
        const std::size_t right = 2 * byte + 1;  // past the width in an odd one's last byte: 0
        out[byte] =
            static_cast<std::uint8_t>(index_of_.at(pixel_colours_[2 * byte]) << 4 |
                                      (right < width_ ? index_of_.at(pixel_colours_[right]) : 0));
      }
      return;
  }
}

}  // namespace kib
