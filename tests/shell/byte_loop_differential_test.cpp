// SPDX-License-Identifier: MIT
// The byte loop as built against the same loop with every shortcut off, on generated streams:
// the page, the scroll-back block, every state field and the counts of reads and polls must
// agree after every file. The same holds for the files served through TranslatingFiles, which
// passes ANSI files through untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/translate/translating_files.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace kib {
namespace {

// One file, "0", "1", ..., served through read-aheads of the sizes given, in turn, so that
// tokens are cut at every place; a read past `fail_after` bytes fails.
class ChunkedFiles final : public DosFiles {
 public:
  struct File {
    std::string content;
    std::size_t fail_after = std::string::npos;
  };
  ChunkedFiles(std::vector<File> files, std::vector<std::size_t> chunks)
      : files_(std::move(files)), chunks_(std::move(chunks)) {}

  // The name is read as a decimal index into files_, and the handle is always kHandle, so one file
  // is open at a time. next_chunk_ is not reset here, so each file goes on in the chunk sizes
  // where the last one stopped.
  DosError open(const char* name, std::uint8_t, std::uint16_t& handle) override {
    const std::size_t index = std::strtoul(name, nullptr, 10);
    if (index >= files_.size()) return dos_error::kFileNotFound;
    // The pointer stays good because files_ is not changed after construction.
    open_ = &files_[index];
    position_ = 0;
    handle = kHandle;
    offer_next_chunk();  // a service may have bytes ready before the first read
    return dos_error::kNone;
  }
  const SauceInfo* sauce_of(std::uint16_t) const override { return nullptr; }
  void read_past_text_end(std::uint16_t) override {}  // these files have no text end
  std::string_view name_of(std::uint16_t handle) const override {
    return open_ != nullptr && handle == kHandle ? "CHUNKED.ANS" : "";
  }
  DosError close(std::uint16_t handle) override {
    // Taken back before open_ is cleared, so that no offered bytes of this file stay on offer once
    // the handle is closed.
    reclaim_read_ahead(handle);
    open_ = nullptr;
    return dos_error::kNone;
  }
  TransferArea& transfer_area() override { return area_; }
  DosError find_first(const char*, std::uint16_t) override { return dos_error::kNoMoreFiles; }
  DosError find_next() override { return dos_error::kNoMoreFiles; }

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override {
    got = 0;
    // Counted before any check, so a read that fails counts as well.
    count_uncached_read();
    if (open_ == nullptr || handle != kHandle) return dos_error::kInvalidHandle;
    const auto* data = reinterpret_cast<const std::uint8_t*>(open_->content.data());
    // Offering a chunk does not move position_; only here does it catch up with the bytes the
    // reader took from the chunk. This has to come before the fail_after test and the copy, or
    // bytes already taken would be served again.
    if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) position_ = stopped - data;
    const std::size_t readable = std::min(open_->content.size(), open_->fail_after);
    // With 100 bytes and fail_after 50, reads deliver bytes 0 to 49 and the next one fails. With
    // fail_after left at npos this is never true, and a read at the end succeeds with got at 0.
    if (position_ >= open_->fail_after) return dos_error::kReadFault;
    const std::size_t end = std::min(readable, position_ + count);
    std::memcpy(buffer, data + position_, end - position_);
    got = static_cast<std::uint16_t>(end - position_);
    position_ = end;
    offer_next_chunk();
    return dos_error::kNone;
  }

 private:
  void offer_next_chunk() {
    const auto* data = reinterpret_cast<const std::uint8_t*>(open_->content.data());
    const std::size_t readable = std::min(open_->content.size(), open_->fail_after);
    // chunks_ must not be empty, as its size is the divisor. With 10 bytes, position_ 8 and a
    // chunk of 5, the end is 10 and two bytes are offered; at the end of the data the chunk size
    // is used up but nothing is offered.
    const std::size_t end = std::min(readable, position_ + chunks_[next_chunk_++ % chunks_.size()]);
    if (position_ < end) offer_read_ahead(kHandle, data + position_, data + end);
  }

