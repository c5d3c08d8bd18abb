// SPDX-License-Identifier: MIT
// kibrender --outdir from outside: folders walked at any depth, PACK/ENTRY, names that are
// safe to list and fit the file system, outputs whole or absent after a signal or a full disk,
// and -o written through a temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/pc/cp437.h"
#include "support/pack_writer.h"
#include "support/sauce_bytes.h"

namespace {

namespace fs = std::filesystem;
using kib::test::PackFormat;
using kib::test::PackMember;

// Runs the kibrender binary as a child process and judges it from outside, by its exit status, its
// standard error and the files it leaves. The fixtures put inputs in a temporary folder named
// after the test process and delete it afterwards. Ordinary tests go through a shell command and
// then list and read the output folder. The signal tests fork and exec instead, so that the
// process they signal is kibrender itself, and wait until a hidden temporary file shows that
// writing is under way. The full-disk tests mount a small tmpfs and are skipped where that is not
// permitted.
struct ToolRun {
  int status;
  std::string err;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Quotes a word for the shell. A single quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The names in `folder`, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  // The iterator leaves out "." and ".." but reports hidden files, and it throws when the folder
  // does not exist.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A name with a leading dot stands for a temporary file here. The folder must exist, or the
// listing throws.
bool any_hidden(const fs::path& folder) {
  const std::vector<std::string> names = names_in(folder);
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.front() == '.'; });
}

// Whether `name` is valid UTF-8 without a C0, DEL or C1 control.
bool safe_to_list(const std::string& name) {
  for (std::size_t k = 0; k < name.size();) {
    const auto c = static_cast<unsigned char>(name[k]);
    if (c < 0x20 || c == 0x7F) return false;
    // The lead byte gives the length of the sequence. Stray continuation bytes (0x80 to 0xBF),
    // 0xC0, 0xC1 and bytes above 0xF4 cannot begin a character and give 0, which is refused below.
    std::size_t length = c < 0x80                 ? 1
                         : c >= 0xC2 && c <= 0xDF ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
    // A sequence cut off by the end of the name fails here, so the loop below stays inside the
    // string: "\xe2\x94" at the end needs 3 bytes and has 2.
    if (length == 0 || k + length > name.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(name[k + i]) & 0xC0) != 0x80) return false;
    }
    // U+0080 to U+009F, the C1 controls, are encoded as C2 80 to C2 9F; from C2 A0 on the
    // characters are printable. Reading the second byte is in range because the length was checked
    // above.
    if (c == 0xC2 && static_cast<unsigned char>(name[k + 1]) < 0xA0) return false;
    k += length;
  }
  return true;
}

// A PSF2 font of 256 glyphs of 8 x 16, each glyph a pattern of its code, with a table that
// gives each glyph its code page 437 character.
std::string test_font() {
  std::string font = "\x72\xb5\x4a\x86";
  // PSF2 header fields are 32-bit little-endian, so the low byte goes first.
  const auto word = [&font](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) font += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  // Version 0, a header of 32 bytes (the magic and these seven words), flag 1 for a Unicode table,
  // 256 glyphs, 16 bytes per glyph, height 16, width 8.
  for (std::uint32_t v : {0u, 32u, 1u, 256u, 16u, 16u, 8u}) word(v);
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < 16; ++y) font += static_cast<char>(g ^ (y * 37));
  // The table has one entry per glyph, in glyph order, in UTF-8. Three bytes are enough for code
  // page 437: code 0xC4 is U+2500, written E2 94 80.
  for (int g = 0; g < 256; ++g) {
    const char32_t c = kib::cp437_code_point(static_cast<std::uint8_t>(g));
    if (c < 0x80) {
      font += static_cast<char>(c);
    } else if (c < 0x800) {
      font += static_cast<char>(0xC0 | (c >> 6));
      font += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      font += static_cast<char>(0xE0 | (c >> 12));
      font += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      font += static_cast<char>(0x80 | (c & 0x3F));
    }
    // 0xFF ends a glyph's entry; it cannot occur inside UTF-8, so it is not mistaken for part of a
    // character.
    font += '\xff';
  }
  return font;
}

