// SPDX-License-Identifier: MIT
// kibview --window on a display of its own (Xvfb, without a window manager): keys and clicks
// sent by xdotool, the window's pixels captured by the X server (ImageMagick's import) and
// compared with kibrender --png --page's of the same file at the same scale, its state as SDL has
// it read from the file KIBVIEW_WINDOW_STATE names. Every wait is for a condition.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "support/sauce_bytes.h"

namespace kib::e2e {
namespace {

using namespace std::chrono_literals;

// The desktop's libraries that SDL loads (D-Bus, the GL driver) keep memory to the end of the
// process: in a sanitizer build the window program runs without leak checking, which the
// window console's own tests keep; every other check stays on.
constexpr const char* kSanitizerOptions = "detect_leaks=0";

// Polls `done` until it holds or `limit` has passed.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool on_path(const std::string& tool) {
  return run_command("command -v " + tool + " >/dev/null").status == 0;
}

// Standard output of `command`, its standard error left out; commands that speak to the
// display are given a time limit, so that a stuck one cannot hold the test.
std::string output_of(const std::string& command) {
  return run_command("{ timeout 20 " + command + " 2>/dev/null; }").output;
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

// A binary PPM (P6, maxval 255), as ImageMagick writes one.
Image read_ppm(const std::string& bytes) {
  Image image;
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> image.width >> image.height >> maxval;
  if (magic != "P6" || maxval != 255) return {};
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return {};
  return image;
}

// How many pixels of `part` differ from those of `whole` from `x`, `y` on.
int pixels_differing(const Image& whole, int x, int y, const Image& part) {
  if (part.width == 0 || x + part.width > whole.width || y + part.height > whole.height) return -1;
  int differing = 0;
  for (int row = 0; row < part.height; ++row) {
    for (int col = 0; col < part.width; ++col) {
      if (!std::equal(part.at(col, row), part.at(col, row) + 3, whole.at(x + col, y + row)))
        ++differing;
    }
  }
  return differing;
}

struct WindowState {
  std::map<std::string, std::string> fields;
  std::string field(const std::string& name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? "" : found->second;
  }
  int number(const std::string& name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? -1 : std::atoi(found->second.c_str());
  }
  // target=x,y,WxH
  std::vector<int> target() const {
    std::vector<int> values;
    const auto found = fields.find("target");
    if (found == fields.end()) return values;
    std::string text = found->second;
    for (char& c : text) c = (c == ',' || c == 'x') ? ' ' : c;
    std::istringstream in(text);
    for (int v = 0; in >> v;) values.push_back(v);
    return values;
  }
};

class WindowE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "xdpyinfo"}) {
      if (!on_path(tool)) missing_ += std::string(missing_.empty() ? "" : ", ") + tool;
    }
    if (missing_.empty()) start_display();
  }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
      server_ = 0;
    }
  }

  void SetUp() override {
    if (!missing_.empty()) {
      // In CI the project's own files install them: there, their absence is a fault.
      if (std::getenv("CI") != nullptr) FAIL() << "missing: " << missing_;
      GTEST_SKIP() << "missing " << missing_ << " (tools/ensure-deps test installs them)";
    }
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }

  void TearDown() override {
    if (viewer_ > 0) {
      ::kill(viewer_, SIGKILL);
      ::waitpid(viewer_, nullptr, 0);
    }
  }

  // Xvfb on a display no one uses: it picks the number itself and says it when ready.
  static void start_display() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    server_ = ::fork();
    if (server_ == 0) {
      ::close(ready[0]);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) return;
    // Named, it may still turn clients away for a moment: it is ready once one is served.
    const std::string display = ":" + number;
    if (wait_until([&] {
          return run_command("timeout 5 xdpyinfo -display " + display + " >/dev/null").status == 0;
        }))
      display_ = display;
  }

  std::string x_tool(const std::string& command) const {
    return output_of("env DISPLAY=" + display_ + " " + command);
  }

  // Starts kibview --window with `args` in `directory`, and waits for its window. A loaded
  // Xvfb has been seen to turn a new client away now and then ("x11 not available"): the
  // viewer is then started once more.
  void start_viewer(const std::vector<std::string>& args, const std::string& directory) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      launch(args, directory);
      if (wait_for_window(directory)) return;
      if (read_file(directory + "/stderr").find("x11 not available") == std::string::npos) break;
      exit_status();
    }
    FAIL() << "no window: " << read_file(directory + "/stderr");
  }

  void launch(const std::vector<std::string>& args, const std::string& directory) {
    state_path_ = directory + "/state";
    viewer_ = ::fork();
    if (viewer_ == 0) {
      ::chdir(directory.c_str());
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, STDIN_FILENO);
      const int out = ::open((directory + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      const int err = ::open((directory + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, STDERR_FILENO);
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::setenv("SDL_VIDEODRIVER", "x11", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::setenv("KIBVIEW_WINDOW_STATE", state_path_.c_str(), 1);
      ::setenv("ASAN_OPTIONS", kSanitizerOptions, 1);
      std::vector<const char*> argv{KIBVIEW_PATH, "--window"};
      for (const std::string& arg : args) argv.push_back(arg.c_str());
      argv.push_back(nullptr);
      ::execv(KIBVIEW_PATH, const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
  }

  // The viewer's window is shown and its state written; false when the viewer ended first or
  // the wait ran out.
  bool wait_for_window(const std::string& directory) {
    return wait_until([&] {
             if (!read_file(directory + "/stderr").empty() &&
                 ::waitpid(viewer_, nullptr, WNOHANG) == viewer_) {
               viewer_ = 0;
               return true;
             }
             window_ = x_tool("xdotool search --onlyvisible --pid " + std::to_string(viewer_));
             window_ = window_.substr(0, window_.find('\n'));
             return !window_.empty() && state().number("scale") > 0;
           }) &&
           viewer_ > 0 && (x_tool("xdotool windowfocus --sync " + window_), true);
  }

  static std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  WindowState state() const {
    WindowState s;
    std::istringstream in(read_file(state_path_));
    for (std::string word; in >> word;) {
      const auto equals = word.find('=');
      if (equals != std::string::npos) s.fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return s;
  }

  void key(const std::string& name) const { x_tool("xdotool key " + name); }

  // Waits until the window shows a picture that two captures in turn agree on, not all black:
  // the program has drawn it and waits. Empty when it never does.
  Image settled_picture() const {
    Image shot;
    const bool settled = wait_until([&] {
      const Image before = shot;
      shot = capture();
      return shot.width > 0 && shot.rgb == before.rgb &&
             std::any_of(shot.rgb.begin(), shot.rgb.end(), [](std::uint8_t v) { return v != 0; });
    });
    return settled ? shot : Image{};
  }

  Image capture() const {
    return read_ppm(x_tool("import -window " + window_ + " -depth 8 ppm:-"));
  }

  // The exit status once the viewer has ended, or -1 when it has not within the limit.
  int exit_status(std::chrono::milliseconds limit = 15s) {
    if (viewer_ <= 0) return -1;
    int status = 0;
    const bool ended =
        wait_until([&] { return ::waitpid(viewer_, &status, WNOHANG) == viewer_; }, limit);
    if (!ended) return -1;
    viewer_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static inline std::string missing_;
  static inline std::string display_;
  static inline pid_t server_ = 0;
  pid_t viewer_ = 0;
  std::string window_;
  std::string state_path_;
};

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Rows of shade and block glyphs in every colour, a line-drawing row, some blinking cells:
// fewer rows than the page, so the page is the whole picture.
std::string colour_rows(bool blinking, bool true_colour) {
  std::string art;
  for (int row = 0; row < 18; ++row) {
    for (int col = 0; col < 79; ++col) {
      const int fg = (row + col) % 8;
      const int bg = (row * 3 + col / 10) % 8;
      art += "\x1b[" + std::string((col + row) % 2 ? "1;" : "0;") + std::to_string(30 + fg) + ";" +
             std::to_string(40 + bg) + (blinking && col % 7 == 0 ? ";5" : "") + "m";
      if (true_colour && col % 3 == 0) {
        art += "\x1b[38;2;" + std::to_string(row * 13 % 256) + ";" + std::to_string(col * 3) +
               ";200m\x1b[48;2;10;" + std::to_string(col * 2) + ";" + std::to_string(row * 9) + "m";
      }
      const char glyphs[] =
          "\xB0\xB1\xB2\xDB\xDC\xDF\xC4\xC5\xCD\xBA"
          "Az#";
      art += glyphs[(row * 7 + col) % (sizeof glyphs - 1)];
    }
    art += "\x1b[0m\r\n";
  }
  return art;
}

std::string with_ice_sauce(const std::string& art) {
  test::SauceFields fields;
  fields.file_size = static_cast<std::uint32_t>(art.size());
  fields.flags = 0x01;  // iCE colours
  return art + "\x1a" + test::sauce_record(fields);
}

// Nine-pixel cells, as the SAUCE record's letter spacing asks.
std::string with_nine_pixel_sauce(const std::string& art) {
  test::SauceFields fields;
  fields.file_size = static_cast<std::uint32_t>(art.size());
  fields.flags = 0x04;  // letter spacing: 9 pixels
  return art + "\x1a" + test::sauce_record(fields);
}

// An XBin of 80 x 20 cells with a palette and a font of 8-pixel-high glyphs of its own, its
// cells raw.
std::string xbin_with_font_and_palette() {
  constexpr int kWidth = 80, kHeight = 20, kFontHeight = 8;
  std::string file = "XBIN\x1a";
  file += static_cast<char>(kWidth);
  file += '\0';
  file += static_cast<char>(kHeight);
  file += '\0';
  file += static_cast<char>(kFontHeight);
  file += static_cast<char>(0x01 | 0x02);  // a palette, a font
  for (int colour = 0; colour < 16; ++colour) {
    file += static_cast<char>((colour * 4) % 64);
    file += static_cast<char>(63 - colour * 3);
    file += static_cast<char>((colour * 11) % 64);
  }
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int row = 0; row < kFontHeight; ++row)
      file += static_cast<char>((glyph * 37 + row * 91) & 0xFF);
  }
  for (int cell = 0; cell < kWidth * kHeight; ++cell) {
    file += static_cast<char>((cell * 7) & 0xFF);
    file += static_cast<char>((cell * 13) & 0x7F);
  }
  return file;
}

struct PictureCase {
  std::string name;
  std::string bytes;
  std::string file_name = "ART.ANS";
};

class WindowPictures : public WindowE2e, public testing::WithParamInterface<PictureCase> {};

TEST_P(WindowPictures, AreTheExportsPixelsAtTheSameScale) {
  TempDir dir;
  const std::string file = dir.path() + "/" + GetParam().file_name;
  write_file(file, GetParam().bytes);
  ASSERT_NO_FATAL_FAILURE(start_viewer({"--blink", "off", file}, dir.path()));
  // The file's look may change the cells, and so the scale and where the page lies: the
  // export is drawn at the scale the window has when the capture is taken.
  std::map<int, Image> expected;
  const auto export_at = [&](int scale) -> const Image& {
    if (!expected.contains(scale)) {
      const std::string png = dir.path() + "/expected.png";
      run_command(std::string(KIBRENDER_PATH) + " --png --page --scale " + std::to_string(scale) +
                  " -o " + png + " " + file);
      expected[scale] = read_ppm(output_of("convert " + png + " -depth 8 ppm:-"));
    }
    return expected[scale];
  };
  int differing = -1;
  int scale = 0;
  const bool same = wait_until([&] {
    const WindowState before = state();
    scale = before.number("scale");
    const std::vector<int> target = before.target();
    const Image shot = capture();
    if (target.size() != 4 || state().fields != before.fields) return false;
    const Image& page = export_at(scale);
    // The page whole, all 25 rows: the export's image is exactly the page's place.
    if (page.width != target[2] || page.height != target[3]) return false;
    differing = pixels_differing(shot, target[0], target[1], page);
    return differing == 0;
  });
  EXPECT_TRUE(same) << differing << " pixels differ at scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowPictures,
    testing::Values(PictureCase{"Classic", colour_rows(true, false)},
                    PictureCase{"Ice", with_ice_sauce(colour_rows(true, false))},
                    PictureCase{"TrueColour", colour_rows(false, true)},
                    PictureCase{"NinePixelCells", with_nine_pixel_sauce(colour_rows(true, false))},
                    PictureCase{"XBinWithItsOwnFontAndPalette", xbin_with_font_and_palette(),
                                "ART.XB"}),
    [](const testing::TestParamInfo<PictureCase>& case_info) { return case_info.param.name; });

// The text rows `first` to `last` of the page as shown, at the scale and place of `state`.
Image page_rows(const Image& shot, const WindowState& state, int first, int last) {
  const std::vector<int> t = state.target();
  const int row_height = t[3] / 25;
  Image part;
  part.width = t[2];
  part.height = (last - first + 1) * row_height;
  for (int y = 0; y < part.height; ++y) {
    const std::uint8_t* line = shot.at(t[0], t[1] + first * row_height + y);
    part.rgb.insert(part.rgb.end(), line, line + 3 * part.width);
  }
  return part;
}

// The first `cells` of 80 across are white.
bool white_from_left(const Image& image, int cells) {
  const int width = image.width * cells / 80;
  for (int y = 0; y < image.height; ++y) {
    if (!std::all_of(image.at(0, y), image.at(width, y), [](std::uint8_t v) { return v == 0xFF; }))
      return false;
  }
  return image.height > 0;
}

TEST_F(WindowE2e, OpensAFileAndReviewsARow) {
  TempDir dir;
  std::string art;
  for (int line = 1; line < 40; ++line)
    art += "\x1b[" + std::to_string(31 + line % 7) + "mLINE " + std::to_string(line) +
           std::string(line, '\xDB') + "\r\n";
  art += "\x1b[1;37m" + std::string(79, '\xDB');  // the last row, white
  write_file(dir.path() + "/LONG.ANS", art);
  ASSERT_NO_FATAL_FAILURE(start_viewer({"LONG.ANS"}, dir.path()));
  const WindowState s = state();
  Image drawn;
  ASSERT_TRUE(wait_until([&] {
    drawn = capture();
    return drawn.width > 0 && white_from_left(page_rows(drawn, s, 24, 24), 79);
  })) << "the file's last row was not drawn";
  key("Up");
  // Review: every row moves down one, and the row that left the top comes back.
  Image reviewed;
  ASSERT_TRUE(wait_until([&] {
    reviewed = capture();
    return reviewed.width > 0 &&
           page_rows(reviewed, s, 1, 24).rgb == page_rows(drawn, s, 0, 23).rgb;
  })) << "Up did not bring back a row";
  EXPECT_NE(page_rows(reviewed, s, 0, 0).rgb, page_rows(drawn, s, 0, 0).rgb);
  // Out of the review to the list, to the menu, and out.
  key("Escape");
  key("Escape");
  key("Escape");
  EXPECT_EQ(exit_status(), 0);
}

TEST_F(WindowE2e, KeepsAWholeScaleWhenResizedAndTogglesFullScreen) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(start_viewer({}, dir.path()));
  EXPECT_EQ(state().field("window"), "1280x800");
  EXPECT_EQ(state().number("scale"), 2);
  x_tool("xdotool windowsize " + window_ + " 900 600");
  EXPECT_TRUE(wait_until([&] {
    const WindowState s = state();
    return s.field("drawable") == "900x600" && s.field("target") == "130,100,640x400" &&
           s.number("scale") == 1;
  })) << read_file(state_path_);
  key("F11");
  EXPECT_TRUE(wait_until([&] { return state().field("full_screen") == "1"; }))
      << read_file(state_path_);
  key("F11");
  EXPECT_TRUE(wait_until([&] { return state().field("full_screen") == "0"; }))
      << read_file(state_path_);
  key("alt+Return");
  EXPECT_TRUE(wait_until([&] { return state().field("full_screen") == "1"; }))
      << read_file(state_path_);
}

TEST_F(WindowE2e, AClickInTheFileListGoesBackAndClosingTheWindowEndsTheProgram) {
  TempDir dir;
  for (const char* name : {"ONE.ANS", "TWO.ANS", "THREE.ANS"})
    write_file(dir.path() + "/" + name, "x");
  ASSERT_NO_FATAL_FAILURE(start_viewer({}, dir.path()));
  const Image menu = settled_picture();
  ASSERT_GT(menu.width, 0) << "no menu";
  key("Return");
  // The list is open once two captures in turn show the same picture, not the menu's.
  Image list;
  ASSERT_TRUE(wait_until([&] {
    const Image before = list;
    list = capture();
    return list.width > 0 && list.rgb != menu.rgb && list.rgb == before.rgb;
  })) << "the file list did not open";
  // The mouse moves the bar a row for each cell it moves down (16 x 32 pixels at scale 2); the
  // list takes the mouse up once it is drawn, so the mouse goes on moving until the bar has.
  Image moved;
  int y = 100;
  x_tool("xdotool mousemove --window " + window_ + " 600 " + std::to_string(y));
  ASSERT_TRUE(wait_until([&] {
    y += 32;
    x_tool("xdotool mousemove --window " + window_ + " 600 " + std::to_string(y));
    moved = capture();
    return moved.width > 0 && moved.rgb != list.rgb;
  })) << "the mouse did not move the bar";
  // A click on the file list goes back to the menu, as Ctrl-C does there.
  x_tool("xdotool click 1");
  EXPECT_TRUE(wait_until([&] { return capture().rgb == menu.rgb; })) << "no menu after the click";
  ASSERT_EQ(run_command(std::string(KIB_CLOSE_WINDOW_PATH) + " " + display_ + " " + window_).status,
            0);
  EXPECT_EQ(exit_status(), 0);
  // Standard output is not a terminal: no closing picture goes there.
  EXPECT_EQ(read_file(dir.path() + "/stdout"), "");
}

TEST_F(WindowE2e, SigtermEndsTheProgramAsEscapeWould) {
  TempDir dir;
  write_file(dir.path() + "/A.ANS", colour_rows(false, false));
  ASSERT_NO_FATAL_FAILURE(start_viewer({"A.ANS"}, dir.path()));
  ::kill(viewer_, SIGTERM);
  EXPECT_EQ(exit_status(), 0);
}

TEST_F(WindowE2e, TheClosingPictureGoesToStandardOutputWhenThatIsATerminal) {
  if (!tmux_available()) GTEST_SKIP() << "tmux cannot run here (tools/ensure-deps installs it)";
  TempDir dir;
  // The viewer runs in the background of a shell in a terminal: its standard input is
  // /dev/null, its standard output the terminal.
  write_file(dir.path() + "/run.sh",
             "env DISPLAY=" + display_ +
                 " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=" + kSanitizerOptions +
                 " KIBVIEW_WINDOW_STATE=" + dir.path() +
                 "/state TERM=tmux-256color COLORTERM=truecolor " + KIBVIEW_PATH +
                 " --window </dev/null &\necho $! > " + dir.path() +
                 "/pid\nwait $!\necho ended-$?\nexec sleep 60\n");
  TmuxSession pane("sh " + dir.path() + "/run.sh", 80, 25, dir.path());
  state_path_ = dir.path() + "/state";
  ASSERT_TRUE(wait_until([&] { return read_pid(dir.path()) > 0; }));
  viewer_ = read_pid(dir.path());
  ASSERT_TRUE(wait_for_window(dir.path()));
  ASSERT_GT(settled_picture().width, 0) << "no menu";
  key("Escape");
  const auto ended = pane.wait_for([](const Screen& screen) {
    const auto row = row_of_status(screen, "ended-");
    if (!row || screen.text(*row).substr(0, 7) != "ended-0") return false;
    for (int above = 0; above < *row; ++above) {
      if (screen.text(above).find_first_not_of(' ') != std::string::npos) return true;
    }
    return false;
  });
  const bool running = ::kill(viewer_, 0) == 0;
  viewer_ = 0;
  EXPECT_TRUE(ended) << dump(pane) << "the viewer " << (running ? "runs" : "has ended") << "; "
                     << read_file(state_path_);
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithOne) {
  const CommandResult result =
      run_command("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                  std::string(KIBVIEW_PATH) + " --window </dev/null");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.starts_with("kibview: no display to open a window on"))
      << result.output;
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
}

}  // namespace
}  // namespace kib::e2e
