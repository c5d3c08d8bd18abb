// SPDX-License-Identifier: MIT
// The memory console's machine: video memory and the page, the virtual clock and the BIOS data.
// The scripted keyboard and mouse are in memory_script.cpp.
#include "console/memory/memory_console.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>

#include "console/memory/memory_disk.h"
#include "console/pc/pc_model.h"

namespace kib {

MemoryConsole::MemoryConsole(MemoryConsoleOptions options, std::unique_ptr<DosFiles> files)
    : options_(options),
      files_(files ? std::move(files) : std::make_unique<MemoryDisk>()),
      arena_(options.memory_end_paragraph),
      video_(new std::uint8_t[kVideoBytes]),
      ticks_(options.start_ticks) {
  guard_page();
  pc::fill_blank_page(page());
  for (std::uint16_t offset = 0; offset < std::size(bios_); ++offset) {
    bios_[offset] = pc::colour_vga_data_byte(offset);
  }
}

// --- Screen ---

void MemoryConsole::scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) {
  // The page moving is activity too: a picture placed row by row reads nothing between rows.
  reads_at_last_check_ = kNoCheck;
  if (!slide_page_up(lines, window, fill)) {
    scroll_window(page(), lines, window, fill, ScrollDirection::kUp);
  }
  colours_.scroll(lines, window, ScrollDirection::kUp);
}

// The whole page moving up by some of its rows: the page starts that many rows further on, and
// only the rows it gains are blanked. At the end of video memory it is copied back to the start.
bool MemoryConsole::slide_page_up(std::uint8_t lines, Window window, std::uint8_t fill) {
  const bool whole_page = window.top == 0 && window.left == 0 && window.bottom >= kScreenRows - 1 &&
                          window.right >= shape_.last_col();
  if (!whole_page || lines == 0 || lines >= kScreenRows) return false;
  const std::size_t shift = std::size_t{lines} * row_bytes();
  if (options_.departed_rows_kept != 0) keep_departing_rows(lines);
  ASAN_UNPOISON_MEMORY_REGION(video_.get(), kVideoBytes);
  if (page_start_ + shift + page_bytes() > kVideoBytes) {
    std::memmove(video_.get(), video_.get() + page_start_, page_bytes());
    page_start_ = 0;
  }
  page_start_ += shift;
  guard_page();
  blank_full_rows(page(), kScreenRows - lines, kScreenRows - 1, fill);
  return true;
}

// In builds with AddressSanitizer every byte of video memory but the page's own is poisoned,
// so a write outside the page is caught where it happens instead of landing in the room the
// page slides into. Elsewhere this does nothing.
void MemoryConsole::guard_page() {
  ASAN_POISON_MEMORY_REGION(video_.get(), kVideoBytes);
  ASAN_UNPOISON_MEMORY_REGION(video_.get() + page_start_, page_bytes());
}

MemoryConsole::~MemoryConsole() {
  ASAN_UNPOISON_MEMORY_REGION(video_.get(), kVideoBytes);
}

// Appends the page's top rows to the kept ones. Rows beyond the limit are let go in batches,
// once twice the limit is held, so that keeping costs a copy of each row and little more.
void MemoryConsole::keep_departing_rows(std::uint8_t lines) {
  if (!departed_colours_.empty() || !colours_.clear()) keep_departing_colours(lines);
  const std::uint8_t* top = video_.get() + page_start_;
  departed_.insert(departed_.end(), top, top + std::size_t{lines} * row_bytes());
  const std::size_t limit = departed_limit_bytes();
  if (departed_.size() >= 2 * limit) {
    const std::size_t excess = departed_.size() - limit;
    departed_.erase(departed_.begin(), departed_.begin() + static_cast<std::ptrdiff_t>(excess));
    if (!departed_colours_.empty()) {
      departed_colours_.erase(departed_colours_.begin(),
                              departed_colours_.begin() + static_cast<std::ptrdiff_t>(excess / 2));
    }
    departed_dropped_ += excess / row_bytes();
  }
}

// The colours of the departing rows, kept beside them once any kept row has colours.
void MemoryConsole::keep_departing_colours(std::uint8_t lines) {
  bool coloured = !departed_colours_.empty();
  for (int r = 0; r < lines && !coloured; ++r) coloured = !colours_.row_clear(r);
  if (!coloured) return;
  departed_colours_.resize(departed_.size() / 2);
  for (int r = 0; r < lines; ++r) {
    const auto pairs = colours_.row(r);
    departed_colours_.insert(departed_colours_.end(), pairs.begin(), pairs.end());
  }
}

void MemoryConsole::scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) {
  scroll_window(page(), lines, window, fill, ScrollDirection::kDown);
  colours_.scroll(lines, window, ScrollDirection::kDown);
}

// A new width starts the page at the start of video memory; the rows kept so far were of the
// old width and are let go.
void MemoryConsole::set_columns(int columns) {
  shown_from_ = 0;
  if (columns == shape_.columns) return;
  ASAN_UNPOISON_MEMORY_REGION(video_.get(), kVideoBytes);
  shape_ = PageShape{columns};
  page_start_ = 0;
  guard_page();
  pc::fill_blank_page(page());
  colours_ = ColourPlane(shape_);
  forget_departed_rows();
  bios_[bios_data::kColumns] = pc::colour_vga_data_byte(bios_data::kColumns, columns);
  bios_[bios_data::kColumns + 1] = pc::colour_vga_data_byte(bios_data::kColumns + 1, columns);
}

void MemoryConsole::pan(int columns) {
  const int last_from = std::max(0, shape_.columns - options_.shown_columns);
  shown_from_ = std::clamp(shown_from_ + columns, 0, last_from);
}

void MemoryConsole::set_cursor(std::uint8_t row, std::uint8_t col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

// --- Clock ---

ClockReading MemoryConsole::read_clock() {
  const ClockReading reading{ticks_, midnight_};
  midnight_ = false;
  ticks_ += options_.ticks_per_clock_read;
  while (ticks_ >= kTicksPerDay) {
    ticks_ -= kTicksPerDay;
    midnight_ = true;
  }
  return reading;
}

}  // namespace kib
