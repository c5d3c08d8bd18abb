// SPDX-License-Identifier: MIT
// DOS file and directory services over an art pack (ZIP, tar with or without compression, 7z,
// RAR, LHA, ISO 9660): read only, its regular files at any depth listed as one directory.
//
// Names. The pack's listed entries (see list_pack_entries) get DOS names from their base
// names by the rules the host layer uses, unique over the whole pack: "a/x.ans" and
// "b/x.ans" are X.ANS and X~1.ANS.
//
// Searching. The pack is read once, when the service is made; find first / find next walk
// that listing in the byte order of the entries' full paths. The pack is one root directory:
// no "." or "..", and a mask with a directory part finds nothing.
//
// Opening. A name is an entry's full path in the pack, exactly, or a listed DOS name in
// either case. The reader of the entry last closed is kept where it stands, and an entry
// further on is reached from there, so that opening the entries in the pack's order reads it
// once. Any entry of a ZIP (without a decompressor around it) is reached at its own place
// through the pack's central directory; any other entry by reading the pack from its start.
// The entry's data is decompressed as it is read; nothing is written anywhere, and memory
// stays bounded whatever the entry inflates to. An entry that fails mid-read ends with a read
// fault.
//
// Every entry of the listing can be had in order through find first ("*.*") and find next,
// which is also how a tool iterates a pack.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/archive/pack_entries.h"
#include "console/archive/pack_reader.h"
#include "console/dosfile.h"
#include "console/pc/entry_search.h"
#include "console/pc/handle_table.h"

namespace kib {

class EntryStream;

class ArchiveFiles final : public DosFiles {
 public:
  struct Opened;
  // Reads the pack at `path` (kept to read it again on each open). The verdict is kNotAPack
  // for a plain file; kUnopenable, with the reason, also when not one entry can be listed.
  static Opened open_pack(const std::string& path);

  ~ArchiveFiles() override;
  ArchiveFiles(const ArchiveFiles&) = delete;
  ArchiveFiles& operator=(const ArchiveFiles&) = delete;

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  const SauceInfo* sauce_of(std::uint16_t handle) const override;
  // The entry's base name in the pack: "logo.ans" for "group/logo.ans".
  std::string_view name_of(std::uint16_t handle) const override;
  void read_past_text_end(std::uint16_t handle) override;
  DosError close(std::uint16_t handle) override;

  TransferArea& transfer_area() override { return transfer_area_; }
  DosError find_first(const char* mask, std::uint16_t attribute) override;
  DosError find_next() override;

  const std::vector<PackEntry>& entries() const { return entries_; }
  // The listed entry that `name` names: its full path in the pack, exactly, or its DOS name in
  // either case; null when none does.
  const PackEntry* entry_named(std::string_view name) const;
  // How many times the pack has been read from its first header, the listing's pass too.
  std::size_t passes_from_start() const { return passes_from_start_; }
  // How many times the pack has been opened for reading, the listing's open too.
  std::size_t readers_opened() const { return readers_opened_; }

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override;

 private:
  struct OpenEntry;
  ArchiveFiles(std::string path, FileIdentity identity, std::vector<PackEntry> entries,
               std::optional<ZipDirectory> zip_directory);

  std::unique_ptr<PackReader> reader_on(const PackEntry& entry, PackHeader& header);
  bool deliver(const PackEntry& entry);

  std::string path_;
  FileIdentity identity_;
  std::vector<PackEntry> entries_;
  std::optional<ZipDirectory> zip_directory_;
  // The reader of the entry last closed, standing before header `parked_next_`.
  std::unique_ptr<PackReader> parked_;
  std::size_t parked_next_ = 0;
  std::size_t passes_from_start_ = 1;
  std::size_t readers_opened_ = 1;
  HandleTable<OpenEntry> files_;
  TransferArea transfer_area_;
  EntrySearch search_;
};

struct ArchiveFiles::Opened {
  PackVerdict verdict = PackVerdict::kUnopenable;
  std::unique_ptr<ArchiveFiles> files;
  std::string why;
};

}  // namespace kib
