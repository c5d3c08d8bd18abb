// SPDX-License-Identifier: MIT
// The desktop window as the window console needs it, in the console's own terms: a canvas of
// pixels shown at a whole scale, the events the window reports, and its size. The windowing
// library stays behind this interface, in one small file of its own (sdl_window.*).
#pragma once

#include <cstdint>
#include <string>

#include "console/pc/pacing.h"
#include "console/pc/pointer.h"
#include "console/window/window_keys.h"
#include "console/window/window_layout.h"

namespace kib::window {

struct WindowEvent {
  enum class Kind {
    kKey,      // `key` was pressed, or repeats as the desktop repeats it
    kText,     // `character` was typed
    kPointer,  // the mouse moved, or `buttons` were pressed or let go, at `x`, `y`
    kResized,  // the drawable's size changed
    kExposed,  // what the window shows was lost: show it again
    kClosed,   // the window was closed, or the program was asked to end
  };
  Kind kind = Kind::kExposed;
  KeyPress key;
  char32_t character = 0;
  pc::PointerEvent::Kind pointer = pc::PointerEvent::Kind::kMove;
  std::uint16_t buttons = 0;  // mouse_button bits
  int x = 0;                  // drawable pixels
  int y = 0;
};

class WindowDevice {
 public:
  virtual ~WindowDevice() = default;

  // The usable area of the screen the window is on, in physical pixels.
  virtual PixelSize screen_size() = 0;
  // The window's drawable, in physical pixels.
  virtual PixelSize drawable_size() = 0;
  // The window is resized so that its drawable has `size`, and shown if it was not yet.
  virtual void set_drawable_size(PixelSize size) = 0;
  virtual void toggle_full_screen() = 0;

  // The canvas becomes `size` pixels, black.
  virtual void set_canvas_size(PixelSize size) = 0;
  // The canvas's pixels in `rect` become those of `pixels` (`pitch` pixels a row, the whole
  // canvas from its top left).
  virtual void update_canvas(PixelRect rect, const std::uint32_t* pixels, int pitch) = 0;
  // The window shows the canvas scaled into `target` on black.
  virtual void show(PixelRect target) = 0;
  // How often the display shows a new frame.
  virtual pc::Nanoseconds frame_interval() = 0;

  // The next event the window has, without waiting; false when none.
  virtual bool next_event(WindowEvent& event) = 0;
  // Waits up to `milliseconds` for an event; false when none came.
  virtual bool wait_event(WindowEvent& event, int milliseconds) = 0;

  // The window's state as the windowing library has it, on one line: its size, its drawable's,
  // whether it is full screen.
  virtual std::string state() = 0;
};

}  // namespace kib::window
