// SPDX-License-Identifier: MIT
// libFuzzer target: host names, as many as the input holds (separated by "/", which no host
// name contains), made into files of one directory. Every entry listed must have a DOS name of
// at most 12 characters, valid and unique, and opening that name must reach its own file.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/host/host_files.h"
#include "console/host/unique_fd.h"
#include "console/pc/short_names.h"

namespace {

namespace fs = std::filesystem;

// One directory for the whole run, emptied after each input and removed at the end.
struct ScratchDirectory {
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kib-fuzz-names-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

const fs::path& scratch_directory() {
  static const ScratchDirectory directory;
  return directory.path;
}

std::vector<std::string> host_names_of(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  std::string name;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '/') {
      if (!name.empty() && name != "." && name != ".." && name.size() < 200) names.push_back(name);
      name.clear();
      if (names.size() == 24) break;
    } else if (data[i] != 0) {
      name += static_cast<char>(data[i]);
    }
  }
  return names;
}

// Each file holds its own host name, so a read shows which one a DOS name reached.
void make_files(const fs::path& directory, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const kib::UniqueFd fd(
        ::open((directory / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.valid()) {
      const ssize_t written = ::write(fd.get(), name.data(), name.size());
      static_cast<void>(written);
    }
  }
}

std::string read_all(kib::HostFiles& files, const std::string& path) {
  std::uint16_t handle = 0;
  if (files.open(path.c_str(), kib::kReadAccess, handle) != kib::dos_error::kNone) std::abort();
  std::string content;
  std::uint8_t buffer[256];
  for (std::uint16_t got = 0;
       files.read(handle, buffer, sizeof buffer, got) == kib::dos_error::kNone && got > 0;) {
    content.append(reinterpret_cast<const char*>(buffer), got);
  }
  files.close(handle);
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& directory = scratch_directory();
  make_files(directory, host_names_of(data, size));
  const std::string prefix = directory.string() + "/";
  kib::HostFiles files;
  std::set<std::string> seen;
  std::vector<std::string> listed;
  for (kib::DosError e = files.find_first((prefix + "*.*").c_str(), 0x06);
       e == kib::dos_error::kNone; e = files.find_next()) {
    listed.emplace_back(files.transfer_area().name.data());
  }
  for (const std::string& dos_name : listed) {
    if (dos_name.size() > 12 || !kib::is_short_name(dos_name)) std::abort();
    if (!seen.insert(dos_name).second) std::abort();
    // The host name is the file's content; it must list under this DOS name.
    const std::string host_name = read_all(files, prefix + dos_name);
    if (!fs::exists(directory / host_name)) std::abort();
  }
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
  return 0;
}