// Art of `rows` coloured rows.
std::string tall_art(int rows) {
  std::string art;
  for (int row = 0; row < rows; ++row) {
    // The foreground changes with each row and the background every eight rows: row 9 gets 31 and
    // 41.
    art += "\x1b[" + std::to_string(30 + row % 8) + ";" + std::to_string(40 + row / 8 % 8) + "m";
    // 79 columns leave the last of 80 free, so a row does not wrap before its line break. A row
    // takes 8 bytes of colour, 79 of shading and 2 of line end, 89 in all.
    for (int col = 0; col < 79; ++col) art += static_cast<char>(0xB0 + (row + col) % 4);
    art += "\r\n";
  }
  return art;
}

class KibrenderBatch : public testing::Test {
 protected:
  // The process id keeps test processes that run at the same time apart. The output folder is not
  // created here, so the --outdir tests also depend on kibrender making it.
  KibrenderBatch()
      : dir_(fs::temp_directory_path() / ("kibbatch-" + std::to_string(getpid()))),
        out_(dir_ / "out") {
    fs::create_directories(dir_);
  }
  ~KibrenderBatch() override { fs::remove_all(dir_); }

  // Writes an input below the test's folder, making the folders its name asks for. The stream is a
  // temporary that closes at the end of its statement, so the content is on disk before the path
  // is returned.
  std::string file(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::string pack(const std::string& name, PackFormat format,
                   const std::vector<PackMember>& members) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    kib::test::write_pack(path.string(), format, members);
    return path.string();
  }
  std::string font() { return file("font.psf", test_font()); }

  // Runs kibrender with `arguments`; standard output goes to /dev/null.
  ToolRun run(const std::string& arguments) {
    const fs::path err = dir_ / "stderr";
    // The arguments reach the shell as they are, so a caller's paths must hold no spaces or shell
    // characters; just the path for standard error is quoted.
    const std::string command =
        std::string(KIBRENDER_PATH) + " " + arguments + " >/dev/null 2>" + quoted(err.string());
    const int status = std::system(command.c_str());
    // Anything but a normal exit of the shell becomes -1, a status no test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_all(err)};
  }

  // Declared before out_, whose initializer uses it; members are initialized in the order of their
  // declaration.
  fs::path dir_;
  fs::path out_;
};

// An output's name is the path below the given folder with each slash turned into an underscore. A
// pack loses its extension and acts as one more folder: group/two.ans in sub/ART.ZIP becomes
// sub_ART_group_two.ans.txt.
TEST_F(KibrenderBatch, OutdirConvertsEveryFileBelowAFolderPacksIncluded) {
  file("art/top.ans", "top");
  file("art/sub/x.ans", "\x1b[31mx");
  file("art/sub/deep/y.ans", "y");
  // Names with a leading dot and the __MACOSX folder are passed over; these three inputs must not
  // show up among the outputs.
  file("art/.hidden.ans", "hidden");
  file("art/.git/config", "not art");
  file("art/__MACOSX/sub/x.ans", "resource fork");
  pack("art/sub/ART.ZIP", PackFormat::kZip,
       {{"one.ans", "one", false, false}, {"group/two.ans", "two", false, false}});
  // A link to a file is its file; a link to a folder is not followed, and a FIFO not opened.
  fs::create_symlink(dir_ / "art" / "top.ans", dir_ / "art" / "link.ans");
  // The link points back at the folder being walked, so following it would find the same files
  // again under longer names.
  fs::create_directory_symlink(dir_ / "art", dir_ / "art" / "sub" / "loop");
  // Opening a FIFO that has no writer blocks, so a walk that opened this one would hang.
  ASSERT_EQ(mkfifo((dir_ / "art" / "fifo.ans").c_str(), 0600), 0);
  // In byte order, as names_in sorts: capitals come before small letters, so sub_ART precedes
  // sub_deep.
  const std::vector<std::string> expected{"link.ans.txt",        "sub_ART_group_two.ans.txt",
                                          "sub_ART_one.ans.txt", "sub_deep_y.ans.txt",
                                          "sub_x.ans.txt",       "top.ans.txt"};
  const ToolRun r = run("--utf8 --outdir " + out_.string() + " -j 2 " + (dir_ / "art").string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names_in(out_), expected);
  EXPECT_NE(read_all(out_ / "sub_ART_group_two.ans.txt").find("two"), std::string::npos);
  EXPECT_NE(read_all(out_ / "sub_x.ans.txt").find('x'), std::string::npos);
  // An output folder inside the folder converted is not converted in turn.
  const fs::path inside = dir_ / "art" / "out";
  ASSERT_EQ(run("--utf8 --outdir " + inside.string() + " " + (dir_ / "art").string()).status, 0);
  // The second run is the one that starts with outputs already inside the input folder. The names
  // must stay the same, with no output of an output and no numbered copy.
  ASSERT_EQ(run("--utf8 --outdir " + inside.string() + " " + (dir_ / "art").string()).status, 0);
  EXPECT_EQ(names_in(inside), expected);
}

