// SPDX-License-Identifier: MIT
// Text from outside the program (arguments, file names) made safe to repeat in a message on
// a terminal: nothing in it can act as a control, only be read.
#pragma once

#include <string>
#include <string_view>

namespace kib {

// `bytes` with every C0 control, DEL and C1 control (a raw byte 80-9F, or its UTF-8 form
// C2 80-C2 9F), and every byte that is not part of valid UTF-8, written as an escape:
// ESC as "\e", a C1 control in UTF-8 as "\u009b", any other such byte as "\x1b"-style hex;
// a backslash is doubled, so the escapes cannot be mistaken for the name's own text. Valid
// UTF-8 text and the rest of printable ASCII come through unchanged.
std::string printable_text(std::string_view bytes);

// `bytes` made a name that is safe to list: every character or byte that printable_text
// writes as an escape (C0 and C1 controls, DEL, bytes outside valid UTF-8; not the
// backslash) is one "_" instead.
std::string listable_name(std::string_view bytes);

}  // namespace kib
