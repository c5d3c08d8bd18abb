// SPDX-License-Identifier: MIT
#include "console/host/host_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/host/directory_listing.h"
#include "console/host/unique_fd.h"
#include "support/sauce_bytes.h"

namespace kib {
namespace {

namespace fs = std::filesystem;

// Drives HostFiles against real files: searches by DOS mask, opens by real name or by the short
// alias a search reported, and byte-wise reads up to a file's end or trailer. The helpers wrap the
// find_first/find_next and open/read/close sequences, and the fixture makes a fresh directory
// current, so the relative names in the tests resolve there. Checks that depend on permission bits
// go through as_ordinary_user, since root is not stopped by them. Expected lists are in order and
// follow the byte order of the host names, capitals before small letters.
struct Found {
  std::string name;
  std::uint8_t attribute = 0;
  bool operator==(const Found&) const = default;
};

// Stops at the first code other than kNone, so an empty directory and a path that does not exist
// both give an empty vector. Tests that care which it was call find_first themselves.
std::vector<std::string> names_found(HostFiles& files, const char* mask, std::uint16_t attribute) {
  std::vector<std::string> names;
  for (DosError e = files.find_first(mask, attribute); e == dos_error::kNone;
       e = files.find_next()) {
    // The name is turned into a string of its own here, because the next find_next reports its
    // match through the same transfer area.
    names.emplace_back(files.transfer_area().name.data());
  }
  return names;
}

// The same walk as names_found, keeping the attribute too, so that a comparison covers order,
// alias and attribute together.
std::vector<Found> entries_found(HostFiles& files, const char* mask, std::uint16_t attribute) {
  std::vector<Found> found;
  for (DosError e = files.find_first(mask, attribute); e == dos_error::kNone;
       e = files.find_next()) {
    found.push_back({files.transfer_area().name.data(), files.transfer_area().attribute});
  }
  return found;
}

// The whole content of a file read through the services one byte at a time, as the viewer
// reads it; the error code when it does not open.
struct ReadResult {
  DosError error = dos_error::kNone;
  std::string content;
};

// A failed open returns before the loop, as there is no handle to close. Otherwise `error` ends up
// as the code of the last read, and `content` keeps whatever came before it.
ReadResult read_through(HostFiles& files, const std::string& name) {
  ReadResult result;
  std::uint16_t handle = 0;
  result.error = files.open(name.c_str(), kReadAccess, handle);
  if (result.error != dos_error::kNone) return result;
  std::uint8_t byte = 0;
  std::uint16_t got = 0;
  // The end of the file is a read that succeeds with `got` at 0. Testing only the error code would
  // loop forever there.
  while ((result.error = files.read(handle, &byte, 1, got)) == dos_error::kNone && got == 1) {
    result.content += static_cast<char>(byte);
  }
  EXPECT_EQ(files.close(handle), dos_error::kNone);
  return result;
}

// Runs `check` as a user whom permission bits stop: this process when it is not root, otherwise
// a child that has given up root. Its result, or nothing when no such user could be had.
std::optional<int> as_ordinary_user(const std::function<int()>& check) {
  // The check returns an int instead of using EXPECT, because a failure recorded in a forked child
  // would not reach the parent's test result. The value travels as an exit status, which holds 8
  // bits, and 255 is taken, so a check has 0 to 254 for its answers.
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Groups go first and the user last: once setuid has given up root, the process may no longer
    // change its groups. A failure at any step reports 255, which the parent turns into nullopt.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(255);
    }
    ::_exit(check());
  }
  int status = 0;
  // A child ended by a signal has no exit status to read, so it also counts as no result.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  if (WEXITSTATUS(status) == 255) return std::nullopt;
  return WEXITSTATUS(status);
}

