/*
 * Polls without blocking: read_key runs only once key_waiting says yes, and ASCII 0 selects the
 * scan code instead.
 */
#include "console/keyboard.h"

namespace kib {

void poll_key(Keyboard& keyboard, KeyText& text, bool& extended) {
  extended = false;
  if (!keyboard.key_waiting()) {
    text = KeyText{};
    return;
  }
  const KeyWord key = keyboard.read_key();
  if (ascii_of(key) == 0) {
    text = KeyText{false, scan_of(key)};
    extended = true;
  } else {
    text = KeyText{false, ascii_of(key)};
  }
}

}  // namespace kib
