// SPDX-License-Identifier: MIT
// The DOS services over a pack the test writes itself: what is listed under which name, that
// every entry reads back byte for byte, and what a damaged pack still gives.
#include "console/archive/archive_files.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/archive/dictionary_size.h"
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

// Bytes no two positions of which repeat soon, larger than the service's buffers, with no
// Ctrl-Z (which would end the text).
std::string big_picture(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
    if (c == '\x1a') c = '\x1b';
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
      {"credits.ans", "shown\x1ahidden credits", false, false},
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
    {"CREDITS.ANS", 20, "shown"},  // a Ctrl-Z ends the text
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

// Opened in the pack's own order, the entries are read in one pass after the listing's; a ZIP
// needs none, whatever the order, and an entry not after the last one closed costs one pass.
TEST_P(ArchivePack, EntriesOpenedInThePacksOrderReadItOnce) {
  std::vector<const PackEntry*> in_pack_order;
  for (const PackEntry& entry : files().entries()) in_pack_order.push_back(&entry);
  std::sort(in_pack_order.begin(), in_pack_order.end(),
            [](const PackEntry* a, const PackEntry* b) { return a->header < b->header; });
  const bool zip = GetParam() == PackFormat::kZip;
  for (const PackEntry* entry : in_pack_order) {
    const auto listed = std::find_if(kListing.begin(), kListing.end(),
                                     [&](const Listed& l) { return l.name == entry->dos_name; });
    ASSERT_NE(listed, kListing.end());
    EXPECT_EQ(read_entry(files(), entry->path, 512), listed->content) << entry->path;
  }
  EXPECT_EQ(files().passes_from_start(), zip ? 1u : 2u);
  for (auto entry = in_pack_order.rbegin(); entry != in_pack_order.rend(); ++entry) {
    std::uint16_t handle = 0;
    ASSERT_EQ(files().open((*entry)->path.c_str(), kReadAccess, handle), dos_error::kNone);
    files().close(handle);
  }
  EXPECT_EQ(files().passes_from_start(), zip ? 1u : 2u + in_pack_order.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchivePack,
                         ::testing::Values(PackFormat::kZip, PackFormat::kTarGz, PackFormat::kTarXz,
                                           PackFormat::kSevenZip, PackFormat::kIso9660,
                                           PackFormat::kTarBz2),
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

// The zone is read once from the file the C library would read anyway: local times do not
// change, and a zone the user set is kept.
TEST(ArchiveFiles, TheTimeZoneIsReadOnceAndStaysTheSame) {
  std::tm stamp{};
  stamp.tm_year = 96;
  stamp.tm_mon = 6;
  stamp.tm_mday = 14;
  stamp.tm_hour = 12;
  stamp.tm_isdst = -1;
  for (const char* set : {static_cast<const char*>(nullptr), "Asia/Tokyo"}) {
    if (set != nullptr) {
      ::setenv("TZ", set, 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    std::tm copy = stamp;
    const std::time_t before = std::mktime(&copy);
    read_time_zone_once();
    copy = stamp;
    EXPECT_EQ(std::mktime(&copy), before);
    EXPECT_STREQ(std::getenv("TZ"), set != nullptr ? set : ":/etc/localtime");
  }
  ::unsetenv("TZ");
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

// A compressed file that yields no entry, a tar cut short by a few bytes or a lone file
// compressed, is a damaged pack, never a plain file to draw.
TEST(ArchiveFiles, ACompressedFileWithoutAReadableEntryIsADamagedPack) {
  TempDir dir;
  for (const PackFormat format : {PackFormat::kTarGz, PackFormat::kTarXz, PackFormat::kTarBz2}) {
    write_pack(dir.file("whole"), format, {{"one.ans", "\x1b[31mone", false, false}});
    const auto whole_size = fs::file_size(dir.file("whole"));
    for (const std::uintmax_t cut : {1, 4, 16}) {
      fs::copy_file(dir.file("whole"), dir.file("cut"), fs::copy_options::overwrite_existing);
      fs::resize_file(dir.file("cut"), whole_size - cut);
      const ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("cut"));
      ASSERT_NE(opened.verdict, PackVerdict::kNotAPack) << static_cast<int>(format) << " " << cut;
      if (opened.verdict == PackVerdict::kUnopenable) {
        EXPECT_EQ(opened.why, "is a damaged pack: no entry in it can be read");
      }
    }
  }
  const std::string lone = dir.file("lone.ans.gz");
  const std::string gzip = {
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\x04\x00"
      "\x43\xbe\xb7\xe8\x01\x00\x00\x00",
      21};  // "a", gzipped
  std::ofstream(lone, std::ios::binary) << gzip;
  const ArchiveFiles::Opened opened = ArchiveFiles::open_pack(lone);
  EXPECT_EQ(opened.verdict, PackVerdict::kUnopenable);
  EXPECT_EQ(opened.why, "is a damaged pack: no entry in it can be read");
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives the first block of the xz stream `xz` the LZMA2 dictionary of code `code` (2 or 3 times
// a power of two), its header's check mended.
std::string with_xz_dictionary(std::string xz, std::uint8_t code) {
  constexpr std::size_t kBlock = 12;  // after the stream header
  const std::size_t header_size = (static_cast<std::uint8_t>(xz[kBlock]) + 1) * 4;
  const auto flags = static_cast<std::uint8_t>(xz[kBlock + 1]);
  std::size_t at = kBlock + 2;
  const auto skip_number = [&] {
    while ((static_cast<std::uint8_t>(xz[at++]) & 0x80) != 0) {
    }
  };
  if ((flags & 0x40) != 0) skip_number();
  if ((flags & 0x80) != 0) skip_number();
  EXPECT_EQ(xz.substr(at, 2), std::string("\x21\x01", 2));  // LZMA2, one byte of properties
  xz[at + 2] = static_cast<char>(code);
  const uLong check = crc32(0, reinterpret_cast<const Bytef*>(xz.data() + kBlock),
                            static_cast<uInt>(header_size - 4));
  for (int k = 0; k < 4; ++k)
    xz[kBlock + header_size - 4 + k] = static_cast<char>(check >> (8 * k));
  return xz;
}

// A pack whose decompressor would hold more than 256 MB is refused, in one line saying how
// much, before anything is decompressed: the dictionary of a tar.xz's block, of a 7z header's
// packing, of a 7z folder's coder (here PPMd's model), of a ZIP's LZMA or XZ entry, or a zstd
// frame's window.
TEST(ArchiveFiles, APackAskingForALargeDictionaryIsRefused) {
  TempDir dir;
  const std::vector<PackMember> members = {{"one.ans", "one", false, false}};
  write_pack(dir.file("pack.tar.xz"), PackFormat::kTarXz, members);
  const std::string xz = file_bytes(dir.file("pack.tar.xz"));
  write_pack(dir.file("pack.7z"), PackFormat::kSevenZip, members);
  std::string packed_header = file_bytes(dir.file("pack.7z"));
  const std::string lzma_8mb("\x23\x03\x01\x01\x05\x5d\x00\x00\x80\x00", 10);
  const std::size_t lzma = packed_header.rfind(lzma_8mb);
  ASSERT_NE(lzma, std::string::npos);
  packed_header.replace(lzma + 6, 4, std::string("\x00\x00\x00\x40", 4));  // 1 GB
  write_pack(dir.file("stored.7z"), PackFormat::kSevenZip, members, "copy");
  std::string ppmd = file_bytes(dir.file("stored.7z"));
  const std::string copy_folder("\x0b\x01\x00\x01\x01\x00", 6);
  const std::size_t folder = ppmd.rfind(copy_folder);
  ASSERT_NE(folder, std::string::npos);
  ppmd.replace(folder + 3, 3, std::string("\x01\x23\x03\x04\x01\x05\x06\x00\x00\x00\x50", 11));
  ppmd[20] = static_cast<char>(ppmd[20] + 8);  // the header has grown
  // Stored entries made LZMA and XZ ones: their data begins with LZMA's properties, or is an
  // xz stream.
  const auto stored_as = [&](const std::string& data, char method) {
    write_pack(dir.file("method.zip"), PackFormat::kZip, {{"one.ans", data, true, false}});
    std::string zip = file_bytes(dir.file("method.zip"));
    zip[8] = method;  // the local header's
    const std::size_t record = zip.find(std::string("PK\x01\x02", 4));
    EXPECT_NE(record, std::string::npos);
    zip[record + 10] = method;  // the directory's
    return zip;
  };
  const std::string lzma_zip =
      stored_as(std::string("\x09\x14\x05\x00\x5d\x00\x00\x00\x20junk", 13), '\x0e');
  std::string xz_data(256, '\0');
  std::size_t xz_size = 0;
  ASSERT_EQ(lzma_easy_buffer_encode(
                0, LZMA_CHECK_CRC32, nullptr, reinterpret_cast<const std::uint8_t*>("one"), 3,
                reinterpret_cast<std::uint8_t*>(xz_data.data()), &xz_size, xz_data.size()),
            LZMA_OK);
  xz_data.resize(xz_size);
  const std::string xz_zip = stored_as(with_xz_dictionary(xz_data, 36), '\x5f');
  const struct {
    std::string name;
    std::string bytes;
    std::string why;  // empty: the pack opens
  } cases[] = {
      {"zip lzma", lzma_zip, "needs 512 MB of memory to decompress, more than 256 MB"},
      {"zip xz", xz_zip, "needs 1024 MB of memory to decompress, more than 256 MB"},
      {"xz 256 MB", with_xz_dictionary(xz, 32), ""},
      {"xz 384 MB", with_xz_dictionary(xz, 33),
       "needs 384 MB of memory to decompress, more than 256 MB"},
      {"xz 4 GB", with_xz_dictionary(xz, 40),
       "needs 4096 MB of memory to decompress, more than 256 MB"},
      {"7z header", packed_header, "needs 1024 MB of memory to decompress, more than 256 MB"},
      {"7z folder", ppmd, "needs 1280 MB of memory to decompress, more than 256 MB"},
      {"zstd window", std::string("\x28\xb5\x2f\xfd\x04\x98\xcc\x02junk", 12),
       "needs 512 MB of memory to decompress, more than 256 MB"},
  };
  for (const auto& c : cases) {
    put_bytes(dir.file("case"), c.bytes);
    const ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("case"));
    EXPECT_EQ(opened.why, c.why) << c.name;
    EXPECT_EQ(opened.verdict, c.why.empty() ? PackVerdict::kPack : PackVerdict::kUnopenable)
        << c.name;
  }
}

// A zstd stream declares its first frame's window in its header: a window descriptor (an
// exponent and eighths), or, for a frame in one segment, its content size in 1, 2, 4 or 8
// bytes after a dictionary id of 0 to 4 bytes.
TEST(ArchiveFiles, AZstdFrameDeclaresItsWindow) {
  TempDir dir;
  const std::string magic("\x28\xb5\x2f\xfd", 4);
  const struct {
    std::string name;
    std::string header;
    std::uint64_t declared;
  } cases[] = {
      {"descriptor 128 MiB", std::string("\x00\x88", 2), 128u << 20},
      {"descriptor 8 MiB and two eighths", std::string("\x04\x6a", 2), 10u << 20},
      {"descriptor after which a dictionary id", std::string("\x03\x50\x01\x02\x03\x04", 6),
       1u << 20},
      {"one segment, 1-byte size", std::string("\x20\x40", 2), 64},
      {"one segment, 2-byte size", std::string("\x60\x00\x01", 3), 512},
      {"one segment, 4-byte size after a 1-byte id", std::string("\xa1\x07\x00\x00\x00\x12", 6),
       0x12000000},
      {"one segment, 8-byte size", std::string("\xe0\x00\x00\x00\x40\x00\x00\x00\x00", 9),
       1u << 30},
      {"one segment, 8-byte size after a 4-byte id",
       std::string("\xe3\x01\x02\x03\x04\x00\x00\x00\x00\x01\x00\x00\x00", 13), 1ull << 32},
      {"cut short", std::string("\x20", 1), 0},
  };
  for (const auto& c : cases) {
    put_bytes(dir.file("case"), magic + c.header);
    EXPECT_EQ(kib::declared_dictionary_size(dir.file("case")), c.declared) << c.name;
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

// Reaching an entry reads nothing before it that was read already: here the pack's first
// bytes are overwritten once the listing (ZIP) or the first entry (tar.gz) has read them.
TEST(ArchiveFiles, ALaterEntryIsReachedWithoutReadingThePackFromItsStart) {
  TempDir dir;
  const std::vector<PackMember> members = {
      {"one.ans", "first", false, false},
      {"two.ans", "second", false, false},
      {"three.ans", "third", false, false},
  };
  for (const PackFormat format : {PackFormat::kZip, PackFormat::kTarGz}) {
    write_pack(dir.file("pack"), format, members);
    ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("pack"));
    ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
    if (format == PackFormat::kTarGz) {
      EXPECT_EQ(read_entry(*opened.files, "one.ans"), "first");
    }
    std::fstream(dir.file("pack"), std::ios::in | std::ios::out | std::ios::binary)
        .write(std::string(20, '\0').data(), 20);
    EXPECT_EQ(read_entry(*opened.files, "three.ans"), "third") << static_cast<int>(format);
  }
}

// More entries than a ZIP's end record can count: the ZIP64 end record places the directory.
TEST(ArchiveFiles, AZip64DirectoryIsFoundToo) {
  TempDir dir;
  std::vector<PackMember> members;
  for (int n = 0; n < 70'000; ++n) {
    members.push_back({"e" + std::to_string(n) + ".ans", std::to_string(n), true, false});
  }
  write_pack(dir.file("many.zip"), PackFormat::kZip, members);
  ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("many.zip"));
  ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
  EXPECT_EQ(read_entry(*opened.files, "e69999.ans"), "69999");
  EXPECT_EQ(read_entry(*opened.files, "e0.ans"), "0");
  EXPECT_EQ(opened.files->passes_from_start(), 1u);
}

// Reached through the central directory, a ZIP entry's reader goes on to the entries after it:
// reading 1,000 entries in order opens the pack a few times, not once per entry.
TEST(ArchiveFiles, ZipEntriesReadInOrderShareTheirReaders) {
  TempDir dir;
  std::vector<PackMember> members;
  for (int n = 0; n < 1000; ++n) {
    members.push_back({"e" + std::to_string(1000 + n) + ".ans", std::to_string(n), n % 2 == 0});
  }
  write_pack(dir.file("many.zip"), PackFormat::kZip, members);
  ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("many.zip"));
  ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
  EXPECT_EQ(read_entry(*opened.files, "e1500.ans"), "500");
  const std::size_t before = opened.files->readers_opened();
  for (int n = 0; n < 1000; ++n) {
    ASSERT_EQ(read_entry(*opened.files, "e" + std::to_string(1000 + n) + ".ans"),
              std::to_string(n));
  }
  EXPECT_LE(opened.files->readers_opened() - before, 5u);
  EXPECT_EQ(opened.files->passes_from_start(), 1u);
}

// How many of this process's descriptors are open on `path`.
int descriptors_on(const std::string& path) {
  int count = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == fs::path(path)) ++count;
  }
  return count;
}

// An entry before the one last read is reached by a new reader: the kept one, with its
// decompressor's memory (a whole dictionary in a solid pack), is let go first.
TEST(ArchiveFiles, AnEntryBeforeTheLastOneReadLetsTheKeptReaderGo) {
  TempDir dir;
  const std::string pack = fs::weakly_canonical(dir.file("pack.tar.xz")).string();
  write_pack(pack, PackFormat::kTarXz, {{"a.ans", "first"}, {"b.ans", "second"}});
  ArchiveFiles::Opened opened = ArchiveFiles::open_pack(pack);
  ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
  EXPECT_EQ(read_entry(*opened.files, "b.ans"), "second");
  EXPECT_EQ(descriptors_on(pack), 1);  // the kept reader's
  std::uint16_t handle = 0;
  ASSERT_EQ(opened.files->open("a.ans", kReadAccess, handle), dos_error::kNone);
  EXPECT_EQ(descriptors_on(pack), 1);
  opened.files->close(handle);
}

// A sparse entry reads as its whole size: its data, and zeros for its holes, the one that
// ends it too.
TEST(ArchiveFiles, ASparseEntryEndingInAHoleReadsToItsSize) {
  TempDir dir;
  PackMember sparse{"sparse.ans", "abc"};
  sparse.claimed_size = 300'000;
  write_pack(dir.file("pack.tgz"), PackFormat::kTarGz, {sparse});
  ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("pack.tgz"));
  ASSERT_EQ(opened.verdict, PackVerdict::kPack) << opened.why;
  EXPECT_EQ(read_entry(*opened.files, "sparse.ans", 4096), "abc" + std::string(299'997, '\0'));
}

// A ZIP's entries are reached through its central directory, however the pack is framed: a
// program before it (a self-extracting pack), a comment after it.
TEST(ArchiveFiles, AZipsEntriesAreReachedThroughItsDirectoryWhateverFramesIt) {
  TempDir dir;
  write_pack(dir.file("pack.zip"), PackFormat::kZip,
             {{"one.ans", "first", false, false},
              {"two.ans", "second", true, false},
              {"three.ans", "third", false, false, true}});
  std::ifstream in(dir.file("pack.zip"), std::ios::binary);
  const std::string zip{std::istreambuf_iterator<char>(in), {}};
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"as written", zip},
      {"after a program", std::string(1000, 'M') + zip},
      {"with a comment", zip.substr(0, zip.size() - 2) + std::string("\x07\x00comment", 9)},
  };
  for (const auto& c : cases) {
    std::ofstream(dir.file("framed.zip"), std::ios::binary | std::ios::trunc) << c.bytes;
    ArchiveFiles::Opened opened = ArchiveFiles::open_pack(dir.file("framed.zip"));
    ASSERT_EQ(opened.verdict, PackVerdict::kPack) << c.name;
    for (const std::string entry : {"three.ans", "one.ans", "two.ans", "three.ans"}) {
      EXPECT_EQ(read_entry(*opened.files, entry).size(), entry == "two.ans" ? 6u : 5u) << c.name;
    }
    EXPECT_EQ(opened.files->passes_from_start(), 1u) << c.name;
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
