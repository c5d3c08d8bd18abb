// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>

#include "picklist/picklist.h"

namespace kib {
namespace {

// Lets the user pick a name from the directory entries that match a mask. collect_names searches
// twice with the same mask and attribute: the first pass counts the matches to size a DOS block,
// the second copies the names into it without the "." entry. pickf then opens the box, runs the
// pick over that block, puts the screen back and copies the current record out before the block is
// released.
bool is_current_directory(const TransferArea& area) {
  return area.name[0] == '.' && area.name[1] == '\0';
}

// The first pass: how many entries match, at most kMostNames.
std::uint16_t count_matches(DosFiles& files, const Text& mask, std::uint16_t attribute) {
  std::uint16_t n = 0;
  for (DosError e = files.find_first(mask.data(), attribute);
       e == dos_error::kNone && n < kMostNames; e = files.find_next()) {
    ++n;
  }
  return n;
}

// The second pass: up to `room` records, "." passed over; the number stored.
std::uint16_t store_names(DosFiles& files, const Text& mask, std::uint16_t attribute,
                          std::span<std::uint8_t> table, std::uint16_t room) {
  const TransferArea& area = files.transfer_area();
  std::uint16_t n = 0;
  // The directory may change between the passes, so room, not the end of the search, keeps the
  // copies inside the block.
  for (DosError e = files.find_first(mask.data(), attribute); e == dos_error::kNone && n < room;
       e = files.find_next()) {
    if (is_current_directory(area)) continue;
    // The next find overwrites the transfer area, so the name is taken now, along with any bytes
    // behind its zero.
    std::memcpy(table.data() + std::size_t{n} * kNameBytes, area.name.data(), kNameBytes);
    ++n;
  }
  return n;
}

// The record holding `name`, or 0 (the first) when none does.
std::int16_t index_of(std::span<const std::uint8_t> table, std::uint16_t n, std::string_view name) {
  if (name.empty() || name.size() > kNameBytes) return 0;
  for (std::uint16_t k = 0; k < n; ++k) {
    const auto* record = table.data() + std::size_t{k} * kNameBytes;
    // The byte after the compared text must be the closing zero, or READ would match README; a
    // name of full length has no such byte.
    if (std::memcmp(record, name.data(), name.size()) == 0 &&
        (name.size() == kNameBytes || record[name.size()] == '\0')) {
      return static_cast<std::int16_t>(k);
    }
  }
  return 0;
}

}  // namespace

std::optional<NameTable> collect_names(PickContext& ctx, const Text& mask,
                                       std::uint16_t attribute) {
  Text search_mask{};
  set_text(search_mask, text_view(mask));
  DosFiles& files = ctx.console.files;
  const std::uint16_t found = count_matches(files, search_mask, attribute);
  if (found == 0) return std::nullopt;
  const std::optional<std::uint16_t> block =
      get_block(ctx.console.memory, ctx.memory, std::uint32_t{found} * kNameBytes);
  if (!block) return std::nullopt;
  const std::uint16_t n =
      store_names(files, search_mask, attribute, ctx.console.memory.block(*block), found);
  // A mask that matched only "." counts 1 and stores 0; the block is released here because its
  // segment is not handed on.
  if (n == 0) {
    ctx.console.memory.release(*block);
    return std::nullopt;
  }
  return NameTable{*block, n};
}

void pickf(PickContext& ctx, const Text& mask, const std::uint16_t& attribute,
           const std::int16_t& row_place, const std::int16_t& col_place, Text& name, KeyWord& key,
           std::string_view start_on) {
  const std::optional<NameTable> names = collect_names(ctx, mask, attribute);
  if (!names) {
    // name keeps its old text, so the key alone tells the caller that there was nothing to pick.
    key = pick_key::kNone;
    return;
  }
  DosMemory& memory = ctx.console.memory;
  // The low byte of each place is kept, so -1 becomes 255, the centred place. The two extra
  // columns leave a blank on either side of the names.
  const OpenedPickBox opened =
      open_pick_box(ctx, static_cast<std::uint8_t>(row_place), static_cast<std::uint8_t>(col_place),
                    kNameBytes + 2, names->N);
  const CellPos first_text{opened.first_interior.row,
                           static_cast<std::int16_t>(opened.first_interior.col + 1)};
  const std::span<const std::uint8_t> table = memory.block(names->segment);
  const PickResult result =
      run_pick(ctx, table, names->N, kNameBytes, first_text, index_of(table, names->N, start_on));
  if (opened.ScreenSave) close_pick_box(ctx, opened.box, *opened.ScreenSave);
  // Done whatever key ended the pick, and before the release below, since table looks into that
  // block.
  std::memcpy(name.data(), table.data() + std::size_t{result.current} * kNameBytes, kNameBytes);
  name[kNameBytes] = '\0';
  memory.release(names->segment);
  key = result.key;
}

}  // namespace kib
