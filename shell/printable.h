// SPDX-License-Identifier: MIT
// Names as a message may show them on a terminal: whatever could act on the terminal, or
// is not text, is written out as an escape the reader can see.
#pragma once

#include <string>
#include <string_view>

namespace kib {

// `name` with each control character (C0, DEL, and the C1 controls U+0080 to U+009F) and
// each byte that is not part of valid UTF-8 shown as an escape: "\e" for ESC, "\xNN" for the
// other single bytes, "\u009b" for a C1 control; a backslash is doubled. Printable text,
// UTF-8 included, is kept as it is.
std::string printable_name(std::string_view name);

}  // namespace kib
