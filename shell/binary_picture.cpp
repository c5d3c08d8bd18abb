// SPDX-License-Identifier: MIT
#include "shell/binary_picture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/escape.h"
#include "console/pc/vga_palette.h"
#include "formats/decoders.h"
#include "render/render_state.h"

namespace kib {
namespace {

// Enough of a file's first bytes for every signature.
constexpr std::size_t kStartBytes = 16;
// The bytes asked of the file service in one read while a picture is read whole.
constexpr std::uint16_t kReadChunk = 0x8000;

const SauceInfo* sauce_of_view_file(const Viewer& viewer) {
  return viewer.ViewFile.open ? viewer.console.files.sauce_of(viewer.ViewFile.handle) : nullptr;
}

std::optional<SauceValues> sauce_values_of(const SauceInfo* sauce) {
  if (sauce == nullptr) return std::nullopt;
  const SauceRecord& record = sauce->record;
  return SauceValues{record.data_type, record.file_type, record.tinfo[0], record.flags};
}

// The name whose extension recognition reads.
std::string_view view_file_name(const Viewer& viewer) {
  return viewer.files.name_of(viewer.ViewFile.handle);
}

ArtFormat recognise_view_file(const Viewer& viewer, std::span<const std::uint8_t> start) {
  return recognise_format(start.first(std::min(start.size(), kStartBytes)), view_file_name(viewer),
                          sauce_values_of(sauce_of_view_file(viewer)));
}

// Pictures of cells, placed row by row; the other formats are text for the byte loop (PCBoard
// and Avatar reach it already as ANSI).
bool is_cell_picture(ArtFormat format) {
  switch (format) {
    case ArtFormat::kBin:
    case ArtFormat::kXBin:
    case ArtFormat::kAdf:
    case ArtFormat::kIdf:
    case ArtFormat::kTundraDraw:
      return true;
    case ArtFormat::kAnsi:
    case ArtFormat::kPcBoard:
    case ArtFormat::kAvatar:
      return false;
  }
  return false;
}

// The first byte, in CurChar, and what the read-ahead holds after it, as far as a signature
// reaches.
std::vector<std::uint8_t> visible_start(const Viewer& viewer) {
  const std::span<const std::uint8_t> ahead = viewer.files.read_ahead_span(viewer.ViewFile.handle);
  std::vector<std::uint8_t> start(1 + std::min(ahead.size(), kStartBytes - 1));
  start[0] = static_cast<std::uint8_t>(viewer.render.CurChar);
  for (std::size_t i = 1; i < start.size(); ++i) start[i] = ahead[i - 1];
  return start;
}

// The letters of the XBin signature before its Ctrl-Z.
bool xbin_letters_alone(std::span<const std::uint8_t> start) {
  constexpr std::string_view kLetters = "XBIN";
  return std::equal(start.begin(), start.end(), kLetters.begin(), kLetters.end());
}

// Reads the view file on into `bytes` until they hold `limit` bytes, the file ends (where its
// trailer begins) or a read fails; false in the last two cases, FileStatus then saying which,
// as read_byte leaves it.
bool read_view_file_to(Viewer& viewer, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  RenderState& rs = viewer.render;
  while (bytes.size() < limit) {
    const std::size_t had = bytes.size();
    const auto asked = static_cast<std::uint16_t>(std::min<std::size_t>(kReadChunk, limit - had));
    bytes.resize(had + asked);
    std::uint16_t got = 0;
    const DosError error =
        viewer.files.read(viewer.ViewFile.handle, bytes.data() + had, asked, got);
    bytes.resize(had + got);
    if (error != dos_error::kNone) {
      rs.FileStatus = static_cast<std::int16_t>(error & 0xFF);
      return false;
    }
    if (got == 0) {
      rs.FileStatus = file_status::kEndOfFile;
      return false;
    }
  }
  return true;
}

// The view file's bytes after those already in `bytes`, as far as its format can use them: a
// BIN or an ADF to the last row its picture keeps, so that a large file of another kind named
// so (a disc image .BIN) is not held in memory whole; the others to the file's end. Reading
// ends as at the end of the file either way.
std::vector<std::uint8_t> read_view_file_for_picture(Viewer& viewer,
                                                     std::vector<std::uint8_t> bytes) {
  RenderState& rs = viewer.render;
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  if (read_view_file_to(viewer, bytes, kStartBytes)) {
    const ArtFormat format = recognise_view_file(viewer, bytes);
    const auto used = art_bytes_used(format, sauce_values_of(sauce_of_view_file(viewer)));
    if (read_view_file_to(viewer, bytes, used.value_or(kWhole))) {
      rs.FileStatus = file_status::kEndOfFile;
    }
  }
  rs.CurChar = 0;
  return bytes;
}

OwnColour own_colour_of(ArtRgb rgb) {
  return own_colour(rgb.red, rgb.green, rgb.blue);
}

bool has_512_glyphs(const ArtPicture& picture) {
  return picture.font && picture.font->glyph_count == 512;
}

// Whether the cells' colours come from a palette, the picture's own or, in 512-glyph mode, the
// VGA's.
bool colours_from_palette(const ArtPicture& picture) {
  return picture.palette || has_512_glyphs(picture);
}

constexpr ArtPalette vga_palette() {
  ArtPalette palette{};
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb rgb = vga_rgb(colour);
    palette[static_cast<std::size_t>(colour)] = {rgb.r, rgb.g, rgb.b};
  }
  return palette;
}
constexpr ArtPalette kVgaPaletteColours = vga_palette();

// The page takes the picture's width, unless a width is asked for every file; bit 7 means what
// the picture says; the glyphs take its font.
void lay_out_page_for(Viewer& viewer, const ArtPicture& picture, const SauceInfo* sauce) {
  const int own = std::clamp<int>(static_cast<int>(picture.width), kScreenCols, kMaxScreenCols);
  set_page_columns(viewer, viewer.viewing.Columns != 0 ? viewer.viewing.Columns : own);
  viewer.console.screen.set_bit7(picture.ice ? Bit7::kBrightBackground : Bit7::kBlink);
  if (picture.font) viewer.console.screen.set_glyph_look(glyph_look_of(sauce, picture.font));
  viewer.viewing.PaletteShown = colours_from_palette(picture);
}

// Row `r` of the picture at the cursor's row, as far as the page reaches; the rest of the
// page's row stays as the line advance left it, blank.
void place_row(Viewer& viewer, const ArtPicture& picture, std::size_t r, ColourRow& colours) {
  const PageView page = viewer.page();
  const int row = viewer.render.CursorRow;
  const auto shown = std::min<std::size_t>(picture.width, static_cast<std::size_t>(page.columns()));
  std::uint8_t* cell = page.cell(row, 0);
  for (std::size_t col = 0; col < shown; ++col, cell += 2) {
    const ArtCell& art = picture.cell(r, col);
    cell[0] = art.glyph;
    cell[1] = art.attribute;
    colours[col] = cell_colours(picture, art);
  }
  viewer.colours().set_row(row, colours);
}

DrawingEnd place_rows(Viewer& viewer, const ArtPicture& picture) {
  ViewerState& viewing = viewer.viewing;
  ColourRow colours(static_cast<std::size_t>(viewer.page().columns()));
  for (std::size_t r = 0; r < picture.rows.size(); ++r) {
    poll_key(viewer.console.keyboard, viewing.ViewKey, viewing.ExtendedKey);
    if (!viewing.ViewKey.empty) {
      close_view_file(viewer);
      return DrawingEnd::kStoppedByKey;
    }
    if (r > 0) new_line(viewer);
    place_row(viewer, picture, r, colours);
    wait_display_speed(viewer);
  }
  return DrawingEnd::kEndOfFile;
}

// The font name of a SAUCE record: up to its first NUL, without the spaces around it.
std::string font_name_of(const SauceRecord& record) {
  const auto* chars = reinterpret_cast<const char*>(record.font.data());
  std::string_view name(chars, std::find(chars, chars + record.font.size(), '\0'));
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  return std::string(name);
}

// Letter spacing 2 in the flags of character and binary text data: the VGA's nine-pixel cells.
bool asks_nine_pixel_cells(const SauceRecord& record) {
  const bool text_flags = record.data_type == 1 || record.data_type == 5;
  return text_flags && (record.flags >> 1 & 0x03) == 2;
}

}  // namespace