// The entries of a pack come out the same whether one worker reads and draws them all or
// the reader hands them on to others: their SAUCE records (iCE colours here), the input cap,
// an entry too large to be handed on, and an empty one.
TEST_F(KibrenderBatch, APacksEntriesComeOutTheSameOnOneWorkerOrOnMany) {
  kib::test::SauceFields ice;
  ice.flags = 0x01;
  const std::string blinking = "\x1b[5;41;33mbright background\r\n";
  std::vector<PackMember> members;
  // Counting from 100 gives each name three digits. The five kinds of entry take turns, twelve
  // entries to each remainder.
  for (int n = 0; n < 60; ++n) {
    const std::string name = "e" + std::to_string(100 + n) + ".ans";
    switch (n % 5) {
      case 0:
        members.push_back({name, blinking + "\x1a" + kib::test::sauce_record(ice)});
        break;
      case 1:
        // 60 rows of 89 bytes are 5340, more than the 3000 allowed.
        members.push_back({name, tall_art(60)});  // over the cap: a failure
        break;
      case 2:
        members.push_back({name, ""});
        break;
      default:
        members.push_back({name, blinking + std::to_string(n)});
    }
  }
  // 15000 rows make 1,335,000 bytes, enough to cut 1,100,000 from. This entry is over the cap as
  // well, so it counts as a failure.
  members.push_back({"huge.ans", tall_art(15000).substr(0, 1100 * 1000) + "\x1b[0m"});
  const std::string tgz = pack("art.tar.gz", PackFormat::kTarGz, members);
  const std::string common = "--png --font " + font() + " --max-bytes 3000 --outdir ";
  const ToolRun one = run(common + (dir_ / "one").string() + " -j 1 " + tgz);
  const ToolRun many = run(common + (dir_ / "many").string() + " -j 4 " + tgz);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(many.status, 1);
  // Several workers may report in any order, so the lines are compared sorted.
  const auto sorted_lines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  // One line for each failure: the twelve entries of 60 rows and the huge one.
  EXPECT_EQ(sorted_lines(one.err).size(), 13u) << one.err;
  EXPECT_EQ(sorted_lines(one.err), sorted_lines(many.err));
  const std::vector<std::string> names = names_in(dir_ / "one");
  // The 60 numbered entries less the twelve over the cap; the empty entries do give pictures.
  ASSERT_EQ(names.size(), 48u);
  ASSERT_EQ(names, names_in(dir_ / "many"));
  for (const std::string& name : names) {
    // Compared inside EXPECT_TRUE so that a difference prints the name and not two binary images.
    EXPECT_TRUE(read_all(dir_ / "one" / name) == read_all(dir_ / "many" / name)) << name;
  }
}

