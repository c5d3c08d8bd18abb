// SPDX-License-Identifier: MIT
#include "console/window/window_console.h"

#include <algorithm>

#include "console/pc/pc_keys.h"
#include "pixels/font_choice.h"

namespace kib::window {
namespace {

bool with_ctrl_or_alt(const KeyPress& press) {
  return (press.modifiers & (pc::modifier::kCtrl | pc::modifier::kAlt)) != 0;
}

// How long the program waits with nothing happening before the console rests longer.
constexpr pc::Nanoseconds kLongIdle = 1'000'000'000;

int milliseconds_until(pc::Nanoseconds from, pc::Nanoseconds to) {
  return static_cast<int>(std::max<pc::Nanoseconds>(0, (to - from + 999'999) / 1'000'000));
}

}  // namespace

PixelRect united(PixelRect a, PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x = std::min(a.x, b.x);
  const int y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
          std::max(a.y + a.height, b.y + b.height) - y};
}

WindowConsole::WindowConsole(WindowDevice& device, WindowOptions options, DosFiles& files,
                             DosMemory& memory)
    : PacedServices(files),
      device_(device),
      options_(std::move(options)),
      memory_(memory),
      fonts_(options_.vga_font),
      face_{options_.vga_font, false},
      frame_interval_(std::max(pc::kFrameInterval, device.frame_interval())) {
  pc::fill_blank_page(page_);
  device_.set_drawable_size(opening_size(device_.screen_size(), kScreenCols, face_.cell()));
  lay_out();
  refresh(pc::monotonic_now());
}

void WindowConsole::on_state_change(std::function<void(const std::string&)> listener) {
  state_listener_ = std::move(listener);
  state_changed();
}

std::string WindowConsole::state() const {
  const PixelRect& t = layout_.target;
  return device_.state() + " scale=" + std::to_string(layout_.scale) +
         " columns=" + std::to_string(layout_.shown_columns) + "/" +
         std::to_string(page_.shape().columns) + " from=" + std::to_string(shown_from_) +
         " target=" + std::to_string(t.x) + "," + std::to_string(t.y) + "," +
         std::to_string(t.width) + "x" + std::to_string(t.height);
}

void WindowConsole::state_changed() {
  if (state_listener_) state_listener_(state());
}

int WindowConsole::rows_above_cursor() const {
  return cursor_.row < kScreenRows ? cursor_.row : kScreenRows;
}

// --- Screen ---

void WindowConsole::scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) {
  scroll_window(page_, lines, window, fill, ScrollDirection::kUp);
  colours_.scroll(lines, window, ScrollDirection::kUp);
  // A scroll is drawing (a picture of cells scrolls row by row with no file read between):
  // the polls around it do not rest.
  pacer().activity();
}

void WindowConsole::scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) {
  scroll_window(page_, lines, window, fill, ScrollDirection::kDown);
  colours_.scroll(lines, window, ScrollDirection::kDown);
  pacer().activity();
}

void WindowConsole::set_glyph_look(const GlyphLook& look) {
  GlyphFace face{*fonts_.font_for(look), cell_width_for(look, std::nullopt) == 9};
  if (face == face_) return;
  face_ = std::move(face);
  lay_out();
}

void WindowConsole::set_columns(int columns) {
  shown_from_ = 0;
  if (columns != page_.shape().columns) {
    page_ = TextPage(PageShape{columns});
    pc::fill_blank_page(page_);
    colours_ = ColourPlane(page_.shape());
  }
  lay_out();
}

void WindowConsole::pan(int columns) {
  const int from = panned_from(shown_from_, columns, page_.shape().columns, layout_.shown_columns);
  if (from == shown_from_) return;
  shown_from_ = from;
  canvas_.forget();
  state_changed();
}

void WindowConsole::lay_out() {
  const ViewLayout layout =
      view_layout(device_.drawable_size(), page_.shape().columns, face_.cell());
  const CellSize cell = face_.cell();
  const PixelSize canvas{layout.shown_columns * cell.width, kScreenRows * cell.height};
  // Every cell is painted anew, in the canvas's new size or face.
  if (canvas != canvas_.size()) device_.set_canvas_size(canvas);
  canvas_.lay_out(layout.shown_columns, face_);
  dirty_ = {};
  layout_ = layout;
  shown_from_ = panned_from(shown_from_, 0, page_.shape().columns, layout_.shown_columns);
  reshow_ = true;
  state_changed();
}

// --- The window ---

void WindowConsole::look(pc::Nanoseconds now) {
  pacer().looked(now);
  take_events();
  if (frame_due(now)) refresh(now);
}

void WindowConsole::take_events() {
  WindowEvent event;
  while (device_.next_event(event)) handle(event);
}

void WindowConsole::handle(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::kKey:
      return take_key_press(event.key);
    case WindowEvent::Kind::kText:
      if (text_follows_key_) return;
      if (const auto word = typed_key_word(event.character)) type_ahead().push(*word);
      return;
    case WindowEvent::Kind::kPointer:
      return take_pointer(event);
    case WindowEvent::Kind::kResized:
      return lay_out();
    case WindowEvent::Kind::kExposed:
      reshow_ = true;
      return;
    case WindowEvent::Kind::kClosed:
      ending_ = true;
      return;
  }
}

