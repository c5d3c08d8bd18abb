// SPDX-License-Identifier: MIT
// libFuzzer target: a whole run of the program over a small directory, driven by a stream of
// keys and mouse events, then ESC whenever it waits until it ends. It must end, every file
// it opened must be closed and the memory it took must all be given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "console/translate/translating_files.h"
#include "shell/shell.h"

namespace {

// The keys that mean something to the program, and some that do not.
constexpr kib::KeyWord kKeys[] = {
    kib::keys::kUp,           kib::keys::kDown,         kib::keys::kHome,
    kib::keys::kEnd,          kib::keys::kPgUp,         kib::keys::kPgDn,
    kib::keys::kEnter,        kib::keys::kEscape,       kib::keys::kCtrlC,
    kib::keys::kLeft,         kib::keys::kRight,        kib::key_word(0x1E, 'a'),
    kib::key_word(0x30, 'B'), kib::key_word(0x2D, 'x'), kib::key_word(0x39, ' '),
    kib::key_word(0x3B, 0),  // F1
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
// ESC answers after the script: more than any run of menus and lists needs to end.
constexpr int kEscapesAllowed = 64;

// Classic colours and true colours in turn, lines ended by CR LF or a bare LF, and a link.
std::string long_art() {
  std::string art = "\x1b[2J\x1b]8;;https://example.org\x1b\\";
  for (int line = 0; line < 60; ++line) {
    const std::string n = std::to_string(line);
    art += line % 2 == 0 ? "\x1b[" + std::to_string(31 + line % 7) + "m"
                         : "\x1b[38;2;" + n + ";90;200;48;5;" + n + "m";
    art += "line " + n + (line % 3 == 0 ? "\n" : "\r\n");
  }
  return art;
}

// An XBin of 100 x 30 cells with its own palette and a font of 8-pixel glyphs, compressed: wider
// and taller than the page, its colours and glyphs its own.
std::string palette_picture() {
  // The signature, 100 x 30 cells, glyphs of 8 rows; palette, font and compression.
  std::string xbin = {'X', 'B', 'I', 'N', 0x1A, 100, 0, 30, 0, 8, 0x07};
  for (int entry = 0; entry < 16 * 3; ++entry) xbin += static_cast<char>(entry * 4 % 64);
  for (int row = 0; row < 8 * 256; ++row) xbin += static_cast<char>(row * 37);
  for (int run = 0; run < 100 * 30 / 50; ++run) {
    xbin += static_cast<char>(0xC0 | 49);  // 50 cells of one glyph and attribute
    xbin += static_cast<char>(0xB0 + run % 3);
    xbin += static_cast<char>(run * 29);
  }
  return xbin;
}

// A directory: a file whose bytes come from the input, a long one that scrolls, an empty one,
// one that fails part of the way, a picture with its own palette and an Avatar screen; read
// through the translating service, as the program reads its files.
kib::MemoryDisk* small_directory(std::string fuzzed_art) {
  auto* disk = new kib::MemoryDisk;
  disk->add_file("FUZZED.ANS", std::move(fuzzed_art));
  disk->add_file("LONG.ANS", long_art());
  disk->add_file("EMPTY.ANS", "");
  disk->add({"BROKEN.ANS", 0, long_art(), 300, kib::dos_error::kReadFault});
  disk->add_file("PALETTE.XB", palette_picture());
  disk->add_file("SCREEN.AVT",
                 "\x16\x01\x1E"
                 "Avatar\x19\xDB\x50\x16\x08\x05\x0A"
                 "placed\x0C");
  return disk;
}

// One scripted event from the bytes at `at`; returns how many it used.
std::size_t script_event(kib::MemoryConsole& machine, const std::uint8_t* data, std::size_t size) {
  const std::uint8_t kind = data[0];
  if (kind < 0xC0) {
    const kib::KeyWord key = kKeys[kind % kKeyCount];
    machine.when_idle_press(key);
    return 1;
  }
  if (size < 3) return size;
  const auto x = static_cast<std::int16_t>(data[1] * 3);
  const auto y = static_cast<std::int16_t>(data[2]);
  if (kind < 0xE0) {
    machine.when_idle([&machine, x, y] { machine.move_mouse(x, y); });
  } else if (kind < 0xF0) {
    const std::uint16_t buttons = 1 + kind % 3;
    machine.when_idle([&machine, x, y, buttons] {
      machine.move_mouse(x, y);
      machine.hold_buttons(buttons, 2);
    });
  } else {
    // A key in the middle of a drawing, after some bytes have been read.
    machine.press_after_reads(static_cast<std::uint64_t>(x), kKeys[y % kKeyCount]);
  }
  return 3;
}

void answer_with_escape(kib::MemoryConsole& machine, int left) {
  machine.when_idle([&machine, left] {
    if (left == 0) std::abort();  // the program does not end
    machine.press(kib::keys::kEscape);
    answer_with_escape(machine, left - 1);
  });
}

}  // namespace

// The input: one byte giving the length of the fuzzed file, its bytes, then the events.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t art_size = std::min<std::size_t>(data[0], size - 1);
  kib::MemoryDisk* disk =
      small_directory(std::string(reinterpret_cast<const char*>(data + 1), art_size));
  kib::MemoryConsole machine(
      {}, std::make_unique<kib::TranslatingFiles>(std::unique_ptr<kib::DosFiles>(disk)));
  for (std::size_t at = 1 + art_size; at < size;) {
    at += script_event(machine, data + at, size - at);
  }
  answer_with_escape(machine, kEscapesAllowed);
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::run_program(*program);
  if (disk->open_count() != 0) std::abort();
  // The baseline: every block given back, all memory free but the program's own block (which
  // the program shrinks once, at its first request).
  const kib::MemoryArena& arena = machine.arena();
  if (arena.allocated_blocks() != 0) std::abort();
  if (arena.free_paragraphs() + arena.program_block_paragraphs() !=
      kib::MemoryArena::kConventionalParagraphs - kib::MemoryArena::kPrefix) {
    std::abort();
  }
  return 0;
}