// Each test runs in a fresh temporary directory of its own, made the current directory.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and root_ is
    // taken from it only after the call. The directory it makes is open to its owner alone.
    std::string pattern = (fs::temp_directory_path() / "kib-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, and gives the owner full rights back first, because
    // a test may have changed the mode and remove_all needs to list and write there.
    fs::current_path(previous_);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  static void write(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the next line of a test looks at it. Binary mode keeps the bytes as given.
    std::ofstream(name, std::ios::binary) << content;
  }
  // A file whose content is its own name, so that a read shows which file was reached.
  static void write_named(const std::string& name) { write(name, name); }
  static void make_fifo(const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); }
  static void make_socket(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds leaves the last byte of the zeroed struct as the
    // terminator.
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the entry in the directory. It stays there after the descriptor is
    // closed, which leaves a socket file that nobody listens on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }

  // A mixed directory: five plain files among everything that is not one.
  static void make_mixed_directory() {
    // Case.ANS and case.ans differ only in case, so this needs a file system that tells them
    // apart. Only one of them can have CASE.ANS as its DOS name; the tests expect the other to
    // become CASE~1.ANS.
    for (const char* name : {"README.md", "very long picture name.ans", "a.b.c.ans", "Case.ANS",
                             "case.ans", ".hidden.ans"}) {
      write_named(name);
    }
    fs::create_directory("pictures");
    make_fifo("pipe.ans");
    // The target does not exist, so the link leads to no file. The listings expect it to be
    // absent, and an open to say kFileNotFound.
    fs::create_symlink("nowhere.ans", "dangling.ans");
  }

  fs::path root_;
  fs::path previous_;
  // Each test gets a new fixture object, so handles and search state do not carry over. It is
  // built before SetUp changes the directory, so the tests rely on relative names being resolved
  // when a call is made.
  HostFiles files_;
};

TEST_F(HostFilesTest, PlainFilesOfAMixedDirectoryEachOpenByTheirListedName) {
  make_mixed_directory();
  const std::vector<std::string> listed = names_found(files_, "*.*", 0);
  EXPECT_EQ(listed, (std::vector<std::string>{"CASE.ANS", "README.MD", "ABC~1.ANS", "CASE~1.ANS",
                                              "VERYLO~1.ANS"}));
  EXPECT_EQ(names_found(files_, "*.*", 0), listed) << "the same order every time";
  // Runs parallel to `listed`: entry k is the real name behind alias k. As write_named stores the
  // name as content, reading ABC~1.ANS must give a.b.c.ans.
  const std::vector<std::string> host_names = {"Case.ANS", "README.md", "a.b.c.ans", "case.ans",
                                               "very long picture name.ans"};
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const ReadResult read = read_through(files_, listed[k]);
    EXPECT_EQ(read.error, dos_error::kNone) << listed[k];
    EXPECT_EQ(read.content, host_names[k]) << listed[k];
  }
}

TEST_F(HostFilesTest, TheSearchAttributeAddsDirectoriesAndHiddenEntries) {
  make_mixed_directory();
  // Links are expected to count as what they lead to: this one is listed as a directory, and the
  // link to README.md below as a plain file with attribute 0.
  fs::create_directory_symlink("pictures", "linked");
  fs::create_directory(".config");
  fs::create_symlink("README.md", "readme link");
  constexpr std::uint8_t kDir = dos_attr::kDirectory;
  constexpr std::uint8_t kHidden = dos_attr::kHidden;
  // .config is missing here and in the hidden search below, because it is both hidden and a
  // directory and so needs both bits. The pipe and the dangling link appear in neither.
  EXPECT_EQ(entries_found(files_, "*.*", kDir), (std::vector<Found>{{".", kDir},
                                                                    {"..", kDir},
                                                                    {"CASE.ANS", 0},
                                                                    {"README.MD", 0},
                                                                    {"ABC~1.ANS", 0},
                                                                    {"CASE~1.ANS", 0},
                                                                    {"LINKED", kDir},
                                                                    {"PICTURES", kDir},
                                                                    {"README~1", 0},
                                                                    {"VERYLO~1.ANS", 0}}));
  EXPECT_EQ(entries_found(files_, "*.*", kHidden), (std::vector<Found>{{"HIDDEN~1.ANS", kHidden},
                                                                       {"CASE.ANS", 0},
                                                                       {"README.MD", 0},
                                                                       {"ABC~1.ANS", 0},
                                                                       {"CASE~1.ANS", 0},
                                                                       {"README~1", 0},
                                                                       {"VERYLO~1.ANS", 0}}));
  const std::vector<std::string> everything = names_found(files_, "*.*", kDir | kHidden);
  // The dot entries make 2, .config and .hidden.ans 2, the plain files 5, the two links 2 and
  // pictures 1, which gives 12. In byte order .config follows "." and "..", hence index 2 below.
  EXPECT_EQ(everything.size(), 12u);
  EXPECT_EQ(everything[2], "CONFIG~1");
  EXPECT_EQ(read_through(files_, "HIDDEN~1.ANS").content, ".hidden.ans");
}

