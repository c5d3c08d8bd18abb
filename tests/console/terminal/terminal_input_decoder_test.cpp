// SPDX-License-Identifier: MIT
// Bytes that terminals send, decoded into BIOS key words and mouse reports.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/input_decoder.h"

namespace kib::terminal {
namespace {

// Runs terminal byte streams through InputDecoder and compares the key words and mouse reports
// that come out. The decoder holds back an unfinished sequence between calls to feed(), and
// flush() says that nothing more will follow, which settles what the held bytes meant. Most tests
// use a fresh decoder for each stream and flush it at the end; two drive the decoder by hand to
// check how it behaves between reads.
std::vector<InputEvent> decode(std::string_view bytes, bool flush = true) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, events);
  if (flush) decoder.flush(events);
  return events;
}

// Mouse reports are dropped here, so expect_keys compares the event count as well to notice an
// unexpected one.
std::vector<KeyWord> keys_of(const std::vector<InputEvent>& events) {
  std::vector<KeyWord> keys;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kKey) keys.push_back(e.key);
  }
  return keys;
}

// The bytes are a view and are not owned, so the text behind them must outlive the case.
struct KeyCase {
  const char* what;
  std::string_view bytes;
  std::vector<KeyWord> keys;
};

void expect_keys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    const auto events = decode(c.bytes);
    EXPECT_EQ(keys_of(events), c.keys) << c.what;
    EXPECT_EQ(events.size(), c.keys.size()) << c.what << ": no mouse report expected";
  }
}

// A key word has the scan code in the high byte and the character in the low one: 1E61h is scan
// code 1Eh with a. Shift changes the low byte alone, so 1 and ! both have scan code 02h. The NUL
// case gives its length because a view made from the bare literal would be empty.
TEST(TerminalInputDecoder, OrdinaryKeysCarryTheirAsciiAndScanCodes) {
  expect_keys({
      {"a", "a", {0x1E61}},
      {"A", "A", {0x1E41}},
      {"z", "z", {0x2C7A}},
      {"1", "1", {0x0231}},
      {"!", "!", {0x0221}},
      {"0", "0", {0x0B30}},
      {"space", " ", {0x3920}},
      {"slash", "/", {0x352F}},
      {"tilde", "~", {0x297E}},
      {"Enter", "\r", {0x1C0D}},
      {"keypad Enter as line feed", "\n", {0x1C0D}},
      {"Tab", "\t", {0x0F09}},
      {"Backspace as DEL", "\x7f", {0x0E08}},
      {"Backspace as BS", "\x08", {0x0E08}},
      {"Ctrl-C", "\x03", {0x2E03}},
      {"Ctrl-Z", "\x1a", {0x2C1A}},
      {"Ctrl-A", "\x01", {0x1E01}},
      {"Ctrl-Space is a space, not Ctrl-Break", std::string_view("\0", 1), {0x3920}},
      {"Ctrl-backslash", "\x1c", {0x2B1C}},
      {"several in one read", "ab\r", {0x1E61, 0x3062, 0x1C0D}},
  });
}

// Characters beyond ASCII arrive with scan code 0 and their code page 437 byte. A broken UTF-8
// character is dropped without taking the next key along. The literals are split because the
// letter a after \x80 or \xc3 would be read as another hex digit.
TEST(TerminalInputDecoder, TypedTextInCodePage437) {
  expect_keys({
      {"e acute", "é", {0x0082}},
      {"pound sign", "£", {0x009C}},
      {"alpha is the ordinary key E0h", "α", {0x00E0}},
      {"a euro sign has no code", "€", {}},
      {"a stray continuation byte",
       "\x80"
       "a",
       {0x1E61}},
      {"a cut-off character",
       "\xc3"
       "a",
       {0x1E61}},
  });
}

