// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_console.h"

namespace kib::terminal {

// Serves a text program's screen, keyboard and mouse from one terminal session. look() takes
// signals and input and draws when a frame is due; rest() draws at once, sleeps on the input and
// then reads it. Decoded events wait in arrived_, with delivered_ marking how far they have been
// handed on, which keeps their order when the type-ahead buffer is full. session_ must stay
// declared before presenter_, whose first size comes from it.
TerminalConsole::TerminalConsole(ColourDepth depth, DosFiles& files, DosMemory& memory)
    : PacedServices(files), presenter_(depth, session_.size()), depth_(depth), memory_(memory) {
  pc::fill_blank_page(page_);
}

void TerminalConsole::finish() {
  // A visible cursor on row 10 leaves rows 0 to 9.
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
  pacer().activity();
}

void TerminalConsole::scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) {
  scroll_window(page_, lines, window, fill, ScrollDirection::kDown);
  colours_.scroll(lines, window, ScrollDirection::kDown);
  if (window == page_.shape().whole_page()) presenter_.forget_cells();
  pacer().activity();
}

void TerminalConsole::set_columns(int columns) {
  // Done before the early return, so setting the same width again also moves the window back.
  presenter_.pan_to_left_edge();
  if (columns == page_.shape().columns) return;
  page_ = TextPage(PageShape{columns});
  pc::fill_blank_page(page_);
  colours_ = ColourPlane(page_.shape());
  presenter_.forget_cells();
}

// --- Looking at the terminal ---

void TerminalConsole::look(pc::Nanoseconds now) {
  pacer().looked(now);
  take_signal_news();
  read_input(now);
  if (pacer().frame_due(now)) present(now);
}

void TerminalConsole::take_signal_news() {
  const SignalNews news = session_.take_signal_news();
  if (news.continued) {
    session_.take_back();
    presenter_.forget();
  }
  // The size is read again after a stop too, as the window may have changed meanwhile.
  if (news.resized || news.continued) presenter_.resize(session_.size());
}

void TerminalConsole::read_input(pc::Nanoseconds now) {
  deliver();
  // With events still waiting, the terminal's bytes stay unread and arrived_ must not be cleared.
  if (delivered_ < arrived_.size()) return;
  arrived_.clear();
  delivered_ = 0;
  std::array<std::uint8_t, 256> buffer{};
  const std::size_t n = session_.read_available(buffer);
  if (n > 0) {
    decoder_.feed({buffer.data(), n}, arrived_);
    // New bytes restart the wait for the rest of a sequence.
    escape_deadline_.reset();
  }
  if (decoder_.pending()) {
    // Set once and kept across polls; setting it at each poll would keep moving the deadline away.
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
    } else if (!type_ahead().push(event.key)) {
      // delivered_ still points at the refused key, so the next call tries it again before
      // anything behind it.
      return;
    }
  }
}

void TerminalConsole::present(pc::Nanoseconds now) {
  pacer().presented(now);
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
  // The clock is read again because the sleep took time, and the ESC deadline is judged against
  // this later moment.
  const pc::Nanoseconds after = pc::monotonic_now();
  pacer().looked(after);
  take_signal_news();
  read_input(after);
}

}  // namespace kib::terminal
