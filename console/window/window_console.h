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
#include "console/pc/pacing.h"
#include "console/pc/pc_model.h"
#include "console/pc/pointer.h"
#include "console/pc/tick_clock.h"
#include "console/pc/type_ahead.h"
#include "console/window/canvas.h"
#include "console/window/font_shelf.h"
#include "console/window/window_device.h"

namespace kib::window {

struct WindowOptions {
  Font vga_font;      // the glyphs when the file brings none and names none
  bool blink = true;  // false: blinking cells stay in their visible phase
};

class WindowConsole final : public Screen,
                            public Keyboard,
                            public Clock,
                            public Mouse,
                            public BiosData {
 public:
  // Sizes `device`'s window for the page and shows the first frame. `files` and `memory`
  // serve the DOS services and outlive the console, as `device` does.
  WindowConsole(WindowDevice& device, WindowOptions options, DosFiles& files, DosMemory& memory);

  Console console() { return {*this, *this, *this, files_, memory_, *this, *this}; }

  // Called with the window's state (the device's, then the scale and where the page lies)
  // each time it changes.
  void on_state_change(std::function<void(const std::string&)> listener);
  std::string state() const;

  // Whether the window was closed, or the program asked to end.
  bool ending() const { return ending_; }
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

  // Keyboard
  KeyWord read_key() override;
  bool store_key(KeyWord key) override;
  bool enhanced_key_waiting() override { return key_waiting(); }
  KeyWord enhanced_read_key() override;

  // Clock
  ClockReading read_clock() override;

  // Mouse
  MouseReset reset() override;
  void hide_pointer() override {}
  MouseStatus read_mouse() override;
  void set_pointer(std::int16_t x, std::int16_t y) override { pointer_.place(x, y); }

  // BiosData
  std::uint8_t data_byte(std::uint16_t offset) override {
    return pc::colour_vga_data_byte(offset, page_.shape().columns);
  }
  std::uint8_t read_port(std::uint16_t port) override { return status_port_.read(port); }

 protected:
  bool ask_key_waiting() override;

 private:
  struct Cursor {
    std::uint8_t row = kHiddenCursorRow;
    std::uint8_t col = 0;
  };

  void look_if_due();
  // Events, then, when one is due, a frame.
  void look(pc::Nanoseconds now);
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
  void rest(int limit_ms);
  KeyWord take_key();
  // A key read or a mouse change: the program is busy, not waiting.
  void busy();
  bool found_nothing() { return pacer_.found_nothing(files_.reads_served()); }

  WindowDevice& device_;
  WindowOptions options_;
  DosFiles& files_;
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

  pc::TypeAhead type_ahead_;
  bool text_follows_key_ = false;  // the last key press gave a word with Ctrl or Alt
  pc::Pointer pointer_;
  std::optional<MouseStatus> last_mouse_;
  bool ending_ = false;
  pc::SystemTime system_time_;
  pc::TickClock clock_{system_time_};
  pc::Pacer pacer_;
  pc::Nanoseconds last_busy_ = 0;
  std::uint64_t reads_at_rest_ = 0;  // file reads served at the last rest
  pc::StatusPort status_port_;
};

// The smallest rectangle holding both.
PixelRect united(PixelRect a, PixelRect b);

}  // namespace kib::window
