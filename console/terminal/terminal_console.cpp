// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_console.h"

namespace kib::terminal {
namespace {

// A terminal's mouse has three buttons.
constexpr std::uint16_t kMouseButtons = 3;

}  // namespace

TerminalConsole::TerminalConsole(ColourDepth depth, DosFiles& files, DosMemory& memory)
    : presenter_(depth, session_.size()), depth_(depth), files_(files), memory_(memory) {
  pc::fill_blank_page(page_);
}

void TerminalConsole::finish() {
  const int rows = cursor_.visible() ? cursor_.row : kScreenRows;
  session_.release(exit_picture(page_, rows, presenter_.bit7(), depth_, session_.size()));
}

// --- Screen ---

// A whole page scrolled or cleared is a new picture (a viewing starts, review brings back a
// row): it is painted whole. A scroll is drawing, not waiting: a picture placed row by row
// from bytes read before reads nothing between its polls.
void TerminalConsole::scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) {
  scroll_window(page_, lines, window, fill, ScrollDirection::kUp);
  colours_.scroll(lines, window, ScrollDirection::kUp);
  if (window == page_.shape().whole_page()) presenter_.forget_cells();
  pacer_.activity();
}

void TerminalConsole::scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) {
  scroll_window(page_, lines, window, fill, ScrollDirection::kDown);
  colours_.scroll(lines, window, ScrollDirection::kDown);
  if (window == page_.shape().whole_page()) presenter_.forget_cells();
  pacer_.activity();
}

void TerminalConsole::set_columns(int columns) {
  presenter_.pan_to_left_edge();
  if (columns == page_.shape().columns) return;
  page_ = TextPage(PageShape{columns});
  pc::fill_blank_page(page_);
  colours_ = ColourPlane(page_.shape());
  presenter_.forget_cells();
}

// --- Keyboard ---

bool TerminalConsole::ask_key_waiting() {
  const pc::Nanoseconds now = pc::monotonic_now();
  if (pacer_.input_due(now)) look(now);
  if (type_ahead_.empty() && found_nothing()) rest(pc::kRestLimitMilliseconds);
  if (!type_ahead_.empty()) {
    pacer_.activity();
    return true;
  }
  if (!pacer_.waiting()) answer_no_key_for(pc::kPollsPerClockCheck - 1);
  return false;
}

KeyWord TerminalConsole::read_key() {
  return pc::standard_key(take_key());
}

bool TerminalConsole::store_key(KeyWord key) {
  pacer_.activity();
  return !type_ahead_.push(key);
}

KeyWord TerminalConsole::enhanced_read_key() {
  return take_key();
}

KeyWord TerminalConsole::take_key() {
  while (type_ahead_.empty()) rest(pc::kRestLimitMilliseconds);
  pacer_.activity();
  const KeyWord key = type_ahead_.pop();
  deliver();
  return key;
}

// --- Clock ---

ClockReading TerminalConsole::read_clock() {
  look_if_due();
  if (found_nothing()) {
    rest(static_cast<int>(std::min<std::int64_t>(
        pc::kRestLimitMilliseconds, pc::milliseconds_to_next_tick(clock_.milliseconds_of_day()))));
  }
  return clock_.read();
}

// --- Mouse ---

MouseReset TerminalConsole::reset() {
  pointer_.reset();
  last_mouse_.reset();
  return {true, kMouseButtons};
}

MouseStatus TerminalConsole::read_mouse() {
  look_if_due();
  const MouseStatus status = pointer_.read();
  const bool changed = !last_mouse_ || last_mouse_->buttons != status.buttons ||
                       last_mouse_->x != status.x || last_mouse_->y != status.y;
  last_mouse_ = status;
  if (changed) {
    pacer_.activity();
  } else if (found_nothing()) {
    rest(pc::kRestLimitMilliseconds);
  }
  return status;
}

// --- BiosData: a colour VGA at 80 x 25 ---

// --- Looking at the terminal ---

void TerminalConsole::look_if_due() {
  if (!pacer_.clock_check_due()) return;
  const pc::Nanoseconds now = pc::monotonic_now();
  if (pacer_.input_due(now)) look(now);
}

void TerminalConsole::look(pc::Nanoseconds now) {
  pacer_.looked(now);
  take_signal_news();
  read_input(now);
  if (pacer_.frame_due(now)) present(now);
}

void TerminalConsole::take_signal_news() {
  const SignalNews news = session_.take_signal_news();
  if (news.continued) {
    session_.take_back();
    presenter_.forget();
  }
  if (news.resized || news.continued) presenter_.resize(session_.size());
}

void TerminalConsole::read_input(pc::Nanoseconds now) {
  deliver();
  if (delivered_ < arrived_.size()) return;
  arrived_.clear();
  delivered_ = 0;
  std::array<std::uint8_t, 256> buffer{};
  const std::size_t n = session_.read_available(buffer);
  if (n > 0) {
    decoder_.feed({buffer.data(), n}, arrived_);
    escape_deadline_.reset();
  }
  if (decoder_.pending()) {
    if (!escape_deadline_) escape_deadline_ = now + pc::kEscapeWait;
    if (now >= *escape_deadline_) {
      decoder_.flush(arrived_);
      escape_deadline_.reset();
    }
  }
  deliver();
}

void TerminalConsole::deliver() {
  for (; delivered_ < arrived_.size(); ++delivered_) {
    const InputEvent& event = arrived_[delivered_];
    if (event.kind == InputEvent::Kind::kMouse) {
      pointer_.apply(event.mouse);
    } else if (!type_ahead_.push(event.key)) {
      return;
    }
  }
}

void TerminalConsole::present(pc::Nanoseconds now) {
  pacer_.presented(now);
  std::string frame;
  presenter_.present(page_, cursor_, !blink_ || pc::blink_visible(now), frame, colours_);
  if (!frame.empty()) session_.write(frame);
}

void TerminalConsole::rest(int limit_ms) {
  // The program waits: from now on every key poll asks again.
  answer_no_key_for(0);
  const pc::Nanoseconds before = pc::monotonic_now();
  take_signal_news();
  present(before);
  session_.wait_for_input(pc::Pacer::rest_milliseconds(before, escape_deadline_, limit_ms));
  const pc::Nanoseconds after = pc::monotonic_now();
  pacer_.looked(after);
  take_signal_news();
  read_input(after);
}

}  // namespace kib::terminal
