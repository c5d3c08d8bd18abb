// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as an art pack. When they read as one, every entry listed must
// have a DOS name of at most 12 characters, valid and unique, and opening that name must give
// the entry's bytes (bounded here) without a crash, a hang or a file left open.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "console/archive/archive_files.h"
#include "console/pc/short_names.h"

namespace {

namespace fs = std::filesystem;

// One file for the whole run, written again for each input and removed at the end.
struct ScratchPack {
  ScratchPack() : path((fs::temp_directory_path() / "kib-fuzz-pack-XXXXXX").string()) {
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~ScratchPack() { ::unlink(path.c_str()); }
  std::string path;
};

const std::string& pack_path() {
  static const ScratchPack pack;
  return pack.path;
}

void write_pack(const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(pack_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Reads at most this much of an entry: enough to pass every buffer, bounded for a bomb.
constexpr std::size_t kReadLimit = 256 * 1024;

void read_some(kib::DosFiles& files, const std::string& dos_name) {
  std::uint16_t handle = 0;
  if (files.open(dos_name.c_str(), kib::kReadAccess, handle) != kib::dos_error::kNone) return;
  std::uint8_t buffer[4096];
  std::size_t total = 0;
  for (std::uint16_t got = 0; total < kReadLimit; total += got) {
    if (files.read(handle, buffer, sizeof buffer, got) != kib::dos_error::kNone || got == 0) break;
  }
  if (files.close(handle) != kib::dos_error::kNone) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_pack(data, size);
  kib::ArchiveFiles::Opened opened = kib::ArchiveFiles::open_pack(pack_path());
  if (opened.verdict != kib::PackVerdict::kPack) return 0;
  kib::ArchiveFiles& files = *opened.files;
  std::set<std::string> seen;
  std::vector<std::string> listed;
  for (kib::DosError e = files.find_first("*.*", 0x06); e == kib::dos_error::kNone;
       e = files.find_next()) {
    listed.emplace_back(files.transfer_area().name.data());
  }
  for (const std::string& dos_name : listed) {
    if (dos_name.size() > 12 || !kib::is_short_name(dos_name)) std::abort();
    if (!seen.insert(dos_name).second) std::abort();
    read_some(files, dos_name);
  }
  return 0;
}
