// SPDX-License-Identifier: MIT
// DOS file and directory services over host files named one by one, as a command line names
// them: the listing holds exactly those files, in the order given, each under a DOS name made
// from its base name (unique over the list), and opening a listed name opens its file.
#pragma once

#include <string>
#include <vector>

#include "console/host/host_files.h"
#include "console/pc/entry_search.h"

namespace kib {

class ChosenFiles final : public HostFiles {
 public:
  // `host_paths` are regular files; one that is gone by the time it is listed is passed over.
  explicit ChosenFiles(std::vector<std::string> host_paths);

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  DosError find_first(const char* mask, std::uint16_t attribute) override;
  DosError find_next() override;

 private:
  struct Chosen {
    std::string host_path;
    std::string dos_name;
  };
  bool deliver(const Chosen& chosen);

  std::vector<Chosen> chosen_;
  EntrySearch search_;
};

}  // namespace kib
