// SPDX-License-Identifier: MIT
// DOS file and directory services over the host's file system: read only, regular files only,
// every entry known by an 8.3 name.
//
// Names. A directory's entries get their DOS names from the sorted set of its host names (see
// assign_dos_names): valid 8.3 names in upper case, aliases such as LONGFI~1.ANS for the rest.
//
// Searching. find_first takes the directory's listing, read afresh unless the directory is
// unchanged since the last reading (see DirectoryListing::still_current), and find_next walks
// that listing: "." and ".." first, then the entries in host-name byte order. The search's state
// is this object's own, not the transfer area's reserved bytes: the program runs one search at
// a time, and a find_first ends the one before it.
//
// Opening. A name is resolved, at each step of its path, in this order:
// 1. the exact host name (so real names, and host paths of any form, open as they are);
// 2. a DOS name in either case, as the directory was listed by the last search when the name
//    is in that directory, otherwise as it is listed now. Keeping the last search's names
//    means the name chosen from a list reaches the file that was listed under it, even when
//    the directory has changed since; a file deleted in between fails with "file not found".
// Only regular files are opened, and never in a way that could block, write or create.
//
// Reading. A file whose last bytes are a SAUCE trailer ends where the trailer begins: it is
// found at open from the file's last bytes, and the reads stop before its first byte. A
// Ctrl-Z before it ends the file there (console/pc/text_end.h).
//
// Paths in names and masks are relative to the current directory unless they start with a
// separator; "\" and "/" both separate; a drive ("C:") is refused with "path not found".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/dosfile.h"
#include "console/host/unique_fd.h"
#include "console/host/write_access.h"
#include "console/pc/handle_table.h"

namespace kib {

class DirectoryListing;
struct DosPath;
struct ListedEntry;

class HostFiles : public DosFiles {
 public:
  HostFiles();
  ~HostFiles() override;
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  // Opens `host_path` as it is, a regular file or nothing, without looking for it under a DOS
  // name (so no directory is listed).
  DosError open_host_path(const std::string& host_path, std::uint8_t access, std::uint16_t& handle);
  const SauceInfo* sauce_of(std::uint16_t handle) const override;
  // The host file's base name, as the host spells it.
  std::string_view name_of(std::uint16_t handle) const override;
  void read_past_text_end(std::uint16_t handle) override;
  DosError close(std::uint16_t handle) override;

  TransferArea& transfer_area() override { return transfer_area_; }
  DosError find_first(const char* mask, std::uint16_t attribute) override;
  DosError find_next() override;

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override;

 private:
  struct OpenFile;
  struct Search {
    UniqueFd directory;
    std::shared_ptr<const DirectoryListing> listing;
    WriteAccess write_access;
    std::string pattern;
    std::uint16_t attribute = 0;
    std::size_t next = 0;  // 0 is ".", 1 is "..", 2 + k the listing's entry k
  };

  DosError open_regular(const std::string& host_path, std::uint16_t& handle);
  static void find_trailer(OpenFile& file, std::uint64_t size);
  static DosError read_through(OpenFile& file, std::uint8_t* buffer, std::uint16_t count,
                               std::uint16_t& got);

  DosError resolve_file(std::string_view name, std::string& host_path);
  DosError resolve_directories(const DosPath& path, std::string& host_directory);
  std::string host_name_in(const std::string& host_directory, const std::string& name);
  std::shared_ptr<const DirectoryListing> listing_of(const std::string& host_directory);
  // The directory's listing: the one read last when the directory has not changed since.
  std::shared_ptr<const DirectoryListing> current_listing(int directory_fd);

  bool offer_dot_entry(std::size_t which);
  bool offer(const ListedEntry& entry);
  bool deliver(const std::string& host_name, const std::string& dos_name, bool directory,
               bool hidden);

  HandleTable<OpenFile> files_;
  TransferArea transfer_area_;
  Search search_;
  std::shared_ptr<const DirectoryListing> last_read_;
};

}  // namespace kib
