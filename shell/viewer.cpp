#include "shell/viewer.h"

namespace kib {
namespace {

constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kLeftBracket = '[';

void clear_page(Screen& screen) {
  screen.scroll_up(0, kWholePage, kNormalAttr);
}

void reset_for_new_file(RenderState& rs) {
  rs.TextAttr = kNormalAttr;
  rs.CursorRow = 0;
  rs.CursorCol = 0;
  rs.ScrollbackUsed = 0;
  rs.PageLineCount = 0;
  rs.ScrollbackPos = rs.ScrollbackSize;
}

void open_view_file(Program& program) {
  std::uint16_t handle = 0;
  const DosError error =
      program.console.files.open(program.shell.FileName.data(), kReadAccess, handle);
  if (error == dos_error::kNone) {
    program.render.FileStatus = file_status::kOk;
    program.ViewFile = ViewFileRef{handle, true};
  } else {
    program.render.FileStatus = static_cast<std::int16_t>(error);
  }
}

// A file whose trailer asks for iCE colours is drawn, and viewed, with bit 7 as a bright
// background; every other file with bit 7 blinking.
void choose_bit7_for_view_file(Program& program) {
  const SauceInfo* sauce =
      program.ViewFile.open ? program.console.files.sauce_of(program.ViewFile.handle) : nullptr;
  const bool ice = sauce != nullptr && sauce_wants_ice(sauce->record);
  program.console.screen.set_bit7(ice ? Bit7::kBrightBackground : Bit7::kBlink);
}

// An ESC has been read: a sequence when "[" follows, else both bytes are drawn as characters.
// Returns false when the file ended after the ESC.
bool handle_escape(Program& program) {
  RenderState& rs = program.render;
  read_byte(program);
  if (rs.FileStatus != file_status::kOk) {
    rs.CurChar = kEscape;
    put_char(program);
    return false;
  }
  if (rs.CurChar == kLeftBracket) {
    program.escape.EscParamCount = 0;
    parse_escape(program);
    return true;
  }
  const std::int16_t kept = rs.CurChar;
  rs.CurChar = kEscape;
  put_char(program);
  rs.CurChar = kept;
  put_char(program);
  return true;
}

}  // namespace

void close_view_file(Program& program) {
  if (!program.ViewFile.open) return;
  program.console.files.close(program.ViewFile.handle);
  program.ViewFile.open = false;
}

DrawingEnd draw_file(Program& program) {
  RenderState& rs = program.render;
  clear_page(program.console.screen);
  program.console.screen.set_cursor(kHiddenCursorRow, 0);
  reset_for_new_file(rs);
  open_view_file(program);
  choose_bit7_for_view_file(program);
  Keyboard& keyboard = program.console.keyboard;
  while (rs.FileStatus == file_status::kOk) {
    poll_key(keyboard, program.shell.ViewKey, program.shell.ExtendedKey);
    if (!program.shell.ViewKey.empty) {
      close_view_file(program);
      return DrawingEnd::kStoppedByKey;
    }
    read_byte(program);
    if (rs.FileStatus != file_status::kOk) break;
    if (rs.CurChar == kEscape) {
      if (!handle_escape(program)) break;
    } else {
      put_char(program);
    }
  }
  return DrawingEnd::kEndOfFile;
}

void end_of_file_wait(Program& program) {
  close_view_file(program);
  ShellState& shell = program.shell;
  shell.WaitKey = KeyText{};
  while (shell.WaitKey.empty) {
    poll_key(program.console.keyboard, shell.WaitKey, shell.ExtendedKey);
    if (shell.ExtendedKey && shell.WaitKey.holds(scan::kUp)) review_step(program, shell.WaitKey);
  }
}

void view_file(Program& program) {
  if (draw_file(program) == DrawingEnd::kEndOfFile) end_of_file_wait(program);
  // The file list and the menu blink as the machine does.
  program.console.screen.set_bit7(Bit7::kBlink);
}

}  // namespace kib
