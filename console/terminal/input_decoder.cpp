// SPDX-License-Identifier: MIT
#include "console/terminal/input_decoder.h"

#include <optional>

#include "console/pc/cp437.h"
#include "console/pc/pc_keys.h"

namespace kib::terminal {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

// The numbers of a sequence's parameter bytes, "1;5" → {1, 5}; an empty field is 0 and a
// sub-parameter (after ':') is passed over.
struct Parameters {
  std::array<int, 4> values{};
  std::size_t count = 0;
  std::uint8_t marker = 0;  // a private marker '<', '=', '>' or '?' before the numbers
  bool malformed = false;

  int at(std::size_t i, int otherwise) const { return i < count ? values[i] : otherwise; }
};

Parameters parse_parameters(std::span<const std::uint8_t> bytes) {
  Parameters p;
  std::size_t i = 0;
  if (!bytes.empty() && bytes[0] >= '<' && bytes[0] <= '?') p.marker = bytes[i++];
  bool in_sub_parameter = false;
  int value = 0;
  bool any = false;
  for (; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      any = true;
      if (!in_sub_parameter && value < 100000) value = value * 10 + (b - '0');
    } else if (b == ';') {
      if (p.count == p.values.size()) return p.malformed = true, p;
      p.values[p.count++] = value;
      value = 0;
      in_sub_parameter = false;
    } else if (b == ':') {
      in_sub_parameter = true;
    } else {
      p.malformed = true;
      return p;
    }
  }
  if (any || p.count > 0) {
    if (p.count == p.values.size()) return p.malformed = true, p;
    p.values[p.count++] = value;
  }
  return p;
}

// Modifier bits from a modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8).
int modifiers_of(int parameter) {
  return parameter > 1 ? parameter - 1 : 0;
}

std::optional<pc::PadKey> pad_key_for_final(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return pc::PadKey::kUp;
    case 'B':
      return pc::PadKey::kDown;
    case 'C':
      return pc::PadKey::kRight;
    case 'D':
      return pc::PadKey::kLeft;
    case 'H':
      return pc::PadKey::kHome;
    case 'F':
      return pc::PadKey::kEnd;
    case 'E':
    case 'G':
      return pc::PadKey::kCentre;
    default:
      return std::nullopt;
  }
}

// F1-F4 as SS3 P-S (and CSI 1;m P-S with modifiers).
int function_for_final(std::uint8_t final_byte) {
  return final_byte >= 'P' && final_byte <= 'S' ? final_byte - 'P' + 1 : 0;
}

// The keys of the VT220 "CSI n ~" form, rxvt's Home and End (7, 8) and F1-F4 (11-14)
// included; rxvt numbers Shift-F3 to Shift-F10 25-34 (Shift-F1 and F2 it sends as F11, F12).
KeyWord tilde_key(int number, int modifiers) {
  switch (number) {
    case 1:
    case 7:
      return pc::pad_key(pc::PadKey::kHome, modifiers);
    case 2:
      return pc::pad_key(pc::PadKey::kInsert, modifiers);
    case 3:
      return pc::pad_key(pc::PadKey::kDelete, modifiers);
    case 4:
    case 8:
      return pc::pad_key(pc::PadKey::kEnd, modifiers);
    case 5:
      return pc::pad_key(pc::PadKey::kPgUp, modifiers);
    case 6:
      return pc::pad_key(pc::PadKey::kPgDn, modifiers);
    default:
      break;
  }
  constexpr int kFunctionByNumber[] = {
      // 10-24
      0, 1, 2, 3, 4, 5, 0, 6, 7, 8, 9, 10, 0, 11, 12,
  };
  if (number >= 10 && number <= 24) {
    const int f = kFunctionByNumber[number - 10];
    return f == 0 ? 0 : pc::function_key(f, modifiers);
  }
  constexpr int kShiftedFunctionByNumber[] = {
      // 25-34
      3, 4, 0, 5, 6, 0, 7, 8, 9, 10,
  };
  if (number >= 25 && number <= 34) {
    const int f = kShiftedFunctionByNumber[number - 25];
    return f == 0 ? 0 : pc::function_key(f, modifiers | pc::modifier::kShift);
  }
  return 0;
}

// rxvt's modifier finals after "CSI n": '^' Ctrl, '$' Shift, '@' Ctrl and Shift.
int rxvt_modifiers(std::uint8_t final_byte) {
  switch (final_byte) {
    case '^':
      return pc::modifier::kCtrl;
    case '$':
      return pc::modifier::kShift;
    case '@':
      return pc::modifier::kCtrl | pc::modifier::kShift;
    default:
      return 0;
  }
}