// A folder is accepted as input only together with --outdir; both the -o form and plain --utf8
// must fail.
TEST_F(KibrenderBatch, AFolderIsStillAnErrorWithoutOutdir) {
  file("art/x.ans", "x");
  const std::string folder = (dir_ / "art").string();
  const std::string png = (dir_ / "x.png").string();
  const ToolRun r = run("--png --font " + font() + " -o " + png + " " + folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  EXPECT_EQ(run("--utf8 " + folder).status, 1);
}

struct EntryCase {
  const char* name;
  const char* argument;  // after the pack's path and "/"
  int status;
  // Left empty when the run must fail; the test then stops before it lists the output folder.
  std::vector<std::string> outputs;
  const char* said;  // on standard error
};

// GoogleTest finds this by its name and signature and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const EntryCase& entry, std::ostream* out) {
  *out << entry.name;
}

class KibrenderPackEntry : public KibrenderBatch, public testing::WithParamInterface<EntryCase> {};

TEST_P(KibrenderPackEntry, OutdirTakesPackSlashEntry) {
  const std::string zip =
      pack("ART.ZIP", PackFormat::kZip,
           {{"one.ans", "one", false, false}, {"group/two.ans", "\x1b[32mtwo", false, false}});
  const ToolRun r = run("--utf8 --outdir " + out_.string() + " " + zip + "/" + GetParam().argument);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  // An empty expected text is found at position 0, so the check passes for the cases that should
  // succeed.
  EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
  if (GetParam().outputs.empty()) return;
  EXPECT_EQ(names_in(out_), GetParam().outputs);
  EXPECT_NE(read_all(out_ / GetParam().outputs.front()).find("two"), std::string::npos);
}

// An entry can be named by its path in the pack or by its file name alone; both give an output
// named after the full path.
INSTANTIATE_TEST_SUITE_P(
    Entries, KibrenderPackEntry,
    testing::Values(EntryCase{"ByPath", "group/two.ans", 0, {"ART_group_two.ans.txt"}, ""},
                    EntryCase{"ByDosName", "two.ans", 0, {"ART_group_two.ans.txt"}, ""},
                    EntryCase{"Missing", "three.ans", 1, {}, "no such entry in the pack"}),
    [](const testing::TestParamInfo<EntryCase>& entry) { return std::string(entry.param.name); });

TEST_F(KibrenderBatch, EntriesOfOnePackGivenOneByOneAreConvertedLikeThePack) {
  const std::string zip = pack("ART.ZIP", PackFormat::kZip,
                               {{"a.ans", "a", false, false}, {"b.ans", "b", false, false}});
  const ToolRun r = run("--utf8 --outdir " + out_.string() + " -j 4 " + zip + "/b.ans " + zip +
                        "/a.ans " + zip + "/b.ans");
  EXPECT_EQ(r.status, 0) << r.err;
  // The entry asked for twice is written twice, the second time with ~1 before the output's
  // extension, instead of overwriting the first.
  EXPECT_EQ(names_in(out_),
            (std::vector<std::string>{"ART_a.ans.txt", "ART_b.ans.txt", "ART_b.ans~1.txt"}));
}

TEST_F(KibrenderBatch, WrittenNamesHoldNoControlAndNoInvalidUtf8) {
  const std::string tgz = pack("ART.TGZ", PackFormat::kTarGz,
                               {{"esc\x1b[2Jx.ans", "1", false, false},
                                {"bel\a.ans", "2", false, false},
                                {"new\nline.ans", "3", false, false},
                                {"del\x7f.ans", "4", false, false},
                                {"c1\xc2\x9b.ans", "5", false, false},
                                {"raw\x9b.ans", "6", false, false},
                                {"bad\xff\xfe.ans", "7", false, false},
                                {"cut\xe2\x94.ans", "8", false, false},
                                {"caf\xc3\xa9 \xe2\x94\x80.ans", "9", false, false}});
  const ToolRun r = run("--utf8 --outdir " + out_.string() + " " + tgz);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> names = names_in(out_);
  // Each invalid byte becomes one underscore, so "\xff\xfe" gives two, while a C1 control of two
  // bytes gives one. Only the escape byte of "\x1b[2J" is replaced, and valid accented and
  // line-drawing characters stay.
  EXPECT_EQ(names,
            (std::vector<std::string>{"ART_bad__.ans.txt", "ART_bel_.ans.txt", "ART_c1_.ans.txt",
                                      "ART_caf\xc3\xa9 \xe2\x94\x80.ans.txt", "ART_cut__.ans.txt",
                                      "ART_del_.ans.txt", "ART_esc_[2Jx.ans.txt",
                                      "ART_new_line.ans.txt", "ART_raw_.ans.txt"}));
  for (const std::string& name : names) EXPECT_TRUE(safe_to_list(name)) << name;
}

