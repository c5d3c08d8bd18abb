// SPDX-License-Identifier: MIT
#include "console/pc/pc_keys.h"

#include <array>

namespace kib::pc {
namespace {

// Scan codes of the US layout by the ASCII character each key types, shifted or not.
constexpr std::array<std::uint8_t, 128> scan_codes() {
  std::array<std::uint8_t, 128> scan{};
  constexpr const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  constexpr const char* kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                          "|ZXCVBNM<>?"};
  constexpr std::uint8_t kFirstScan[] = {0x02, 0x10, 0x1E, 0x2B};
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      // The column gives the scan code, since each row's keys are numbered in sequence: 'e' is at
      // index 2 of the second row, so it gets 0x10 + 2 = 0x12, and 'E' gets the same.
      const auto code = static_cast<std::uint8_t>(kFirstScan[row] + i);
      scan[static_cast<std::uint8_t>(kRows[row][i])] = code;
      scan[static_cast<std::uint8_t>(kShiftedRows[row][i])] = code;
    }
  }
  scan[' '] = 0x39;
  // Control codes: Ctrl with the letter, or the PC key that types them.
  for (int letter = 'a'; letter <= 'z'; ++letter) scan[letter - 'a' + 1] = scan[letter];
  scan[0x00] = 0x39;
  // These assignments must follow the letter loop, which gave 08h, 09h, 0Ah and 0Dh the scan codes
  // of h, i, j and m; here the Backspace, Tab and Enter keys replace them.
  scan[0x08] = 0x0E;
  scan[0x09] = 0x0F;
  scan[0x0A] = 0x1C;
  scan[0x0D] = 0x1C;
  scan[0x1B] = 0x01;
  scan[0x1C] = scan['\\'];
  scan[0x1D] = scan[']'];
  // Ctrl-^ and Ctrl-_ are typed on the 6 and - keys, so they borrow those scan codes, which the
  // rows above must already have filled in.
  scan[0x1E] = scan['6'];
  scan[0x1F] = scan['-'];
  scan[0x7F] = 0x0E;
  return scan;
}

constexpr std::array<std::uint8_t, 128> kScanCodes = scan_codes();

// There is no Shift column because pad_key ignores that modifier.
struct PadScans {
  std::uint8_t plain;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// In PadKey order.
constexpr std::array<PadScans, 11> kPadScans = {{
    {0x48, 0x8D, 0x98},  // Up
    {0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x77, 0x97},  // Home
    {0x4F, 0x75, 0x9F},  // End
    {0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x93, 0xA3},  // Delete
    {0x4C, 0x8F, 0x4C},  // keypad centre
}};

struct FunctionScans {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// F1 to F10 run in sequence in each column, so F5 (n = 4) gives 0x3F, 0x58, 0x62 and 0x6C. F11 and
// F12 lie outside those runs and are listed by hand. The number must be 1 to 12, as nothing here
// checks it.
constexpr FunctionScans function_scans(int number) {
  if (number == 11) return {0x85, 0x87, 0x89, 0x8B};
  if (number == 12) return {0x86, 0x88, 0x8A, 0x8C};
  const auto n = static_cast<std::uint8_t>(number - 1);
  return {static_cast<std::uint8_t>(0x3B + n), static_cast<std::uint8_t>(0x54 + n),
          static_cast<std::uint8_t>(0x5E + n), static_cast<std::uint8_t>(0x68 + n)};
}

}  // namespace

KeyWord ascii_key(std::uint8_t byte) {
  // Dropping the top bit keeps the index inside the 128-entry table.
  const std::uint8_t c = byte & 0x7F;
  if (c == 0x00) return key_word(0x39, ' ');
  if (c == 0x0A) return keys::kEnter;
  // DEL is what many terminals send for Backspace, so it becomes that key's word with ASCII 08h.
  if (c == 0x7F) return key_word(0x0E, 0x08);
  return key_word(kScanCodes[c], c);
}

// Works from the scan code, so 'a' and 'A' give the same Alt word.
KeyWord alt_key(KeyWord key) {
  const std::uint8_t scan = scan_of(key);
  if (scan == 0) return 0;
  // The top row's digits and - = have Alt codes of their own.
  const bool digit_row = scan >= 0x02 && scan <= 0x0D && ascii_of(key) >= ' ';
  // '1' moves from 0x02 to 0x78 and '=' from 0x0D to 0x83. Ctrl-^ shares the 6 key's scan code but
  // its ASCII is below a space, so it stays 0x07.
  return key_word(digit_row ? static_cast<std::uint8_t>(scan + 0x76) : scan, 0);
}

KeyWord pad_key(PadKey key, int modifiers) {
  // The enum value is the row number, so PadKey and kPadScans must change together.
  const PadScans& scans = kPadScans[static_cast<std::size_t>(key)];
  if (modifiers & modifier::kCtrl) return key_word(scans.ctrl, 0);
  if (modifiers & modifier::kAlt) return key_word(scans.alt, 0);
  return key_word(scans.plain, 0);
}

KeyWord function_key(int number, int modifiers) {
  const FunctionScans scans = function_scans(number);
  if (modifiers & modifier::kCtrl) return key_word(scans.ctrl, 0);
  if (modifiers & modifier::kAlt) return key_word(scans.alt, 0);
  if (modifiers & modifier::kShift) return key_word(scans.shift, 0);
  return key_word(scans.plain, 0);
}

}  // namespace kib::pc