// Cursor keys have a low byte of 0. The second parameter is 1 plus the modifier bits, Shift 1, Alt
// 2 and Ctrl 4, so 5 means Ctrl. The rxvt forms show the modifier in the final byte instead: a
// lower-case letter, ^ or $. Shift leaves a cursor key's code unchanged, but Ctrl and Alt have
// codes of their own.
TEST(TerminalInputDecoder, CursorKeysOfEveryTerminal) {
  expect_keys({
      {"xterm Up", "\x1b[A", {0x4800}},
      {"xterm Down", "\x1b[B", {0x5000}},
      {"xterm Right", "\x1b[C", {0x4D00}},
      {"xterm Left", "\x1b[D", {0x4B00}},
      {"application Up", "\x1bOA", {0x4800}},
      {"application Left", "\x1bOD", {0x4B00}},
      {"xterm Home", "\x1b[H", {0x4700}},
      {"xterm End", "\x1b[F", {0x4F00}},
      {"application Home", "\x1bOH", {0x4700}},
      {"application End", "\x1bOF", {0x4F00}},
      {"tmux and Linux Home", "\x1b[1~", {0x4700}},
      {"tmux and Linux End", "\x1b[4~", {0x4F00}},
      {"rxvt Home", "\x1b[7~", {0x4700}},
      {"rxvt End", "\x1b[8~", {0x4F00}},
      {"Insert", "\x1b[2~", {0x5200}},
      {"Delete", "\x1b[3~", {0x5300}},
      {"PgUp", "\x1b[5~", {0x4900}},
      {"PgDn", "\x1b[6~", {0x5100}},
      {"keypad 5", "\x1b[E", {0x4C00}},
      {"Shift-Up leaves Up", "\x1b[1;2A", {0x4800}},
      {"Ctrl-Right", "\x1b[1;5C", {0x7400}},
      {"Ctrl-Up", "\x1b[1;5A", {0x8D00}},
      {"Alt-Down", "\x1b[1;3B", {0xA000}},
      {"Ctrl-PgDn", "\x1b[6;5~", {0x7600}},
      {"Ctrl-Home", "\x1b[1;5H", {0x7700}},
      {"rxvt Shift-Up", "\x1b[a", {0x4800}},
      {"rxvt Ctrl-Left", "\x1bOd", {0x7300}},
      {"rxvt Ctrl-PgUp", "\x1b[5^", {0x8400}},
      {"rxvt Shift-Delete", "\x1b[3$", {0x5300}},
      {"Shift-Tab", "\x1b[Z", {0x0F00}},
      {"Linux Shift-Tab", "\x1b\t", {0x0F00}},
  });
}

// From F1 to F10 a modifier shifts the scan code by a fixed amount: 19h for Shift, 23h for Ctrl
// and 2Dh for Alt, so Alt-F10 is 44h + 2Dh = 71h. F11 and F12 do not follow this. The Linux
// console's second [ would end an ordinary sequence, so it has to be taken as a prefix.
TEST(TerminalInputDecoder, FunctionKeysOfEveryTerminal) {
  expect_keys({
      {"xterm F1", "\x1bOP", {0x3B00}},
      {"xterm F4", "\x1bOS", {0x3E00}},
      {"rxvt F1", "\x1b[11~", {0x3B00}},
      {"rxvt F4", "\x1b[14~", {0x3E00}},
      {"kitty F3 with Shift", "\x1b[13;2~", {0x5600}},
      {"Linux F1", "\x1b[[A", {0x3B00}},
      {"Linux F5", "\x1b[[E", {0x3F00}},
      {"F5", "\x1b[15~", {0x3F00}},
      {"F6", "\x1b[17~", {0x4000}},
      {"F8", "\x1b[19~", {0x4200}},
      {"F10", "\x1b[21~", {0x4400}},
      {"F11", "\x1b[23~", {0x8500}},
      {"F12", "\x1b[24~", {0x8600}},
      {"Shift-F1", "\x1b[1;2P", {0x5400}},
      {"Ctrl-F2", "\x1b[1;5Q", {0x5F00}},
      {"Alt-F10", "\x1b[21;3~", {0x7100}},
      {"Ctrl-F12", "\x1b[24;5~", {0x8A00}},
      {"rxvt Shift-F3", "\x1b[25~", {0x5600}},
      {"rxvt Shift-F10", "\x1b[34~", {0x5D00}},
  });
}

// The character is the final byte less 40h: p is 70h and gives 30h, the digit 0. The scan code is
// that of the keypad key, so 0 has 52h, the same as Insert.
TEST(TerminalInputDecoder, KeypadInApplicationMode) {
  expect_keys({
      {"keypad Enter", "\x1bOM", {0x1C0D}},
      {"keypad 0", "\x1bOp", {0x5230}},
      {"keypad 9", "\x1bOy", {0x4939}},
      {"keypad minus", "\x1bOm", {0x4A2D}},
      {"keypad star", "\x1bOj", {0x372A}},
  });
}

// ESC followed by a known key is Alt with that key, with a low byte of 0 and no difference between
// x and X. ESC [ and ESC O also begin longer sequences, so they become Alt keys just when the
// flush shows that nothing follows. A character with no Alt form leaves ESC as a key of its own.
TEST(TerminalInputDecoder, EscAndAlt) {
  expect_keys({
      {"lone ESC once nothing follows", "\x1b", {0x011B}},
      {"ESC ESC: the first is ESC, the second waits and is ESC", "\x1b\x1b", {0x011B, 0x011B}},
      {"Alt-x", "\x1bx", {0x2D00}},
      {"Alt-X", "\x1bX", {0x2D00}},
      {"Alt-1",
       "\x1b"
       "1",
       {0x7800}},
      {"Alt-=", "\x1b=", {0x8300}},
      {"Alt-Enter", "\x1b\r", {0x1C00}},
      {"Alt-Backspace", "\x1b\x7f", {0x0E00}},
      {"Alt-[ alone", "\x1b[", {0x1A00}},
      {"Alt-O alone", "\x1bO", {0x1800}},
      {"ESC then a UTF-8 character", "\x1b\xc3\xa9", {0x011B, 0x0082}},
  });
}