  static constexpr std::uint16_t kHandle = 5;
  std::vector<File> files_;
  std::vector<std::size_t> chunks_;
  std::size_t next_chunk_ = 0;
  File* open_ = nullptr;
  std::size_t position_ = 0;
  TransferArea area_;
};

// The machine's keyboard, promising "no key" for the next so many polls in turn after each
// question it passes on, and counting every poll.
class CountingKeyboard final : public Keyboard {
 public:
  CountingKeyboard(Keyboard& inner, std::vector<int> quiet_runs)
      : inner_(inner), quiet_runs_(std::move(quiet_runs)) {}

  std::uint64_t polls() const {
    // Polls answered from a promise never reach ask_key_waiting, so they are worked out as the
    // promised ones less those still unused. One question that granted 5, with 2 left, makes 1 + 5
    // - 2 = 4 polls.
    return asks_ + granted_ - static_cast<std::uint64_t>(quiet_polls());
  }

  KeyWord read_key() override { return inner_.read_key(); }
  bool store_key(KeyWord key) override { return inner_.store_key(key); }
  bool enhanced_key_waiting() override { return inner_.enhanced_key_waiting(); }
  KeyWord enhanced_read_key() override { return inner_.enhanced_read_key(); }

 protected:
  bool ask_key_waiting() override {
    ++asks_;
    const bool waiting = inner_.key_waiting();
    // A run of 0 promises nothing, so the next poll asks again. quiet_runs_ must not be empty, as
    // its size is the divisor.
    const int quiet = quiet_runs_[next_run_++ % quiet_runs_.size()];
    granted_ += static_cast<std::uint64_t>(quiet);
    answer_no_key_for(quiet);
    return waiting;
  }

 private:
  Keyboard& inner_;
  std::vector<int> quiet_runs_;
  std::size_t next_run_ = 0;
  std::uint64_t asks_ = 0;
  std::uint64_t granted_ = 0;
};

// chunks and quiet_runs need at least one entry each, since both are cycled through by remainder.
// Each entry of keys_after_reads is a count of reads after which a Down key is pressed.
struct Drawings {
  std::vector<ChunkedFiles::File> files;
  std::vector<std::size_t> chunks;
  std::vector<int> quiet_runs;
  std::int16_t page_pause = 0;
  std::int16_t display_speed = 0;
  std::int32_t scrollback_size = 0;  // 0: as acquired
  std::vector<std::uint64_t> keys_after_reads;
};

// The setup's files, served as they are or through the translating service.
std::unique_ptr<DosFiles> served_files(const Drawings& setup, bool translated) {
  // The vectors are copied, so two Runs made from one setup keep their own positions and chunk
  // counters.
  auto chunked = std::make_unique<ChunkedFiles>(setup.files, setup.chunks);
  if (!translated) return chunked;
  return std::make_unique<TranslatingFiles>(std::move(chunked));
}

// One program drawing every file of the setup in turn, with or without the shortcuts.
class Run {
 public:
  Run(const Drawings& setup, bool shortcuts, bool translated = false)
      : machine_({}, served_files(setup, translated)),
        keyboard_(machine_, setup.quiet_runs),
        console_{machine_,         keyboard_, machine_, machine_.files(),
                 machine_.arena(), machine_,  machine_},
        program_(std::make_unique<Program>(console_)),
        shortcuts_(shortcuts) {
    acquire_scrollback(*program_);
    // Set after acquire_scrollback, so that the setup's size replaces the acquired one.
    if (setup.scrollback_size != 0) program_->render.ScrollbackSize = setup.scrollback_size;
    program_->render.PagePause = setup.page_pause;
    program_->render.DisplaySpeed = setup.display_speed;
    for (std::uint64_t reads : setup.keys_after_reads)
      machine_.press_after_reads(reads, keys::kDown);
    // A stock of spaces for the times the drawing waits for a key. state() reports how many idle
    // steps are left, so both runs must also have waited equally often.
    for (int n = 0; n < 1000; ++n) machine_.when_idle_press(' ');
  }

