// SPDX-License-Identifier: MIT
// A whole program on a fresh in-memory machine, nothing acquired yet: for the pick lists and
// for sessions run from the program's entry.
#pragma once

#include <memory>
#include <string>

#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "shell/shell.h"
#include "support/page_text.h"

namespace kib::test {

// Where the program's own block ends once memory has been set up.
inline constexpr std::uint32_t kProgramEnd = MemoryArena::kSetupSegment + 2048;

// A machine whose memory leaves `paragraphs` free once memory has been set up.
inline MemoryConsoleOptions with_free_paragraphs(std::uint32_t paragraphs,
                                                 MemoryConsoleOptions options = {}) {
  options.memory_end_paragraph = kProgramEnd + paragraphs;
  return options;
}

class Session {
 public:
  explicit Session(MemoryConsoleOptions options = {})
      : disk_(new MemoryDisk),
        machine_(options, std::unique_ptr<DosFiles>(disk_)),
        console_(machine_.console()),
        program_(std::make_unique<Program>(console_)) {}

  MemoryConsole& machine() { return machine_; }
  MemoryArena& arena() { return machine_.arena(); }
  MemoryDisk& disk() { return *disk_; }
  Program& program() { return *program_; }
  RenderState& rs() { return program_->render; }
  ShellState& shell() { return program_->shell; }
  PageView page() { return machine_.page(); }
  PickContext picks() { return program_->pick_context(); }

  int run() { return run_program(*program_); }

  void when_idle_press(KeyWord key) { machine_.when_idle_press(key); }
  // Runs `check` on the waiting program, then presses `key`.
  template <typename Check>
  void when_idle_check_then_press(Check check, KeyWord key) {
    machine_.when_idle([this, check, key] {
      check();
      machine_.press(key);
    });
  }

 private:
  MemoryDisk* disk_;  // owned by the machine
  MemoryConsole machine_;
  Console console_;
  std::unique_ptr<Program> program_;
};

// Fills the page with a pattern of characters and attributes that no list draws.
inline void fill_page_with_pattern(PageView page) {
  for (int cell = 0; cell < kPageBytes / 2; ++cell) {
    page[cell * 2] = static_cast<std::uint8_t>('a' + cell % 26);
    page[cell * 2 + 1] = static_cast<std::uint8_t>(0x10 + cell % 7);
  }
}

}  // namespace kib::test
