// SPDX-License-Identifier: MIT
// libFuzzer target: any byte stream drawn as a file, with the settings and the file's name
// (an ANSI, PCBoard, Avatar, BIN, XBin, ADF, IDF or TundraDraw file) taken from its first byte,
// read through the translating service as the programs read it, must end without a crash, a hang or
// a write outside the page and the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "console/translate/translating_files.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace {

// Answers every page pause, and the end-of-file wait once, with a key.
void keep_answering(kib::MemoryConsole& machine) {
  machine.when_idle([&machine] {
    machine.press(kib::keys::kEscape);
    keep_answering(machine);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"FUZZ.ANS", "FUZZ.ANS", "FUZZ.ANS", "FUZZ.ANS",
                                       "FUZZ.PCB", "FUZZ.AVT", "FUZZ.BIN", "FUZZ.XB",
                                       "FUZZ.ANS", "FUZZ.ANS", "FUZZ.ANS", "FUZZ.ANS",
                                       "FUZZ.ADF", "FUZZ.IDF", "FUZZ.TND", "FUZZ.XB"};
  const char* name = kNames[(data[0] >> 3) % 16];
  auto* disk = new kib::MemoryDisk;
  disk->add_file(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  kib::MemoryConsole machine(
      {}, std::make_unique<kib::TranslatingFiles>(std::unique_ptr<kib::DosFiles>(disk)));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::acquire_scrollback(*program);
  program->render.PagePause = data[0] & 1;
  program->render.DisplaySpeed = static_cast<std::int16_t>((data[0] >> 1) % 3);
  kib::set_text(program->shell.FileName, name);
  keep_answering(machine);
  kib::view_file(*program);
  const kib::RenderState& rs = program->render;
  if (rs.ScrollbackPos < 1 || rs.ScrollbackPos > program->scrollback_store().size) std::abort();
  if (disk->open_count() != 0) std::abort();
  return 0;
}