bool named_cell_picture(Viewer& viewer) {
  return is_cell_picture(recognise_view_file(viewer, {}));
}

bool starts_cell_picture(Viewer& viewer) {
  if (is_cell_picture(recognise_view_file(viewer, visible_start(viewer)))) return true;
  if (!xbin_letters_alone(visible_start(viewer))) return false;
  viewer.files.read_past_text_end(viewer.ViewFile.handle);
  return is_cell_picture(recognise_view_file(viewer, visible_start(viewer)));
}

DrawingEnd draw_cell_picture(Viewer& viewer, bool first_byte_read) {
  viewer.files.read_past_text_end(viewer.ViewFile.handle);
  std::vector<std::uint8_t> first;
  if (first_byte_read) first.push_back(static_cast<std::uint8_t>(viewer.render.CurChar));
  const std::vector<std::uint8_t> bytes = read_view_file_for_picture(viewer, std::move(first));
  const ArtFormat format = recognise_view_file(viewer, bytes);
  const SauceInfo* sauce = sauce_of_view_file(viewer);
  const std::optional<ArtPicture> picture = decode_art(format, bytes, sauce_values_of(sauce));
  if (!picture) return DrawingEnd::kEndOfFile;
  lay_out_page_for(viewer, *picture, sauce);
  return place_rows(viewer, *picture);
}

GlyphLook glyph_look_of(const SauceInfo* sauce, const std::optional<ArtFont>& own_font) {
  GlyphLook look;
  if (own_font)
    look.own_font = ScreenFont{own_font->height, own_font->glyph_count, own_font->bytes};
  if (sauce != nullptr) {
    look.font_name = font_name_of(sauce->record);
    look.nine_pixel_cells = asks_nine_pixel_cells(sauce->record);
  }
  return look;
}

ColourPair cell_colours(const ArtPicture& picture, const ArtCell& cell) {
  if (cell.rgb) return {own_colour_of(cell.rgb->fore), own_colour_of(cell.rgb->back)};
  if (!colours_from_palette(picture)) return {};
  const ArtPalette& palette = picture.palette ? *picture.palette : kVgaPaletteColours;
  const int fore = cell.attribute & (has_512_glyphs(picture) ? 0x07 : 0x0F);
  const int back = cell.attribute >> 4 & (picture.ice ? 0x0F : 0x07);
  return {own_colour_of(palette[static_cast<std::size_t>(fore)]),
          own_colour_of(palette[static_cast<std::size_t>(back)])};
}

}  // namespace kib
