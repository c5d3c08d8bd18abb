// SPDX-License-Identifier: MIT
// The colour text page and the video services the program uses (INT 10h 02h, 06h, 07h and
// 10h/03h).
#pragma once

#include <array>
#include <cstdint>

namespace kib {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kRowBytes = kScreenCols * 2;
inline constexpr int kPageBytes = kScreenRows * kRowBytes;  // 4,000 bytes at B800h

inline constexpr std::uint8_t kNormalAttr = 0x07;
inline constexpr std::uint8_t kHiddenCursorRow = 255;

// Cell (row, col) is the byte pair at row * 160 + col * 2: character code, then attribute.
using TextPage = std::array<std::uint8_t, kPageBytes>;

class ColourPlane;

// A rectangle of cells, inclusive, as INT 10h takes it.
struct Window {
  std::uint8_t top;
  std::uint8_t left;
  std::uint8_t bottom;
  std::uint8_t right;
  bool operator==(const Window&) const = default;
};

inline constexpr Window kWholePage{0, 0, kScreenRows - 1, kScreenCols - 1};

// What an attribute's bit 7 means, as INT 10h 10h/03h sets it (BL 1: blink, BL 0: intensity).
// Blinking is the machine's state at start; with it off, bit 7 selects the bright backgrounds
// 8-15 and nothing blinks.
enum class Bit7 : std::uint8_t { kBrightBackground = 0, kBlink = 1 };

class Screen {
 public:
  virtual ~Screen() = default;

  // The page itself: callers read and write its bytes directly; a change is visible at once.
  // Like a video card that scrolls by moving its display start, a screen may keep the page
  // somewhere else after a window scroll: callers that hold on to it take it afresh then.
  virtual TextPage& page() = 0;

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
};

// Rows first to last become spaces in `fill`, eight bytes at a time.
void blank_full_rows(TextPage& page, int first, int last, std::uint8_t fill);

// Every cell of the page a space in the normal attribute.
inline void clear_page(Screen& screen) {
  screen.scroll_up(0, kWholePage, kNormalAttr);
}

enum class ScrollDirection { kUp, kDown };

// The window-scroll rule shared by every screen: cells outside the window are untouched, a
// window reaching past the page is cut at its edge, an inverted window does nothing.
void scroll_window(TextPage& page, std::uint8_t lines, Window window, std::uint8_t fill,
                   ScrollDirection direction);

}  // namespace kib
