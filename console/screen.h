// SPDX-License-Identifier: MIT
// The colour text page and the video services the program uses (INT 10h 02h, 06h, 07h and
// 10h/03h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace kib {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kRowBytes = kScreenCols * 2;
inline constexpr int kPageBytes = kScreenRows * kRowBytes;  // 4,000 bytes at B800h
inline constexpr int kMaxScreenCols = 1000;                 // 50,000 bytes: within 64 KB

inline constexpr std::uint8_t kNormalAttr = 0x07;
inline constexpr std::uint8_t kHiddenCursorRow = 255;

// A rectangle of cells, inclusive, as INT 10h takes it; columns reach past 255 on a wide page.
struct Window {
  std::uint8_t top;
  std::uint16_t left;
  std::uint8_t bottom;
  std::uint16_t right;
  bool operator==(const Window&) const = default;
};

// The page's shape: `columns` cells a row (80, or up to 1000 for a wide picture), 25 rows.
// Cell (row, col) is the byte pair at row * 2 * columns + col * 2: character code, then
// attribute.
struct PageShape {
  int columns = kScreenCols;
  static constexpr int rows = kScreenRows;

  constexpr int row_bytes() const { return columns * 2; }
  constexpr int bytes() const { return rows * row_bytes(); }
  constexpr int cells() const { return rows * columns; }
  constexpr int last_col() const { return columns - 1; }
  constexpr int cell_offset(int row, int col) const { return row * row_bytes() + col * 2; }
  constexpr Window whole_page() const {
    return Window{0, 0, kScreenRows - 1, static_cast<std::uint16_t>(columns - 1)};
  }
  bool operator==(const PageShape&) const = default;
};

inline constexpr PageShape kClassicShape{};

// The page's bytes where a screen keeps them, with their shape; like a span it does not own
// them, and a copy sees the same bytes.
template <class Byte>
class BasicPageView {
 public:
  BasicPageView() = default;
  BasicPageView(Byte* bytes, PageShape shape) : bytes_(bytes), shape_(shape) {}
  template <class Other>
  requires(!std::is_same_v<Other, Byte>)
      BasicPageView(BasicPageView<Other> other)  // a writable page read only
      : bytes_(other.data()), shape_(other.shape()) {}

  PageShape shape() const { return shape_; }
  int columns() const { return shape_.columns; }
  Byte* data() const { return bytes_; }
  std::size_t size() const { return static_cast<std::size_t>(shape_.bytes()); }
  Byte* begin() const { return bytes_; }
  Byte* end() const { return bytes_ + size(); }
  Byte& operator[](std::size_t i) const { return bytes_[i]; }
  // The cell's character code; its attribute follows it.
  Byte* cell(int row, int col) const { return bytes_ + shape_.cell_offset(row, col); }
  std::span<Byte> row(int r) const {
    return {bytes_ + shape_.cell_offset(r, 0), static_cast<std::size_t>(shape_.row_bytes())};
  }

 private:
  Byte* bytes_ = nullptr;
  PageShape shape_{};
};

using PageView = BasicPageView<std::uint8_t>;
using ConstPageView = BasicPageView<const std::uint8_t>;

// A page of its own: a screen's storage, or a copy taken of a screen's page to compare later.
// 80 x 25 and all zero unless told otherwise.
class TextPage {
 public:
  TextPage() : TextPage(kClassicShape) {}
  explicit TextPage(PageShape shape)
      : shape_(shape), bytes_(static_cast<std::size_t>(shape.bytes())) {}
  TextPage(ConstPageView page) : shape_(page.shape()), bytes_(page.begin(), page.end()) {}
  TextPage(PageView page) : TextPage(ConstPageView(page)) {}

  PageView view() { return {bytes_.data(), shape_}; }
  ConstPageView view() const { return {bytes_.data(), shape_}; }
  operator PageView() { return view(); }
  operator ConstPageView() const { return view(); }

  PageShape shape() const { return shape_; }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  auto begin() { return bytes_.begin(); }
  auto end() { return bytes_.end(); }
  auto begin() const { return bytes_.begin(); }
  auto end() const { return bytes_.end(); }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  std::uint8_t* cell(int row, int col) { return view().cell(row, col); }
  const std::uint8_t* cell(int row, int col) const { return view().cell(row, col); }

 private:
  PageShape shape_;
  std::vector<std::uint8_t> bytes_;
};

// Two pages are equal when their shapes and every byte are.
inline bool operator==(ConstPageView a, ConstPageView b) {
  return a.shape() == b.shape() && std::equal(a.begin(), a.end(), b.begin());
}
inline bool operator==(PageView a, PageView b) {
  return ConstPageView(a) == ConstPageView(b);
}
inline bool operator==(const TextPage& a, const TextPage& b) {
  return a.view() == b.view();
}
inline bool operator==(const TextPage& a, ConstPageView b) {
  return a.view() == b;
}

