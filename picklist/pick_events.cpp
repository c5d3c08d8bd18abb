// SPDX-License-Identifier: MIT
#include <optional>

#include "picklist/picklist.h"
#include "render/wrap16.h"

namespace kib {
namespace {

constexpr KeyWord kProbeKey = 0xFFFF;
constexpr KeyWord kCharacter224 = 0x00E0;  // character 224 entered by its code
constexpr std::int16_t kPointerHome = 48;
constexpr int kCellUnitsShift = 3;  // the driver counts 8 units per text cell
static_assert(1 << kCellUnitsShift == kMouseUnitsPerCell);

// Stores FFFFh with INT 16h 05h: a full buffer, or the same word read back with 10h, means
// the enhanced services are there. Run only on an empty buffer, so the word read back can be
// nothing but the probe and no key typed ahead is taken.
KeyboardServices detect_keyboard_kind(Keyboard& keyboard) {
  if (keyboard.store_key(kProbeKey)) return KeyboardServices::kEnhanced;
  return keyboard.enhanced_read_key() == kProbeKey ? KeyboardServices::kEnhanced
                                                   : KeyboardServices::kStandard;
}

// One key check: the key word when a key is waiting.
std::optional<KeyWord> take_waiting_key(PickContext& ctx) {
  Keyboard& keyboard = ctx.console.keyboard;
  KeyboardServices& kind = ctx.picks.KeyboardKind;
  if (kind == KeyboardServices::kEnhanced) {
    if (!keyboard.enhanced_key_waiting()) return std::nullopt;
    return keyboard.enhanced_read_key();
  }
  if (keyboard.key_waiting()) return keyboard.read_key();
  if (kind == KeyboardServices::kUndetermined) kind = detect_keyboard_kind(keyboard);
  return std::nullopt;
}

PickEvent key_event(KeyWord key, KeyboardServices kind) {
  const std::uint8_t ascii = ascii_of(key);
  if (ascii == pick_key::kCtrlC) return {PickEventKind::kEnds, pick_key::kCtrlC};
  const bool grey_key =
      kind == KeyboardServices::kEnhanced && ascii == kGreyKeyPrefix && key != kCharacter224;
  if (ascii == 0 || grey_key) return {PickEventKind::kExtended, scan_of(key)};
  return {PickEventKind::kOrdinary, ascii};
}

std::int16_t cells_moved(std::int16_t position) {
  return static_cast<std::int16_t>(sub16(position, kPointerHome) >> kCellUnitsShift);
}

// A click ends the pick once every button is up again; a movement of a cell or more becomes
// an arrow key and the pointer goes back home, so that small movements add up.
std::optional<PickEvent> mouse_event(Mouse& mouse) {
  const MouseStatus status = mouse.read_mouse();
  if (status.buttons != 0) {
    while (mouse.read_mouse().buttons != 0) {
    }
    mouse.set_pointer(kPointerHome, kPointerHome);
    return PickEvent{PickEventKind::kEnds,
                     static_cast<std::uint16_t>((status.buttons & 0xFF) << 8)};
  }
  const std::int16_t dx = cells_moved(status.x);
  const std::int16_t dy = cells_moved(status.y);
  std::uint8_t arrow = 0;
  if (dx >= 1) {
    arrow = scan::kRight;
  } else if (dx <= -2) {
    arrow = scan::kLeft;
  } else if (dy >= 1) {
    arrow = scan::kDown;
  } else if (dy <= -2) {
    arrow = scan::kUp;
  } else {
    return std::nullopt;
  }
  mouse.set_pointer(kPointerHome, kPointerHome);
  return PickEvent{PickEventKind::kExtended, arrow};
}

}  // namespace

void enable_mouse(PickContext& ctx) {
  Mouse& mouse = ctx.console.mouse;
  std::uint8_t& buttons = ctx.picks.MouseButtons;
  if (buttons == 0) {
    const MouseReset reset = mouse.reset();
    if (reset.installed) buttons = static_cast<std::uint8_t>(reset.buttons);
  }
  if (buttons == 0) return;
  mouse.hide_pointer();
  mouse.set_pointer(kPointerHome, kPointerHome);
}

PickEvent read_pick_event(PickContext& ctx) {
  for (;;) {
    if (const std::optional<KeyWord> key = take_waiting_key(ctx)) {
      return key_event(*key, ctx.picks.KeyboardKind);
    }
    if (ctx.picks.MouseButtons == 0) continue;
    if (const std::optional<PickEvent> event = mouse_event(ctx.console.mouse)) return *event;
  }
}

}  // namespace kib