// The a after many of the sequences shows that the decoder drops the sequence up to its final byte
// and then reads normally again. An ESC or a control byte in the middle ends the old sequence and
// is itself decoded.
TEST(TerminalInputDecoder, UnknownAndBrokenSequencesBecomeNoKeys) {
  // The overlong case views a temporary string, which lives until this call returns. Moving the
  // list into a variable first would leave that view dangling.
  expect_keys({
      {"device attributes reply",
       "\x1b[?1;2c"
       "a",
       {0x1E61}},
      {"cursor position report form",
       "\x1b[12;40R"
       "a",
       {0x1E61}},
      {"unknown tilde number",
       "\x1b[99~"
       "a",
       {0x1E61}},
      {"bracketed paste marks",
       "\x1b[200~"
       "\x1b[201~",
       {}},
      {"focus report",
       "\x1b[I"
       "\x1b[O",
       {}},
      {"modifyOtherKeys", "\x1b[27;5;13~", {}},
      {"an intermediate byte",
       "\x1b[1 q"
       "a",
       {0x1E61}},
      {"unknown SS3",
       "\x1bOX"
       "a",
       {0x1E61}},
      {"Linux unknown",
       "\x1b[[Z"
       "a",
       {0x1E61}},
      {"overlong parameters", "\x1b[" + std::string(100, '1') + "~a", {0x1E61}},
      {"too many parameters",
       "\x1b[1;2;3;4;5;6A"
       "a",
       {0x1E61}},
      {"cut by ESC", "\x1b[1;5\x1b[A", {0x4800}},
      {"cut by a control byte", "\x1b[1\r", {0x1C0D}},
      {"cut off at the end", "\x1b[1;5", {}},
      {"a private marker on a key",
       "\x1b[>1A"
       "a",
       {0x1E61}},
  });
}

// No flush is used here: the key appears as soon as the final byte arrives, and until then
// pending() tells the caller that bytes are being held.
TEST(TerminalInputDecoder, HeldWhileASequenceMayContinue) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  const std::uint8_t esc[] = {0x1B};
  decoder.feed(esc, events);
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(events.empty()) << "a lone ESC waits for what may follow";
  const std::uint8_t rest[] = {'[', '1', ';', '5'};
  decoder.feed(rest, events);
  EXPECT_TRUE(decoder.pending());
  const std::uint8_t end[] = {'D'};
  decoder.feed(end, events);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(keys_of(events), std::vector<KeyWord>{0x7300});
}

TEST(TerminalInputDecoder, ASequenceSplitAnywhereDecodesTheSame) {
  const std::string_view stream = "\x1b[1;5C\x1bOP\x1b[<0;12;5M\xc3\xa9\x1b[24~q";
  const auto whole = decode(stream);
  // Both parts have at least one byte, and the cuts fall inside escape sequences, the mouse report
  // and the two-byte character. The end of a read must not be taken for the end of a sequence.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    decoder.feed({bytes, cut}, events);
    decoder.feed({bytes + cut, stream.size() - cut}, events);
    decoder.flush(events);
    EXPECT_EQ(events, whole) << "cut after byte " << cut;
  }
}

TEST(TerminalInputDecoder, MouseReports) {
  struct Case {
    const char* what;
    std::string_view bytes;
    MouseReport report;
  };
  // SGR reports are decimal, with M for a press and m for a release. X10 sends three bytes, each
  // 32 too high: # is 35 and gives code 3, * is 42 and gives 10. Code 3 means release there, while
  // SGR code 35 is motion with no button.
  const Case cases[] = {
      {"SGR left press", "\x1b[<0;5;7M", {0, 5, 7, false}},
      {"SGR left release", "\x1b[<0;5;7m", {0, 5, 7, true}},
      {"SGR right press", "\x1b[<2;80;25M", {2, 80, 25, false}},
      {"SGR motion, no button", "\x1b[<35;41;13M", {35, 41, 13, false}},
      {"SGR wheel", "\x1b[<64;3;3M", {64, 3, 3, false}},
      {"SGR far cell", "\x1b[<32;300;120M", {32, 300, 120, false}},
      {"X10 left press", "\x1b[M !!", {0, 1, 1, false}},
      {"X10 release", "\x1b[M#**", {3, 10, 10, true}},
  };
  for (const Case& c : cases) {
    const auto events = decode(c.bytes);
    // Stops the test when the count is wrong, since the lines below index the first event.
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].kind, InputEvent::Kind::kMouse) << c.what;
    EXPECT_EQ(events[0].mouse, c.report) << c.what;
  }
  EXPECT_TRUE(decode("\x1b[<0;5M").empty()) << "a report without its row is skipped";
}

}  // namespace
}  // namespace kib::terminal