void WindowConsole::take_key_press(const KeyPress& press) {
  if (window_command_of(press) == WindowCommand::kToggleFullScreen) {
    device_.toggle_full_screen();
    lay_out();
    return;
  }
  const auto word = key_word_of(press);
  // A key that gives a word of its own with Ctrl or Alt may also be reported as typed text.
  text_follows_key_ = word && with_ctrl_or_alt(press);
  if (word) type_ahead().push(*word);
}

void WindowConsole::take_pointer(const WindowEvent& event) {
  const CellPlace place = cell_under(layout_, face_.cell(), event.x, event.y);
  pc::PointerEvent pointer{place.col, place.row, event.pointer, event.buttons};
  pointer_.apply(pointer);
}

void WindowConsole::refresh(pc::Nanoseconds now) {
  const AttributeMode mode{bit7_, !options_.blink || pc::blink_visible(now)};
  dirty_ = united(dirty_, canvas_.paint(page_, colours_, shown_from_, mode));
  if ((dirty_.empty() && !reshow_) || !frame_due(now)) return;
  if (!dirty_.empty()) device_.update_canvas(dirty_, canvas_.pixels(), canvas_.pitch());
  device_.show(layout_.target);
  dirty_ = {};
  reshow_ = false;
  last_shown_ = now;
}

void WindowConsole::busy() {
  PacedServices::busy();
  last_busy_ = pc::monotonic_now();
}

void WindowConsole::rest(int limit_ms) {
  // The program waits: from now on every key poll asks again.
  answer_no_key_for(0);
  const pc::Nanoseconds before = pc::monotonic_now();
  refresh(before);
  int wait_ms = limit_ms;
  // Long idle (a menu, the end-of-file wait): the rest lasts until the clock's next tick, when
  // a clock reading would see something new, so that a program waiting wakes some 18 times a
  // second rather than a hundred.
  if (files().reads_served() != reads_at_rest_) {
    reads_at_rest_ = files().reads_served();
    last_busy_ = before;
  }
  if (before - last_busy_ >= kLongIdle) {
    wait_ms = std::max<int>(
        wait_ms,
        static_cast<int>(pc::milliseconds_to_next_tick(tick_clock().milliseconds_of_day())));
  }
  // A picture painted but not yet shown goes out when its frame is due.
  if (!dirty_.empty() || reshow_)
    wait_ms = std::min(wait_ms, milliseconds_until(before, last_shown_ + frame_interval_));
  // Blinking cells change at the next phase.
  if (options_.blink) {
    const pc::Nanoseconds phase_end = (before / pc::kBlinkHalfPeriod + 1) * pc::kBlinkHalfPeriod;
    wait_ms = std::min(wait_ms, milliseconds_until(before, phase_end));
  }
  WindowEvent event;
  if (device_.wait_event(event, std::max(wait_ms, 0))) handle(event);
  const pc::Nanoseconds after = pc::monotonic_now();
  pacer().looked(after);
  take_events();
  refresh(after);
}

}  // namespace kib::window