  // The file's number becomes its name, which ChunkedFiles::open turns back into an index. Program
  // is not made anew between files, so cursor, colours and scroll-back carry over from one drawing
  // to the next.
  DrawingEnd draw(std::size_t file) {
    set_text(program_->shell.FileName, std::to_string(file));
    const DrawingEnd end = shortcuts_ ? draw_file<true>(*program_) : draw_file<false>(*program_);
    close_view_file(*program_);
    return end;
  }

  // Everything the drawing may have changed, as text, so a difference reads as one.
  std::string state() {
    const RenderState& rs = program_->render;
    const EscapeState& es = program_->escape;
    const ShellState& sh = program_->shell;
    std::string s;
    const auto field = [&s](const char* name, long long value) {
      // The inner brackets make a std::string first; without them name + "=" would add two
      // pointers and not compile.
      s += name + ("=" + std::to_string(value)) + " ";
    };
    field("row", rs.CursorRow), field("col", rs.CursorCol), field("attr", rs.TextAttr);
    field("char", rs.CurChar), field("status", rs.FileStatus), field("pause", rs.PagePause);
    field("speed", rs.DisplaySpeed), field("block", rs.ScrollbackBuffer);
    field("size", rs.ScrollbackSize), field("pos", rs.ScrollbackPos);
    field("used", rs.ScrollbackUsed), field("lines", rs.PageLineCount);
    // The bound is inclusive, so the entry at index kEscParamSlots is compared too.
    for (int k = 0; k <= kEscParamSlots; ++k) field("param", es.EscParams[k]);
    field("count", es.EscParamCount), field("fore", es.AttrFore), field("back", es.AttrBack);
    field("bright", es.AttrBright), field("blink", es.AttrBlink);
    field("saved_row", es.SavedRow), field("saved_col", es.SavedCol);
    field("fg_rgb", static_cast<long long>(es.TruePair.fg));
    field("bg_rgb", static_cast<long long>(es.TruePair.bg));
    // An empty key is shown as -1 whatever its code holds, so a leftover code cannot make two
    // empty keys differ.
    field("view_key", sh.ViewKey.empty ? -1 : sh.ViewKey.code);
    field("wait_key", sh.WaitKey.empty ? -1 : sh.WaitKey.code);
    field("extended", sh.ExtendedKey), field("open", program_->ViewFile.open);
    field("reads", static_cast<long long>(machine_.files().reads_served()));
    field("polls", static_cast<long long>(keyboard_.polls()));
    field("keys", static_cast<long long>(machine_.keys_buffered()));
    field("idle", static_cast<long long>(machine_.idle_steps_left()));
    field("ticks", machine_.ticks());
    for (std::uint16_t slot : program_->line_stage) s += std::to_string(slot) + ",";
    return s;
  }
  std::vector<std::uint8_t> page() { return {machine_.page().begin(), machine_.page().end()}; }
  // The colour plane and the stored rows' colours, as one list of numbers.
  std::vector<OwnColour> colours() {
    // Foreground and background alternate, the plane's cells first. In that part index 321 is the
    // background of cell 160, which helps to place a reported difference.
    std::vector<OwnColour> all;
    const ColourPlane& plane = machine_.colour_plane();
    for (int cell = 0; cell < kClassicShape.cells(); ++cell) {
      all.push_back(plane.at(cell).fg);
      all.push_back(plane.at(cell).bg);
    }
    for (const ColourRow& row : program_->stored_colours) {
      for (const ColourPair pair : row) {
        all.push_back(pair.fg);
        all.push_back(pair.bg);
      }
    }
    return all;
  }
  std::vector<std::uint8_t> block() {
    const std::span<std::uint8_t> b = machine_.arena().block(program_->render.ScrollbackBuffer);
    return {b.begin(), b.end()};
  }

 private:
  // The order of these members matters: keyboard_ refers to machine_, console_ is built from both,
  // and program_ from console_. They are destroyed in reverse, so program_ goes while the machine
  // is still there.
  MemoryConsole machine_;
  CountingKeyboard keyboard_;
  Console console_;
  std::unique_ptr<Program> program_;
  bool shortcuts_;
};