// Final names of 248 to 255 bytes are written as they are; longer ones are shortened to 255
// bytes or fewer, keeping the entry's extension and the output's, with ~N.
TEST_F(KibrenderBatch, NamesUpTo255BytesAreKeptAndLongerOnesShortened) {
  std::vector<PackMember> members;
  // "ART_" + stem + ".ans" + ".txt": 12 bytes around the stem.
  for (std::size_t length : {248u, 251u, 255u}) {
    // For 248 the stem is 236 letters: 4 + 236 + 4 + 4 = 248.
    members.push_back({std::string(length - 12, 'k') + ".ans", "kept", false, false});
  }
  const std::string long_stem(300, 'L');
  // These two differ only after 300 equal letters, beyond any possible cut, so the number alone
  // tells their outputs apart.
  members.push_back({long_stem + "1.ans", "long one", false, false});
  members.push_back({long_stem + "2.ans", "long two", false, false});
  // Each stray 0xE2 becomes one underscore, which puts the first line-drawing character at bytes
  // 245 to 247 of the output name. "~3.ans.txt" takes 10 of 255 bytes and leaves 245, so a cut by
  // bytes alone would split that character.
  members.push_back({std::string(200, 'u') + std::string(40, '\xe2') + "\xe2\x94\x80" +
                         std::string(40, '\xe2') + "\xe2\x94\x80.ans",
                     "long three", false, false});
  const std::string tgz = pack("ART.TGZ", PackFormat::kTarGz, members);
  const ToolRun r = run("--utf8 --outdir " + out_.string() + " " + tgz);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> names = names_in(out_);
  ASSERT_EQ(names.size(), 6u) << r.err;
  for (std::size_t length : {248u, 251u, 255u}) {
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [&](const std::string& name) {
                              // A shortened name may also be 255 bytes long, so names with a tilde
                              // are not counted.
                              return name.size() == length && name.find('~') == std::string::npos;
                            }),
              1)
        << length;
  }
  std::vector<std::string> shortened;
  for (const std::string& name : names) {
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(safe_to_list(name)) << name;
    EXPECT_TRUE(name.ends_with(".ans.txt")) << name;
    if (name.find('~') != std::string::npos) shortened.push_back(name);
  }
  ASSERT_EQ(shortened.size(), 3u);
  // The names are sorted and 'L' comes before 'u', so the two long L names are the first two.
  EXPECT_TRUE(shortened[0].starts_with("ART_LLLL")) << shortened[0];
  EXPECT_TRUE(shortened[0].ends_with("~1.ans.txt")) << shortened[0];
  EXPECT_TRUE(shortened[1].ends_with("~2.ans.txt")) << shortened[1];
  EXPECT_NE(read_all(out_ / shortened[0]).find("long one"), std::string::npos);
  EXPECT_NE(read_all(out_ / shortened[1]).find("long two"), std::string::npos);
}

TEST_F(KibrenderBatch, ANameThatCannotBeWrittenSaysWhy) {
  const std::string art = file("one.ans", "one");
  // A folder already holds the output's name, so the finished file cannot take it. The message
  // must carry the system's reason, and no temporary file may stay behind.
  fs::create_directories(out_ / "one.ans.txt");
  const ToolRun r = run("--utf8 --outdir " + out_.string() + " " + art);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("one.ans.txt: cannot be written: Is a directory"), std::string::npos)
      << r.err;
  EXPECT_FALSE(any_hidden(out_));
}

