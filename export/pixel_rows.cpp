// SPDX-License-Identifier: MIT
#include "export/pixel_rows.h"

namespace kib {
namespace {

// Turns the cells of a picture into packed pixels, one scanline per call. The constructor prepares
// a table of glyph masks and a palette, and for a picture with colours of its own first surveys
// its cells to choose the pixel format. Each scanline call then finds the text row and glyph row
// for its height and passes them to one of three painters. Two of these work through scratch
// buffers kept in the object, so calls on the same object must not overlap.
constexpr std::uint32_t kEveryNibble = 0x11111111;

// The colours of a cell's attribute: a set bit is the foreground, a clear one the background;
// without iCE, bit 7 blinks, and the cell is drawn in its visible phase.
struct CellColours {
  std::uint8_t foreground;
  std::uint8_t background;
};

CellColours colours_of(std::uint8_t attr, bool ice) {
  // Attribute 0x9E gives foreground 14 and background 9 with iCE, but background 1 without it.
  return {static_cast<std::uint8_t>(attr & 0x0F),
          static_cast<std::uint8_t>((attr >> 4) & (ice ? 0x0F : 0x07))};
}

// The line-drawing codes, whose ninth column repeats the eighth so that lines join.
bool extends_ninth_column(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

void store_big_endian(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

// The picture and the font are kept by reference and must outlive this object. The size of
// indexes_ comes from width_, so width_ has to be declared before it.
PixelRows::PixelRows(const Picture& picture, const Font& font, PixelLayout layout)
    : picture_(picture),
      font_(font),
      layout_(layout),
      width_(static_cast<std::size_t>(picture.columns) * layout.cell_width * layout.scale),
      indexes_(width_) {
  for (int bits = 0; bits < 256; ++bits) {
    std::uint32_t nibbles = 0;
    for (int x = 0; x < 8; ++x) {
      // The leftmost pixel takes the top nibble: glyph byte 0xA0 becomes 0xF0F00000.
      if ((bits & (0x80 >> x)) != 0) nibbles |= 0xFu << (28 - 4 * x);
    }
    set_nibbles_[bits] = nibbles;
  }
  // With this palette an attribute's colour number is itself the pixel's index, so the two plain
  // painters need no lookup.
  palette_.assign(kVgaPalette.begin(), kVgaPalette.end());
  if (!picture.colours.empty()) choose_format();
}

// Brings VGA colours and a cell's own colours into one form, so that both can be keys of
// index_of_.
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
    // A 257th colour is still let in, as the sign that indexes do not suffice; its index wraps to
    // 0, but the tables are then cleared.
    if (index_of_.size() > kMostIndexed || index_of_.contains(colour)) return;
    // The index is the palette's size before the colour is appended, so this must come before the
    // push_back.
    index_of_.emplace(colour, static_cast<std::uint8_t>(palette_.size()));
    palette_.push_back(Rgb{red_of(colour), green_of(colour), blue_of(colour)});
  };
  for (std::size_t r = 0; r < picture_.rows() && index_of_.size() <= kMostIndexed; ++r) {
    const auto row = picture_.row(r);
    const auto pairs = picture_.row_colours(r);
    for (int col = 0; col < picture_.columns; ++col) {
      const CellColours colours = colours_of(row[2 * col + 1], picture_.ice);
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
  // Sized only here, so own_colours can run only for a picture that has colours of its own.
  pixel_colours_.resize(width_);
}

void PixelRows::scanline(std::size_t y, std::uint8_t* out) const {
  // At scale 2, scanlines 36 and 37 both become 18 and so draw the same glyph row.
  const std::size_t unscaled = y / layout_.scale;
  const auto row = picture_.row(unscaled / kGlyphHeight);
  const int glyph_y = static_cast<int>(unscaled % kGlyphHeight);
  // Tested first, because the other two painters see only the attributes and would ignore these
  // colours.
  if (!picture_.colours.empty()) {
    own_colours(unscaled / kGlyphHeight, glyph_y, out);
  } else if (layout_.cell_width == kGlyphWidth && layout_.scale == 1) {
    unscaled_eight(row, glyph_y, out);
  } else {
    any_layout(row, glyph_y, out);
  }
}

// The common case, four bytes a cell with no pixel handled on its own.
void PixelRows::unscaled_eight(std::span<const std::uint8_t> row, int glyph_y,
                               std::uint8_t* out) const {
  for (int col = 0; col < picture_.columns; ++col) {
    const std::uint8_t code = row[2 * col];
    const CellColours colours = colours_of(row[2 * col + 1], picture_.ice);
    const std::uint32_t set = set_nibbles_[font_.glyphs[code][glyph_y]];
    // A colour is at most 15, so the product copies it into all eight nibbles without a carry.
    // Glyph byte 0xF0 with foreground 14 on background 1 gives 0xEEEE1111.
    const std::uint32_t pixels =
        (set & (colours.foreground * kEveryNibble)) | (~set & (colours.background * kEveryNibble));
    // Writing the high byte first puts the leftmost pixels first in memory, whatever the machine's
    // byte order.
    store_big_endian(out + 4 * col, pixels);
  }
}

void PixelRows::any_layout(std::span<const std::uint8_t> row, int glyph_y,
                           std::uint8_t* out) const {
  std::vector<std::uint8_t>& line = indexes_;
  std::size_t x = 0;
  for (int col = 0; col < picture_.columns; ++col) {
    const std::uint8_t code = row[2 * col];
    const CellColours colours = colours_of(row[2 * col + 1], picture_.ice);
    const std::uint8_t bits = font_.glyphs[code][glyph_y];
    for (int px = 0; px < layout_.cell_width; ++px) {
      // Column 8 has no bit in the glyph byte: it copies the lowest bit for line-drawing codes and
      // is background for the rest.
      const bool set = px < kGlyphWidth ? (bits & (0x80 >> px)) != 0
                                        : extends_ninth_column(code) && (bits & 0x01) != 0;
      const std::uint8_t index = set ? colours.foreground : colours.background;
      for (int repeat = 0; repeat < layout_.scale; ++repeat) line[x++] = index;
    }
  }
  for (std::size_t byte = 0; byte < scanline_bytes(); ++byte) {
    out[byte] = static_cast<std::uint8_t>(line[2 * byte] << 4 | line[2 * byte + 1]);
  }
}

// A picture with colours of its own, a pixel at a time in any layout.
void PixelRows::own_colours(std::size_t r, int glyph_y, std::uint8_t* out) const {
  const auto row = picture_.row(r);
  const auto pairs = picture_.row_colours(r);
  std::size_t x = 0;
  for (int col = 0; col < picture_.columns; ++col) {
    const std::uint8_t code = row[2 * col];
    const CellColours colours = colours_of(row[2 * col + 1], picture_.ice);
    const OwnColour foreground = shown(colours.foreground, pairs[col].fg);
    const OwnColour background = shown(colours.background, pairs[col].bg);
    const std::uint8_t bits = font_.glyphs[code][glyph_y];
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
      // This format takes three bytes a pixel, so out must hold 3 * width_ bytes.
      for (std::size_t px = 0; px < width_; ++px) {
        out[3 * px] = red_of(pixel_colours_[px]);
        out[3 * px + 1] = green_of(pixel_colours_[px]);
        out[3 * px + 2] = blue_of(pixel_colours_[px]);
      }
      return;
    case PixelFormat::kIndexed8:
      // Each lookup finds its colour because choose_format went through the same cells with the
      // same shown(); the picture's colours must therefore not change after construction.
      for (std::size_t px = 0; px < width_; ++px) out[px] = index_of_.at(pixel_colours_[px]);
      return;
    case PixelFormat::kIndexed4:
      for (std::size_t byte = 0; byte < scanline_bytes(); ++byte) {
        out[byte] = static_cast<std::uint8_t>(index_of_.at(pixel_colours_[2 * byte]) << 4 |
                                              index_of_.at(pixel_colours_[2 * byte + 1]));
      }
      return;
  }
}

}  // namespace kib