TEST_F(HostFilesTest, ReportsSizeDateAndWhetherTheFileIsWritable) {
  write("small.ans", "12345");
  write("locked.ans", "x");
  fs::permissions("locked.ans",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions("small.ans", fs::perms::all);
  // The temporary directory starts out closed to other users, so without this the child that gave
  // up root could not reach the files in it.
  fs::permissions(root_, fs::perms::all);
  ASSERT_EQ(files_.find_first("SMALL.ANS", 0), dos_error::kNone);
  const TransferArea& area = files_.transfer_area();
  EXPECT_EQ(area.size, 5u);
  EXPECT_EQ(area.attribute, 0);
  // A DOS date keeps the years since 1980 in its top seven bits, from bit 9 up. A file written in
  // 2020 gives 40, the lowest value accepted.
  EXPECT_GE(area.date >> 9, 2020 - 1980);
  // Uses a HostFiles of its own, so the search runs from the start under the user that makes the
  // check. 99 marks a failed search and fits in an exit status without meeting the 255 of
  // as_ordinary_user.
  const auto attribute_of = [](const char* name) {
    HostFiles files;
    return files.find_first(name, 0) == dos_error::kNone ? files.transfer_area().attribute : 99;
  };
  const std::optional<int> locked = as_ordinary_user([&] { return attribute_of("LOCKED.ANS"); });
  const std::optional<int> small = as_ordinary_user([&] { return attribute_of("SMALL.ANS"); });
  // Both checks need a user whom the mode bits bind: for root the locked file would still be
  // writable.
  if (!locked || !small) GTEST_SKIP() << "no user whom permission bits stop";
  EXPECT_EQ(*locked, dos_attr::kReadOnly);
  EXPECT_EQ(*small, 0);
}

TEST_F(HostFilesTest, MasksMatchTheDosNamesAndMayNameADirectory) {
  make_mixed_directory();
  fs::create_directories("My Pictures/inner");
  write_named("My Pictures/a long picture.ans");
  write_named("My Pictures/small.txt");
  const struct {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"*.ANS", {"CASE.ANS", "ABC~1.ANS", "CASE~1.ANS", "VERYLO~1.ANS"}},
      {"case*.ans", {"CASE.ANS", "CASE~1.ANS"}},
      {"????.*", {"CASE.ANS"}},
      {"*.M?", {"README.MD"}},
      {"*", {}},
      {"*.XYZ", {}},
      {"MYPICT~1\\*.*", {"ALONGP~1.ANS", "SMALL.TXT"}},
      {"My Pictures/*.TXT", {"SMALL.TXT"}},
      {"my pictures/*.TXT", {}},  // neither the real name nor a DOS name
      {"MYPICT~1/INNER\\..\\..\\*.MD", {"README.MD"}},
      {"pictures\\*.*", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names_found(files_, c.mask, 0), c.names) << c.mask;
  // With the directory bit a subdirectory also lists its own dot entries, and INNER takes its
  // place among the files.
  EXPECT_EQ(names_found(files_, "MYPICT~1\\*.*", dos_attr::kDirectory),
            (std::vector<std::string>{".", "..", "ALONGP~1.ANS", "INNER", "SMALL.TXT"}));
}

TEST_F(HostFilesTest, SearchesThatFindNothingSaySo) {
  fs::create_directory("empty");
  write("file.txt", "");
  // Two failures are kept apart: a directory that exists but holds no match gives kNoMoreFiles,
  // while a directory part that is missing, is a plain file or names a drive gives kPathNotFound.
  const struct {
    const char* mask;
    DosError error;
  } cases[] = {
      {"empty\\*.*", dos_error::kNoMoreFiles},    {"*.ANS", dos_error::kNoMoreFiles},
      {"missing\\*.*", dos_error::kPathNotFound}, {"file.txt\\*.*", dos_error::kPathNotFound},
      {"C:*.*", dos_error::kPathNotFound},        {"c:\\*.*", dos_error::kPathNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_.find_first(c.mask, dos_attr::kHidden), c.error) << c.mask;
    // After a failed find_first there is no search to go on with, so find_next has to say
    // kNoMoreFiles even where the first error was kPathNotFound.
    EXPECT_EQ(files_.find_next(), dos_error::kNoMoreFiles) << c.mask;
  }
}

TEST_F(HostFilesTest, OpenTakesRealNamesAliasesAndPathsEitherWay) {
  make_mixed_directory();
  fs::create_directories("My Art/sub");
  write_named("My Art/sub/a long picture.ans");
  write_named("pictures/inner.ans");
  // These repeat names from the parent directory, but their content includes the path, so a read
  // that reached the wrong directory would show.
  write_named("pictures/Case.ANS");
  write_named("pictures/case.ans");
  // The name holds a single backslash, which is an ordinary character in a Linux file name. It
  // tests that the whole string is tried as a real name before it is split into a path.
  write_named("back\\slash.ans");
  // A real name comes first and an alias second, the alias in any case. So case.ans reaches the
  // small-letter file, while cAsE.aNs is nobody's real name and falls to the alias CASE.ANS, which
  // belongs to Case.ANS.
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"case.ans", "case.ans"},  // the real name wins over another entry's DOS name
      {"Case.ANS", "Case.ANS"},
      {"CASE.ANS", "Case.ANS"},
      {"cAsE.aNs", "Case.ANS"},
      {"case~1.ans", "case.ans"},
      {"very long picture name.ans", "very long picture name.ans"},
      {"verylo~1.ans", "very long picture name.ans"},
      {"PICTURES\\INNER.ANS", "pictures/inner.ans"},
      {"pictures/inner.ans", "pictures/inner.ans"},
      {"MYART~1\\SUB\\ALONGP~1.ANS", "My Art/sub/a long picture.ans"},
      {"My Art/sub/a long picture.ans", "My Art/sub/a long picture.ans"},
      {"pictures\\..\\README.MD", "README.md"},
      {"pictures\\case.ans", "pictures/case.ans"},
      {"PICTURES\\CASE~1.ANS", "pictures/case.ans"},
      {"back\\slash.ans", "back\\slash.ans"},  // a real name, not a path
      {"BACK_S~1.ANS", "back\\slash.ans"},
  };
  for (const auto& c : cases) {
    const ReadResult read = read_through(files_, c.name);
    EXPECT_EQ(read.error, dos_error::kNone) << c.name;
    EXPECT_EQ(read.content, c.content) << c.name;
  }
  const std::string absolute = (root_ / "README.md").string();
  EXPECT_EQ(read_through(files_, absolute).content, "README.md");
}

