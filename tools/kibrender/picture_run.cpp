// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <memory>
#include <optional>

#include "console/pc/printable_text.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/picture_outputs.h"
#include "tools/kibrender/whole_output.h"

namespace kibrender {
namespace {

// Runs a picture mode from its parsed options to the exit code. The font shelf is read first and
// only for PNG, and from then on a null shelf is what selects UTF-8. Control then goes either to
// the conversion of each file on its own or to a single picture drawn from the whole list. That
// picture is drawn completely, its notes and problems go to standard error, and only then is it
// written.
void say_if_cut(const kib::Picture& picture, const std::string& file) {
  if (picture.rows_cut == 0) return;
  std::fprintf(stderr, "kibrender: %s: the picture is cut to its last %zu rows (%zu left out)\n",
               kib::printable_text(file).c_str(), kib::kPictureMaxRows, picture.rows_cut);
}

// The last file's picture, to -o, written whole or not at all, or to standard output.
int write_last_picture(const PictureOptions& options, kib::FontShelf* fonts) {
  const bool to_stdout = options.output.empty();
  // Tested before the drawing, so a refused run costs no work and leaves the terminal clean of
  // binary data.
  if (to_stdout && options.format == PictureFormat::kPng && isatty(STDOUT_FILENO) == 1) {
    std::fputs("kibrender: will not write a PNG image to a terminal: give -o FILE or redirect\n",
               stderr);
    return kExitUsage;
  }
  std::optional<OneTemporaryFile> temporary;
  // Constructed ahead of the drawing because its constructor installs the signal handlers; the
  // temporary file itself is created only in write_output_file.
  if (!to_stdout) temporary.emplace();
  const DrawnPicture drawn =
      draw_picture(std::make_unique<ArgumentFiles>(options.files, options.max_bytes),
                   options.files.size(), options.ice, options.columns, extent_of(options));
  // back() needs a non-empty list, which parse_picture_options ensures by refusing a command line
  // without files.
  say_if_cut(drawn.picture, options.files.back());
  for (const std::string& note : drawn.notes) std::fprintf(stderr, "kibrender: %s\n", note.c_str());
  for (const std::string& problem : drawn.problems) {
    std::fprintf(stderr, "kibrender: %s\n", problem.c_str());
  }
  if (to_stdout) {
    if (!write_picture_output(drawn.picture, drawn.look, options, fonts, stdout)) {
      std::fputs("kibrender: standard output: cannot be written\n", stderr);
      return kExitFailed;
    }
  } else if (const std::string why = write_output_file(
                 *temporary, options.output,
                 [&](std::FILE* out) {
                   return write_picture_output(drawn.picture, drawn.look, options, fonts, out);
                 });
             !why.empty()) {
    std::fprintf(stderr, "kibrender: %s: cannot be written: %s\n",
                 kib::printable_text(options.output).c_str(), why.c_str());
    return kExitFailed;
  }
  // Problems met while drawing do not stop the output: the picture is written and the exit code
  // still reports failure.
  return drawn.problems.empty() ? kExitOk : kExitFailed;
}

}  // namespace

bool write_picture_output(const kib::Picture& picture, const kib::GlyphLook& look,
                          const PictureOptions& options, kib::FontShelf* fonts, std::FILE* out) {
  return fonts != nullptr ? write_png_output(picture, look, options, *fonts, out)
                          : write_utf8_output(picture, options, out);
}

int run_picture_outputs(const PictureOptions& options) {
  // Owns the shelf until the chosen mode returns; the calls below borrow a raw pointer, null for
  // UTF-8.
  std::unique_ptr<kib::FontShelf> fonts;
  if (options.format == PictureFormat::kPng) {
    fonts = font_shelf_for(options);
    if (!fonts) return kExitFailed;
  }
  return options.outdir.empty() ? write_last_picture(options, fonts.get())
                                : convert_each(options, fonts.get());
}

}  // namespace kibrender
