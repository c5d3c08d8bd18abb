// SPDX-License-Identifier: MIT
// The desktop's keys as the PC's key words: the cursor block with its E0h, the keypad by Num
// Lock, Ctrl and Alt with letters, typed characters, and the keys that work the window.
#include "console/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/pc/pc_keys.h"

namespace kib::window {
namespace {

constexpr int kShift = pc::modifier::kShift;
constexpr int kAlt = pc::modifier::kAlt;
constexpr int kCtrl = pc::modifier::kCtrl;

// The other builders start from this one, so a field they don't set keeps KeyPress's default.
KeyPress named(KeyName name, int modifiers = 0) {
  KeyPress press;
  press.name = name;
  press.modifiers = modifiers;
  return press;
}
KeyPress grey(pc::PadKey key, int modifiers = 0) {
  KeyPress press = named(KeyName::kPad, modifiers);
  press.pad = key;
  return press;
}
// The same PadKey as grey() with the keypad flag set. That flag separates 48E0h for the grey Up
// from keys::kUp for the keypad's, and num_lock matters only together with it.
KeyPress keypad(pc::PadKey key, bool num_lock, int modifiers = 0) {
  KeyPress press = grey(key, modifiers);
  press.keypad = true;
  press.num_lock = num_lock;
  return press;
}
KeyPress character(char c, int modifiers = 0) {
  KeyPress press = named(KeyName::kCharacter, modifiers);
  press.character = c;
  return press;
}
KeyPress function(int number, int modifiers = 0) {
  KeyPress press = named(KeyName::kFunction, modifiers);
  press.function = number;
  return press;
}

// An expected std::nullopt means that the press gives no key word.
struct KeyCase {
  std::string name;
  KeyPress press;
  std::optional<KeyWord> expected;
};

class KeyWords : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyWords, AreThePcs) {
  EXPECT_EQ(key_word_of(GetParam().press), GetParam().expected);
}

// The high byte is the scan code and the low byte the character. Grey keys carry E0h there, but
// with Alt the low byte is 0, as in 9800h. Num Lock turns keypad Up into 4838h, where 38h is '8',
// yet Ctrl wins over Num Lock: Ctrl+Home is 7700h. Ctrl+Shift+A is 1E01h, the same control
// character as without Shift. Plain and shifted letters give nothing here, because they arrive as
// typed text and would otherwise be read twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyWords,
    testing::Values(KeyCase{"GreyUp", grey(pc::PadKey::kUp), 0x48E0},
                    KeyCase{"GreyPgDn", grey(pc::PadKey::kPgDn), 0x51E0},
                    KeyCase{"GreyHome", grey(pc::PadKey::kHome), 0x47E0},
                    KeyCase{"GreyDelete", grey(pc::PadKey::kDelete), 0x53E0},
                    KeyCase{"CtrlGreyLeft", grey(pc::PadKey::kLeft, kCtrl), 0x73E0},
                    KeyCase{"AltGreyUp", grey(pc::PadKey::kUp, kAlt), 0x9800},
                    KeyCase{"ShiftGreyEnd", grey(pc::PadKey::kEnd, kShift), 0x4FE0},
                    KeyCase{"KeypadUp", keypad(pc::PadKey::kUp, false), keys::kUp},
                    KeyCase{"KeypadPgUp", keypad(pc::PadKey::kPgUp, false), keys::kPgUp},
                    KeyCase{"KeypadCentre", keypad(pc::PadKey::kCentre, false), 0x4C00},
                    KeyCase{"KeypadEightWithNumLock", keypad(pc::PadKey::kUp, true), 0x4838},
                    KeyCase{"KeypadPointWithNumLock", keypad(pc::PadKey::kDelete, true), 0x532E},
                    KeyCase{"CtrlKeypadHome", keypad(pc::PadKey::kHome, true, kCtrl), 0x7700},
                    KeyCase{"Enter", named(KeyName::kEnter), keys::kEnter},
                    KeyCase{"Escape", named(KeyName::kEscape), keys::kEscape},
                    KeyCase{"Backspace", named(KeyName::kBackspace), 0x0E08},
                    KeyCase{"Tab", named(KeyName::kTab), 0x0F09},
                    KeyCase{"ShiftTab", named(KeyName::kTab, kShift), 0x0F00},
                    KeyCase{"F1", function(1), 0x3B00},
                    KeyCase{"ShiftF2", function(2, kShift), 0x5500},
                    KeyCase{"F12", function(12), 0x8600},
                    KeyCase{"CtrlC", character('c', kCtrl), keys::kCtrlC},
                    KeyCase{"CtrlShiftA", character('a', kCtrl | kShift), 0x1E01},
                    KeyCase{"AltX", character('x', kAlt), 0x2D00},
                    KeyCase{"AltOne", character('1', kAlt), 0x7800},
                    KeyCase{"PlainLetterIsTyped", character('a'), std::nullopt},
                    KeyCase{"ShiftedLetterIsTyped", character('a', kShift), std::nullopt},
                    KeyCase{"ModifierAlone", named(KeyName::kOther, kShift), std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& case_info) { return case_info.param.name; });

// A character on the keyboard gets its key's scan code, so 'a' and 'A' share 1Eh and differ only
// in the low byte, 61h and 41h.
TEST(TypedKeyWords, AreAsciiKeysOrCodePageGlyphs) {
  EXPECT_EQ(typed_key_word(U'a'), KeyWord{0x1E61});
  EXPECT_EQ(typed_key_word(U'A'), KeyWord{0x1E41});
  EXPECT_EQ(typed_key_word(U' '), KeyWord{0x3920});
  EXPECT_EQ(typed_key_word(U'7'), KeyWord{0x0837});
  // A character outside ASCII has no key to name, so the scan code is 0 and the low byte is its
  // place in the code page.
  EXPECT_EQ(typed_key_word(U'\u00E9'), KeyWord{0x0082});  // é is 82h
  // A character the code page lacks gives no word at all, rather than a substitute.
  EXPECT_EQ(typed_key_word(U'\u20AC'), std::nullopt);     // no euro sign in code page 437
}

// The modifiers count as much as the key. F11 toggles without Shift, and Enter only with Alt, so
// plain Enter still reaches the program as keys::kEnter.
TEST(WindowCommands, F11AndAltEnterToggleFullScreen) {
  EXPECT_EQ(window_command_of(function(11)), WindowCommand::kToggleFullScreen);
  EXPECT_EQ(window_command_of(named(KeyName::kEnter, kAlt)), WindowCommand::kToggleFullScreen);
  EXPECT_EQ(window_command_of(named(KeyName::kEnter)), WindowCommand::kNone);
  EXPECT_EQ(window_command_of(function(11, kShift)), WindowCommand::kNone);
  EXPECT_EQ(window_command_of(function(10)), WindowCommand::kNone);
}

}  // namespace
}  // namespace kib::window
