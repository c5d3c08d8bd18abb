// SPDX-License-Identifier: MIT
// The machine on the terminal the user already has: the text page shown in it, keys and mouse
// read from it, the clock from the system's; the file and memory services are the caller's
// choice. Building one takes the terminal; finish() (or the end of the object) gives it back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/colour_plane.h"
#include "console/console.h"
#include "console/pc/paced_services.h"
#include "console/pc/pacing.h"
#include "console/terminal/colour.h"
#include "console/terminal/input_decoder.h"
#include "console/terminal/pointer.h"
#include "console/terminal/presenter.h"
#include "console/terminal/terminal_session.h"

namespace kib::terminal {

class TerminalConsole final : public Screen, public pc::PacedServices {
 public:
  // Takes the terminal: call only when terminal_unusable_reason() found none.
  // `files` and `memory` serve the DOS services and outlive the console; the console counts
  // the reads `files` has served to tell drawing from waiting.
  TerminalConsole(ColourDepth depth, DosFiles& files, DosMemory& memory);

  Console console() { return {*this, *this, *this, files(), memory_, *this, *this}; }

  // With false, blinking cells stay in their visible phase.
  void set_blinking(bool blink) { blink_ = blink; }

  // Gives the terminal back and leaves the page's rows above the cursor (all of them when the
  // cursor is hidden) on the normal screen, with the terminal's cursor on the line below.
  void finish();

  // Screen
  PageView page() override { return page_.view(); }
  ColourPlane& colour_plane() override { return colours_; }
  void scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) override;
  void scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) override;
  void set_cursor(std::uint8_t row, std::uint8_t col) override { cursor_ = {row, col}; }
  void set_bit7(Bit7 meaning) override { presenter_.set_bit7(meaning); }
  // The terminal's font draws every glyph: the characters are shown, the file's font is not.
  void set_glyph_look(const GlyphLook&) override {}
  void set_columns(int columns) override;
  bool shows_whole_page() override { return presenter_.shows_whole_page(page_.shape().columns); }
  void pan(int columns) override { presenter_.pan(columns, page_.shape().columns); }

  // Mouse
  void set_pointer(std::int16_t x, std::int16_t y) override { pointer_.place(x, y); }

 private:
  // Signals, input, the ESC deadline and, when one is due, a frame.
  void look(pc::Nanoseconds now) override;
  void take_signal_news();
  void read_input(pc::Nanoseconds now);
  // Hands what has arrived to the type-ahead buffer and the pointer, in order, as far as the
  // buffer has room; the rest waits, and the terminal is not read until it has gone.
  void deliver();
  void present(pc::Nanoseconds now);
  // The program waits: the picture goes out, then the console sleeps on the terminal's input
  // for at most `limit_ms`.
  void rest(int limit_ms) override;
  void key_taken() override { deliver(); }
  MouseStatus read_pointer() override { return pointer_.read(); }
  void reset_pointer() override { pointer_.reset(); }
  int page_columns() const override { return page_.shape().columns; }

  TerminalSession session_;
  Presenter presenter_;
  ColourDepth depth_;
  DosMemory& memory_;
  TextPage page_{};
  ColourPlane colours_;
  CursorPlace cursor_{};
  bool blink_ = true;

  InputDecoder decoder_;
  std::vector<InputEvent> arrived_;
  std::size_t delivered_ = 0;  // of arrived_
  std::optional<pc::Nanoseconds> escape_deadline_;
  Pointer pointer_;
};

}  // namespace kib::terminal