TEST_F(HostFilesTest, OpenRefusesWhatIsNotARegularFileWithoutBlocking) {
  make_mixed_directory();
  make_socket("socket.ans");
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. If open took
  // that path, directly or through this link, the test would hang instead of failing.
  fs::create_symlink("pipe.ans", "to pipe.ans");
  std::uint16_t handle = 0;
  // A missing last part gives kFileNotFound and a missing or unusable directory part
  // kPathNotFound. Something that exists but is no regular file gives kAccessDenied, also when
  // reached through a link.
  const struct {
    const char* name;
    DosError error;
  } cases[] = {
      {"missing.ans", dos_error::kFileNotFound},
      {"dangling.ans", dos_error::kFileNotFound},
      {"missing\\file.ans", dos_error::kPathNotFound},
      {"README.MD\\file.ans", dos_error::kPathNotFound},
      {"C:README.MD", dos_error::kPathNotFound},
      {"", dos_error::kFileNotFound},
      {"pictures\\", dos_error::kFileNotFound},
      {"pictures", dos_error::kAccessDenied},
      {".", dos_error::kAccessDenied},
      {"pipe.ans", dos_error::kAccessDenied},
      {"to pipe.ans", dos_error::kAccessDenied},
      {"socket.ans", dos_error::kAccessDenied},
      {"/dev/null", dos_error::kAccessDenied},
  };
  for (const auto& c : cases)
    EXPECT_EQ(files_.open(c.name, kReadAccess, handle), c.error) << c.name;
  // In DOS, 1 asks for writing and 2 for both reading and writing. README.MD opens for reading in
  // other tests, so it is the mode alone that is refused.
  EXPECT_EQ(files_.open("README.MD", 1, handle), dos_error::kInvalidAccess);
  EXPECT_EQ(files_.open("README.MD", 2, handle), dos_error::kInvalidAccess);
}

