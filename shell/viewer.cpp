// SPDX-License-Identifier: MIT
#include "shell/viewer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "ansi/colour_table.h"
#include "sauce/sauce.h"

namespace kib {
namespace {

constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kLeftBracket = '[';
constexpr int kLastCol = kScreenCols - 1;
constexpr int kLastRow = kScreenRows - 1;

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

// Every byte but the three the loop treats otherwise: CR and Ctrl-Z, which put_char does not
// draw, and ESC, which may start a sequence. All three lie below 28.
constexpr bool is_glyph(std::uint8_t byte) {
  return byte > kEscape || (byte < kCtrlZ && byte != kCarriageReturn);
}

// Little-endian machines find glyph runs and draw cells eight bytes at a time.
constexpr bool kWordWise = std::endian::native == std::endian::little;

std::uint64_t load_word(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// How many of the eight bytes of `word`, first in memory first, come before one below 28. A
// byte's flag is set by a borrow only from a byte below it, so the lowest flag is exact.
int bytes_before_one_below_28(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const std::uint64_t flags = (word - kOnes * 28) & ~word & kHighBits;
  return std::countr_zero(flags) / 8;  // 8 when there is none
}

// How many bytes from `from` on, up to `limit`, are glyphs; `end` is the end of what may be
// read.
std::ptrdiff_t glyph_run(const std::uint8_t* from, const std::uint8_t* limit,
                         const std::uint8_t* end) {
  const std::uint8_t* at = from;
  if constexpr (kWordWise) {
    while (at < limit && end - at >= 8) {
      const int before = bytes_before_one_below_28(load_word(at));
      at += before;
      if (before == 8) continue;
      if (at >= limit || !is_glyph(*at)) return std::min(at, limit) - from;
      ++at;  // a control code drawn as a glyph
    }
    at = std::min(at, limit);
  }
  while (at != limit && is_glyph(*at)) ++at;
  return at - from;
}

// Four glyphs as four cells: each glyph in the low byte of a 16-bit lane, `attrs` above it.
std::uint64_t cells_of(std::uint32_t four_glyphs, std::uint64_t attrs) {
  std::uint64_t cells = four_glyphs;
  cells = (cells | cells << 16) & 0x0000FFFF0000FFFF;
  cells = (cells | cells << 8) & 0x00FF00FF00FF00FF;
  return cells | attrs;
}

// Of 16 bytes of cells, the first 2 x n for n = 0 to 8, as masks of the low and high eight.
constexpr std::array<std::uint64_t, 9> kLowCells = {
    0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFF, ~0ULL, ~0ULL, ~0ULL, ~0ULL, ~0ULL};
constexpr std::array<std::uint64_t, 9> kHighCells = {
    0, 0, 0, 0, 0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFF, ~0ULL};

// Cells for `count` glyphs from `glyphs` on, all in `attr`. A short run whose eight glyph
// bytes and 16 cell bytes can all be reached is drawn without a branch on its length: the
// cells past it are written back as they were.
void draw_glyphs(std::uint8_t* cell, const std::uint8_t* glyphs, std::ptrdiff_t count,
                 std::uint8_t attr, bool eight_reachable) {
  std::ptrdiff_t i = 0;
  if constexpr (kWordWise) {
    const std::uint64_t attrs = 0x0100010001000100 * std::uint64_t{attr};
    std::uint32_t four[2];
    if (count <= 8 && eight_reachable) {
      std::memcpy(four, glyphs, sizeof four);
      const std::uint64_t low_mask = kLowCells[count];
      const std::uint64_t high_mask = kHighCells[count];
      const std::uint64_t low =
          (cells_of(four[0], attrs) & low_mask) | (load_word(cell) & ~low_mask);
      const std::uint64_t high =
          (cells_of(four[1], attrs) & high_mask) | (load_word(cell + 8) & ~high_mask);
      std::memcpy(cell, &low, sizeof low);
      std::memcpy(cell + 8, &high, sizeof high);
      return;
    }
    // Four at a time, the last four ending with the run even where they overlap the others.
    if (count >= 4) {
      for (;; i += 4) {
        if (count - i < 4) i = count - 4;
        std::memcpy(four, glyphs + i, sizeof four[0]);
        const std::uint64_t cells = cells_of(four[0], attrs);
        std::memcpy(cell + 2 * i, &cells, sizeof cells);
        if (i + 4 == count) return;
      }
    }
  }
  for (; i < count; ++i) {
    cell[2 * i] = glyphs[i];
    cell[2 * i + 1] = attr;
  }
}

constexpr bool continues_sequence(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || byte == kParamSeparator;
}

// A burst of the byte loop: as many of its steps as the read-ahead holds the bytes for and the
// keyboard will answer "no key" to, with the render state in local variables. Each step is one
// poll and what the ordinary path would read after it: a run of glyphs up to the row's end, a
// carriage return and the byte it swallows, Ctrl-Z, ESC and a glyph, or a whole ESC "["
// sequence. The state goes back to its records before anything that may look at it (the line
// advance, every command but the colours, the burst's end). Anything else is left to the
// ordinary path: returns false when not one step could be taken.
bool draw_burst(Viewer& viewer) {
  RenderState& rs = viewer.render;
  EscapeState& es = viewer.escape;
  DosFiles& files = viewer.files;
  Keyboard& keyboard = viewer.console.keyboard;
  const std::span<const std::uint8_t> ahead = files.read_ahead_span(viewer.ViewFile.handle);
  const int quiet = keyboard.quiet_polls();
  const std::int16_t row = rs.CursorRow;  // a burst ends with every change of row
  std::int16_t col = rs.CursorCol;
  if (ahead.empty() || quiet <= 0 || row < 0 || row > kLastRow || col < 0 || col > kLastCol) {
    return false;
  }
  const std::uint8_t* const begin = ahead.data();
  const std::uint8_t* const end = begin + ahead.size();
  const std::uint8_t* next = begin;
  int polls = quiet;
  std::int16_t attr = rs.TextAttr;
  std::int16_t cur = rs.CurChar;
  std::uint8_t colours = packed_colours(es);
  bool colours_set = false;
  std::uint8_t* const page_end = viewer.page().data() + kPageBytes;
  std::uint8_t* cell = viewer.page().data() + row * kRowBytes + col * 2;
  // Just past the last byte that is neither a digit nor ";": every sequence that starts before
  // it ends at it or earlier.
  const std::uint8_t* sequences_end = end;
  while (sequences_end != begin && continues_sequence(sequences_end[-1])) --sequences_end;

  const auto write_back = [&] {
    rs.CursorCol = col;
    rs.TextAttr = attr;
    rs.CurChar = cur;
    if (colours_set) unpack_colours(es, colours);
    files.take_read_ahead(static_cast<std::size_t>(next - begin));
    // The polls leave ViewKey and ExtendedKey as they are: the drawing always ends on a poll
    // of the ordinary path, which empties them, and nothing looks at them before.
    keyboard.use_quiet_polls(quiet - polls);
  };
  const auto end_line = [&] {
    write_back();
    new_line(viewer);
    return true;
  };

  while (polls > 0 && next != end) {
    const std::uint8_t byte = *next;
    if (is_glyph(byte)) {
      const std::ptrdiff_t room = std::min<std::ptrdiff_t>({kScreenCols - col, polls, end - next});
      const std::ptrdiff_t drawn = 1 + glyph_run(next + 1, next + room, end);
      const bool eight_reachable = end - next >= 8 && page_end - cell >= 16;
      draw_glyphs(cell, next, drawn, static_cast<std::uint8_t>(attr), eight_reachable);
      cell += 2 * drawn;
      next += drawn;
      cur = next[-1];
      col = static_cast<std::int16_t>(col + drawn);
      polls -= static_cast<int>(drawn);
      if (col > kLastCol) return end_line();
      continue;
    }
    if (byte == kCtrlZ) {
      cur = byte;
      ++next;
      --polls;
      continue;
    }
    if (end - next < 2) break;
    const std::uint8_t second = next[1];
    if (byte == kCarriageReturn) {
      cur = second;
      next += 2;
      --polls;
      return end_line();
    }
    if (second != kLeftBracket) {  // ESC and a byte, both drawn, within the row
      if (col > kLastCol - 2 || second == kCarriageReturn) break;
      const auto attr_byte = static_cast<std::uint8_t>(attr);
      cell[0] = kEscape;
      cell[1] = attr_byte;
      cell += 2;
      ++col;
      if (second != kCtrlZ) {
        cell[0] = second;
        cell[1] = attr_byte;
        cell += 2;
        ++col;
      }
      cur = second;
      next += 2;
      --polls;
      continue;
    }
    // ESC "[": the parameters and the command byte. Only a sequence that starts before the
    // last byte that would end it is read here, so the read-ahead's end need not be watched.
    const std::uint8_t* at = next + 2;
    if (at >= sequences_end || rs.DisplaySpeed > 0 || opens_private_sequence(*at)) break;
    std::int16_t params[kEscParamSlots + 1];
    int count = 0;
    bool complete = false;
    while (count < kEscParamSlots) {
      ++count;
      // Kept in 32 bits and cut to 16 once: the low 16 bits come out as if every step had
      // wrapped.
      std::uint32_t number = 0;
      for (std::uint32_t digit; (digit = *at - 0x30u) < 10; ++at) number = number * 10 + digit;
      params[count] = wrap16(static_cast<std::int32_t>(number & 0xFFFF));
      if (*at != kParamSeparator) {
        complete = true;
        break;
      }
      ++at;
    }
    if (!complete) break;  // more parameters than slots
    const std::uint8_t command = *at;
    cur = command;
    next = at + 1;
    --polls;
    es.EscParamCount = static_cast<std::int16_t>(count);
    if (command == 'm') {
      for (int k = 1; k <= count; ++k) colours = apply_colour_value(colours, params[k]);
      colours_set = true;
      attr = colours;
      continue;
    }
    write_back();
    std::copy(params + 1, params + 1 + count, es.EscParams.begin() + 1);
    perform_command(viewer, command);
    clear_params(es);
    return true;
  }
  if (polls == quiet) return false;
  write_back();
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

template <bool kShortcuts>
DrawingEnd draw_file(Viewer& viewer) {
  RenderState& rs = viewer.render;
  clear_page(viewer.console.screen);
  viewer.console.screen.set_cursor(kHiddenCursorRow, 0);
  reset_for_new_file(rs);
  open_view_file(viewer);
  choose_bit7_for_view_file(viewer);
  Keyboard& keyboard = viewer.console.keyboard;
  while (rs.FileStatus == file_status::kOk) {
    if constexpr (kShortcuts) {
      if (draw_burst(viewer)) continue;
    }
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

template DrawingEnd draw_file<true>(Viewer& viewer);
template DrawingEnd draw_file<false>(Viewer& viewer);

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
