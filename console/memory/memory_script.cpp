// SPDX-License-Identifier: MIT
// The memory console's scripted input: the keys and mouse a test gives, served to the program
// as the keyboard and mouse services, and the steps run while the program waits.
#include "console/memory/memory_script.h"

#include <cstdint>
#include <utility>

#include "console/memory/memory_console.h"
#include "console/pc/pc_model.h"

namespace kib {
namespace {

// What a BIOS without the enhanced services leaves in AX for INT 16h 10h: AH as passed.
constexpr KeyWord kUnsupportedRead = 0x1000;

}  // namespace

void MemoryConsole::press_after_reads(std::uint64_t reads, KeyWord key) {
  keys_after_reads_.emplace_back(reads, key);
  input_pending_ = true;
  answer_no_key_for(0);
}

void MemoryConsole::move_mouse(std::int16_t x, std::int16_t y) {
  mouse_.x = x;
  mouse_.y = y;
}

void MemoryConsole::hold_buttons(std::uint16_t buttons, int reads) {
  mouse_.buttons = buttons;
  button_reads_left_ = reads;
}

// --- Keyboard ---

void MemoryConsole::run_idle_step() {
  if (idle_steps_.empty()) throw ScriptEnded();
  auto step = std::move(idle_steps_.front());
  idle_steps_.pop_front();
  step();
}

void MemoryConsole::deliver_keys_due() {
  const std::uint64_t reads = files_->reads_served();
  while (!keys_after_reads_.empty() && keys_after_reads_.front().first <= reads) {
    press(keys_after_reads_.front().second);
    keys_after_reads_.pop_front();
  }
}

KeyWord MemoryConsole::take_key() {
  while (keys_.empty()) run_idle_step();
  const KeyWord key = keys_.front();
  keys_.pop_front();
  input_pending_ = !keys_.empty() || !keys_after_reads_.empty();
  reads_at_last_check_ = kNoCheck;  // taking a key is activity too
  return key;
}

// Asked only after many empty polls in a row, or at every poll while input is pending. When
// no file was read since the last time, the program is waiting, and the script goes on: keys
// due after more reads than the program makes do not hold it up.
bool MemoryConsole::ask_key_waiting() {
  if (input_pending_ && input_waiting()) return true;
  if (!input_pending_) answer_no_key_for(kPollsBeforeIdle);
  const std::uint64_t reads = files_->reads_served();
  if (reads != reads_at_last_check_) {
    reads_at_last_check_ = reads;
    return false;
  }
  run_idle_step();
  return input_waiting();
}

bool MemoryConsole::input_waiting() {
  if (!keys_after_reads_.empty()) deliver_keys_due();
  input_pending_ = !keys_.empty() || !keys_after_reads_.empty();
  if (input_pending_) answer_no_key_for(0);
  return !keys_.empty();
}

KeyWord MemoryConsole::read_key() {
  return pc::standard_key(take_key());
}

bool MemoryConsole::store_key(KeyWord key) {
  if (!options_.enhanced_keyboard) return false;
  if (keys_.size() >= kTypeAhead) return true;
  press(key);
  return false;
}

bool MemoryConsole::enhanced_key_waiting() {
  return options_.enhanced_keyboard && key_waiting();
}

KeyWord MemoryConsole::enhanced_read_key() {
  return options_.enhanced_keyboard ? take_key() : kUnsupportedRead;
}

// --- Mouse ---

MouseReset MemoryConsole::reset() {
  if (!options_.mouse_installed) return {false, 0};
  mouse_ = pc::kMouseAfterReset;
  button_reads_left_ = 0;
  return {true, options_.mouse_buttons};
}

MouseStatus MemoryConsole::read_mouse() {
  const MouseStatus status = mouse_;
  if (button_reads_left_ > 0 && --button_reads_left_ == 0) mouse_.buttons = 0;
  return status;
}

void MemoryConsole::set_pointer(std::int16_t x, std::int16_t y) {
  move_mouse(x, y);
}

}  // namespace kib