TEST_F(HostFilesTest, AnUnreadableFileIsListedButDoesNotOpen) {
  write("secret.ans", "hidden away");
  fs::permissions("secret.ans", fs::perms::none);
  fs::permissions(root_, fs::perms::all);
  // Listing takes no right to read the file itself, so mode 0 does not hide it.
  EXPECT_EQ(names_found(files_, "*.*", 0), (std::vector<std::string>{"SECRET.ANS"}));
  // The child inherits the current directory, so the same mask finds the file there. 98 tells a
  // failed search from an error code of open.
  const std::optional<int> error = as_ordinary_user([] {
    HostFiles files;
    if (files.find_first("*.*", 0) != dos_error::kNone) return 98;
    std::uint16_t handle = 0;
    return static_cast<int>(files.open(files.transfer_area().name.data(), kReadAccess, handle));
  });
  if (!error) GTEST_SKIP() << "no user whom permission bits stop";
  EXPECT_EQ(*error, dos_error::kAccessDenied);
}

TEST_F(HostFilesTest, HandlesAreCheckedAndLimited) {
  write("art.ans", "abc");
  std::uint8_t byte = 0;
  // Starts at a value other than 0 to show that a failed read resets the count, so a caller
  // looking only at `got` sees no bytes.
  std::uint16_t got = 7;
  EXPECT_EQ(files_.read(5, &byte, 1, got), dos_error::kInvalidHandle);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(files_.close(0), dos_error::kInvalidHandle);
  // Filled by opening the same file until open refuses. The limit itself is not written down here,
  // only that reaching it gives kTooManyOpenFiles.
  std::vector<std::uint16_t> handles;
  std::uint16_t handle = 0;
  while (files_.open("ART.ANS", kReadAccess, handle) == dos_error::kNone) handles.push_back(handle);
  EXPECT_EQ(files_.open("ART.ANS", kReadAccess, handle), dos_error::kTooManyOpenFiles);
  // A set drops duplicates, so equal sizes mean that no handle was given out twice while still
  // open.
  EXPECT_EQ(std::set<std::uint16_t>(handles.begin(), handles.end()).size(), handles.size());
  // Fatal, because the lines below index handles[1].
  ASSERT_GE(handles.size(), 2u);
  EXPECT_EQ(files_.close(handles[1]), dos_error::kNone);
  EXPECT_EQ(files_.close(handles[1]), dos_error::kInvalidHandle);
  EXPECT_EQ(files_.read(handles[1], &byte, 1, got), dos_error::kInvalidHandle);
  // The table was full before the close, so the handle just freed is the one left to give out. The
  // read after it must deliver the first byte, which shows that a reused handle starts at the
  // beginning of the file.
  EXPECT_EQ(files_.open("ART.ANS", kReadAccess, handle), dos_error::kNone);
  EXPECT_EQ(handle, handles[1]) << "the freed handle is given out again";
  EXPECT_EQ(files_.read(handle, &byte, 1, got), dos_error::kNone);
  EXPECT_EQ(byte, 'a');
}

TEST_F(HostFilesTest, ANameWithInvalidUtf8IsListedAndOpens) {
  // The bytes ff and fe cannot occur in valid UTF-8. Each turns into an underscore and the space
  // is dropped, giving __ART~1. In the next name the two bytes of one accented letter become a
  // single underscore, giving CAF_~1.
  write_named("\xff\xfe art.ans");
  write_named("caf\xc3\xa9.ans");
  const std::vector<std::string> listed = names_found(files_, "*.*", 0);
  EXPECT_EQ(listed, (std::vector<std::string>{"CAF_~1.ANS", "__ART~1.ANS"}));
  EXPECT_EQ(read_through(files_, "__ART~1.ANS").content, "\xff\xfe art.ans");
  EXPECT_EQ(read_through(files_, "CAF_~1.ANS").content, "caf\xc3\xa9.ans");
}

