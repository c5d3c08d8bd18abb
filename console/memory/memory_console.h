// SPDX-License-Identifier: MIT
// The machine kept in memory, for tests and tools: a page, a key queue that the test fills, a
// virtual clock, a scripted mouse, the BIOS data of a colour VGA at 80 x 25, DOS memory, and
// files served by a DosFiles of the test's choice (an empty in-memory disk by default).
//
// A test scripts what happens while the program waits: `when_idle` steps run one at a time
// each time the program has polled the keyboard a number of times in a row with nothing read
// from a file and no scroll of the page in between, or waits for a key with none buffered. Keys
// given to `press_after_reads` are buffered once that many reads have been served. When the program
// waits and no step is left, ScriptEnded is thrown, so a test never hangs.
//
// memory_console.cpp holds the machine (the page, video memory, the clock, the BIOS data);
// memory_script.cpp the scripted keyboard and mouse.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "console/colour_plane.h"
#include "console/console.h"
#include "console/memory/memory_script.h"
#include "console/pc/memory_arena.h"
#include "console/pc/pc_model.h"

namespace kib {

struct MemoryConsoleOptions {
  std::uint32_t memory_end_paragraph = MemoryArena::kConventionalParagraphs;
  bool enhanced_keyboard = true;
  bool mouse_installed = true;
  std::uint16_t mouse_buttons = 2;
  std::uint32_t start_ticks = 0;
  std::uint32_t ticks_per_clock_read = 1;
  // Rows that leave the top of the page when the whole page scrolls up are kept, the most
  // recent this many of them (0 keeps none), for tools that want the whole picture.
  std::size_t departed_rows_kept = 0;
  // The columns the machine's display shows: a page wider shows a window of them.
  int shown_columns = kMaxScreenCols;
};

class MemoryConsole final : public Screen,
                            public Keyboard,
                            public Clock,
                            public Mouse,
                            public BiosData {
 public:
  // `files` serves the DOS file and directory services; null means an empty in-memory disk.
  explicit MemoryConsole(MemoryConsoleOptions options = {},
                         std::unique_ptr<DosFiles> files = nullptr);

  ~MemoryConsole() override;
  MemoryConsole(const MemoryConsole&) = delete;
  MemoryConsole& operator=(const MemoryConsole&) = delete;

  Console console() { return {*this, *this, *this, *files_, arena_, *this, *this}; }
  DosFiles& files() { return *files_; }
  MemoryArena& arena() { return arena_; }

  // --- What the test does ---
  void press(KeyWord key) {
    keys_.push_back(key);
    input_pending_ = true;
    answer_no_key_for(0);
  }
  void press_after_reads(std::uint64_t reads, KeyWord key);
  void when_idle(std::function<void()> step) { idle_steps_.push_back(std::move(step)); }
  void when_idle_press(KeyWord key) {
    when_idle([this, key] { press(key); });
  }
  void move_mouse(std::int16_t x, std::int16_t y);
  // Holds `buttons` down for the next `reads` mouse readings, then lets them go.
  void hold_buttons(std::uint16_t buttons, int reads = 1);
  void set_data_byte(std::uint16_t offset, std::uint8_t value) { bios_[offset] = value; }
  void set_ticks(std::uint32_t ticks) { ticks_ = ticks; }

  // --- What the test looks at ---
  std::uint8_t cursor_row() const { return cursor_row_; }
  std::uint8_t cursor_col() const { return cursor_col_; }
  Bit7 bit7() const { return bit7_; }
  const GlyphLook& glyph_look() const { return glyph_look_; }
  std::size_t keys_buffered() const { return keys_.size(); }
  std::size_t idle_steps_left() const { return idle_steps_.size(); }
  std::uint32_t ticks() const { return ticks_; }
  std::int16_t mouse_x() const { return mouse_.x; }
  std::int16_t mouse_y() const { return mouse_.y; }
  int pointer_hides() const { return pointer_hides_; }
  // The kept rows that left the page, oldest first, a row of the page's shape each, and how
  // many older ones were let go beyond the limit.
  std::span<const std::uint8_t> departed_rows() const {
    return std::span(departed_).last(std::min(departed_.size(), departed_limit_bytes()));
  }
  std::uint64_t departed_rows_dropped() const {
    return departed_dropped_ + (departed_.size() - departed_rows().size()) / row_bytes();
  }
  // The colour planes of the kept rows, a pair a cell, as departed_rows(); empty while none
  // of them had colours of its own.
  std::span<const ColourPair> departed_colours() const {
    if (departed_colours_.empty()) return {};
    return std::span(departed_colours_).last(departed_rows().size() / 2);
  }
  void forget_departed_rows() {
    departed_.clear();
    departed_colours_.clear();
    departed_dropped_ = 0;
  }

  // Screen
  PageView page() override { return {video_.get() + page_start_, shape_}; }
  void scroll_up(std::uint8_t lines, Window window, std::uint8_t fill) override;
  void scroll_down(std::uint8_t lines, Window window, std::uint8_t fill) override;
  void set_cursor(std::uint8_t row, std::uint8_t col) override;
  void set_bit7(Bit7 meaning) override { bit7_ = meaning; }
  void set_glyph_look(const GlyphLook& look) override { glyph_look_ = look; }
  void set_columns(int columns) override;
  bool shows_whole_page() override { return shape_.columns <= options_.shown_columns; }
  void pan(int columns) override;
  // The page's first column the display shows.
  int shown_from() const { return shown_from_; }
  ColourPlane& colour_plane() override { return colours_; }

  // Keyboard
  KeyWord read_key() override;
  bool store_key(KeyWord key) override;
  bool enhanced_key_waiting() override;
  KeyWord enhanced_read_key() override;

  // Clock
  ClockReading read_clock() override;

  // Mouse
  MouseReset reset() override;
  void hide_pointer() override { ++pointer_hides_; }
  MouseStatus read_mouse() override;
  void set_pointer(std::int16_t x, std::int16_t y) override;

  // BiosData
  std::uint8_t data_byte(std::uint16_t offset) override { return bios_[offset]; }
  std::uint8_t read_port(std::uint16_t port) override { return status_port_.read(port); }

 protected:
  bool ask_key_waiting() override;

 private:
  static constexpr std::size_t kTypeAhead = 15;
  // Polls that find nothing, with no file read among them, before the program counts as
  // waiting. Checking only every so often keeps a poll between two drawn bytes cheap.
  static constexpr int kPollsBeforeIdle = 64;

  bool slide_page_up(std::uint8_t lines, Window window, std::uint8_t fill);
  void guard_page();
  void keep_departing_rows(std::uint8_t lines);
  void keep_departing_colours(std::uint8_t lines);
  std::size_t row_bytes() const { return static_cast<std::size_t>(shape_.row_bytes()); }
  std::size_t page_bytes() const { return static_cast<std::size_t>(shape_.bytes()); }
  std::size_t departed_limit_bytes() const { return options_.departed_rows_kept * row_bytes(); }
  void run_idle_step();
  bool input_waiting();
  void deliver_keys_due();
  KeyWord take_key();

  MemoryConsoleOptions options_;
  std::unique_ptr<DosFiles> files_;
  MemoryArena arena_;
  // Video memory with room below the page: scrolling the whole page up moves where the page
  // starts, as a video card's display start does, instead of moving its 24 rows each time.
  static constexpr std::size_t kVideoBytes = 64 * 1024;
  PageShape shape_{};
  int shown_from_ = 0;
  std::unique_ptr<std::uint8_t[]> video_;
  std::size_t page_start_ = 0;
  std::uint8_t cursor_row_ = 0;
  std::uint8_t cursor_col_ = 0;
  ColourPlane colours_;
  std::vector<std::uint8_t> departed_;
  std::vector<ColourPair> departed_colours_;
  std::uint64_t departed_dropped_ = 0;
  Bit7 bit7_ = Bit7::kBlink;
  GlyphLook glyph_look_;

  std::deque<KeyWord> keys_;
  std::deque<std::pair<std::uint64_t, KeyWord>> keys_after_reads_;
  std::deque<std::function<void()>> idle_steps_;
  bool input_pending_ = false;  // keys buffered or due after reads
  static constexpr std::uint64_t kNoCheck = ~std::uint64_t{0};
  std::uint64_t reads_at_last_check_ = kNoCheck;

  std::uint32_t ticks_;
  bool midnight_ = false;

  MouseStatus mouse_ = pc::kMouseAfterReset;
  int button_reads_left_ = 0;
  int pointer_hides_ = 0;

  std::uint8_t bios_[256]{};
  pc::StatusPort status_port_;
};

}  // namespace kib
