// SPDX-License-Identifier: MIT
// A fresh program on a fresh in-memory machine, with files the test describes.
#pragma once

#include <memory>
#include <string>

#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "support/page_text.h"

namespace kib::test {

class Viewing {
 public:
  explicit Viewing(MemoryConsoleOptions options = {})
      : disk_(new MemoryDisk),
        machine_(options, std::unique_ptr<DosFiles>(disk_)),
        console_(machine_.console()),
        program_(std::make_unique<Program>(console_)) {
    acquire_scrollback(*program_);
  }

  MemoryConsole& machine() { return machine_; }
  MemoryDisk& disk() { return *disk_; }
  Program& program() { return *program_; }
  RenderState& rs() { return program_->render; }
  EscapeState& es() { return program_->escape; }
  PageView page() { return machine_.page(); }

  // Draws `content` as the file ART.ANS, as the viewer does, without the end-of-file wait.
  DrawingEnd draw(const std::string& content, const std::string& name = "ART.ANS") {
    disk_->remove(name);
    disk_->add_file(name, content);
    set_text(program_->shell.FileName, name);
    const DrawingEnd end = draw_file(*program_);
    close_view_file(*program_);
    return end;
  }

  // Views `content` whole, end-of-file wait included.
  void view(const std::string& content, const std::string& name = "ART.ANS") {
    disk_->remove(name);
    disk_->add_file(name, content);
    set_text(program_->shell.FileName, name);
    view_file(*program_);
  }

 private:
  MemoryDisk* disk_;  // owned by the machine
  MemoryConsole machine_;
  Console console_;
  std::unique_ptr<Program> program_;
};

// `n` lines "Lnnn" each ending in CR LF.
std::string numbered_lines(int n);

}  // namespace kib::test
