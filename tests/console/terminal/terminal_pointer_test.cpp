// SPDX-License-Identifier: MIT
// The mouse driver's pointer as terminal reports move it.
#include <gtest/gtest.h>

#include "console/terminal/pointer.h"

namespace kib::terminal {
namespace {

// Feeds mouse reports to Pointer and checks the position and buttons that read() then gives.
// Reports carry character cells, but the pointer takes over just the change from the previous
// report, so place() can put it anywhere without the next motion pulling it back. Buttons are kept
// both as held now and as pressed since the last reading, which makes read() part of the sequence
// and not a neutral look.
MouseReport motion(int col, int row) {
  return {35, static_cast<std::uint16_t>(col), static_cast<std::uint16_t>(row), false};
}
MouseReport press(int code, int col = 10, int row = 10) {
  return {static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(col),
          static_cast<std::uint16_t>(row), false};
}
MouseReport release(int code, int col = 10, int row = 10) {
  return {static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(col),
          static_cast<std::uint16_t>(row), true};
}

TEST(TerminalPointer, MovesEightUnitsPerCellFromWhereverItWasPut) {
  Pointer pointer;
  pointer.place(48, 48);
  pointer.apply(motion(40, 12));  // the first report only tells where the mouse is
  EXPECT_EQ(pointer.read().x, 48);
  pointer.apply(motion(41, 12));
  MouseStatus s = pointer.read();
  EXPECT_EQ(s.x, 56);
  EXPECT_EQ(s.y, 48);
  pointer.place(48, 48);
  // place() does not disturb the remembered mouse cell: the column is still 41, so x stays, and
  // rows 12 to 10 give -2 * 8, from 48 to 32.
  pointer.apply(motion(41, 10));
  s = pointer.read();
  EXPECT_EQ(s.x, 48);
  EXPECT_EQ(s.y, 32) << "two rows up";
  pointer.apply(motion(38, 11));
  s = pointer.read();
  EXPECT_EQ(s.x, 24);
  EXPECT_EQ(s.y, 40);
}

TEST(TerminalPointer, StaysOnTheScreen) {
  Pointer pointer;
  pointer.apply(motion(1, 1));
  // The move of 199 columns and 89 rows is cut to the last cell's corner, 79 * 8 = 632 and 24 * 8
  // = 192. place() is held to the same limits.
  pointer.apply(motion(200, 90));
  MouseStatus s = pointer.read();
  EXPECT_EQ(s.x, 632);
  EXPECT_EQ(s.y, 192);
  pointer.place(-5, 1000);
  s = pointer.read();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 192);
}

TEST(TerminalPointer, ButtonsFromPressAndRelease) {
  struct Case {
    int code;
    std::uint16_t mask;
  };
  // The low two bits name the button and the higher ones can carry modifiers, so 16 is still the
  // left button.
  const Case cases[] = {{0, mouse_button::kLeft},
                        {1, mouse_button::kMiddle},
                        {2, mouse_button::kRight},
                        {16, mouse_button::kLeft}};
  for (const Case& c : cases) {
    Pointer pointer;
    pointer.apply(press(c.code));
    EXPECT_EQ(pointer.read().buttons, c.mask) << "code " << c.code;
    EXPECT_EQ(pointer.read().buttons, c.mask) << "held until released";
    pointer.apply(release(c.code));
    EXPECT_EQ(pointer.read().buttons, 0) << "code " << c.code;
  }
}

TEST(TerminalPointer, AClickBetweenTwoReadingsIsStillSeen) {
  Pointer pointer;
  pointer.apply(press(0));
  pointer.apply(release(0));
  EXPECT_EQ(pointer.read().buttons, mouse_button::kLeft);
  // The first reading used up the remembered press, and the button is no longer held.
  EXPECT_EQ(pointer.read().buttons, 0);
}

TEST(TerminalPointer, TwoButtonsTogether) {
  Pointer pointer;
  pointer.apply(press(0));
  pointer.apply(press(2));
  // This reading also clears the remembered presses; without it the left button would still show
  // after its release below.
  EXPECT_EQ(pointer.read().buttons, mouse_button::kLeft | mouse_button::kRight);
  pointer.apply(release(0));
  EXPECT_EQ(pointer.read().buttons, mouse_button::kRight);
  pointer.apply(release(3));  // X10's release names no button: all are let go
  EXPECT_EQ(pointer.read().buttons, 0);
}

TEST(TerminalPointer, MotionAndWheelLeaveTheButtons) {
  Pointer pointer;
  pointer.apply(press(0, 10, 10));
  pointer.apply({32, 11, 10, false});  // drag with the left button
  MouseStatus s = pointer.read();
  EXPECT_EQ(s.buttons, mouse_button::kLeft);
  // A wheel code's low two bits are 0, as for the left button, so the wheel bit must be looked at
  // before the button.
  pointer.apply({64, 11, 10, false});
  EXPECT_EQ(pointer.read().buttons, mouse_button::kLeft);
  pointer.apply(release(0, 11, 10));
  EXPECT_EQ(pointer.read().buttons, 0);
}

TEST(TerminalPointer, ResetCentresAndLetsGo) {
  Pointer pointer;
  pointer.apply(press(0));
  pointer.reset();
  const MouseStatus s = pointer.read();
  // The press was never read, so reset() has to clear the remembered press along with the held
  // button.
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 96);
}

}  // namespace
}  // namespace kib::terminal
