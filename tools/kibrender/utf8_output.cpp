// SPDX-License-Identifier: MIT
#include "export/utf8_writer.h"
#include "tools/kibrender/picture_outputs.h"

namespace kibrender {

// Builds the whole text in memory, then writes it at once; the flush brings out errors that
// buffering would hold back.
bool write_utf8_output(const kib::Picture& picture, const PictureOptions& options, std::FILE* out) {
  std::string text;
  kib::append_utf8_picture(text, picture, options.depth);
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace kibrender