TEST_F(HostFilesTest, AChosenAliasKeepsMeaningTheListedFile) {
  write_named("long name one.ans");
  write_named("long name two.ans");
  // This search settles what the two aliases mean for files_. The steps up to the next search rely
  // on it, so their order matters.
  EXPECT_EQ(names_found(files_, "*.*", 0),
            (std::vector<std::string>{"LONGNA~1.ANS", "LONGNA~2.ANS"}));
  fs::remove("long name one.ans");
  EXPECT_EQ(read_through(files_, "LONGNA~1.ANS").error, dos_error::kFileNotFound)
      << "the deleted file is gone; its alias must not reach the other one";
  EXPECT_EQ(read_through(files_, "LONGNA~2.ANS").content, "long name two.ans");
  // A new search numbers the aliases afresh: the remaining file moves from ~2 to ~1, and the same
  // alias that was refused above now opens it.
  EXPECT_EQ(names_found(files_, "*.*", 0), (std::vector<std::string>{"LONGNA~1.ANS"}));
  EXPECT_EQ(read_through(files_, "LONGNA~1.ANS").content, "long name two.ans");
  // This object has made no search, so it has no earlier meaning of the alias to keep.
  HostFiles fresh;
  EXPECT_EQ(read_through(fresh, "LONGNA~1.ANS").content, "long name two.ans")
      << "without a search, the directory as it is now";
}

