// SPDX-License-Identifier: MIT
#include "tools/kibrender/command_line.h"

#include <array>
#include <limits>
#include <string>

#include "console/screen.h"
#include "options/command_line.h"

namespace kibrender {
namespace {

namespace options = kib::options;

// Turns argv into a Request. declare() binds each option to a field of Words or PictureOptions and
// states which options exclude each other; the parser then fills those fields, and
// read_command_line() turns the raw words into a mode, a format, a colour depth and a blink flag.
// Help, version and faults return before that conversion. A missing mode or FILE is looked for
// last and becomes a fault like one of the parser's. Ranges and choices stand both in the texts
// and in declare(), so a change to one needs the other.
constexpr const char* kUsage =
    "usage: kibrender --bin|--state [--max-bytes N] [--columns N] FILE...\n"
    "       kibrender --sauce FILE...\n"
    "       kibrender --png [-o OUT.png | --outdir DIR [-j N]] [--font FILE] [--cell-width 8|9]\n"
    "                 [--scale N] [--blink [on|off]] [--page] [--ice] [--max-bytes N]\n"
    "                 [--columns N] FILE...\n"
    "       kibrender --utf8 [-o OUT | --outdir DIR [-j N]] [--colors 16|256] [--page] [--ice]\n"
    "                 [--max-bytes N] [--columns N] FILE...\n"
    "       kibrender -h|--help | -V|--version\n";

// The adjacent literals join into one string, so each line has to carry its own newline. The
// column limits are typed out here as 80 and 1000, while declare() checks against kib::kScreenCols
// and kib::kMaxScreenCols: changing a constant does not change this text.
constexpr const char* kHelp =
    "kibrender draws ANSI art files the way kibview does, without a screen.\n"
    "\n"
    "usage: kibrender --bin [--max-bytes N] [--columns N] FILE...\n"
    "       kibrender --state [--max-bytes N] [--columns N] FILE...\n"
    "       kibrender --sauce FILE...\n"
    "       kibrender --png [OPTIONS] FILE...\n"
    "       kibrender --utf8 [OPTIONS] FILE...\n"
    "       kibrender -h|--help | -V|--version\n"
    "\n"
    "The files are drawn one after another on a page of 25 rows kept in memory, as a user\n"
    "would view them in turn (a saved cursor carries over from one to the next; each starts\n"
    "in the normal colours), with a 65,535-byte scroll-back store, page pause off and display\n"
    "speed 0. A file ends where its SAUCE trailer begins, or at a Ctrl-Z before it. The\n"
    "page is 80 columns wide, or as wide as a text file's SAUCE record says (TInfo1 of an\n"
    "ASCII, ANSI or ANSiMation file, when above 80; at most 1000).\n"
    "\n"
    "One of these modes, and only one:\n"
    "  --bin    write the last file's whole picture as a BIN image as wide as its page\n"
    "           (character and attribute bytes): the rows kept in the scroll-back store,\n"
    "           oldest first, then\n"
    "           the 25 rows of the page\n"
    "  --state  print the drawing state after the last file on one line:\n"
    "           row col attr pos used fore back bright blink saved_row saved_col fg_rgb bg_rgb\n"
    "  --png    write the last file's whole picture (every row that scrolled off the page,\n"
    "           then the page, without dark rows at the end) as a PNG image in the VGA font\n"
    "           of console-data: 16 colours, or as many as its true colours need\n"
    "  --utf8   write the same picture as UTF-8 text with colour sequences, every line ended\n"
    "           by a newline, for `cat`\n"
    "  --sauce  draw nothing; print one JSON object per file, one a line, with the format\n"
    "           it is read as and what its SAUCE record says: file, format, title, author,\n"
    "           group, date, datatype, filetype, tinfo, flags, ice, font, comments;\n"
    "           {\"file\": ..., \"format\": ..., \"sauce\": null} for a file without one,\n"
    "           {\"file\": ..., \"error\": ...} for one that cannot be read (the exit code\n"
    "           is then 1)\n"
    "\n"
    "Options of every mode that draws:\n"
    "  --max-bytes N   stop drawing a file after N bytes of it (default 268435456, 256 MiB;\n"
    "                  0 for no limit); a file stopped so is named and counts as a failure\n"
    "  --columns N     draw every file on a page N columns wide, 80 to 1000, whatever its\n"
    "                  SAUCE record says (--columns 80: every file at 80 columns)\n"
    "\n"
    "Options of --png and --utf8:\n"
    "  -o OUT          write to OUT instead of standard output\n"
    "  --outdir DIR    convert every FILE on its own into DIR/NAME.png or DIR/NAME.txt\n"
    "  -j N            with --outdir, convert N files at a time, 1 to 1024 (default: one\n"
    "                  per core)\n"
    "  --ice           bit 7 of the attribute is a bright background, for files without a\n"
    "                  SAUCE record (a record says so itself)\n"
    "  --page          the last page alone, all 25 rows of it at its width, none left out\n"
    "  --font FILE     (--png) a PSF1 or PSF2 font, gzipped or not, of glyphs 8 pixels wide\n"
    "                  and 1 to 32 high, for files without a font of their own\n"
    "  --cell-width N  (--png) cells of 8 or 9 pixels (default: 9 where the SAUCE record\n"
    "                  asks for the VGA's 9-pixel letter spacing, else 8)\n"
    "  --scale N       (--png) each pixel N x N times, 1 to 4\n"
    "  --blink [on|off]  (--png) on, as --blink alone: an animated PNG of two frames,\n"
    "                  blinking cells shown then hidden, 16/70 s each, as the VGA blinks\n"
    "                  (its first frame is what a reader that does not animate shows; a\n"
    "                  picture without blinking cells is an ordinary PNG); off, the default:\n"
    "                  blinking cells in their visible phase. Only the word after --blink\n"
    "                  that is on or off is its value: a FILE of that name is ./on or ./off\n"
    "  --colors N      (--utf8) 16 or 256 colours instead of 24-bit colour\n"
    "\n"
    "  -h, --help      show this text\n"
    "  -V, --version   show the version\n"
    "\n"
    "A FILE that is not on disk may name an entry of an art pack (ZIP, tar, tar.gz, 7z, RAR,\n"
    "LHA, ...): PACK/ENTRY, where PACK is the longest leading part of FILE that is a file, and\n"
    "ENTRY the entry's path inside the pack or the DOS name kibview lists it by, as in\n"
    "  kibrender --bin art.zip/group/logo.ans     kibrender --bin art.zip/LOGO.ANS\n"
    "The entry is read from the pack as it is drawn; nothing is unpacked to disk.\n"
    "\n"
    "With --outdir, a PACK itself converts each of its entries, and a folder every file at\n"
    "any depth below it, packs included, named after its path there (sub/x.ans as\n"
    "sub_x.ans.png).\n"
    "\n"
    "A file that cannot be opened or read is drawn as kibview draws it, as nothing (or as far\n"
    "as it was read), and named on standard error; the exit status is then 1. --bin and\n"
    "--png do not write to a terminal. A command line kibrender does not take is named on\n"
    "standard error, the word at fault and why, and the exit status is 2.\n";

// The words of the command line, as CLI11 fills them.
struct Words {
  // Filled as separate flags and reduced to a single Mode by mode_of() after parsing.
  std::array<bool, 5> modes{};  // --bin --state --sauce --png --utf8, in Mode's order
  // Stays empty without --colors, which depth_named() reads as true colour.
  std::string colors;
  std::string blink;  // "on" or "off", or empty when not given
};

// The position here ties three places together: the flag in Words::modes, the indexes 0 to 4 that
// declare() takes bin to utf8 from, and the cast in mode_of(). Reordering the names alone would
// make one option select another mode.
constexpr std::array<const char*, 5> kModeNames = {"--bin", "--state", "--sauce", "--png",
                                                   "--utf8"};

// Every option kibrender takes.
void declare(options::CommandLine& command_line, Words& words, PictureOptions& picture) {
  // CLI11 keeps references to the fields bound below and writes to them during the parse, so words
  // and picture must outlive the read() that follows.
  CLI::App& app = command_line.app();
  std::array<CLI::Option*, 5> modes{};
  for (std::size_t m = 0; m < modes.size(); ++m) {
    modes[m] = app.add_flag(kModeNames[m], words.modes[m]);
    // CLI11 records an exclusion on both options, so each pair is declared once: 0 + 1 + 2 + 3 + 4
    // = 10 pairs for five modes. Stopping before m also keeps a mode from excluding itself.
    for (std::size_t before = 0; before < m; ++before) modes[m]->excludes(modes[before]);
  }
  CLI::Option* const bin = modes[0];
  CLI::Option* const state = modes[1];
  CLI::Option* const sauce = modes[2];
  CLI::Option* const png = modes[3];
  CLI::Option* const utf8 = modes[4];
  // Shutting out the other three modes leaves an option to --png and --utf8. It passes the parser
  // with no mode at all, and what_is_missing() then reports the missing mode. The option is
  // returned so that further checks can be chained.
  const auto of_pictures = [&](CLI::Option* option) {
    return option->excludes(bin)->excludes(state)->excludes(sauce);
  };
  // Kept in a variable because --outdir has to exclude it: one names a single output, the other a
  // folder for many.
  CLI::Option* const output = of_pictures(app.add_option("-o", picture.output));
  output->check(options::not_empty());
  of_pictures(app.add_option("--outdir", picture.outdir))
      ->check(options::not_empty())
      ->excludes(output);
  // A transform, unlike a check, may rewrite the word before CLI11 converts it to the field's
  // type.
  of_pictures(app.add_option("-j", picture.jobs))->transform(options::whole_number(1, 1024));
  of_pictures(app.add_flag("--ice", picture.ice));
  // With --utf8 excluded as well, --png is the one mode left that takes this option; the same
  // holds for --cell-width, --scale and --blink.
  of_pictures(app.add_option("--font", picture.font_path))
      ->check(options::not_empty())
      ->excludes(utf8);
  of_pictures(app.add_option("--cell-width", picture.cell_width))
      ->check(options::one_of({"8", "9"}))
      ->excludes(utf8);
  of_pictures(app.add_option("--scale", picture.scale))
      ->transform(options::whole_number(1, 4))
      ->excludes(utf8);
  // Kept as a word and not a bool, since the option may stand alone, which counts as "on", or be
  // followed by on or off.
  of_pictures(command_line.add_flag_with_value("--blink", words.blink, "on", {"on", "off"}))
      ->excludes(utf8);
  of_pictures(app.add_flag("--page", picture.page));
  // The mirror case: excluding --png leaves --utf8 alone.
  of_pictures(app.add_option("--colors", words.colors))
      ->check(options::one_of({"16", "256"}))
      ->excludes(png);
  // Only --sauce is shut out, so all four drawing modes take this and --columns. The range begins
  // at 0 because 0 means no limit.
  app.add_option("--max-bytes", picture.max_bytes)
      ->transform(options::whole_number(0, std::numeric_limits<std::uint64_t>::max()))
      ->excludes(sauce);
  // The lower bound keeps out 0, which draw_picture() takes to mean each file's own width.
  app.add_option("--columns", picture.columns)
      ->transform(options::whole_number(kib::kScreenCols, kib::kMaxScreenCols))
      ->excludes(sauce);
  // Not marked as required: an empty list gets through the parser, and what_is_missing() words the
  // fault.
  app.add_option("FILE", picture.files);
}

Mode mode_of(const Words& words) {
  for (std::size_t m = 0; m < words.modes.size(); ++m) {
    // Mode begins with kNone at 0, so flag m stands for the value m + 1: --png is flag 3 and gives
    // 4, Mode::kPng. The exclusions in declare() leave at most one flag set, so the first one
    // found is the answer.
    if (words.modes[m]) return static_cast<Mode>(m + 1);
  }
  return Mode::kNone;
}

// What a run needs besides the words being right: a mode and a FILE.
std::string what_is_missing(const Request& request) {
  // The mode is asked for first, so a bare command line is told about the mode and not about the
  // FILE.
  if (request.mode == Mode::kNone) {
    return "no mode given: one of --bin, --state, --sauce, --png, --utf8";
  }
  if (request.options.files.empty()) return "no FILE given";
  return {};
}

// The parser has let through only 16 or 256, so the last return serves a command line without
// --colors.
kib::ColourDepth depth_named(const std::string& colors) {
  if (colors == "16") return kib::ColourDepth::k16;
  if (colors == "256") return kib::ColourDepth::k256;
  return kib::ColourDepth::kTrueColour;
}

}  // namespace

Request read_command_line(int argc, const char* const* argv) {
  Request request;
  Words words;
  options::CommandLine command_line;
  // Must come before read(), which knows just the options declared by then.
  declare(command_line, words, request.options);
  const options::Reading reading = command_line.read(argc, argv);
  request.asked = reading.asked;
  request.fault = reading.fault;
  // For help, version or a fault the mode stays kNone and the raw words are not converted, so a
  // caller has to look at asked before anything else.
  if (reading.asked != options::Asked::kRun) return request;
  request.mode = mode_of(words);
  // Every mode but --utf8 ends up with kPng; --bin, --state and --sauce do not use the format.
  request.options.format = request.mode == Mode::kUtf8 ? PictureFormat::kUtf8 : PictureFormat::kPng;
  request.options.depth = depth_named(words.colors);
  // Both "off" and no --blink at all give false.
  request.options.blink = words.blink == "on";
  if (std::string missing = what_is_missing(request); !missing.empty()) {
    // Overwrites kRun, so that main() prints the usage and exits as it does for a word the parser
    // refused.
    request.asked = options::Asked::kFault;
    request.fault = std::move(missing);
  }
  return request;
}

// The view is of a string literal, so it stays valid for the whole run.
std::string_view usage_text() {
  return kUsage;
}
std::string_view help_text() {
  return kHelp;
}

}  // namespace kibrender
