// SPDX-License-Identifier: MIT
// Whole sessions for each kind of PLACE on the command line: the plan the places make, then
// the program on the in-memory machine with the files the plan serves.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "shell/places.h"
#include "shell/shell.h"
#include "support/pack_writer.h"
#include "support/page_text.h"
#include "support/sauce_bytes.h"
#include "support/viewing.h"

namespace kib {
namespace {

namespace fs = std::filesystem;
using test::PackFormat;
using test::PackMember;

constexpr int kNameCol = 33;  // the file list's first name column
constexpr std::uint8_t kBarAttr = 0x70;

// A temporary directory that is the current one while the test runs.
class InDirectory {
 public:
  InDirectory() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "kibview-places-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fs::current_path(dir_);
  }
  ~InDirectory() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

 private:
  fs::path previous_;
  fs::path dir_;
};

void write_file(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

std::string listed_name(ConstPageView page, int row) {
  std::string name = test::row_text(page, row, kNameCol, 12);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The file list's names from row 1 down to the box's bottom edge.
std::vector<std::string> listed_names(ConstPageView page) {
  std::vector<std::string> names;
  for (int row = 1; row < kScreenRows && test::row_text(page, row, kNameCol - 2, 1) == "\xBA";
       ++row) {
    names.push_back(listed_name(page, row));
  }
  return names;
}

int bar_row(ConstPageView page) {
  for (int row = 1; row < kScreenRows; ++row) {
    if (page[(row * kScreenCols + kNameCol) * 2 + 1] == kBarAttr) return row;
  }
  return -1;
}

// The page that drawing `content` leaves, as any file of that content draws it.
TextPage page_drawn_from(const std::string& content) {
  test::Viewing viewing;
  viewing.draw(content);
  return viewing.page();
}

// A session on the plan's files: the machine, a program on it, and the run.
class PlannedSession {
 public:
  explicit PlannedSession(PlacePlan plan)
      : plan_(std::move(plan)), machine_({}, std::move(plan_.files)), console_(machine_.console()) {
    program_ = std::make_unique<Program>(console_);
  }
  MemoryConsole& machine() { return machine_; }
  int run() {
    std::string why;
    EXPECT_TRUE(enter_planned_directory(plan_, why)) << why;
    return run_planned(*program_, plan_);
  }

 private:
  PlacePlan plan_;
  MemoryConsole machine_;
  Console console_;
  std::unique_ptr<Program> program_;
};

struct Viewed {
  std::vector<std::string> listed;
  std::vector<TextPage> pages;  // at the end of each file, in list order
};

// From the main menu: the file list, then ENTER on each listed file in turn.
Viewed view_every_listed_file(PlannedSession& session, std::size_t expected_count) {
  Viewed viewed;
  MemoryConsole& machine = session.machine();
  machine.when_idle_press(keys::kEnter);
  machine.when_idle([&] {
    viewed.listed = listed_names(machine.page());
    machine.press(keys::kEnter);
  });
  for (std::size_t i = 0; i < expected_count; ++i) {
    machine.when_idle([&] {
      viewed.pages.push_back(machine.page());
      machine.press(keys::kEscape);
    });
    machine.when_idle([&, i] {
      if (i + 1 == expected_count) return machine.press(keys::kEscape);
      for (std::size_t down = 0; down <= i; ++down) machine.press(keys::kDown);
      machine.press(keys::kEnter);
    });
  }
  machine.when_idle_press(keys::kEscape);
  EXPECT_EQ(session.run(), 0);
  EXPECT_EQ(machine.idle_steps_left(), 0u);
  return viewed;
}

// What a place named on the command line shows: its file at once, the list the key that
// ends it brings (with the bar on it), and the main menu ESC brings from there.
struct ShownAtOnce {
  TextPage drawn{};
  std::vector<std::string> listed;
  std::string under_bar;
  std::string menu_item;  // the main menu's first item
};

// ESC on the file shown at once, on its list, and on the main menu, which ends the run.
ShownAtOnce view_the_place_named(PlannedSession& session) {
  ShownAtOnce shown;
  MemoryConsole& machine = session.machine();
  machine.when_idle([&] {
    shown.drawn = machine.page();
    machine.press(keys::kEscape);
  });
  machine.when_idle([&] {
    shown.listed = listed_names(machine.page());
    shown.under_bar = listed_name(machine.page(), bar_row(machine.page()));
    machine.press(keys::kEscape);
  });
  machine.when_idle([&] {
    shown.menu_item = test::row_text(machine.page(), 1, 27, 21);
    machine.press(keys::kEscape);
  });
  EXPECT_EQ(session.run(), 0);
  EXPECT_EQ(machine.idle_steps_left(), 0u);
  return shown;
}

std::string picture(const std::string& words) {
  return "\x1b[1;3" + std::to_string(words.size() % 8) + "m" + words + "\x1b[0m\r\n" +
         std::string(30, '\xDB');
}

class PackSession : public ::testing::TestWithParam<PackFormat> {};

// Nested folders, a clash across folders and a long name: each entry listed once by a short
// distinct name, and each draws what the same bytes draw from disk.
TEST_P(PackSession, ListsEveryEntryOnceAndDrawsEachAsFromDisk) {
  InDirectory here;
  const std::vector<PackMember> members = {
      {"group/", "", false, true},
      {"group/logo.ans", picture("group logo"), false, false},
      {"group/1996/logo.ans", picture("older logo"), true, false},
      {"members of the group, a long name.ans", picture("long"), false, false},
      {"FILE_ID.DIZ", "the pack's description", false, false},
  };
  write_pack("pack.bin", GetParam(), members);
  const int watch_fd = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(::inotify_add_watch(watch_fd, ".",
                                IN_MODIFY | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO),
            0);
  PlacePlan plan = plan_places({"pack.bin"});
  ASSERT_TRUE(plan.files);
  EXPECT_TRUE(plan.messages.empty());
  PlannedSession session(std::move(plan));
  const Viewed viewed = view_every_listed_file(session, 4);
  EXPECT_EQ(viewed.listed,
            (std::vector<std::string>{"FILE_ID.DIZ", "LOGO.ANS", "LOGO~1.ANS", "MEMBER~1.ANS"}));
  const std::vector<std::string> drawn_from = {members[4].content, members[2].content,
                                               members[1].content, members[3].content};
  ASSERT_EQ(viewed.pages.size(), drawn_from.size());
  for (std::size_t k = 0; k < drawn_from.size(); ++k) {
    EXPECT_EQ(viewed.pages[k], page_drawn_from(drawn_from[k])) << viewed.listed[k];
  }
  char events[4096];
  EXPECT_LT(::read(watch_fd, events, sizeof events), 0) << "something was written beside the pack";
  ::close(watch_fd);
}

INSTANTIATE_TEST_SUITE_P(Formats, PackSession,
                         ::testing::Values(PackFormat::kZip, PackFormat::kTarGz),
                         [](const auto& param_info) { return pack_format_name(param_info.param); });

// Cut short inside its first entry, a pack lists that entry; its drawing ends where the pack
// does, in the end-of-file wait, and the list comes back.
TEST(PlaceSession, AnEntryCutShortEndsItsDrawingAsAFailedRead) {
  InDirectory here;
  std::string art = "\x1b[1;33mthe top line\x1b[0m\r\n";
  while (art.size() < 200'000) art += std::string(79, '\xB1') + "\r\n";
  write_pack("cut.zip", PackFormat::kZip,
             {{"long.ans", art, true, false}, {"next.ans", "next", false, false}});
  fs::resize_file("cut.zip", 100'000);
  PlacePlan plan = plan_places({"cut.zip"});
  ASSERT_TRUE(plan.files) << (plan.messages.empty() ? "" : plan.messages.front());
  PlannedSession session(std::move(plan));
  const Viewed viewed = view_every_listed_file(session, 1);
  EXPECT_EQ(viewed.listed, (std::vector<std::string>{"LONG.ANS"}));
  ASSERT_EQ(viewed.pages.size(), 1u);
  EXPECT_EQ(test::row_text(viewed.pages[0], 23, 0, 3), "\xB1\xB1\xB1") << "it drew what it read";
}

// However large an entry is (a sparse 10 GiB, nearly all of it a hole; 64 MB of zeros
// deflated), a key stops its drawing at once, and the entry after it opens at once.
TEST(PlaceSession, AKeyStopsTheDrawingOfAnEntryHoweverLarge) {
  InDirectory here;
  PackMember sparse{"big.ans", "\x1b[1;31mbig"};
  sparse.claimed_size = std::uint64_t{10} << 30;
  write_pack("sparse.tgz", PackFormat::kTarGz, {sparse, {"next.ans", "next", false, false}});
  write_pack("bomb.zip", PackFormat::kZip,
             {{"big.ans", std::string(64 << 20, '\0')}, {"next.ans", "next", false, false}});
  for (const std::string pack : {"sparse.tgz", "bomb.zip"}) {
    PlacePlan plan = plan_places({pack});
    ASSERT_TRUE(plan.files) << (plan.messages.empty() ? "" : plan.messages.front());
    const DosFiles& files = *plan.files;
    PlannedSession session(std::move(plan));
    MemoryConsole& machine = session.machine();
    std::uint64_t reads_while_big = 0;
    std::string next_drawn;
    machine.when_idle_press(keys::kEnter);
    machine.when_idle([&] {  // in the list, the big entry is drawn until a key comes
      machine.press(keys::kEnter);
      machine.press_after_reads(files.reads_served() + 50'000, keys::kEscape);
    });
    machine.when_idle([&] {  // back in the list
      reads_while_big = files.reads_served();
      machine.press(keys::kDown);
      machine.press(keys::kEnter);
    });
    machine.when_idle([&] {
      next_drawn = test::row_text(machine.page(), 0, 0, 4);
      machine.press(keys::kEscape);
    });
    machine.when_idle_press(keys::kEscape);
    machine.when_idle_press(keys::kEscape);
    EXPECT_EQ(session.run(), 0) << pack;
    EXPECT_GE(reads_while_big, 50'000u) << pack;
    EXPECT_LT(reads_while_big, 60'000u) << pack;
    EXPECT_EQ(next_drawn, "next") << pack;
  }
}

// A pack's entry whose trailer asks for iCE colours is drawn with bit 7 as a bright
// background, as the same file on disk is.
TEST(PlaceSession, AnEntryAskingForIceColoursGetsThem) {
  InDirectory here;
  test::SauceFields ice;
  ice.flags = 1;
  write_pack("pack.tgz", PackFormat::kTarGz,
             {{"art/ice.ans", "\x1b[5;41mbright\x1a" + test::sauce_record(ice), false, false}});
  PlannedSession session(plan_places({"pack.tgz"}));
  MemoryConsole& machine = session.machine();
  std::optional<Bit7> drawn_with;
  machine.when_idle_press(keys::kEnter);
  machine.when_idle_press(keys::kEnter);
  machine.when_idle([&] {
    drawn_with = machine.bit7();
    machine.press(keys::kEscape);
  });
  machine.when_idle_press(keys::kEscape);
  machine.when_idle_press(keys::kEscape);
  EXPECT_EQ(session.run(), 0);
  EXPECT_EQ(drawn_with, Bit7::kBrightBackground);
}

TEST(PlaceSession, ADirectoryListsItsFilesAsTheCurrentOneWould) {
  InDirectory here;
  fs::create_directories("art/sub");
  write_file("art/b.ans", picture("bravo"));
  write_file("art/A.ANS", picture("alpha"));
  write_file("art/.hidden", "hidden");
  write_file("art/sub/c.ans", "in a folder");
  PlannedSession session(plan_places({"art"}));
  const Viewed viewed = view_every_listed_file(session, 2);
  EXPECT_EQ(viewed.listed, (std::vector<std::string>{"A.ANS", "B.ANS"}));
  ASSERT_EQ(viewed.pages.size(), 2u);
  EXPECT_EQ(viewed.pages[1], page_drawn_from(picture("bravo")));
}

// The file at once; the key that ends it brings its directory's list with the bar on it; ESC
// the main menu, ESC again the exit.
TEST(PlaceSession, APlainFileIsDrawnAtOnceThenListedWithTheBarOnIt) {
  InDirectory here;
  fs::create_directory("art");
  for (const char* name : {"a.ans", "b.ans", "c.ans"}) write_file(std::string("art/") + name, name);
  write_file("art/the long one.ans", picture("the long one"));
  PlacePlan plan = plan_places({"art/the long one.ans"});
  ASSERT_TRUE(plan.files);
  PlannedSession session(std::move(plan));
  const ShownAtOnce shown = view_the_place_named(session);
  EXPECT_EQ(shown.drawn, page_drawn_from(picture("the long one")));
  EXPECT_EQ(shown.listed, (std::vector<std::string>{"A.ANS", "B.ANS", "C.ANS", "THELON~1.ANS"}));
  EXPECT_EQ(shown.under_bar, "THELON~1.ANS");
  EXPECT_EQ(shown.menu_item, "Look at some Kib! art");
}

// How PACK/ENTRY names the entry: its path in the pack, or the DOS name it is listed by.
struct EntryNaming {
  const char* label;
  const char* entry;
};

class PackEntryPlace : public ::testing::TestWithParam<EntryNaming> {};

// The entry at once; the key that ends it brings the pack's list with the bar on it; ESC the
// main menu, ESC again the exit.
TEST_P(PackEntryPlace, IsDrawnAtOnceThenThePacksListWithTheBarOnIt) {
  InDirectory here;
  write_pack("pack.tgz", PackFormat::kTarGz,
             {{"a.ans", "first", false, false},
              {"group/the long one.ans", picture("the long one"), false, false},
              {"z.ans", "last", false, false}});
  PlacePlan plan = plan_places({std::string("pack.tgz/") + GetParam().entry});
  ASSERT_TRUE(plan.files) << (plan.messages.empty() ? "" : plan.messages.front());
  EXPECT_TRUE(plan.messages.empty());
  PlannedSession session(std::move(plan));
  const ShownAtOnce shown = view_the_place_named(session);
  EXPECT_EQ(shown.drawn, page_drawn_from(picture("the long one")));
  EXPECT_EQ(shown.listed, (std::vector<std::string>{"A.ANS", "THELON~1.ANS", "Z.ANS"}));
  EXPECT_EQ(shown.under_bar, "THELON~1.ANS");
  EXPECT_EQ(shown.menu_item, "Look at some Kib! art");
}

INSTANTIATE_TEST_SUITE_P(Namings, PackEntryPlace,
                         ::testing::Values(EntryNaming{"ByPath", "group/the long one.ans"},
                                           EntryNaming{"ByDosName", "THELON~1.ANS"},
                                           EntryNaming{"ByDosNameInLowerCase", "thelon~1.ans"}),
                         [](const ::testing::TestParamInfo<EntryNaming>& case_info) {
                           return std::string(case_info.param.label);
                         });

TEST(PlaceSession, SeveralPlacesListExactlyThePlainFilesInTheOrderGiven) {
  InDirectory here;
  fs::create_directories("one");
  fs::create_directories("two");
  write_file("one/x.ans", picture("first x"));
  write_file("two/x.ans", picture("second x"));
  write_file("zebra.ans", picture("zebra"));
  write_pack("pack.zip", PackFormat::kZip, {{"in.ans", "in a pack", false, false}});
  PlacePlan plan = plan_places(
      {"zebra.ans", "one", "one/x.ans", "pack.zip", "missing.ans", "pack.zip/in.ans", "two/x.ans"});
  EXPECT_EQ(plan.messages, (std::vector<std::string>{
                               "one: not listed: a directory",
                               "pack.zip: not listed: an archive",
                               "missing.ans: not listed: No such file or directory",
                               "pack.zip/in.ans: not listed: an entry of a pack",
                           }));
  ASSERT_TRUE(plan.files);
  PlannedSession session(std::move(plan));
  const Viewed viewed = view_every_listed_file(session, 3);
  EXPECT_EQ(viewed.listed, (std::vector<std::string>{"ZEBRA.ANS", "X.ANS", "X~1.ANS"}));
  ASSERT_EQ(viewed.pages.size(), 3u);
  EXPECT_EQ(viewed.pages[2], page_drawn_from(picture("second x")));
}

TEST(PlacePlan, APlaceThatCannotBeShownEndsTheRunWithOneLine) {
  InDirectory here;
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  write_pack("empty.zip", PackFormat::kZip, {{"folder/", "", false, true}});
  write_pack("art.zip", PackFormat::kZip, {{"group/one.ans", "one", false, false}});
  write_file("plain.ans", "plain");
  write_pack("cut.tgz", PackFormat::kTarGz, {{"one.ans", "one", false, false}});
  std::filesystem::resize_file("cut.tgz", std::filesystem::file_size("cut.tgz") - 4);
  write_file("locked.ans", "locked");
  ::chmod("locked.ans", 0);
  const bool root = ::geteuid() == 0;
  const struct {
    std::vector<std::string> places;
    std::string message;
  } cases[] = {
      {{"missing"}, "missing: No such file or directory"},
      {{"pipe"}, "pipe: is a FIFO"},
      {{"/dev/null"}, "/dev/null: is a device"},
      {{"empty.zip"}, "empty.zip: holds no file that can be read"},
      {{"art.zip/two.ans"}, "art.zip/two.ans: no such entry in the pack"},
      {{"art.zip/group"}, "art.zip/group: no such entry in the pack"},
      {{"plain.ans/x"}, "plain.ans/x: not a pack, so it holds no entries"},
      {{"empty.zip/x"}, "empty.zip/x: holds no file that can be read"},
      {{"nowhere/x.ans"}, "nowhere/x.ans: No such file or directory"},
      {{"cut.tgz"}, "cut.tgz: is a damaged pack: no entry in it can be read"},
      {{"pipe", "missing"}, "none of the places named is a file that can be listed"},
      {{root ? "missing" : "locked.ans"},
       root ? "missing: No such file or directory" : "locked.ans: Permission denied"},
  };
  for (const auto& c : cases) {
    const PlacePlan plan = plan_places(c.places);
    EXPECT_FALSE(plan.files) << c.message;
    ASSERT_FALSE(plan.messages.empty()) << c.message;
    EXPECT_EQ(plan.messages.back(), c.message);
    EXPECT_EQ(plan.messages.size(), c.places.size() == 1 ? 1u : c.places.size() + 1);
  }
}

// A pack of mixed formats: every entry listed; the PCBoard and Avatar screens drawn as what
// their codes mean, with no code left on the page as text; the XBin and the BIN (160 columns
// without a record) drawn as their cells, a 1Ah among them.
TEST(PlaceSession, APackOfMixedFormatsListsEveryEntryAndDrawsItsScreensWithoutCodes) {
  InDirectory here;
  const std::string ansi = picture("ansi logo");
  const std::string pcboard = "@X1FMain menu@X07\r\n@X4E(F)iles@CLS@@X0AClear start\r\n@X1Fend";
  const std::string avatar =
      "\x16\x01\x1e"
      "Title\x16\x08\x03\x05\x16\x01\x0c"
      "placed\x19\xc4\x0a\r\n"
      "\x16\x01\x2f\x16\x02"
      "blink";
  std::string xbin("XBIN\x1a\x02\x00\x01\x00\x10\x00", 11);
  xbin +=
      "A\x1f"
      "B\x2e";
  std::string bin;
  for (int column = 0; column < 160; ++column) bin += column == 1 ? "Z\x1a" : "X\x4f";
  write_pack("mixed.zip", PackFormat::kZip,
             {{"logo.ans", ansi, false, false},
              {"menu.pcb", pcboard, false, false},
              {"pic.bin", bin, false, false},
              {"pic.xb", xbin, false, false},
              {"screen.avt", avatar, true, false}});
  PlacePlan plan = plan_places({"mixed.zip"});
  ASSERT_TRUE(plan.files) << (plan.messages.empty() ? "" : plan.messages.front());
  PlannedSession session(std::move(plan));
  const Viewed viewed = view_every_listed_file(session, 5);
  EXPECT_EQ(viewed.listed,
            (std::vector<std::string>{"LOGO.ANS", "MENU.PCB", "PIC.BIN", "PIC.XB", "SCREEN.AVT"}));
  ASSERT_EQ(viewed.pages.size(), 5u);
  EXPECT_EQ(viewed.pages[0], page_drawn_from(ansi));

  const TextPage& menu = viewed.pages[1];
  EXPECT_EQ(test::trimmed_row(menu, 0), "Clear start");
  EXPECT_EQ(test::cell_at(menu, 0, 0), (test::Cell{'C', 0x0A}));
  EXPECT_EQ(test::trimmed_row(menu, 1), "end");
  EXPECT_EQ(test::cell_at(menu, 1, 0), (test::Cell{'e', 0x1F}));
  // Cleared in the colour then set, as ANSI clears.
  for (int row = 2; row < kScreenRows; ++row) EXPECT_TRUE(test::row_blank(menu, row, 0x4E)) << row;

  const TextPage& cells = viewed.pages[2];
  EXPECT_EQ(test::cell_at(cells, 0, 0), (test::Cell{'X', 0x4F}));
  EXPECT_EQ(test::cell_at(cells, 0, 1), (test::Cell{'Z', 0x1A}));
  EXPECT_EQ(test::cell_at(cells, 0, 2), (test::Cell{'X', 0x4F}));
  const TextPage& xbin_cells = viewed.pages[3];
  EXPECT_EQ(test::cell_at(xbin_cells, 0, 0), (test::Cell{'A', 0x1F}));
  EXPECT_EQ(test::cell_at(xbin_cells, 0, 1), (test::Cell{'B', 0x2E}));
  EXPECT_EQ(test::trimmed_row(xbin_cells, 0), "AB");

  const TextPage& screen = viewed.pages[4];
  EXPECT_EQ(test::trimmed_row(screen, 0), "Title");
  EXPECT_EQ(test::cell_at(screen, 0, 0), (test::Cell{'T', 0x1E}));
  EXPECT_EQ(test::trimmed_row(screen, 2), "    placed" + std::string(10, '\xc4'));
  EXPECT_EQ(test::cell_at(screen, 2, 4), (test::Cell{'p', 0x0C}));
  EXPECT_EQ(test::cell_at(screen, 2, 19), (test::Cell{0xC4, 0x0C}));
  EXPECT_EQ(test::trimmed_row(screen, 3), "blink");
  EXPECT_EQ(test::cell_at(screen, 3, 0), (test::Cell{'b', 0xAF}));
  EXPECT_TRUE(test::row_blank(screen, 1));
  for (int row = 4; row < kScreenRows; ++row) EXPECT_TRUE(test::row_blank(screen, row)) << row;
}

}  // namespace
}  // namespace kib