TEST_F(HostFilesTest, AListingStaysCurrentOnlyWhileItsDirectoryIsUnchanged) {
  // Taken before the write, so the time measured below covers both the change and the reading.
  const auto before_change = std::chrono::steady_clock::now();
  write_named("first.ans");
  const UniqueFd here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const auto just_changed = DirectoryListing::read(here.get());
  // Only when the change and the reading came close together, as they do unless the machine
  // held the test up for longer than a file system's time stamps can lag.
  if (std::chrono::steady_clock::now() - before_change < std::chrono::milliseconds(25)) {
    EXPECT_FALSE(just_changed->still_current(here.get()))
        << "read right after a change, which a later one could share a timestamp with";
  }
  // Longer than time stamps can lag: a load on the machine only makes it longer.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  // Read once the last change is well in the past, so a later change must get a different time
  // stamp and the listing can be told to be current.
  const auto settled = DirectoryListing::read(here.get());
  EXPECT_TRUE(settled->still_current(here.get()));
  write_named("second.ans");
  EXPECT_FALSE(settled->still_current(here.get()));
  fs::create_directory("other");
  const UniqueFd other(::open("other", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A listing answers for the directory it was read from, not for another one.
  EXPECT_FALSE(settled->still_current(other.get()));
}

TEST_F(HostFilesTest, EachSearchSeesTheDirectoryAsItIsNow) {
  write_named("first.ans");
  EXPECT_EQ(names_found(files_, "*.*", 0), (std::vector<std::string>{"FIRST.ANS"}));
  // Follows the search at once, so the change may share a time stamp with what that search saw.
  // The new file has to turn up all the same.
  write_named("second.ans");
  EXPECT_EQ(names_found(files_, "*.*", 0), (std::vector<std::string>{"FIRST.ANS", "SECOND.ANS"}));
  // After this pause a listing can count as current, as the test above shows. The next search must
  // give the same names, and the one after the removal must still notice the change.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(names_found(files_, "*.*", 0), (std::vector<std::string>{"FIRST.ANS", "SECOND.ANS"}));
  fs::remove("first.ans");
  EXPECT_EQ(names_found(files_, "*.*", 0), (std::vector<std::string>{"SECOND.ANS"}));
}

TEST_F(HostFilesTest, AliasesDependOnlyOnTheDirectorysNames) {
  // Chosen to collide: four of the five begin with the same letters once case, spaces and dashes
  // are set aside. ALPHALONG has nine characters, one more than a DOS name holds, so it needs a
  // made-up alias too.
  const std::vector<std::string> names = {"zeta long.ans", "alpha long.ans", "ALPHALONG.ANS",
                                          "alpha-long.ans", "Alpha Long.ans"};
  fs::create_directory("forward");
  fs::create_directory("backward");
  for (auto name = names.begin(); name != names.end(); ++name) write("forward/" + *name, "");
  // The same names in reverse order. A numbering that followed creation or the order the file
  // system returns could differ between the two directories.
  for (auto name = names.rbegin(); name != names.rend(); ++name) write("backward/" + *name, "");
  const std::vector<std::string> listed = names_found(files_, "forward\\*.*", 0);
  EXPECT_EQ(listed, names_found(files_, "backward\\*.*", 0));
  // Five names must give five different aliases, otherwise one of the files could not be reached
  // by its listed name.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), names.size());
}

TEST_F(HostFilesTest, AFileThatShrinksOrVanishesWhileReadEndsQuietly) {
  write("shrink.ans", std::string(200'000, 'x'));
  write("vanish.ans", "still here");
  std::uint16_t shrinking = 0;
  std::uint16_t vanishing = 0;
  ASSERT_EQ(files_.open("SHRINK.ANS", kReadAccess, shrinking), dos_error::kNone);
  ASSERT_EQ(files_.open("VANISH.ANS", kReadAccess, vanishing), dos_error::kNone);
  std::uint8_t byte = 0;
  std::uint16_t got = 0;
  // Reads one byte before the file is cut, so the reader is already under way when the size it
  // started with stops being true.
  ASSERT_EQ(files_.read(shrinking, &byte, 1, got), dos_error::kNone);
  fs::resize_file("shrink.ans", 10);
  fs::remove("vanish.ans");
  // Counts the byte already read above.
  std::size_t total = 1;
  while (files_.read(shrinking, &byte, 1, got) == dos_error::kNone && got == 1) ++total;
  // An upper bound instead of exactly 10, because bytes read ahead before the cut may still be
  // handed out.
  EXPECT_LT(total, 200'000u);
  EXPECT_EQ(read_through(files_, "VANISH.ANS").error, dos_error::kFileNotFound);
  std::string rest;
  while (files_.read(vanishing, &byte, 1, got) == dos_error::kNone && got == 1) rest += byte;
  // Removing a file takes away its name, but the content lasts as long as a descriptor is open.
  // The old handle reads on while a new open finds nothing.
  EXPECT_EQ(rest, "still here");
}

TEST_F(HostFilesTest, AFileEndsWhereItsTrailerBeginsAndTheHandleSaysWhatItHeld) {
  // Longer than the read-ahead, so the reads stop at the trailer after a refill.
  const std::string picture(100'000, 'p');
  test::SauceFields fields;
  fields.title = "Long picture";
  // Has to agree with the single remark put in the comment block below.
  fields.comment_lines = 1;
  write("long.ans",
        picture + "\x1a" + test::comment_block({"a remark"}) + test::sauce_record(fields));
  write("plain.ans", "no trailer");
  EXPECT_EQ(read_through(files_, "LONG.ANS").content, picture);
  EXPECT_EQ(read_through(files_, "PLAIN.ANS").content, "no trailer");

  std::uint16_t handle = 0;
  ASSERT_EQ(files_.open("LONG.ANS", kReadAccess, handle), dos_error::kNone);
  const SauceInfo* info = files_.sauce_of(handle);
  ASSERT_NE(info, nullptr);
  // Compares just the 12 characters of "Long picture", not the whole title field.
  EXPECT_EQ(std::string(info->record.title.begin(), info->record.title.begin() + 12),
            "Long picture");
  ASSERT_EQ(info->comments.size(), 1u);
  EXPECT_EQ(info->comments[0][0], 'a');
  // Reads of many bytes end there too.
  std::vector<std::uint8_t> buffer(60'000);
  // The count has 16 bits, so one read can report at most 65,535 bytes. Asking for 60,000 at a
  // time, the 100,000 bytes of the picture take at least two reads.
  std::uint16_t got = 0;
  std::size_t total = 0;
  while (files_.read(handle, buffer.data(), 60'000, got) == dos_error::kNone && got > 0) {
    total += got;
  }
  EXPECT_EQ(total, picture.size());
  ASSERT_EQ(files_.close(handle), dos_error::kNone);
  EXPECT_EQ(files_.sauce_of(handle), nullptr) << "a closed handle has no trailer";

  ASSERT_EQ(files_.open("PLAIN.ANS", kReadAccess, handle), dos_error::kNone);
  // An open handle gives null as well when its file has no trailer, so null alone does not tell
  // whether the handle is valid.
  EXPECT_EQ(files_.sauce_of(handle), nullptr);
  files_.close(handle);
}

// DOS's text convention: a Ctrl-Z ends the text, in the first read-ahead or a later one.
TEST_F(HostFilesTest, AFileEndsAtItsFirstCtrlZ) {
  const std::string picture(100'000, 'p');
  // There is no trailer here, so the Ctrl-Z alone must end the text. It stands behind 100,000
  // bytes, beyond the first read-ahead; in the second file it is the third byte, and the 70,000
  // after it must not appear.
  write("credits.ans", picture + "\x1a" + "hidden credits\x1a");
  write("short.ans", "ab\x1a" + std::string(70'000, 'c'));
  EXPECT_EQ(read_through(files_, "CREDITS.ANS").content, picture);
  EXPECT_EQ(read_through(files_, "SHORT.ANS").content, "ab");
}

TEST_F(HostFilesTest, TheTrailerOfAFileBeyondFourGigabytesIsFound) {
  // 5,368,709,127 bytes. Cut to 32 bits this would be 1,073,741,831, and a search for the record
  // there would find only zeros.
  constexpr std::uint64_t kSize = (5ULL << 30) + 7;
  test::SauceFields fields;
  fields.title = "Far away";
  const std::string record = test::sauce_record(fields);
  {
    const int fd = ::open("huge.ans", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Sparse: only the first bytes and the record take room.
    if (::ftruncate(fd, static_cast<off_t>(kSize)) != 0) {
      ::close(fd);
      GTEST_SKIP() << "this file system holds no 5 GB file";
    }
    ASSERT_EQ(::pwrite(fd, "start", 5, 0), 5);
    // Written so that its last byte is the last of the file, as a SAUCE record is looked for at
    // the very end.
    ASSERT_EQ(::pwrite(fd, record.data(), record.size(), static_cast<off_t>(kSize - record.size())),
              static_cast<ssize_t>(record.size()));
    ::close(fd);
  }
  std::uint16_t handle = 0;
  ASSERT_EQ(files_.open("HUGE.ANS", kReadAccess, handle), dos_error::kNone);
  const SauceInfo* info = files_.sauce_of(handle);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::string(info->record.title.begin(), info->record.title.begin() + 8), "Far away");
  std::uint8_t first[5] = {};
  std::uint16_t got = 0;
  // Finding the record far away must not move the read position: the first read still starts at
  // byte 0.
  EXPECT_EQ(files_.read(handle, first, 5, got), dos_error::kNone);
  EXPECT_EQ(std::string(first, first + got), "start");
  files_.close(handle);
}

TEST_F(HostFilesTest, ListingAndReadingNeverWriteToTheDirectory) {
  make_mixed_directory();
  write_named("pictures/inner.ans");
  // Non-blocking, so that reading the queue below returns at once when there are no events;
  // otherwise a passing test would wait forever. The watches are set after the files are made, so
  // the setup does not count.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Leaves out opening, reading and closing without a write, which the calls below are bound to
  // cause.
  constexpr std::uint32_t kWrites = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF;
  ASSERT_GE(::inotify_add_watch(watch, ".", kWrites), 0);
  // A watch covers the entries directly in a directory but not those further down, so the
  // subdirectory needs its own.
  ASSERT_GE(::inotify_add_watch(watch, "pictures", kWrites), 0);
  for (const std::string& name : names_found(files_, "*.*", 0)) read_through(files_, name);
  names_found(files_, "*.*", dos_attr::kDirectory | dos_attr::kHidden);
  read_through(files_, "PICTURES/INNER.ANS");
  read_through(files_, "pipe.ans");
  read_through(files_, "missing.ans");
  alignas(inotify_event) char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "an event came: something was written";
  // A failed read alone could have another cause. EAGAIN says that the queue was empty.
  EXPECT_EQ(errno, EAGAIN);
  ::close(watch);
}

}  // namespace
}  // namespace kib