KeyWord csi_key(const Parameters& p, std::uint8_t final_byte) {
  if (p.marker != 0) return 0;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    return tilde_key(p.at(0, 0), modifiers_of(p.at(1, 1)) | rxvt_modifiers(final_byte));
  }
  // Keys with a letter final carry 1 (or nothing) first, and their modifiers second; other
  // numbers there make replies, such as a cursor position report "CSI row;col R".
  if (p.at(0, 1) > 1) return 0;
  const int modifiers = modifiers_of(p.at(1, 1));
  if (const auto pad = pad_key_for_final(final_byte)) return pc::pad_key(*pad, modifiers);
  if (const int f = function_for_final(final_byte); f != 0) return pc::function_key(f, modifiers);
  if (final_byte == 'Z') return pc::kBackTab;
  // rxvt's Shift with the arrows: the PC's Shift leaves them as they are.
  if (final_byte >= 'a' && final_byte <= 'd') {
    return pc::pad_key(*pad_key_for_final(static_cast<std::uint8_t>(final_byte - 0x20)), 0);
  }
  return 0;
}

// The application keypad's SS3 j-y: * + , - . / and 0-9, with the keypad's scan codes.
KeyWord keypad_key(std::uint8_t final_byte) {
  constexpr std::uint8_t kScans[] = {0x37, 0x4E, 0x53, 0x4A, 0x53, 0x35, 0x52, 0x4F,
                                     0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  const int index = final_byte - 'j';
  return key_word(kScans[index], static_cast<std::uint8_t>('*' + index));
}

KeyWord ss3_key(const Parameters& p, std::uint8_t final_byte) {
  if (p.marker != 0) return 0;
  const int modifiers = modifiers_of(p.at(p.count > 0 ? p.count - 1 : 0, 1));
  if (const auto pad = pad_key_for_final(final_byte)) return pc::pad_key(*pad, modifiers);
  if (const int f = function_for_final(final_byte); f != 0) return pc::function_key(f, modifiers);
  if (final_byte == 'M') return keys::kEnter;
  if (final_byte >= 'j' && final_byte <= 'y') return keypad_key(final_byte);
  // rxvt's Ctrl with the arrows.
  if (final_byte >= 'a' && final_byte <= 'd') {
    return pc::pad_key(*pad_key_for_final(static_cast<std::uint8_t>(final_byte - 0x20)),
                       pc::modifier::kCtrl);
  }
  return 0;
}

void emit_key(KeyWord key, std::vector<InputEvent>& out) {
  if (key != 0) out.push_back({InputEvent::Kind::kKey, key, {}});
}

void emit_mouse(MouseReport report, std::vector<InputEvent>& out) {
  out.push_back({InputEvent::Kind::kMouse, 0, report});
}

bool is_final(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool is_parameter(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}

}  // namespace

void InputDecoder::feed(std::span<const std::uint8_t> bytes, std::vector<InputEvent>& out) {
  for (const std::uint8_t byte : bytes) feed_byte(byte, out);
}

void InputDecoder::flush(std::vector<InputEvent>& out) {
  const bool nothing_collected = parameter_count_ == 0 && !overflowed_;
  if (state_ == State::kEscape) emit_key(keys::kEscape, out);
  // Alt-[ and Alt-O begin the two sequence forms; alone, they are those keys.
  if (state_ == State::kCsi && nothing_collected) emit_key(pc::alt_key(pc::ascii_key('[')), out);
  if (state_ == State::kSs3 && nothing_collected) emit_key(pc::alt_key(pc::ascii_key('O')), out);
  state_ = State::kGround;
}

void InputDecoder::feed_byte(std::uint8_t byte, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::kGround:
      return ground(byte, out);
    case State::kEscape:
      return escape(byte, out);
    case State::kCsi:
      return csi(byte, out);
    case State::kSs3:
      return ss3(byte, out);
    case State::kLinuxFunction:
      return linux_function(byte, out);
    case State::kX10Mouse:
      return x10_mouse(byte, out);
    case State::kUtf8:
      return utf8(byte, out);
  }
}

void InputDecoder::ground(std::uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte < 0x80) {
    emit_key(pc::ascii_key(byte), out);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    continuation_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    code_point_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
  }
  // Any other byte of 80h-FFh cannot begin a UTF-8 character and is passed over.
}

