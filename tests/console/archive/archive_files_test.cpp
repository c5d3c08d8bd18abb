// SPDX-License-Identifier: MIT
// The DOS services over a pack the test writes itself: what is listed under which name, that
// every entry reads back byte for byte, and what a damaged pack still gives.
#include "console/archive/archive_files.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pack_writer.h"
#include "support/sauce_bytes.h"

namespace kib {
namespace {

namespace fs = std::filesystem;
using test::PackFormat;
using test::PackMember;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kib-archive-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A SAUCE record with `title`, after the Ctrl-Z that ends the picture.
std::string sauce_trailer(const std::string& title) {
  test::SauceFields fields;
  fields.title = title;
  return "\x1a" + test::sauce_record(fields);
}

// Bytes no two positions of which repeat soon, larger than the service's buffers.
std::string big_picture(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

const std::string kBig = big_picture(100'000);
const std::string kSauced = "\x1b[1;31mred\x1b[0m";

std::vector<PackMember> art_pack() {
  return {
      {"pics/", "", false, true},
      {"pics/x.ans", "deflated in pics", false, false},
      {"more/deep/x.ans", "stored deep down", true, false},
      {"a very long picture name.ans", "long", false, false},
      {"empty.ans", "", false, false},
      {"big.ans", kBig, false, false},
      {"sauced.ans", kSauced + sauce_trailer("With a title"), true, false},
      {".hidden.ans", "dotfile", false, false},
      {"__MACOSX/pics/._x.ans", "resource fork", false, false},
  };
}

struct Listed {
  std::string name;
  std::uint32_t size;
  std::string content;  // what reading it gives
};

// The content of every entry as listed, in the order of the full paths.
const std::vector<Listed> kListing = {
    {"AVERYL~1.ANS", 4, "long"},
    {"BIG.ANS", static_cast<std::uint32_t>(kBig.size()), kBig},
    {"EMPTY.ANS", 0, ""},
    {"X.ANS", 16, "stored deep down"},
    {"X~1.ANS", 16, "deflated in pics"},
    {"SAUCED.ANS", static_cast<std::uint32_t>(kSauced.size() + 1 + kSauceRecordSize), kSauced},
};

std::vector<std::string> listed_names(DosFiles& files, const char* mask = "*.*") {
  std::vector<std::string> names;
  for (DosError e = files.find_first(mask, 0); e == dos_error::kNone; e = files.find_next()) {
    names.emplace_back(files.transfer_area().name.data());
  }
  return names;
}

// Reads the open file to its end with reads of `count` bytes; the last error is kept.
std::string read_all(DosFiles& files, std::uint16_t handle, std::uint16_t count, DosError& error) {
  std::string out;
  std::vector<std::uint8_t> buffer(count);
  for (;;) {
    std::uint16_t got = 0;
    error = files.read(handle, buffer.data(), count, got);
    if (error != dos_error::kNone || got == 0) return out;
    out.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
}

std::string read_entry(DosFiles& files, const std::string& name, std::uint16_t count = 1) {
  std::uint16_t handle = 0;
  EXPECT_EQ(files.open(name.c_str(), kReadAccess, handle), dos_error::kNone) << name;
  DosError error = dos_error::kNone;
  std::string content = read_all(files, handle, count, error);
  EXPECT_EQ(error, dos_error::kNone) << name;
  files.close(handle);
  return content;
}

class ArchivePack : public ::testing::TestWithParam<PackFormat> {
 protected:
  void SetUp() override {
    write_pack(pack_, GetParam(), art_pack());
    opened_ = ArchiveFiles::open_pack(pack_);
    ASSERT_EQ(opened_.verdict, PackVerdict::kPack) << opened_.why;
  }
  ArchiveFiles& files() { return *opened_.files; }

  TempDir dir_;
  std::string pack_ = dir_.file("pack");
  ArchiveFiles::Opened opened_;
};

TEST_P(ArchivePack, ListsEveryRegularFileOnceByDistinctNamesInPathOrder) {
  std::vector<std::string> expected;
  for (const Listed& entry : kListing) expected.push_back(entry.name);
  EXPECT_EQ(listed_names(files()), expected);
  EXPECT_EQ(listed_names(files(), "X*.ANS"), (std::vector<std::string>{"X.ANS", "X~1.ANS"}));
  EXPECT_TRUE(listed_names(files(), "PICS\\*.*").empty());
  EXPECT_EQ(files().find_first("PICS\\*.*", 0), dos_error::kPathNotFound);
}

TEST_P(ArchivePack, TheTransferAreaHoldsEachEntrysSizeAndAReadOnlyFile) {
  std::size_t k = 0;
  for (DosError e = files().find_first("*.*", 0); e == dos_error::kNone; e = files().find_next()) {
    ASSERT_LT(k, kListing.size());
    EXPECT_EQ(files().transfer_area().size, kListing[k].size) << kListing[k].name;
    EXPECT_EQ(files().transfer_area().attribute, dos_attr::kReadOnly);
    EXPECT_NE(files().transfer_area().date, 0);
    ++k;
  }
  EXPECT_EQ(k, kListing.size());
}

TEST_P(ArchivePack, EveryEntryReadsBackByteForByteUpToItsTrailer) {
  for (const std::uint16_t count : {std::uint16_t{1}, std::uint16_t{7}, std::uint16_t{65535}}) {
    for (const Listed& entry : kListing) {
      EXPECT_EQ(read_entry(files(), entry.name, count), entry.content)
          << entry.name << " in reads of " << count;
    }
  }
}

TEST_P(ArchivePack, OpensByFullPathOrByDosNameInEitherCase) {
  EXPECT_EQ(read_entry(files(), "pics/x.ans"), "deflated in pics");
  EXPECT_EQ(read_entry(files(), "x~1.ans"), "deflated in pics");
  std::uint16_t handle = 0;
  for (const char* missing : {"pics", ".hidden.ans", "NOSUCH.ANS", "__MACOSX/pics/._x.ans"}) {
    EXPECT_EQ(files().open(missing, kReadAccess, handle), dos_error::kFileNotFound) << missing;
  }
}

TEST_P(ArchivePack, AnswersTheTrailerOfAnOpenEntry) {
  std::uint16_t handle = 0;
  ASSERT_EQ(files().open("SAUCED.ANS", kReadAccess, handle), dos_error::kNone);
  const SauceInfo* sauce = files().sauce_of(handle);
  ASSERT_NE(sauce, nullptr);
  EXPECT_EQ(std::string(sauce->record.title.begin(), sauce->record.title.begin() + 12),
            "With a title");
  files().close(handle);
  ASSERT_EQ(files().open("X.ANS", kReadAccess, handle), dos_error::kNone);
  EXPECT_EQ(files().sauce_of(handle), nullptr);
  files().close(handle);
}

TEST_P(ArchivePack, EntriesOpenTogetherReadApart) {
  std::uint16_t big = 0;
  std::uint16_t small = 0;
  ASSERT_EQ(files().open("BIG.ANS", kReadAccess, big), dos_error::kNone);
  ASSERT_EQ(files().open("X.ANS", kReadAccess, small), dos_error::kNone);
  std::uint8_t byte = 0;
  std::uint16_t got = 0;
  std::string first_of_big;
  std::string first_of_small;
  for (int k = 0; k < 5; ++k) {
    files().read(big, &byte, 1, got);
    first_of_big += static_cast<char>(byte);
    files().read(small, &byte, 1, got);
    first_of_small += static_cast<char>(byte);
  }
  EXPECT_EQ(first_of_big, kBig.substr(0, 5));
  EXPECT_EQ(first_of_small, "store");
  files().close(big);
  files().close(small);
  EXPECT_EQ(files().read(big, &byte, 1, got), dos_error::kInvalidHandle);
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchivePack,
                         ::testing::Values(PackFormat::kZip, PackFormat::kTarGz, PackFormat::kTarXz,
                                           PackFormat::kSevenZip, PackFormat::kIso9660),
                         [](const auto& param_info) { return pack_format_name(param_info.param); });

// Whatever the process's locale, a name that is not ASCII is read as its bytes, and listed
// under an alias.
TEST(ArchiveFiles, NamesOutsideAsciiAreListed) {
  TempDir dir;
  // Written as a UTF-8 system writes it: the ZIP marks the name as UTF-8.
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(utf8, static_cast<locale_t>(nullptr));
  for (const PackFormat format : {PackFormat::kZip, PackFormat::kTarGz}) {
    const locale_t previous = ::uselocale(utf8);
    write_pack(dir.file("pack"), format, {{"caf\xC3\xA9 au lait.ans", "au lait", false, false}});
    ::uselocale(previous);
    ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("pack"));
    ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
    EXPECT_EQ(listed_names(*opened.files), std::vector<std::string>{"CAF_AU~1.ANS"});
    EXPECT_EQ(read_entry(*opened.files, "caf\xC3\xA9 au lait.ans"), "au lait");
  }
  ::freelocale(utf8);
}

TEST(ArchiveFiles, PlainFilesAndEmptyFilesAreNotPacks) {
  TempDir dir;
  for (const std::string& content : {std::string(), std::string("\x1b[31mart\x1b[0m")}) {
    std::ofstream(dir.file("plain"), std::ios::binary | std::ios::trunc) << content;
    EXPECT_EQ(ArchiveFiles::open_pack(dir.file("plain")).verdict, PackVerdict::kNotAPack)
        << content.size() << " bytes";
  }
}

TEST(ArchiveFiles, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {dir.file("missing"), "No such file or directory"},
      {dir.file("fifo"), "is a FIFO"},
      {dir.file(""), "is a directory"},
      {"/dev/null", "is a device"},
  };
  for (const auto& c : cases) {
    const ArchiveFiles::Opened opened = ArchiveFiles::open_pack(c.path);
    EXPECT_EQ(opened.verdict, PackVerdict::kUnopenable) << c.path;
    EXPECT_EQ(opened.why, c.why) << c.path;
  }
}

TEST(ArchiveFiles, APackWithNothingToListCannotBeOpened) {
  TempDir dir;
  write_pack(dir.file("pack.zip"), PackFormat::kZip,
             {{"art/", "", false, true}, {".DS_Store", "x", false, false}});
  const ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("pack.zip"));
  EXPECT_EQ(opened.verdict, PackVerdict::kUnopenable);
  EXPECT_EQ(opened.why, "holds no file that can be read");
}

// Cut short anywhere, a pack lists at most what it held, and each listed entry reads as a
// beginning of its true content, ending with or without a read fault, never hanging.
TEST(ArchiveFiles, ATruncatedPackGivesWhatItStillHolds) {
  TempDir dir;
  const std::vector<PackMember> members = {
      {"one.ans", big_picture(100'000), false, false},
      {"two.ans", big_picture(50'000).substr(1000), true, false},
      {"three.ans", "three", false, false},
  };
  for (const PackFormat format : {PackFormat::kZip, PackFormat::kTarGz}) {
    write_pack(dir.file("whole"), format, members);
    const auto whole_size = fs::file_size(dir.file("whole"));
    for (int eighth = 1; eighth < 8; ++eighth) {
      fs::copy_file(dir.file("whole"), dir.file("cut"), fs::copy_options::overwrite_existing);
      fs::resize_file(dir.file("cut"), whole_size * eighth / 8);
      ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("cut"));
      if (opened.verdict != PackVerdict::kPack) continue;
      for (const PackEntry& entry : opened.files->entries()) {
        const auto member = std::find_if(members.begin(), members.end(),
                                         [&](const PackMember& m) { return m.path == entry.path; });
        ASSERT_NE(member, members.end()) << entry.path;
        std::uint16_t handle = 0;
        if (opened.files->open(entry.dos_name.c_str(), kReadAccess, handle) != dos_error::kNone) {
          continue;
        }
        DosError error = dos_error::kNone;
        const std::string content = read_all(*opened.files, handle, 1, error);
        EXPECT_EQ(member->content.substr(0, content.size()), content)
            << entry.path << " cut at " << eighth << "/8";
        if (error == dos_error::kNone) {
          EXPECT_EQ(content, member->content);
        }
        opened.files->close(handle);
      }
    }
  }
}

// An entry larger than what an open reads ahead is decompressed as it is read; its trailer is
// known once its end has been reached, and left out all the same.
TEST(ArchiveFiles, AnEntryLargerThanTheReadBufferEndsAtItsTrailer) {
  TempDir dir;
  std::string picture;
  for (int line = 0; picture.size() < 2'500'000; ++line) {
    picture +=
        "\x1b[" + std::to_string(30 + line % 8) + "m" + kBig.substr(line % 1000, 70) + "\r\n";
  }
  for (const PackFormat format : {PackFormat::kZip, PackFormat::kTarGz}) {
    write_pack(dir.file("pack"), format,
               {{"big/picture.ans", picture + sauce_trailer("At the very end"), false, false}});
    ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("pack"));
    ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
    std::uint16_t handle = 0;
    ASSERT_EQ(opened.files->open("PICTURE.ANS", kReadAccess, handle), dos_error::kNone);
    DosError error = dos_error::kNone;
    EXPECT_TRUE(read_all(*opened.files, handle, 1, error) == picture);
    EXPECT_EQ(error, dos_error::kNone);
    EXPECT_NE(opened.files->sauce_of(handle), nullptr);
    opened.files->close(handle);
  }
}

// A ZIP cut short is read from its start, where a deflated entry's header gives no size: the
// entry is read through a delay and still ends at its trailer.
TEST(ArchiveFiles, AnEntryOfUnknownSizeStillEndsAtItsTrailer) {
  TempDir dir;
  const std::string sauced = kBig.substr(0, 40'000) + sauce_trailer("Sized by its end");
  write_pack(dir.file("whole.zip"), PackFormat::kZip,
             {{"sauced.ans", sauced, false, false, true}, {"pad.ans", kBig, true, false}});
  fs::resize_file(dir.file("whole.zip"), fs::file_size(dir.file("whole.zip")) - 1000);
  ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("whole.zip"));
  ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
  ASSERT_FALSE(opened.files->entries().back().size) << "read without the central directory";
  std::uint16_t handle = 0;
  ASSERT_EQ(opened.files->open("SAUCED.ANS", kReadAccess, handle), dos_error::kNone);
  DosError error = dos_error::kNone;
  EXPECT_TRUE(read_all(*opened.files, handle, 1, error) == kBig.substr(0, 40'000));
  EXPECT_EQ(error, dos_error::kNone);
  ASSERT_NE(opened.files->sauce_of(handle), nullptr);
  opened.files->close(handle);
}

}  // namespace
}  // namespace kib
