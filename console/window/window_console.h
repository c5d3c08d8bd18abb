// SPDX-License-Identifier: MIT
// The machine in a desktop window of its own: the text page drawn in the VGA's pixels (the
// file's font or the VGA's, eight- or nine-pixel cells, the VGA's palette and the cells' own
// colours, blinking at the VGA's rate) at the largest whole scale the window holds, keys and
// mouse read from the window, the clock from the system's; the file and memory services are
// the caller's choice. Closing the window, or being asked to end, presses ESC for the program
// until it has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/colour_plane.h"
#include "console/console.h"
#include "console/pc/paced_services.h"
#include "console/pc/pacing.h"
#include "console/pc/pointer.h"
#include "console/window/canvas.h"
#include "console/window/window_device.h"
#include "pixels/font_shelf.h"

namespace kib::window {

struct WindowOptions {
  Font vga_font;      // the glyphs when the file brings none and names none
  bool blink = true;  // false: blinking cells stay in their visible phase
};

class WindowConsole final : public Screen, public pc::PacedServices {
 public:
  // Sizes `device`'s window for the page and shows the first frame. `files` and `memory`
  // serve the DOS services and outlive the console, as `device` does.
  WindowConsole(WindowDevice& device, WindowOptions options, DosFiles& files, DosMemory& memory);

  Console console() { return {*this, *this, *this, files(), memory_, *this, *this}; }

  // Called with the window's state (the device's, then the scale and where the page lies)
  // each time it changes.
  void on_state_change(std::function<void(const std::string&)> listener);
  std::string state() const;

  // Whether the window was closed, or the program asked to end.
  bool ending() const override { return ending_; }
  // The rows the page shows above the cursor (all of them while it is hidden), for a picture
  // left behind when the program ends.
  int rows_above_cursor() const;
  Bit7 bit7() const { return bit7_; }

  // Screen
  PageView page() override { return page_.view(); }
  ColourPlane& colour_plane() override { return colours_; }
  void scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) override;
  void scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) override;
  // The PC's text cursor is not drawn: the picture is the page's cells alone.
  void set_cursor(std::uint8_t row, std::uint8_t col) override { cursor_ = {row, col}; }
  void set_bit7(Bit7 meaning) override { bit7_ = meaning; }
  void set_glyph_look(const GlyphLook& look) override;
  void set_columns(int columns) override;
  bool shows_whole_page() override { return layout_.shown_columns >= page_.shape().columns; }
  void pan(int columns) override;

  // Mouse
  void set_pointer(std::int16_t x, std::int16_t y) override { pointer_.place(x, y); }

 private:
  struct Cursor {
    std::uint8_t row = kHiddenCursorRow;
    std::uint8_t col = 0;
  };

  // Events, then, when one is due, a frame.
  void look(pc::Nanoseconds now) override;
  void take_events();
  void handle(const WindowEvent& event);
  void take_key_press(const KeyPress& press);
  void take_pointer(const WindowEvent& event);
  // The page is laid out afresh in the window's drawable.
  void lay_out();
  void state_changed();
  // Paints what changed, and shows it when a frame is due.
  void refresh(pc::Nanoseconds now);
  bool frame_due(pc::Nanoseconds now) const { return now - last_shown_ >= frame_interval_; }
  // The program waits: the picture goes out, then the console sleeps on the window's events
  // for at most `limit_ms`.
  void rest(int limit_ms) override;
  // Notes when, too, for the rest after a long idle.
  void busy() override;
  MouseStatus read_pointer() override { return pointer_.read(); }
  void reset_pointer() override { pointer_.reset(); }
  int page_columns() const override { return page_.shape().columns; }

  WindowDevice& device_;
  WindowOptions options_;
  DosMemory& memory_;
  TextPage page_{};
  ColourPlane colours_;
  Cursor cursor_{};
  Bit7 bit7_ = Bit7::kBlink;

  FontShelf fonts_;
  GlyphFace face_;
  ViewLayout layout_;
  int shown_from_ = 0;
  Canvas canvas_;
  PixelRect dirty_;     // canvas pixels painted since the window last showed them
  bool reshow_ = true;  // the window must show the canvas again, changed or not
  pc::Nanoseconds frame_interval_;
  pc::Nanoseconds last_shown_ = 0;
  std::function<void(const std::string&)> state_listener_;

  bool text_follows_key_ = false;  // the last key press gave a word with Ctrl or Alt
  pc::Pointer pointer_;
  bool ending_ = false;
  pc::Nanoseconds last_busy_ = 0;
  std::uint64_t reads_at_rest_ = 0;  // file reads served at the last rest
};

// The smallest rectangle holding both.
PixelRect united(PixelRect a, PixelRect b);

}  // namespace kib::window
