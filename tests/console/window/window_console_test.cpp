// SPDX-License-Identifier: MIT
// The window console over a window that only records: the size it opens at, keys and typed
// characters as key words, clicks in text-screen terms, resizing, full screen, a file's look,
// wide pages, frames shown only when something changed, and ending when the window closes.
#include "console/window/window_console.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/memory/memory_disk.h"
#include "console/pc/memory_arena.h"
#include "console/pc/pc_keys.h"

namespace kib::window {
namespace {

class RecordingWindow final : public WindowDevice {
 public:
  PixelSize screen = {1920, 1050};
  PixelSize drawable;
  PixelSize canvas;
  bool full_screen = false;
  int frames_shown = 0;
  PixelRect last_target;
  std::deque<WindowEvent> events;

  PixelSize screen_size() override { return screen; }
  PixelSize drawable_size() override { return drawable; }
  void set_drawable_size(PixelSize size) override { drawable = size; }
  void toggle_full_screen() override {
    full_screen = !full_screen;
    drawable = full_screen ? screen : PixelSize{1280, 800};
  }
  void set_canvas_size(PixelSize size) override { canvas = size; }
  void update_canvas(PixelRect, const std::uint32_t*, int) override {}
  void show(PixelRect target) override {
    ++frames_shown;
    last_target = target;
  }
  pc::Nanoseconds frame_interval() override { return 0; }
  bool next_event(WindowEvent& event) override {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
  }
  bool wait_event(WindowEvent& event, int) override {
    ++waits;
    return next_event(event);
  }
  int waits = 0;
  std::string state() override { return full_screen ? "full" : "windowed"; }
};

WindowEvent key_event(KeyPress press) {
  WindowEvent event;
  event.kind = WindowEvent::Kind::kKey;
  event.key = press;
  return event;
}

WindowEvent text_event(char32_t c) {
  WindowEvent event;
  event.kind = WindowEvent::Kind::kText;
  event.character = c;
  return event;
}

WindowEvent pointer_event(int x, int y, pc::PointerEvent::Kind kind, std::uint16_t buttons) {
  WindowEvent event;
  event.kind = WindowEvent::Kind::kPointer;
  event.x = x;
  event.y = y;
  event.pointer = kind;
  event.buttons = buttons;
  return event;
}

WindowEvent plain(WindowEvent::Kind kind) {
  WindowEvent event;
  event.kind = kind;
  return event;
}

class WindowConsoleTest : public testing::Test {
 protected:
  Font vga{16, 256, std::vector<std::uint8_t>(16 * 256, 0x18)};
  RecordingWindow window;
  MemoryDisk disk;
  MemoryArena memory;
};

TEST_F(WindowConsoleTest, OpensAtTheLargestWholeScaleAndShowsTheFirstFrame) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  EXPECT_EQ(window.drawable, (PixelSize{1280, 800}));
  EXPECT_EQ(window.canvas, (PixelSize{640, 400}));
  EXPECT_EQ(window.frames_shown, 1);
  EXPECT_EQ(machine.state(), "windowed scale=2 columns=80/80 from=0 target=0,0,1280x800");
}

TEST_F(WindowConsoleTest, KeysAndTypedCharactersBecomeKeyWords) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  KeyPress down;
  down.name = KeyName::kPad;
  down.pad = pc::PadKey::kDown;
  KeyPress ctrl_x;
  ctrl_x.name = KeyName::kCharacter;
  ctrl_x.character = 'x';
  ctrl_x.modifiers = pc::modifier::kCtrl;
  KeyPress alt_x = ctrl_x;
  alt_x.modifiers = pc::modifier::kAlt;
  KeyPress shift;  // a modifier alone, before the shifted letter it types
  shift.modifiers = pc::modifier::kShift;
  window.events = {key_event(down),  text_event(U'A'), key_event(ctrl_x), key_event(alt_x),
                   text_event(U'x'),  // typed with Alt too: not a key of its own
                   key_event(shift), text_event(U'B')};
  EXPECT_EQ(machine.enhanced_read_key(), KeyWord{0x50E0});
  EXPECT_EQ(machine.read_key(), KeyWord{0x1E41});
  EXPECT_EQ(machine.read_key(), KeyWord{0x2D18});
  EXPECT_EQ(machine.read_key(), KeyWord{0x2D00});
  EXPECT_EQ(machine.read_key(), KeyWord{0x3042});
}

TEST_F(WindowConsoleTest, TheGreyKeysPrefixReadsAsZeroOnTheStandardRead) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  KeyPress up;
  up.name = KeyName::kPad;
  up.pad = pc::PadKey::kUp;
  window.events = {key_event(up)};
  EXPECT_EQ(machine.read_key(), keys::kUp);
}

