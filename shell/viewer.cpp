// SPDX-License-Identifier: MIT
#include "shell/viewer.h"

#include "sauce/sauce.h"

namespace kib {
namespace {

constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kLeftBracket = '[';

void reset_for_new_file(RenderState& rs) {
  rs.TextAttr = kNormalAttr;
  rs.CursorRow = 0;
  rs.CursorCol = 0;
  rs.ScrollbackUsed = 0;
  rs.PageLineCount = 0;
  rs.ScrollbackPos = rs.ScrollbackSize;
}

void open_view_file(Viewer& viewer) {
  std::uint16_t handle = 0;
  const DosError error =
      viewer.console.files.open(viewer.viewing.FileName.data(), kReadAccess, handle);
  if (error == dos_error::kNone) {
    viewer.render.FileStatus = file_status::kOk;
    viewer.ViewFile = ViewFileRef{handle, true};
  } else {
    viewer.render.FileStatus = static_cast<std::int16_t>(error);
  }
}

// A file whose trailer asks for iCE colours is drawn, and viewed, with bit 7 as a bright
// background; every other file with bit 7 blinking.
void choose_bit7_for_view_file(Viewer& viewer) {
  const SauceInfo* sauce =
      viewer.ViewFile.open ? viewer.console.files.sauce_of(viewer.ViewFile.handle) : nullptr;
  const bool ice = sauce != nullptr && sauce_wants_ice(sauce->record);
  viewer.console.screen.set_bit7(ice ? Bit7::kBrightBackground : Bit7::kBlink);
}

// An ESC has been read: a sequence when "[" follows, else both bytes are drawn as characters.
// Returns false when the file ended after the ESC.
bool handle_escape(Viewer& viewer) {
  RenderState& rs = viewer.render;
  read_byte(viewer);
  if (rs.FileStatus != file_status::kOk) {
    rs.CurChar = kEscape;
    put_char(viewer);
    return false;
  }
  if (rs.CurChar == kLeftBracket) {
    viewer.escape.EscParamCount = 0;
    parse_escape(viewer);
    return true;
  }
  const std::int16_t kept = rs.CurChar;
  rs.CurChar = kEscape;
  put_char(viewer);
  rs.CurChar = kept;
  put_char(viewer);
  return true;
}

constexpr std::int32_t kFirstRequestPlusStep = 66559;
constexpr std::int32_t kRequestStep = 1024;

}  // namespace

void close_view_file(Viewer& viewer) {
  if (!viewer.ViewFile.open) return;
  viewer.console.files.close(viewer.ViewFile.handle);
  viewer.ViewFile.open = false;
}

DrawingEnd draw_file(Viewer& viewer) {
  RenderState& rs = viewer.render;
  clear_page(viewer.console.screen);
  viewer.console.screen.set_cursor(kHiddenCursorRow, 0);
  reset_for_new_file(rs);
  open_view_file(viewer);
  choose_bit7_for_view_file(viewer);
  Keyboard& keyboard = viewer.console.keyboard;
  while (rs.FileStatus == file_status::kOk) {
    poll_key(keyboard, viewer.viewing.ViewKey, viewer.viewing.ExtendedKey);
    if (!viewer.viewing.ViewKey.empty) {
      close_view_file(viewer);
      return DrawingEnd::kStoppedByKey;
    }
    read_byte(viewer);
    if (rs.FileStatus != file_status::kOk) break;
    if (rs.CurChar == kEscape) {
      if (!handle_escape(viewer)) break;
    } else {
      put_char(viewer);
    }
  }
  return DrawingEnd::kEndOfFile;
}

void end_of_file_wait(Viewer& viewer) {
  close_view_file(viewer);
  ViewerState& viewing = viewer.viewing;
  viewing.WaitKey = KeyText{};
  while (viewing.WaitKey.empty) {
    poll_key(viewer.console.keyboard, viewing.WaitKey, viewing.ExtendedKey);
    if (viewing.ExtendedKey && viewing.WaitKey.holds(scan::kUp))
      review_step(viewer, viewing.WaitKey);
  }
}

void view_file(Viewer& viewer) {
  if (draw_file(viewer) == DrawingEnd::kEndOfFile) end_of_file_wait(viewer);
  // The file list and the menu blink as the machine does.
  viewer.console.screen.set_bit7(Bit7::kBlink);
}

void acquire_scrollback(RenderState& rs, const BlockRequest& request) {
  rs.ScrollbackSize = kFirstRequestPlusStep;
  rs.ScrollbackBuffer = 0;
  while (rs.ScrollbackBuffer == 0) {
    rs.ScrollbackSize -= kRequestStep;
    if (rs.ScrollbackSize < kRequestStep) break;
    rs.ScrollbackBuffer = request(rs.ScrollbackSize);
  }
}

}  // namespace kib
