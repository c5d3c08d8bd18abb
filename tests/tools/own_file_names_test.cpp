// SPDX-License-Identifier: MIT
// Every file service names the file open under a handle by its own name, extension included:
// the host's long name rather than the short name it was opened by, a pack entry's base name,
// a FILE's base name rather than its index; nothing for a handle that is not open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/archive/archive_files.h"
#include "console/host/chosen_files.h"
#include "console/host/host_files.h"
#include "console/memory/memory_disk.h"
#include "support/pack_writer.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/entry_snapshot.h"

namespace kib {
namespace {

namespace fs = std::filesystem;

// The directory is made and filled in the constructor and removed with its contents in the
// destructor, so each path from file() is good only while the object lives.
class NamesDir {
 public:
  NamesDir() {
    std::string pattern = (fs::temp_directory_path() / "kib-names-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs the writable buffer of
    // pattern.
    path_ = ::mkdtemp(pattern.data());
    std::ofstream(file("Long Picture Name.ans")) << "\x1b[31mred";
    std::ofstream(file("short.ans")) << "plain";
    test::write_pack(file("art.zip"), test::PackFormat::kZip,
                     {{"group/Very Long Logo.Ans", "logo"}, {"other/X.PCB", "@X1Fpcb"}});
  }
  ~NamesDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Built at the first call, which comes while kNameCases is being initialised, before main. It is
// therefore destroyed after that table, and the tests share one directory.
const NamesDir& names_dir() {
  static const NamesDir dir;
  return dir;
}

// A service, which of its names to open, and the name the open file must then have. A
// service that serves a file of another service keeps that one in `inner`.
struct Service {
  // Declared before files so that it is destroyed after it: members go in reverse order, and files
  // may still refer to this service.
  std::unique_ptr<DosFiles> inner;
  std::unique_ptr<DosFiles> files;
};

// make is a function rather than a ready service, so each test builds a fresh one when it runs and
// no handles carry over between cases.
struct NameCase {
  const char* label;
  std::function<Service()> make;
  std::string open_as;
  std::string own_name;
};

std::unique_ptr<DosFiles> pack() {
  return std::move(ArchiveFiles::open_pack(names_dir().file("art.zip")).files);
}

std::unique_ptr<DosFiles> memory_disk() {
  auto disk = std::make_unique<MemoryDisk>();
  disk->add_file("LOGO.ANS", "logo");
  return disk;
}

// The snapshot is taken before inner is moved into the result. The move hands over only the
// pointer, so the service itself stays at the same address.
Service snapshot_of(std::unique_ptr<DosFiles> inner, const std::string& name) {
  std::unique_ptr<DosFiles> snapshot = kibrender::EntrySnapshot::take(*inner, name, 1 << 20);
  return {std::move(inner), std::move(snapshot)};
}

// The paths here are worked out during static initialisation. The two snapshot cases open by
// "anything" and "0", yet expect the name of the file the snapshot was taken from.
const std::vector<NameCase> kNameCases = {
    {"HostByShortName",
     [] {
       // Only the long name exists in the directory, so the service has to match LONGPI~1.ANS to
       // it and then report the long form.
       return Service{nullptr, std::make_unique<HostFiles>()};
     },
     names_dir().file("LONGPI~1.ANS"), "Long Picture Name.ans"},
    {"HostByHostPath",
     [] {
       return Service{nullptr, std::make_unique<HostFiles>()};
     },
     names_dir().file("short.ans"), "short.ans"},
    {"ChosenByListedName",
     [] {
       return Service{nullptr, std::make_unique<ChosenFiles>(std::vector<std::string>{
                                   names_dir().file("Long Picture Name.ans")})};
     },
     "LONGPI~1.ANS", "Long Picture Name.ans"},
    {"PackEntryByDosName",
     [] {
       return Service{nullptr, pack()};
     },
     "VERYLO~1.ANS", "Very Long Logo.Ans"},
    {"PackEntryByPath",
     [] {
       return Service{nullptr, pack()};
     },
     "other/X.PCB", "X.PCB"},
    {"MemoryDisk",
     [] {
       // Opened in lower case, but the name must come back as it was added.
       return Service{nullptr, memory_disk()};
     },
     "logo.ans", "LOGO.ANS"},
    {"ArgumentOnDisk",
     [] {
       // The name "1" is an index counted from 0, so it picks the second path; the final 0 sets no
       // byte cap.
       return Service{nullptr,
                      std::make_unique<kibrender::ArgumentFiles>(
                          std::vector<std::string>{names_dir().file("short.ans"),
                                                   names_dir().file("Long Picture Name.ans")},
                          0)};
     },
     "1", "Long Picture Name.ans"},
    {"ArgumentInPack",
     [] {
       // The path runs on through the pack into its entry, and only the last part is the expected
       // name.
       return Service{nullptr, std::make_unique<kibrender::ArgumentFiles>(
                                   std::vector<std::string>{names_dir().file("art.zip") +
                                                            "/group/Very Long Logo.Ans"},
                                   0)};
     },
     "0", "Very Long Logo.Ans"},
    {"SnapshotOfPackEntry", [] { return snapshot_of(pack(), "other/X.PCB"); }, "anything", "X.PCB"},
    {"SnapshotOfMemoryFile", [] { return snapshot_of(memory_disk(), "LOGO.ANS"); }, "0",
     "LOGO.ANS"},
};

class OwnFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OwnFileNameTest, OpenFileHasItsOwnNameUntilClosed) {
  // Holds the service for the whole test, since files below is only a reference into it.
  const Service service = GetParam().make();
  ASSERT_NE(service.files, nullptr);
  DosFiles& files = *service.files;
  std::uint16_t handle = 0;
  ASSERT_EQ(files.open(GetParam().open_as.c_str(), kReadAccess, handle), dos_error::kNone);
  EXPECT_EQ(files.name_of(handle), GetParam().own_name);
  // Only one file is open, so the next number up belongs to no open file.
  EXPECT_EQ(files.name_of(static_cast<std::uint16_t>(handle + 1)), "");
  std::uint8_t byte = 0;
  std::uint16_t got = 0;
  EXPECT_EQ(files.read(handle, &byte, 1, got), dos_error::kNone);
  EXPECT_EQ(files.name_of(handle), GetParam().own_name) << "reading keeps the name";
  EXPECT_EQ(files.close(handle), dos_error::kNone);
  EXPECT_EQ(files.name_of(handle), "");
}

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Services, OwnFileNameTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& named) {
                           return std::string(named.param.label);
                         });

}  // namespace
}  // namespace kib
