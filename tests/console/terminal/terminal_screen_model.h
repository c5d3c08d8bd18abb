// SPDX-License-Identifier: MIT
// A small terminal for the presenter's tests: it understands what the presenter sends (cursor
// placing, clearing, 24-bit colours, UTF-8 text, cursor visibility) and keeps the cells it
// shows, so a test can compare them with the page. Anything else it meets is counted as a
// fault, and so is a control byte that would act on a real terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/colour.h"

namespace kib::terminal::test {

// Interprets the presenter's bytes and keeps the resulting screen as a grid of glyphs with PC
// colours. feed() sorts the bytes into escape sequences, line controls and characters; put()
// stores a character in the current colours and advances the cursor, while escape() collects a
// sequence's numbers and command() acts on them. Cursor, colours and pending wrap last from one
// call to the next, so frames must be fed in the order they were made. The fault count is not
// reset between frames.
struct ModelCell {
  std::string glyph = " ";
  int foreground = -1;  // PC colour, -1 for the terminal's default
  int background = -1;
};

class ScreenModel {
 public:
  ScreenModel(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows * cols) {}

  // Each call must hold whole sequences and whole characters, as no unfinished one is carried over
  // to the next call.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = escape(bytes, i);
      } else if (b == '\r') {
        col_ = 0;
        wrap_pending_ = false;
        ++i;
      } else if (b == '\n') {
        // The column and a pending wrap stay as they are, and nothing scrolls. The row may pass
        // the last one, which becomes a fault only when a character is put there.
        ++row_;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ++faults;
        ++i;
      } else {
        // The first byte gives a UTF-8 character's length: █ starts with 0xE2 and takes 3 bytes.
        const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  const ModelCell& at(int row, int col) const { return cells_[row * cols_ + col]; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  std::string row_text(int row) const {
    std::string text;
    for (int col = 0; col < cols_; ++col) text += at(row, col).glyph;
    return text;
  }

  int faults = 0;

 private:
  void put(std::string glyph) {
    // A character in the last column leaves the cursor on it, and the wrap waits for the next one.
    // The bottom right cell can thus be filled without a fault, while one character more lands
    // below the screen and counts as one.
    if (wrap_pending_) {
      col_ = 0;
      ++row_;
      wrap_pending_ = false;
    }
    if (row_ >= rows_ || col_ >= cols_) {
      ++faults;
      return;
    }
    cells_[row_ * cols_ + col_] = {std::move(glyph), foreground_, background_};
    if (col_ + 1 == cols_) {
      wrap_pending_ = true;
    } else {
      ++col_;
    }
  }

  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ++faults;
      return i + 1;
    }
    std::size_t j = i + 2;
    const bool private_mode = j < bytes.size() && bytes[j] == '?';
    if (private_mode) ++j;
    // A missing number reads as 0, so ESC[m gives {0}, the colour reset.
    std::vector<int> numbers{0};
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
      if (bytes[j] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[j] - '0');
      }
      ++j;
    }
    if (j >= bytes.size()) {
      ++faults;
      return j;
    }
    command(bytes[j], private_mode, numbers);
    return j + 1;
  }

  void command(char final_byte, bool private_mode, const std::vector<int>& n) {
    if (private_mode) {
      if (n[0] == 25) cursor_visible_ = final_byte == 'h';
      return;  // 2026, synchronised update: nothing to show
    }
    switch (final_byte) {
      case 'H':
        // Positions count from 1 in the sequence and from 0 here; 0 or a missing number means 1.
        row_ = std::max(n[0], 1) - 1;
        col_ = (n.size() > 1 ? std::max(n[1], 1) : 1) - 1;
        wrap_pending_ = false;
        return;
      case 'J':
        if (n[0] != 2) ++faults;
        for (ModelCell& cell : cells_) cell = {" ", foreground_, background_};
        return;
      case 'm':
        sgr(n);
        return;
      default:
        ++faults;
    }
  }

  void sgr(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      if (n[k] == 0) {
        foreground_ = background_ = -1;
      } else if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
        const Rgb rgb{static_cast<std::uint8_t>(n[k + 2]), static_cast<std::uint8_t>(n[k + 3]),
                      static_cast<std::uint8_t>(n[k + 4])};
        (n[k] == 38 ? foreground_ : background_) = pc_colour_of(rgb);
        // Skips the 2 and the three components, which would otherwise be read as codes of their
        // own.
        k += 4;
      } else {
        ++faults;
      }
    }
  }

  int pc_colour_of(Rgb rgb) {
    // Only an exact VGA colour is accepted, so a component that is off by one is a fault and not a
    // near match.
    for (int pc = 0; pc < 16; ++pc) {
      if (vga_rgb(pc) == rgb) return pc;
    }
    ++faults;
    return -1;
  }

  int rows_;
  int cols_;
  std::vector<ModelCell> cells_;
  int row_ = 0;
  int col_ = 0;
  bool wrap_pending_ = false;
  int foreground_ = -1;
  int background_ = -1;
  bool cursor_visible_ = true;
};

}  // namespace kib::terminal::test
