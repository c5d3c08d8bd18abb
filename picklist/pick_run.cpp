// SPDX-License-Identifier: MIT
#include <algorithm>

#include "picklist/pick_page.h"

namespace kib {
namespace {

// Runs a pick list: draws the visible items, turns events into moves, and ends with a key and the
// current item. run_pick loops over read_pick_event and handle_pick_event, which changes nothing
// but PickState, and draws again when the step asks for it. start_pick sets up what the moves rely
// on: at least one item, V from 1 to N, the current item among the V items from top, and top + V
// at most N.
constexpr std::uint8_t kLowerCaseBit = 0x20;

std::span<const std::uint8_t> record_of(std::span<const std::uint8_t> table, std::uint16_t wd,
                                        std::uint16_t k) {
  return table.subspan(std::size_t{k} * wd, wd);
}

// The top that puts the current item on the last item row when it lies beyond the first
// screenful, else the list's start.
std::uint16_t top_for(std::uint16_t current, std::uint16_t v) {
  // Item 12 on 10 rows gives top 3, which shows items 3 to 12.
  return current >= v ? static_cast<std::uint16_t>(current - v + 1) : 0;
}

void go_home(PickState& s) {
  s.current = 0;
  s.top = 0;
}

void go_end(PickState& s) {
  s.current = static_cast<std::uint16_t>(s.N - 1);
  // Cannot wrap, because start_pick keeps V at most N: 30 items on 10 rows give 20.
  s.top = static_cast<std::uint16_t>(s.N - s.V);
}

void move_down(PickState& s) {
  if (s.current + 1 >= s.N) {
    go_home(s);
    return;
  }
  ++s.current;
  if (s.current - s.top >= s.V) ++s.top;
}

void move_up(PickState& s) {
  if (s.current == 0) {
    go_end(s);
    return;
  }
  --s.current;
  if (s.current < s.top) --s.top;
}

void page_up(PickState& s) {
  // One less than a screenful, so that the item left stays in view: on 10 rows, 25 goes to 16.
  // With a single row the step is 0 and nothing moves.
  const std::uint16_t step = static_cast<std::uint16_t>(s.V - 1);
  if (s.current < step) {
    go_home(s);
    return;
  }
  s.current = static_cast<std::uint16_t>(s.current - step);
  if (s.current < s.top) s.top = s.current;
}

void page_down(PickState& s) {
  // Added in 32 bits so that it cannot wrap. On 10 rows with top 0, item 5 goes to 14 and top to
  // 5, the item left.
  const std::uint32_t target = std::uint32_t{s.current} + s.V - 1;
  if (target >= s.N) {
    go_end(s);
    return;
  }
  s.current = static_cast<std::uint16_t>(target);
  if (s.current - s.top >= s.V) s.top = top_for(s.current, s.V);
}

// The first other item with `letter` as its hot letter after the current one, else the
// first before it.
std::optional<std::uint16_t> find_by_letter(const PickState& s, std::span<const std::uint8_t> table,
                                            std::uint8_t letter) {
  std::optional<std::uint16_t> before;
  // With the letter on items 2, 5 and 9, item 5 leads to 9 and 9 back to 2, so repeated presses go
  // round. A record without a capital has no hot letter and is passed over.
  for (std::uint16_t k = 0; k < s.N; ++k) {
    if (k == s.current || hot_letter(record_of(table, s.Wd, k)) != letter) continue;
    if (k > s.current) return k;
    if (!before) before = k;
  }
  return before;
}

PickStep letter_search(PickState& s, const PickSettings& settings,
                       std::span<const std::uint8_t> table, std::uint8_t letter) {
  const std::optional<std::uint16_t> found = find_by_letter(s, table, letter);
  if (!found) return {false, 0, true};
  s.current = *found;
  // Ends as if Enter had been pressed; top may stay behind, since nothing is drawn again.
  if (settings.SelectOnLetter != 0) return {true, pick_key::kEnter, false};
  // Worked out afresh even when the item is already in view: on 10 rows with top 5, a jump to 12
  // sets top to 3.
  s.top = top_for(s.current, s.V);
  return {false, 0, true};
}

PickStep handle_ordinary(PickState& s, const PickSettings& settings,
                         std::span<const std::uint8_t> table, std::uint16_t code) {
  if (code == pick_key::kEnter || code == pick_key::kEscape) return {true, code, false};
  // Clearing the bit turns 'p' (70h) into 'P' (50h). No character but a letter lands in A to Z
  // this way.
  const auto letter = static_cast<std::uint8_t>(code & ~kLowerCaseBit);
  if (letter >= 'A' && letter <= 'Z') return letter_search(s, settings, table, letter);
  return {false, 0, true};
}

PickStep handle_extended(PickState& s, const PickSettings& settings, std::uint16_t scan_code) {
  // Tested before the moves, so an exit code equal to an arrow's ends the pick instead of moving.
  if (scan_code == settings.ExitScanCode) return {true, scan_code, false};
  switch (scan_code) {
    case scan::kDown:
      move_down(s);
      break;
    case scan::kUp:
      move_up(s);
      break;
    case scan::kHome:
      go_home(s);
      break;
    case scan::kEnd:
      go_end(s);
      break;
    case scan::kPgUp:
      page_up(s);
      break;
    case scan::kPgDn:
      page_down(s);
      break;
    default:
      return {false, 0, false};
  }
  return {false, 0, true};
}

std::optional<std::size_t> hot_letter_index(std::span<const std::uint8_t> record) {
  for (std::size_t i = 0; i < record.size() && record[i] != 0; ++i) {
    if (record[i] >= 'A' && record[i] <= 'Z') return i;
  }
  return std::nullopt;
}

// The item's text and the blanks after it fill its field in `attr`; an item off the bar has
// its hot letter marked.
void draw_item(PickPage& page, const PickState& s, const PickSettings& settings,
               std::span<const std::uint8_t> record, int row, bool current) {
  const std::uint8_t attr = current ? settings.BarAttr : settings.NormalAttr;
  bool in_text = true;
  for (int i = 0; i < s.Wd; ++i) {
    // After the first zero the field stays blank, whatever bytes follow: 'A', 'B', zero, 'X' shows
    // as AB and two blanks.
    in_text = in_text && record[i] != 0;
    page.write(row, s.first_text.col + i, in_text ? record[i] : ' ', attr);
  }
  if (current) return;
  if (const std::optional<std::size_t> hot = hot_letter_index(record)) {
    page.write(row, s.first_text.col + static_cast<int>(*hot), record[*hot], settings.HotAttr);
  }
}

void draw_pick_rows(PickPage& page, const PickState& state, const PickSettings& settings,
                    std::span<const std::uint8_t> table) {
  for (std::uint16_t i = 0; i < state.V; ++i) {
    // Stays inside the table because top + V is at most N.
    const auto k = static_cast<std::uint16_t>(state.top + i);
    draw_item(page, state, settings, record_of(table, state.Wd, k), state.first_text.row + i,
              k == state.current);
  }
}

}  // namespace

std::optional<std::uint8_t> hot_letter(std::span<const std::uint8_t> record) {
  const std::optional<std::size_t> hot = hot_letter_index(record);
  if (!hot) return std::nullopt;
  return record[*hot];
}

PickState start_pick(const PickSettings& settings, const ScreenGeometry& geometry, std::uint16_t n,
                     std::uint16_t wd, CellPos first_text, std::int16_t initial) {
  PickState s{n, wd, 0, 0, 0, first_text, geometry.R, geometry.C};
  // A first item row below the lowest usable row still gets one row, drawn off the page.
  const std::int32_t rows = std::int32_t{geometry.R} - settings.BottomRowOffset - first_text.row;
  // n must be at least 1, as clamp needs its bounds in order. With 25 rows, an offset of 1 and a
  // first item row of 1, 23 rows are usable: 30 items get 23 of them, 10 items get 10.
  s.V = static_cast<std::uint16_t>(std::clamp<std::int32_t>(rows, 1, n));
  if (initial < 0) {
    s.current = 0;
  } else {
    s.current = static_cast<std::uint16_t>(std::min<std::int32_t>(initial, n - 1));
  }
  s.top = top_for(s.current, s.V);
  return s;
}

PickStep handle_pick_event(PickState& state, const PickSettings& settings,
                           std::span<const std::uint8_t> table, PickEvent event) {
  switch (event.kind) {
    case PickEventKind::kEnds:
      return {true, event.value, false};
    case PickEventKind::kOrdinary:
      return handle_ordinary(state, settings, table, event.value);
    case PickEventKind::kExtended:
      return handle_extended(state, settings, event.value);
  }
  return {false, 0, false};
}

PickResult run_pick(PickContext& ctx, std::span<const std::uint8_t> table, std::uint16_t n,
                    std::uint16_t wd, CellPos first_text, std::int16_t initial) {
  const PickSettings& settings = ctx.picks.Settings;
  PickState state =
      start_pick(settings, read_geometry(ctx.console.bios), n, wd, first_text, initial);
  PickPage page(ctx.console);
  enable_mouse(ctx);
  draw_pick_rows(page, state, settings, table);
  for (;;) {
    const PickStep step = handle_pick_event(state, settings, table, read_pick_event(ctx));
    if (step.ends) {
      // With the count at 0, enable_mouse resets the mouse driver again for the next pick.
      ctx.picks.MouseButtons = 0;
      // The current item is returned whatever ended the pick, so the caller must tell Escape from
      // Enter by the key.
      return {step.key, state.current};
    }
    if (step.redraw) draw_pick_rows(page, state, settings, table);
  }
}

}  // namespace kib
