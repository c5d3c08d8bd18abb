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

// A name's bytes as hexadecimal digits: the text a file holds, which a Ctrl-Z in the name would
// otherwise end.
std::string hex_of(const std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// Each file holds its own host name, in hexadecimal, so a read shows which one a DOS name
// reached.
void make_files(const fs::path& directory, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const kib::UniqueFd fd(
        ::open((directory / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.valid()) {
      const std::string content = hex_of(name);
      const ssize_t written = ::write(fd.get(), content.data(), content.size());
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
    const std::string content = read_all(files, prefix + dos_name);
    bool found = false;
    for (const auto& entry : fs::directory_iterator(directory)) {
      found = found || hex_of(entry.path().filename().string()) == content;
    }
    if (!found) std::abort();
  }
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
  return 0;
}
