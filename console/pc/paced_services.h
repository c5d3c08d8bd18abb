// SPDX-License-Identifier: MIT
// The keyboard, clock, mouse and BIOS data of a console that plays the PC on a device it looks
// at only now and then (a terminal, a desktop window): the type-ahead buffer, the tick clock,
// the status port, and when a poll looks at the device, when it rests on it and when the
// program counts as busy. A console adds what is its own through the hooks: how it looks at
// its device, how it rests on it, where its pointer is, and whether it is ending.
#pragma once

#include <cstdint>
#include <optional>

#include "console/bios.h"
#include "console/clock.h"
#include "console/dosfile.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/pc/pacing.h"
#include "console/pc/pc_model.h"
#include "console/pc/tick_clock.h"
#include "console/pc/type_ahead.h"

namespace kib::pc {

class PacedServices : public Keyboard, public Clock, public Mouse, public BiosData {
 public:
  // Keyboard
  KeyWord read_key() override { return standard_key(take_key()); }
  bool store_key(KeyWord key) override;
  bool enhanced_key_waiting() override { return key_waiting(); }
  KeyWord enhanced_read_key() override { return take_key(); }

  // Clock
  ClockReading read_clock() override;

  // Mouse
  MouseReset reset() override;
  void hide_pointer() override {}
  MouseStatus read_mouse() override;

  // BiosData
  std::uint8_t data_byte(std::uint16_t offset) override {
    return colour_vga_data_byte(offset, page_columns());
  }
  std::uint8_t read_port(std::uint16_t port) override { return status_port_.read(port); }

 protected:
  // `files` serve the DOS services and outlive the console; their reads tell drawing from
  // waiting.
  explicit PacedServices(DosFiles& files) : files_(files) {}

  // While the program draws, the polls between two looks at the device are answered without
  // asking.
  bool ask_key_waiting() override;

  // A key read or a mouse change: the program is busy, not waiting.
  virtual void busy() { pacer_.activity(); }

  DosFiles& files() { return files_; }
  Pacer& pacer() { return pacer_; }
  TypeAhead& type_ahead() { return type_ahead_; }
  TickClock& tick_clock() { return clock_; }

 private:
  // Looks at the device: what has arrived, and a frame when one is due.
  virtual void look(Nanoseconds now) = 0;
  // The program waits: the picture goes out, then the console sleeps on the device for at
  // most `limit_ms`.
  virtual void rest(int limit_ms) = 0;
  // A key has left the type-ahead buffer, so there is room for more.
  virtual void key_taken() {}
  // True once the console is ending: a key is always waiting, and it is ESC.
  virtual bool ending() const { return false; }
  // INT 33h 3 and 0 on the console's own pointer.
  virtual MouseStatus read_pointer() = 0;
  virtual void reset_pointer() = 0;
  // The columns of the page shown.
  virtual int page_columns() const = 0;

  // The hot poll's share: the device is looked at only now and then.
  void look_if_due();
  // A poll found nothing: true when the program is waiting.
  bool found_nothing() { return pacer_.found_nothing(files_.reads_served()); }
  KeyWord take_key();

  DosFiles& files_;
  TypeAhead type_ahead_;
  std::optional<MouseStatus> last_mouse_;
  SystemTime system_time_;
  TickClock clock_{system_time_};
  Pacer pacer_;
  StatusPort status_port_;
};

}  // namespace kib::pc