// Streams of every token the loop meets, in every order, with the fall-back cases among them.
class StreamMaker {
 public:
  explicit StreamMaker(std::uint32_t seed) : random_(seed) {}

  std::string stream(std::size_t tokens) {
    std::string s;
    for (std::size_t n = 0; n < tokens; ++n) s += token();
    return s;
  }

 private:
  // Gives 0 to below - 1, so below must be at least 1. Every choice draws from the one generator,
  // so an added or removed call changes all that follows it in the streams of every seed.
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  std::string number() {
    switch (pick(8)) {
      case 0:
        return "";
      case 1:
        return std::to_string(30 + pick(18));
      case 2:
        // The last part is not padded: 2 and 7 give 200007, 0 and 7 give 000007. The largest,
        // 2000099999, is far past 16 bits but still fits a signed 32-bit number.
        return std::to_string(pick(3)) + "0000" + std::to_string(pick(100000));  // wraps
      case 3:
        // For example 65567 is 65536 + 31, so its low byte is 31.
        return std::to_string(65536 + pick(300));  // low byte a known value
      case 4:
        return "00" + std::to_string(pick(8));
      default:
        return std::to_string(pick(90));
    }
  }
  std::string sequence() {
    std::string s = "\x1b[";
    if (pick(12) == 0) s += "<=>?"[pick(4)];
    // One sequence in ten has 14 to 18 parameters, the others at most three.
    const int params = pick(10) == 0 ? 14 + pick(5) : pick(4);
    for (int k = 0; k < params; ++k) s += (k ? ";" : "") + number();
    // The repeated m makes colour changes more frequent than other commands. The last characters
    // do not end a sequence normally: a space, a question mark, ESC, a carriage return and 0x1A
    // break it off or run it into the next token.
    static const char kEnds[] = "HfABCDsuJKmmmmmmhlMa ?\x1b\r\x1a";
    s += kEnds[pick(sizeof kEnds - 1)];
    return s;
  }
  // ESC "]", a body with ESC pairs and line ends in it, and an end (or none: it runs on).
  std::string os_string() {
    std::string s = "\x1b]8;;";
    // The body may hold a BEL of its own, so the string can end early and leave the rest, with the
    // chosen end, to be read as ordinary bytes.
    for (int n = pick(30); n > 0; --n) s += "ab;:/\x1b\r\n\x07"[pick(9)];
    static const char* const kEnds[] = {"\x07", "\x1b\\", "\x1b\\", ""};
    return s + kEnds[pick(4)];
  }
  // A true colour whole or cut short, among classic values, or PabloDraw's "t".
  std::string true_colour() {
    // Values above 255 are wanted here: 40000 one time in four, and otherwise up to 299.
    const std::string component = std::to_string(pick(4) == 0 ? 40000 : pick(300));
    std::string s = "\x1b[";
    if (pick(3) == 0) s += std::to_string(pick(50)) + ";";
    if (pick(5) == 0)
      return s + std::to_string(pick(3)) + ";" + component + ";9;" + component + "t";
    s += pick(2) ? "38;" : "48;";
    switch (pick(4)) {
      case 0:
        s += "5;" + std::to_string(pick(260));
        break;
      case 1:
        s += "2;" + component;  // cut short
        break;
      default:
        s += "2;" + component + ";" + std::to_string(pick(256)) + ";" + component;
    }
    // After a colour cut short this value falls where its second component would be, as in
    // 38;2;120;31m.
    if (pick(2)) s += ";" + std::to_string(pick(110));
    return s + "m";
  }
  std::string token() {
    switch (pick(19)) {
      case 0:
        return "\r\n";
      case 1:
        return std::string(1, "\r\x1a\x1a\n\x1b"[pick(5)]);
      case 2:
        return std::string("\x1b") + static_cast<char>(pick(256));
      case 3:
        return "\x1b\x1b[";
      case 4:
        // A run of 60 to 179 equal bytes, long enough to pass the end of an 80-column row, and at
        // times of two.
        return std::string(static_cast<std::size_t>(60 + pick(120)),
                           static_cast<char>(0xB0 + pick(4)));
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
        return sequence();
      case 10:
        // Rows 20 to 29 and columns 75 to 84 lie around the bottom right corner of a page of 25
        // rows by 80 columns, some of them beyond it.
        return "\x1b[" + std::to_string(20 + pick(10)) + ";" + std::to_string(75 + pick(10)) + "H";
      case 11:
        return os_string();
      case 12:
      case 13:
        return true_colour();
      default: {
        std::string run;
        for (int n = 1 + pick(12); n > 0; --n) run += static_cast<char>(32 + pick(224));
        return run;
      }
    }
  }

