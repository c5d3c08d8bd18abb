// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>

#include "picklist/picklist.h"

namespace kib {
namespace {

// Lists strings by laying them out as records of one width in a DOS memory block, which the shared
// pick then runs over. The strings are measured first, because the block's size and the box both
// follow from their number and the longest one.
constexpr std::uint32_t kLargestTable = 65535;

struct StringList {
  std::uint16_t n = 0;
  std::uint16_t wd = 0;
};

// The strings up to the first empty one: how many, and the longest length; nothing when
// there are none or their table would pass 65,535 bytes.
std::optional<StringList> measure(std::span<const Text> strings) {
  std::uint64_t n = 0;
  std::size_t wd = 0;
  for (const Text& text : strings) {
    const std::size_t length = text_view(text).size();
    if (length == 0) break;
    wd = std::max(wd, length);
    ++n;
  }
  // The product is taken in 64 bits before anything is narrowed. Both factors are at least 1 here,
  // so a product within 65,535 keeps each within 16 bits too: 300 strings of up to 218 bytes need
  // 65,400 and pass, 219 bytes need 65,700 and fail.
  if (n == 0 || n * wd > kLargestTable) return std::nullopt;
  return StringList{static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(wd)};
}

void fill_item_table(std::span<std::uint8_t> table, std::span<const Text> strings,
                     const StringList& list) {
  for (std::uint16_t k = 0; k < list.n; ++k) {
    const std::string_view text = text_view(strings[k]);
    std::uint8_t* record = table.data() + std::size_t{k} * list.wd;
    // Zeros after a shorter text mark its end within the record; a text of the full width has no
    // NUL.
    std::memset(record, 0, list.wd);
    std::memcpy(record, text.data(), text.size());
  }
}

}  // namespace

bool pickstr(PickContext& ctx, std::span<const Text> strings, const std::int16_t& row_place,
             const std::int16_t& col_place, std::int16_t& choice, KeyWord& key) {
  const std::optional<StringList> measured = measure(strings);
  std::optional<std::uint16_t> table;
  if (measured) {
    table = get_block(ctx.console.memory, ctx.memory, std::uint32_t{measured->n} * measured->wd);
  }
  if (!table) {
    key = pick_key::kNone;
    return false;
  }
  const StringList& list = *measured;
  DosMemory& memory = ctx.console.memory;
  fill_item_table(memory.block(*table), strings, list);
  const OpenedPickBox opened =
      open_pick_box(ctx, static_cast<std::uint8_t>(row_place), static_cast<std::uint8_t>(col_place),
                    static_cast<std::uint16_t>(list.wd + 2), list.n);
  const CellPos first_text{opened.first_interior.row,
                           static_cast<std::int16_t>(opened.first_interior.col + 1)};
  const PickResult result =
      run_pick(ctx, memory.block(*table), list.n, list.wd, first_text, choice);
  memory.release(*table);
  // Without that block the box was not drawn, though the pick still ran, so there is nothing to
  // put back.
  if (opened.ScreenSave) close_pick_box(ctx, opened.box, *opened.ScreenSave);
  choice = static_cast<std::int16_t>(result.current);
  key = result.key;
  return true;
}

}  // namespace kib
