// SPDX-License-Identifier: MIT
// kib_key_echo: the terminal console alone, for the end-to-end tests. It shows every key word
// it reads, in hexadecimal, and the mouse driver's state; ESC twice in a row ends it, and it
// leaves its page on the screen as kibview does. With --overflow its first key makes it run out
// of stack instead.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/host/host_files.h"
#include "console/pc/memory_arena.h"
#include "console/terminal/terminal_console.h"

namespace {

void write_text(kib::PageView page, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < kib::kScreenCols; ++i) {
    page[row * kib::kRowBytes + (col + static_cast<int>(i)) * 2] =
        static_cast<std::uint8_t>(text[i]);
    page[row * kib::kRowBytes + (col + static_cast<int>(i)) * 2 + 1] = attr;
  }
}

std::string hex_word(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// Calls itself until the stack runs out (the limit is never reached).
std::size_t overflow_stack(std::size_t depth, std::size_t limit) {
  volatile char frame[4096];
  frame[depth % sizeof frame] = 1;
  if (depth == limit) return 0;
  return overflow_stack(depth + 1, limit) + static_cast<std::size_t>(frame[depth % sizeof frame]);
}

}  // namespace

int main(int argc, char** argv) {
  const bool overflow = argc == 2 && std::string(argv[1]) == "--overflow";
  if (const auto reason = kib::terminal::terminal_unusable_reason()) {
    std::fprintf(stderr, "kib_key_echo: %s\n", reason->c_str());
    return 1;
  }
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  kib::HostFiles files;
  kib::MemoryArena memory;
  kib::terminal::TerminalConsole machine(
      kib::terminal::colour_depth_for(term ? term : "", colorterm ? colorterm : ""), files, memory);
  kib::PageView page = machine.page();
  write_text(page, 0, 0, "keys:", 0x1E);
  machine.reset();
  machine.set_pointer(48, 48);
  int keys = 0;
  kib::KeyWord last = 0;
  for (;;) {
    const kib::MouseStatus mouse = machine.read_mouse();
    write_text(page, 24, 0,
               "mouse " + hex_word(mouse.buttons) + " " + std::to_string(mouse.x) + "," +
                   std::to_string(mouse.y) + "      ",
               0x0F);
    if (!machine.key_waiting()) continue;
    const kib::KeyWord key = machine.read_key();
    write_text(page, 1 + keys / 16, keys % 16 * 5, hex_word(key), 0x07);
    ++keys;
    if (overflow) return static_cast<int>(overflow_stack(0, static_cast<std::size_t>(-1)));
    if (key == kib::keys::kEscape && last == kib::keys::kEscape) break;
    last = key;
  }
  machine.set_cursor(23, 0);
  machine.finish();
  return 0;
}