  std::mt19937 random_;
};

// ASSERT_EQ returns from this function only, so after a difference the seed's later files are
// skipped, as they would start from unequal states, while the calling test goes on to the next
// seed.
void expect_same(const Drawings& setup, const std::string& what, Run& built, Run& plain) {
  for (std::size_t file = 0; file < setup.files.size(); ++file) {
    const DrawingEnd built_end = built.draw(file);
    ASSERT_EQ(built_end, plain.draw(file)) << what << ", file " << file;
    ASSERT_EQ(built.state(), plain.state()) << what << ", file " << file;
    ASSERT_EQ(built.page(), plain.page()) << what << ", file " << file;
    ASSERT_EQ(built.colours(), plain.colours()) << what << ", file " << file;
    ASSERT_EQ(built.block(), plain.block()) << what << ", file " << file;
  }
}

// The setup of one seed: three files, read-aheads of varied sizes, a failing read, keys.
Drawings setup_of_seed(std::uint32_t seed) {
  const std::vector<std::vector<std::size_t>> chunk_sets = {
      {65536}, {1}, {2, 3, 5, 7}, {61, 16, 1, 200}, {4096, 9}};
  const std::vector<std::vector<int>> quiet_sets = {{5000}, {0}, {63}, {1, 0, 5, 40, 2}, {7}};
  StreamMaker maker(seed);
  Drawings setup;
  for (int file = 0; file < 3; ++file) {
    ChunkedFiles::File f{maker.stream(40 + seed * 3)};
    // Every ninth seed has its second file fail halfway, so the third is drawn after a failed one.
    if (seed % 9 == 0 && file == 1) f.fail_after = f.content.size() / 2;
    setup.files.push_back(std::move(f));
  }
  setup.chunks = chunk_sets[seed % chunk_sets.size()];
  // Dividing by 5 first keeps this choice apart from the chunk set: any 25 seeds in a row meet all
  // 25 pairs. Seed 7 takes chunks {2, 3, 5, 7} and quiet run {0}.
  setup.quiet_runs = quiet_sets[(seed / 5) % quiet_sets.size()];
  setup.page_pause = seed % 4 == 1;
  setup.display_speed = seed % 7 == 3;
  // 2047 bytes is 12 rows of 160 bytes and 127 over, so the block does not end on a row boundary.
  setup.scrollback_size = seed % 6 == 2 ? 2047 : 0;
  if (seed % 3 == 1) {
    // Seed 1 presses after 21, 119, 217 reads and so on; higher seeds start later and press less
    // often.
    for (std::uint64_t reads = 20 + seed; reads < 3000; reads += 97 + seed) {
      setup.keys_after_reads.push_back(reads);
    }
  }
  return setup;
}

TEST(ByteLoopDifferential, ShortcutsChangeNothing) {
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    const Drawings setup = setup_of_seed(seed);
    // The kib:: is needed: the test body is a member of a class derived from testing::Test, whose
    // own Run would be found first.
    kib::Run built(setup, true);
    kib::Run plain(setup, false);
    expect_same(setup, "seed " + std::to_string(seed), built, plain);
  }
}

TEST(ByteLoopDifferential, AnAnsiFileThroughTheTranslatingServiceDrawsAsWithout) {
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    const Drawings setup = setup_of_seed(seed);
    // Both runs have the shortcuts on, so the file service is the only thing that differs.
    kib::Run translated(setup, true, true);
    kib::Run direct(setup, true);
    expect_same(setup, "seed " + std::to_string(seed), translated, direct);
  }
}

}  // namespace
}  // namespace kib
