// SPDX-License-Identifier: MIT
#include "tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kib::e2e {
namespace {

// Drives a private tmux server through its command line and turns what the pane shows into cells
// that tests can compare. The constructor starts the server; after that, each action or question
// is one tmux command run through a shell, and nothing of the screen is kept between calls. A
// screen is a fresh capture whose colour sequences are replayed by a pen, which stamps its current
// colours on the glyphs that follow. The waits repeat such captures or queries until a condition
// holds or the time is up.
std::size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Starts with one zero, so that an empty list, as in ESC[m, gives {0}, a reset. "38;5;227" gives
// {38, 5, 227}.
std::vector<int> numbers_of(const std::string& parameters) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// The colours and blink in force. They last until a later sequence changes them, across row ends
// too.
struct Pen {
  Colour foreground;
  Colour background;
  bool blink = false;

  void apply(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      const int p = n[k];
      if (p == 0) {
        *this = Pen{};
      } else if (p == 5) {
        blink = true;
      } else if (p == 25) {
        blink = false;
      } else if (p >= 30 && p <= 37) {
        foreground = {Colour::Kind::kIndexed, p - 30};
      } else if (p >= 90 && p <= 97) {
        // The bright colours follow the eight plain ones: 93 gives 93 - 90 + 8 = 11.
        foreground = {Colour::Kind::kIndexed, p - 90 + 8};
      } else if (p >= 40 && p <= 47) {
        background = {Colour::Kind::kIndexed, p - 40};
      } else if (p >= 100 && p <= 107) {
        background = {Colour::Kind::kIndexed, p - 100 + 8};
      } else if (p == 39) {
        foreground = {};
      } else if (p == 49) {
        background = {};
      } else if ((p == 38 || p == 48) && k + 1 < n.size()) {
        // An extended colour takes its arguments from the same list; when they are cut short, the
        // colour stays as it was.
        Colour& target = p == 38 ? foreground : background;
        if (n[k + 1] == 5 && k + 2 < n.size()) {
          target = {Colour::Kind::kIndexed, n[k + 2]};
          // Steps over the arguments, or they would be read as codes of their own: in 38;5;5 the
          // last 5 would turn blink on.
          k += 2;
        } else if (n[k + 1] == 2 && k + 4 < n.size()) {
          target = {Colour::Kind::kRgb, n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]};
          k += 4;
        }
      }
    }
  }
};

// Together with the process id, this keeps the socket names of sessions apart, within one test
// program and between several running at once.
std::atomic<int> sessions_started{0};

}  // namespace

// Counts cells, not bytes, since a glyph may take several bytes. A count beyond the row's end is
// cut there, but a row that does not exist throws std::out_of_range.
std::string Screen::text(int row, int col, int count) const {
  std::string out;
  const auto& cells = rows.at(row);
  const int end = count < 0 ? static_cast<int>(cells.size()) : col + count;
  for (int c = col; c < end && c < static_cast<int>(cells.size()); ++c) out += cells[c].glyph;
  return out;
}

// Searches row by row, so text that wraps onto the next row is not found.
bool Screen::contains(const std::string& needle) const {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (text(static_cast<int>(row)).find(needle) != std::string::npos) return true;
  }
  return false;
}

Screen parse_capture(const std::string& captured, int cols) {
  Screen screen;
  Pen pen;
  std::vector<ScreenCell> row;
  std::size_t i = 0;
  while (i < captured.size()) {
    const auto b = static_cast<unsigned char>(captured[i]);
    if (b == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
      // Finds the byte that ends the sequence, 40h to 7Eh. Only those ending in m reach the pen;
      // others are skipped. If the end is missing, j stops at the capture's size and the loop
      // ends.
      std::size_t j = i + 2;
      while (j < captured.size() && !(captured[j] >= 0x40 && captured[j] <= 0x7E)) ++j;
      if (j < captured.size() && captured[j] == 'm')
        pen.apply(numbers_of(captured.substr(i + 2, j - i - 2)));
      i = j + 1;
    } else if (b == '\n') {
      // Gives each row exactly `cols` cells, short ones filled with default blanks, so that cells
      // can be addressed by column.
      row.resize(static_cast<std::size_t>(cols));
      screen.rows.push_back(std::move(row));
      // A vector that has been moved from has no promised content; clearing makes it empty for the
      // next row.
      row.clear();
      ++i;
    } else {
      const std::size_t length = utf8_length(b);
      row.push_back({captured.substr(i, length), pen.foreground, pen.background, pen.blink});
      i += length;
    }
  }
  if (!row.empty()) {
    row.resize(static_cast<std::size_t>(cols));
    screen.rows.push_back(std::move(row));
  }
  return screen;
}

// Standard error is joined to the output. The status is -1 when the pipe cannot be opened or the
// shell did not exit normally.
CommandResult run_command(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool tmux_available() {
  return run_command("tmux -V").status == 0;
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows,
                         const std::string& directory)
    : socket_("kib-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions_started)),
      cols_(cols) {
  const CommandResult started = run_command(
      "tmux -L " + socket_ + " -f /dev/null new-session -d -s t -x " + std::to_string(cols) +
      " -y " + std::to_string(rows) + " -c " + shell_quote(directory) + " " + shell_quote(command));
  if (started.status != 0) throw std::runtime_error("tmux did not start: " + started.output);
  // Asked for now because the destructor needs the path after the server, which alone could tell
  // it, has been killed.
  socket_path_ = query("#{socket_path}");
}

TmuxSession::~TmuxSession() {
  run_command("tmux -L " + socket_ + " kill-server");
  // tmux leaves its socket file behind.
  if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
}

// The exit status is dropped: when a command fails, its error message comes back as the output.
std::string TmuxSession::tmux(const std::string& arguments) const {
  return run_command("tmux -L " + socket_ + " " + arguments).output;
}

Screen TmuxSession::screen() const {
  return parse_capture(tmux("capture-pane -p -e -N -t t"), cols_);
}

std::string TmuxSession::query(const std::string& format) const {
  // The line end tmux prints is removed below, so that answers compare equal to plain text such as
  // "1 0".
  std::string out = tmux("display -p -t t " + shell_quote(format));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The keys go to the shell unquoted, so spaces separate them; literal text has to come through
// shell_quote.
void TmuxSession::send_keys(const std::string& keys) const {
  tmux("send-keys -t t " + keys);
}

void TmuxSession::send_bytes(const std::string& hex) const {
  tmux("send-keys -t t -H " + hex);
}

void TmuxSession::resize(int cols, int rows) const {
  tmux("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::optional<Screen> TmuxSession::wait_for(const std::function<bool(const Screen&)>& ready,
                                            std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Screen now = screen();
    // Tested before the clock, so even a zero timeout looks at the screen once. The screen
    // returned is the very one that passed.
    if (ready(now)) return now;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

bool TmuxSession::wait_for_query(const std::string& format, const std::string& expected,
                                 std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (query(format) != expected) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return true;
}

}  // namespace kib::e2e