void InputDecoder::escape(std::uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == '[') return begin_sequence(State::kCsi);
  if (byte == 'O') return begin_sequence(State::kSs3);
  state_ = State::kGround;
  if (byte == kEsc) {
    emit_key(keys::kEscape, out);
    state_ = State::kEscape;
  } else if (byte == '\t') {
    emit_key(pc::kBackTab, out);  // the Linux console's Shift-Tab
  } else if (byte < 0x80) {
    emit_key(pc::alt_key(pc::ascii_key(byte)), out);
  } else {
    emit_key(keys::kEscape, out);
    ground(byte, out);
  }
}

void InputDecoder::csi(std::uint8_t byte, std::vector<InputEvent>& out) {
  if (parameter_count_ == 0 && !overflowed_) {
    if (byte == '[') {
      state_ = State::kLinuxFunction;
      return;
    }
    if (byte == 'M') {  // X10 mouse: three bytes follow, each 32 more than its value
      begin_sequence(State::kX10Mouse);
      return;
    }
  }
  if (is_parameter(byte)) return collect(byte);
  // rxvt ends Shift with a key "CSI n $", where '$' would otherwise be an intermediate byte.
  const bool final_byte = is_final(byte) || (byte == '$' && parameter_count_ > 0);
  if (byte >= 0x20 && byte <= 0x2F && !final_byte) return collect(byte);
  if (!final_byte) return abandon(byte, out);
  state_ = State::kGround;
  if (overflowed_) return;
  const Parameters p = parse_parameters({parameters_.data(), parameter_count_});
  if (p.malformed) return;
  if (p.marker == '<' && (byte == 'M' || byte == 'm') && p.count == 3) {
    emit_mouse({static_cast<std::uint16_t>(p.values[0]), static_cast<std::uint16_t>(p.values[1]),
                static_cast<std::uint16_t>(p.values[2]), byte == 'm'},
               out);
    return;
  }
  emit_key(csi_key(p, byte), out);
}

void InputDecoder::ss3(std::uint8_t byte, std::vector<InputEvent>& out) {
  if (is_parameter(byte)) return collect(byte);
  if (!is_final(byte)) return abandon(byte, out);
  state_ = State::kGround;
  if (overflowed_) return;
  const Parameters p = parse_parameters({parameters_.data(), parameter_count_});
  if (!p.malformed) emit_key(ss3_key(p, byte), out);
}

void InputDecoder::linux_function(std::uint8_t byte, std::vector<InputEvent>& out) {
  if (byte < 0x20 || byte >= 0x7F) return abandon(byte, out);
  state_ = State::kGround;
  if (byte >= 'A' && byte <= 'E') emit_key(pc::function_key(byte - 'A' + 1, 0), out);
}

void InputDecoder::x10_mouse(std::uint8_t byte, std::vector<InputEvent>& out) {
  collect(byte);
  if (parameter_count_ < 3) return;
  state_ = State::kGround;
  const int code = parameters_[0] - 32;
  // X10 reports a release as button 3, without saying which one was let go.
  const bool release = (code & 3) == 3 && (code & 32) == 0 && (code & 64) == 0;
  emit_mouse(
      {static_cast<std::uint16_t>(code & 0xFF), static_cast<std::uint16_t>(parameters_[1] - 32),
       static_cast<std::uint16_t>(parameters_[2] - 32), release},
      out);
}

void InputDecoder::utf8(std::uint8_t byte, std::vector<InputEvent>& out) {
  if ((byte & 0xC0) != 0x80) return abandon(byte, out);
  code_point_ = code_point_ << 6 | (byte & 0x3F);
  if (--continuation_left_ > 0) return;
  state_ = State::kGround;
  if (const auto code = cp437_from_code_point(code_point_)) {
    // Typed characters carry no scan code, as the PC's Alt with a keypad number gives them.
    emit_key(key_word(0, *code), out);
  }
}

void InputDecoder::abandon(std::uint8_t byte, std::vector<InputEvent>& out) {
  state_ = State::kGround;
  ground(byte, out);
}

void InputDecoder::begin_sequence(State state) {
  state_ = state;
  parameter_count_ = 0;
  overflowed_ = false;
}

void InputDecoder::collect(std::uint8_t byte) {
  if (parameter_count_ == parameters_.size()) {
    overflowed_ = true;
    return;
  }
  parameters_[parameter_count_++] = byte;
}

}  // namespace kib::terminal