class ColourPlane;

inline constexpr Window kWholePage = kClassicShape.whole_page();

// What an attribute's bit 7 means, as INT 10h 10h/03h sets it (BL 1: blink, BL 0: intensity).
// Blinking is the machine's state at start; with it off, bit 7 selects the bright backgrounds
// 8-15 and nothing blinks.
enum class Bit7 : std::uint8_t { kBrightBackground = 0, kBlink = 1 };

// A font the file brings, as the VGA's font memory takes one: `height` bytes a glyph (1 to 32),
// one byte a pixel row with bit 7 leftmost, top row first, glyph after glyph; 512 glyphs when
// attribute bit 3 selects the second set.
struct ScreenFont {
  int height = 16;
  int glyph_count = 256;
  std::vector<std::uint8_t> bytes;
  bool operator==(const ScreenFont&) const = default;
};

// How the file being drawn asks its glyphs to look. The default is the VGA's own font in
// cells of eight pixels.
struct GlyphLook {
  std::optional<ScreenFont> own_font;  // the file's own font
  std::string font_name;               // the font its SAUCE record names; empty: none
  bool nine_pixel_cells = false;       // letters spaced as the VGA's nine-pixel cells
  bool operator==(const GlyphLook&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // The page itself: callers read and write its bytes directly; a change is visible at once.
  // Like a video card that scrolls by moving its display start, a screen may keep the page
  // somewhere else after a window scroll: callers that hold on to it take it afresh then.
  virtual PageView page() = 0;

  // INT 10h 06h: the window's rows move up by `lines`; freed rows become spaces in `fill`.
  // A count of 0, or one at least the window's height, blanks the whole window.
  virtual void scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) = 0;

  // INT 10h 07h: as scroll_up, downwards, freed rows at the top.
  virtual void scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) = 0;

  // The colour plane beside the page (console/colour_plane.h): window scrolls move it with
  // the page.
  virtual ColourPlane& colour_plane() = 0;

  // INT 10h 02h on page 0: row 255 (or any row off the page) hides the cursor.
  virtual void set_cursor(std::uint8_t row, std::uint8_t col) = 0;

  // INT 10h 10h/03h: the meaning of bit 7 for the whole page from now on. The page's bytes do
  // not change.
  virtual void set_bit7(Bit7 meaning) = 0;

  // The page becomes `columns` cells wide (80 to kMaxScreenCols), as a mode set makes it: when
  // the width changes, every cell is a blank in the normal attribute, the colour plane is
  // clear, and the BIOS column count says the new width. The same width leaves the page as it
  // is. Either way a page wider than the display is shown from its left edge.
  virtual void set_columns(int columns) = 0;

  // Whether the display shows every column of the page. One that shows fewer shows a window
  // of them, which pan() moves.
  virtual bool shows_whole_page() = 0;
  // The window of a page wider than the display moves `columns` to the right (to the left
  // when negative), held at the page's edges.
  virtual void pan(int columns) = 0;

  // The glyphs' look from now on, until the next call. A display that draws glyphs with a font
  // of its own, as a terminal does, shows the characters and ignores the rest.
  virtual void set_glyph_look(const GlyphLook& look) = 0;
};

// The one blank-glyph rule: `count` cells from `cell` become spaces in `fill`, eight at a time.
inline void blank_cells(std::uint8_t* cell, int count, std::uint8_t fill) {
  const std::uint64_t four = 0x0001000100010001ULL * (std::uint64_t{fill} << 8 | ' ');
  const std::uint64_t eight[2] = {four, four};
  const int bytes = count * 2;
  int done = 0;
  for (; done + 16 <= bytes; done += 16) std::memcpy(cell + done, eight, 16);
  for (; done + 8 <= bytes; done += 8) std::memcpy(cell + done, &four, 8);
  for (; done < bytes; done += 2) {
    cell[done] = ' ';
    cell[done + 1] = fill;
  }
}

// Rows first to last become spaces in `fill`.
void blank_full_rows(PageView page, int first, int last, std::uint8_t fill);

// Every cell of the page a space in the normal attribute.
inline void clear_page(Screen& screen) {
  screen.scroll_up(0, screen.page().shape().whole_page(), kNormalAttr);
}

enum class ScrollDirection { kUp, kDown };

// The window-scroll rule shared by every screen: cells outside the window are untouched, a
// window reaching past the page is cut at its edge, an inverted window does nothing.
void scroll_window(PageView page, std::uint8_t lines, Window window, std::uint8_t fill,
                   ScrollDirection direction);

}  // namespace kib