TEST_F(WindowConsoleTest, ClicksMoveThePointerByCellsAndHoldTheButton) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  machine.reset();
  const MouseStatus before = machine.read_mouse();
  // Scale 2: a cell is 16 x 32 pixels. Three cells right, two down, then a click there.
  window.events = {
      pointer_event(10, 10, pc::PointerEvent::Kind::kMove, 0),
      pointer_event(10 + 48, 10 + 64, pc::PointerEvent::Kind::kMove, 0),
      pointer_event(10 + 48, 10 + 64, pc::PointerEvent::Kind::kPress, mouse_button::kLeft),
      pointer_event(10 + 48, 10 + 64, pc::PointerEvent::Kind::kRelease, mouse_button::kLeft)};
  MouseStatus after{};
  for (int i = 0; i < 200 && after.buttons == 0; ++i) after = machine.read_mouse();
  EXPECT_EQ(after.buttons, mouse_button::kLeft);
  EXPECT_EQ(after.x - before.x, 3 * kMouseUnitsPerCell);
  EXPECT_EQ(after.y - before.y, 2 * kMouseUnitsPerCell);
}

TEST_F(WindowConsoleTest, ResizingKeepsAWholeScaleCentred) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  window.drawable = {2000, 1300};
  window.events = {plain(WindowEvent::Kind::kResized)};
  machine.store_key(keys::kEnter);
  machine.read_key();
  machine.key_waiting();
  EXPECT_EQ(machine.state(), "windowed scale=3 columns=80/80 from=0 target=40,50,1920x1200");
}

TEST_F(WindowConsoleTest, F11TogglesFullScreen) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  KeyPress f11;
  f11.name = KeyName::kFunction;
  f11.function = 11;
  window.events = {key_event(f11), text_event(U'q')};
  EXPECT_EQ(machine.read_key(), KeyWord{0x1071});  // F11 itself is no key for the program
  EXPECT_TRUE(window.full_screen);
  EXPECT_EQ(machine.state(), "full scale=2 columns=80/80 from=0 target=320,125,1280x800");
}

TEST_F(WindowConsoleTest, AFilesLookSetsTheCellsAndAWidePageIsPanned) {
  window.screen = {1000, 800};
  WindowConsole machine(window, {vga, true}, disk, memory);
  EXPECT_EQ(window.drawable, (PixelSize{640, 400}));
  GlyphLook look;
  look.nine_pixel_cells = true;
  look.own_font = ScreenFont{8, 256, std::vector<std::uint8_t>(8 * 256, 0xFF)};
  machine.set_glyph_look(look);
  EXPECT_EQ(window.canvas, (PixelSize{639, 200}));
  EXPECT_EQ(machine.state(), "windowed scale=1 columns=71/80 from=0 target=0,100,639x200");
  machine.set_glyph_look(GlyphLook{});
  machine.set_columns(160);
  EXPECT_FALSE(machine.shows_whole_page());
  machine.pan(100);
  EXPECT_EQ(machine.state(), "windowed scale=1 columns=80/160 from=80 target=0,0,640x400");
  // A font of the file's own that no VGA could take is not used: the VGA's is.
  look.own_font->height = 40;
  look.nine_pixel_cells = false;
  machine.set_glyph_look(look);
  EXPECT_EQ(window.canvas, (PixelSize{640, 400}));
}

// The program waits, reading the clock, until `done` or a second has passed; then a tenth of
// a second more, in which nothing else is to happen.
template <class Done>
void wait_reading_the_clock(WindowConsole& machine, Done done) {
  const pc::Nanoseconds start = pc::monotonic_now();
  while (!done() && pc::monotonic_now() - start < 1'000'000'000) machine.read_clock();
  const pc::Nanoseconds settled = pc::monotonic_now();
  while (pc::monotonic_now() - settled < 100'000'000) machine.read_clock();
}

TEST_F(WindowConsoleTest, AFrameIsShownOnlyWhenSomethingChanged) {
  WindowConsole machine(window, {vga, false}, disk, memory);
  const int first = window.frames_shown;
  wait_reading_the_clock(machine, [] { return false; });
  EXPECT_EQ(window.frames_shown, first);
  machine.page().cell(0, 0)[0] = 'Z';
  wait_reading_the_clock(machine, [&] { return window.frames_shown > first; });
  EXPECT_EQ(window.frames_shown, first + 1);
  window.events = {plain(WindowEvent::Kind::kExposed)};
  wait_reading_the_clock(machine, [&] { return window.frames_shown > first + 1; });
  EXPECT_EQ(window.frames_shown, first + 2);
}

// A picture of cells is placed row by row with no file read between its rows: each scroll is
// drawing, so the key polls between them never rest.
TEST_F(WindowConsoleTest, ScrollingThePageBetweenKeyPollsIsDrawingNotWaiting) {
  WindowConsole machine(window, {vga, false}, disk, memory);
  const int waits_before = window.waits;
  for (int row = 0; row < 200; ++row) {
    machine.scroll_up(1, kWholePage, kNormalAttr);
    EXPECT_FALSE(machine.key_waiting());
  }
  EXPECT_EQ(window.waits, waits_before);
}

TEST_F(WindowConsoleTest, ClosingTheWindowPressesEscapeUntilTheEnd) {
  WindowConsole machine(window, {vga, true}, disk, memory);
  window.events = {text_event(U'a'), plain(WindowEvent::Kind::kClosed)};
  EXPECT_EQ(machine.read_key(), KeyWord{0x1E61});
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(machine.key_waiting());
    EXPECT_EQ(machine.read_key(), keys::kEscape);
  }
  EXPECT_TRUE(machine.ending());
}

}  // namespace
}  // namespace kib::window