struct SignalCase {
  const char* name;
  int signal;
  bool outdir;  // --outdir over twelve files, else -o of one
};

void PrintTo(const SignalCase& signal, std::ostream* out) {
  *out << signal.name;
}

// kibrender writing tall pictures at scale 4, so that a temporary file lives long enough to be
// seen.
class KibrenderSignal : public KibrenderBatch, public testing::WithParamInterface<SignalCase> {};

// Starts kibrender --png at scale 4 on tall pictures, --outdir over twelve files or -o of one,
// with `ignored` (when not 0) ignored as nohup ignores SIGHUP; returns once a temporary file
// is seen in out_, or after a minute.
pid_t start_writing(const fs::path& out, const std::string& font,
                    const std::function<std::string(int)>& file_of, bool outdir, int ignored,
                    bool& seen) {
  std::vector<std::string> arguments{KIBRENDER_PATH, "--png", "--font", font, "--scale", "4"};
  if (outdir) {
    arguments.insert(arguments.end(), {"--outdir", out, "-j", "2"});
    // The inputs are written here, before the fork, so the child finds them complete.
    for (int k = 0; k < 12; ++k) arguments.push_back(file_of(k));
  } else {
    // The -o form gets its folder made beforehand, while --outdir is left to make its own.
    fs::create_directories(out);
    arguments.insert(arguments.end(), {"-o", out / "T.png", file_of(0)});
  }
  const pid_t child = fork();
  if (child == 0) {
    // An ignored signal stays ignored across exec. Setting it in the child leaves the test
    // process's own handling as it was.
    if (ignored != 0) signal(ignored, SIG_IGN);
    // execv wants an array of char pointers that ends in null. The pointers lead into the strings
    // of arguments, which must not change from here on.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process, and 127 matches no expected status.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  seen = false;
  // A failed fork gives -1 and skips the wait; the caller checks for that.
  while (child > 0 && !seen && std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored_error;
    // The folder may not exist yet. The error_code form does not throw, and the && keeps
    // any_hidden from listing a missing folder.
    seen = fs::exists(out, ignored_error) && any_hidden(out);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The child is still running or not yet reaped, so the caller has to wait for it.
  return child;
}

TEST_P(KibrenderSignal, ASignalRemovesEveryTemporaryFileAndExitsWith128PlusIt) {
  const std::string art = tall_art(1200);
  bool seen = false;
  const pid_t child = start_writing(
      out_, font(), [&](int k) { return file("t" + std::to_string(k) + ".ans", art); },
      GetParam().outdir, 0, seen);
  ASSERT_GT(child, 0);
  kill(child, GetParam().signal);
  int status = 0;
  // The child is reaped before the checks that can end the test early, so none is left writing
  // while the fixture deletes the folder.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(seen) << "no temporary file was seen";
  // kibrender has to catch the signal and exit by itself; being killed by it would skip the
  // clean-up. SIGINT, 2, gives 130 and SIGTERM, 15, gives 143.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
  EXPECT_FALSE(any_hidden(out_));
  // With -o the single picture was unfinished, so its name must not exist. With --outdir some
  // pictures may have been completed before the signal, so just the hidden names are checked
  // above.
  if (!GetParam().outdir) {
    EXPECT_FALSE(fs::exists(out_ / "T.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, KibrenderSignal,
                         testing::Values(SignalCase{"OutdirSigint", SIGINT, true},
                                         SignalCase{"OutdirSigterm", SIGTERM, true},
                                         SignalCase{"MinusOSigint", SIGINT, false},
                                         SignalCase{"OutdirSighup", SIGHUP, true},
                                         SignalCase{"MinusOSigterm", SIGTERM, false},
                                         SignalCase{"MinusOSighup", SIGHUP, false}),
                         [](const testing::TestParamInfo<SignalCase>& signal) {
                           return std::string(signal.param.name);
                         });

// Under nohup, SIGHUP stays ignored: the run goes on to its end, --outdir over twelve files or
// -o of one.
class KibrenderNohup : public KibrenderBatch, public testing::WithParamInterface<bool> {};

TEST_P(KibrenderNohup, AnIgnoredHangupLeavesTheRunToFinish) {
  const bool outdir = GetParam();
  const std::string art = tall_art(1200);
  bool seen = false;
  const pid_t child = start_writing(
      out_, font(), [&](int k) { return file("t" + std::to_string(k) + ".ans", art); }, outdir,
      SIGHUP, seen);
  ASSERT_GT(child, 0);
  // Sent after a temporary file was seen, so the hangup arrives in the middle of the work.
  kill(child, SIGHUP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(seen) << "no temporary file was seen";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Every picture must be there, the twelve or the one, with no temporary file counted among them.
  EXPECT_EQ(names_in(out_).size(), outdir ? 12u : 1u);
  EXPECT_FALSE(any_hidden(out_));
}

INSTANTIATE_TEST_SUITE_P(Runs, KibrenderNohup, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& outdir) {
                           return std::string(outdir.param ? "Outdir" : "MinusO");
                         });

// A 64 KiB tmpfs: pictures larger than it fill it.
class KibrenderFullDisk : public KibrenderBatch {
 protected:
  KibrenderFullDisk() : small_(dir_ / "small") {
    fs::create_directories(small_);
    // Mounting needs privileges; the result is kept so that SetUp can skip the test and the
    // destructor knows whether to unmount.
    mounted_ = mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  // Runs before the base class's destructor, so the tmpfs is unmounted before the folder around it
  // is removed.
  ~KibrenderFullDisk() override {
    if (mounted_) umount(small_.c_str());
  }
  // Skipping in SetUp keeps the test's body from running at all.
  void SetUp() override {
    if (!mounted_) GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  fs::path small_;
  bool mounted_ = false;
};

TEST_F(KibrenderFullDisk, MinusOLeavesTheOldFileWholeWhenTheDiskIsFull) {
  const std::string target = (small_ / "ART.png").string();
  const std::string fnt = font();
  // A first picture that fits gives the old file which the failing run must leave as it is.
  ASSERT_EQ(run("--png --font " + fnt + " -o " + target + " " + file("small.ans", "small")).status,
            0);
  const std::string before = read_all(target);
  const ToolRun r =
      run("--png --font " + fnt + " --scale 4 -o " + target + " " + file("big.ans", tall_art(400)));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_TRUE(read_all(target) == before) << "the old picture was changed";
  // The listing includes hidden names, so this also shows that the temporary file was removed.
  EXPECT_EQ(names_in(small_), std::vector<std::string>{"ART.png"});
}

// One picture that does not fit must not stop the other: the small one is written, and nothing of
// the big one stays, not even under a hidden name.
TEST_F(KibrenderFullDisk, OutdirLeavesNothingHalfWrittenWhenTheDiskIsFull) {
  const ToolRun r = run("--png --font " + font() + " --scale 4 --outdir " + small_.string() + " " +
                        file("big.ans", tall_art(400)) + " " + file("small.ans", "small"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("big.ans.png: cannot be written: No space left on device"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(names_in(small_), std::vector<std::string>{"small.ans.png"});
}

TEST_F(KibrenderBatch, MinusOWritesThroughALinkAndToDevicesAsBefore) {
  const std::string art = file("one.ans", "\x1b[33mone");
  const std::string real = file("real.txt", "old");
  fs::create_symlink(real, dir_ / "link.txt");
  ASSERT_EQ(run("--utf8 -o " + (dir_ / "link.txt").string() + " " + art).status, 0);
  // Renaming a temporary file onto the link would replace it with a regular file; the link must
  // survive and its target receive the text.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_NE(read_all(real).find("one"), std::string::npos);
  EXPECT_EQ(run("--utf8 -o /dev/null " + art).status, 0);
  // The same holds for a device: it must be written to, not replaced by a file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Linux fails writes to /dev/full with "No space left on device", so this checks that an error
  // in writing to a device is reported.
  const ToolRun full = run("--utf8 -o /dev/full " + art);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
}

}  // namespace
