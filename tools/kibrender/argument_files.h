// SPDX-License-Identifier: MIT
// The files kibrender draws, as the viewer's DOS services serve them: the file name "n" (a
// decimal index) is the n-th FILE of the command line, so paths of any length and form reach
// the drawing unchanged; an open file's own name is the FILE's base name, or its pack entry's.
// A FILE that is not on disk may name an entry of a pack: its longest leading part that is a
// regular file is the pack, the rest the entry's path in the pack or its DOS name
// ("art.zip/group/logo.ans", "art.zip/LOGO~1.ANS"). A FILE on disk is opened as it is: no
// directory is listed to find it. A file ends after `max_bytes` of it are read (0 for no
// limit), and one with more is named as stopped there. For each FILE it remembers why it could
// not be drawn in full, and what its drawing leaves out without a fault: the columns of a
// picture wider than the widest page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/dosfile.h"
#include "console/pc/handle_table.h"

namespace kib {
class ArchiveFiles;
class HostFiles;
}  // namespace kib

namespace kibrender {

using kib::DosError;
using kib::DosFiles;
using kib::SauceInfo;
using kib::TransferArea;
namespace dos_error = kib::dos_error;

// The packs read so far: each is listed once, however many of its entries are drawn, and one
// that could not be read is kept with its reason. One shelf serves one thread.
class PackShelf {
 public:
  struct Pack {
    std::string path;
    std::unique_ptr<kib::DosFiles> files;  // null when it could not be read
    std::string why;
  };
  PackShelf();
  ~PackShelf();
  PackShelf(const PackShelf&) = delete;
  PackShelf& operator=(const PackShelf&) = delete;

  const Pack& at(const std::string& path);
  // Shelves a pack listed elsewhere (or an entry of it read whole), to be served by `at`
  // without listing it again.
  void keep(std::string path, std::unique_ptr<kib::DosFiles> files);

 private:
  std::vector<Pack> packs_;
};

class ArgumentFiles final : public DosFiles {
 public:
  // Packs come from `shelf` when one is given (it outlives this object), else from a shelf of
  // its own.
  ArgumentFiles(const std::vector<std::string>& arguments, std::uint64_t max_bytes,
                PackShelf* shelf = nullptr);
  ~ArgumentFiles() override;
  ArgumentFiles(const ArgumentFiles&) = delete;
  ArgumentFiles& operator=(const ArgumentFiles&) = delete;

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  const SauceInfo* sauce_of(std::uint16_t handle) const override;
  std::string_view name_of(std::uint16_t handle) const override;
  void read_past_text_end(std::uint16_t handle) override;
  DosError close(std::uint16_t handle) override;
  // kibrender searches nothing: the search services find nothing.
  TransferArea& transfer_area() override { return transfer_area_; }
  DosError find_first(const char*, std::uint16_t) override { return dos_error::kNoMoreFiles; }
  DosError find_next() override { return dos_error::kNoMoreFiles; }

  const std::vector<std::string>& arguments() const { return arguments_; }
  // For each FILE, what went wrong with it, or an empty text.
  const std::vector<std::string>& problems() const { return problems_; }
  // For each FILE, what its drawing leaves out that is no fault, or an empty text.
  const std::vector<std::string>& notes() const { return notes_; }

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override;

 private:
  struct Source {
    DosFiles* files = nullptr;  // null: the argument names nothing that can be drawn
    std::string name;           // as that service opens it
    std::string why;            // set when its pack could not be read: why
  };
  struct OpenFile;

  Source source_of(const std::string& argument);
  DosError open_source(const Source& source, std::uint8_t access, std::uint16_t& handle);
  Source entry_of_pack(const std::string& pack, std::string entry);
  std::string problem_of(std::size_t index, DosError error) const;
  DosError fill_staging(OpenFile& file, std::size_t at, std::uint16_t& filled);

  std::unique_ptr<kib::HostFiles> host_;
  std::unique_ptr<PackShelf> own_shelf_;  // when no shelf was given
  PackShelf& shelf_;
  std::vector<std::string> arguments_;
  std::uint64_t max_bytes_;
  std::vector<Source> sources_;
  std::vector<std::string> problems_;
  std::vector<std::string> notes_;
  kib::HandleTable<OpenFile> files_;
  TransferArea transfer_area_;
};

// Names each FILE that could not be drawn in full, one line on standard error each; true
// when there was none.
bool report_problems(const ArgumentFiles& files);
// Names each FILE whose drawing leaves something out that is no fault, one line on standard
// error each.
void report_notes(const ArgumentFiles& files);

}  // namespace kibrender
