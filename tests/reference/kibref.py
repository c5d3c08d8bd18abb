#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Independent model of the kibview drawing engine.

Draws art files the way the viewer does after a start-up that got a
65,535-byte scroll-back block, with page pause off, display speed 0 and no
key pressed, and the end-of-file wait skipped.  Several files are drawn one
after another in one run, as a user views them in turn: the escape
interpreter's record carries over, while each file starts on a cleared page
with the render fields reset.

    kibref.py --bin FILE...    the stored rows (oldest first, 2W bytes
                               each) and the 50W bytes of the page
    kibref.py --state FILE...  one line with the cursor, attribute,
                               scroll-back and escape fields
    kibref.py --cells FILE...  the stored rows then the page, a line a row,
                               each cell as GG:AA:FFFFFF:BBBBBB in hexadecimal
                               (glyph, attribute, its own foreground and
                               background, "-" for a half without one)
    --columns N before the mode draws every file N columns wide.

The page is W columns by 25 rows: W is 80, or the TInfo1 of a file's SAUCE
record of data type 1 and file type 0, 1 or 2 when that is above 80 (at most
1000), or the --columns given.  A row wraps after column W - 1, an erase-line
writes W - col blanks, and a cell is written where row * 2W + col * 2 lies in
0 .. 50W - 2.  A page wider than 80 columns keeps its scroll-back rows in a
store of its own: 409 records of 2W + 1 bytes laid out as the DOS block's,
the highest offset S = 409 * 2W + 95.

Every 16-bit field wraps on each add, subtract and multiply-accumulate and
is compared signed; cell offsets are formed in full width and a cell whose
offset lies outside the page is not written.

A file ends where its SAUCE trailer begins: a 128-byte record starting
"SAUCE00" at the very end, the "COMNT" block before it when it stands where
the record's line count puts it, and one Ctrl-Z before those; or at its first
Ctrl-Z, when that comes sooner.  A line feed on its own ends the line; ESC
"]" starts a string that runs to BEL, to ESC "\\" or to the end of the file
(an ESC in it goes with the byte after it), none of it drawn.  Each file
starts with the colour components of attribute 7 and no true-colour pair.
The pair (--state's fg_rgb and bg_rgb) follows "m" (38;2;R;G;B, 38;5;N,
48;..., 100-107, and the classic codes that clear a half) and "t".  A sequence
whose first byte after "[" is one of "<", "=", ">", "?" runs on through the
bytes 20h-3Fh and ends, consumed, at the first byte outside them; it does
nothing.
"""

import sys

SCROLLBACK_SIZE = 65535  # S: the block holds offsets 0..S
MAX_COLUMNS = 1000
WIDE_RECORDS = 409  # the records of a wide page's store
PAGE_BYTES = 4000
ROW_BYTES = 160

ESC = 27
CR = 13
CTRL_Z = 26
LEFT_BRACKET = 91
SEMICOLON = 59
SPACE = 32
PRIVATE_OPENERS = range(0x3C, 0x40)  # < = > ?
PRIVATE_BYTES = range(0x20, 0x40)

SAUCE_RECORD_BYTES = 128
COMMENT_LINE_BYTES = 64
COMMENT_COUNT_AT = 104  # within the record

END_OF_FILE = 99
NO_FILE_OPEN = 98
FILE_NOT_FOUND = 2
ESC_PARAM_SLOTS = 16
LINE_FEED = 10
RIGHT_BRACKET = 93
BELL = 7
BACKSLASH = 92


def picture_end(data):
    """Where the picture of a file's bytes ends: at its first Ctrl-Z or its trailer."""
    trailer_at = trailer_start(data)
    first_ctrl_z = data.find(bytes([CTRL_Z]), 0, trailer_at)
    return trailer_at if first_ctrl_z < 0 else first_ctrl_z


def trailer_start(data):
    """Where a file's SAUCE trailer starts, else its end."""
    record_at = len(data) - SAUCE_RECORD_BYTES
    if record_at < 0 or data[record_at:record_at + 7] != b"SAUCE00":
        return len(data)
    start = record_at
    lines = data[record_at + COMMENT_COUNT_AT]
    block_at = record_at - 5 - COMMENT_LINE_BYTES * lines
    if lines > 0 and block_at >= 0 and data[block_at:block_at + 5] == b"COMNT":
        start = block_at
    if start > 0 and data[start - 1] == CTRL_Z:
        start -= 1
    return start


def sauce_columns(data):
    """The page width a file's SAUCE record asks for: 80 unless it is text wider than that."""
    record_at = len(data) - SAUCE_RECORD_BYTES
    if record_at < 0 or data[record_at:record_at + 7] != b"SAUCE00":
        return 80
    data_type, file_type = data[record_at + 94], data[record_at + 95]
    tinfo1 = data[record_at + 96] | data[record_at + 97] << 8
    if data_type != 1 or file_type > 2 or tinfo1 <= 80:
        return 80
    return min(tinfo1, MAX_COLUMNS)


def wrap16(value):
    """The value as a 16-bit signed integer, modulo 65,536."""
    return ((value + 0x8000) & 0xFFFF) - 0x8000


class RenderState:
    """Cursor, attribute, current byte, file status and scroll-back fields."""

    __slots__ = (
        "CursorRow", "CursorCol", "TextAttr", "CurChar", "FileStatus",
        "PagePause", "DisplaySpeed", "ScrollbackSize", "ScrollbackPos",
        "ScrollbackUsed", "PageLineCount",
    )

    def __init__(self):
        for name in self.__slots__:
            setattr(self, name, 0)


class EscapeState:
    """Parameters of the sequence being read, colour components, saved cursor."""

    __slots__ = (
        "EscParams", "EscParamCount", "AttrFore", "AttrBack", "AttrBright",
        "AttrBlink", "SavedRow", "SavedCol", "FgRgb", "BgRgb",
    )

    def __init__(self):
        self.EscParams = [0] * (ESC_PARAM_SLOTS + 1)  # slots 1..16; 0 unused
        self.EscParamCount = 0
        self.AttrFore = 0
        self.AttrBack = 0
        self.AttrBright = 0
        self.AttrBlink = 0
        self.SavedRow = 0
        self.SavedCol = 0
        self.FgRgb = None  # the true-colour pair: (r, g, b) or None
        self.BgRgb = None


# The VGA's sixteen colours by PC colour number, as (red, green, blue).
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
CUBE_LEVELS = [0, 95, 135, 175, 215, 255]


def clamp(value):
    """A 16-bit signed parameter held to a colour component, 0-255."""
    return min(max(value, 0), 255)


def xterm_256(index):
    if index < 16:
        return VGA[ANSI_TO_PC[index & 7] + (index & 8)]
    if index >= 232:
        grey = 8 + 10 * (index - 232)
        return (grey, grey, grey)
    cube = index - 16
    return (CUBE_LEVELS[cube // 36], CUBE_LEVELS[cube // 6 % 6], CUBE_LEVELS[cube % 6])


# Colour parameter values that set one component to a fixed value.
FOREGROUND_OF = {30: 0, 31: 4, 32: 2, 33: 6, 34: 1, 35: 5, 36: 3, 37: 7}
BACKGROUND_OF = {40: 0, 41: 64, 42: 32, 43: 96, 44: 16, 45: 80, 46: 48, 47: 112}


class Viewer:
    """The records, the text page and the scroll-back block of one run."""

    def __init__(self, columns=None):
        self.rs = RenderState()
        self.es = EscapeState()
        self.rs.ScrollbackSize = SCROLLBACK_SIZE
        self.asked_columns = columns  # every file's width, or None for each file's own
        self.set_width(80)
        self.dos_block = bytearray(SCROLLBACK_SIZE + 1)
        self.block = self.dos_block
        self.file_bytes = None  # contents of the open file, None when closed
        self.read_at = 0
        self.commands = {
            ord("H"): self.set_cursor_position,
            ord("f"): self.set_cursor_position,
            ord("A"): self.cursor_up,
            ord("B"): self.cursor_down,
            ord("C"): self.cursor_right,
            ord("D"): self.cursor_left,
            ord("s"): self.save_cursor,
            ord("u"): self.restore_cursor,
            ord("J"): self.clear_screen,
            ord("K"): self.blank_to_line_end,
            ord("m"): self.set_colours,
            ord("t"): self.set_true_colour,
        }

    # ----- viewing one file -------------------------------------------------

    def set_width(self, columns):
        self.columns = columns
        self.row_bytes = 2 * columns
        self.page_bytes = 25 * self.row_bytes
        self.blank_row = b" \x07" * columns
        self.page = bytearray(self.blank_row * 25)

    def store_size(self):
        if self.columns == 80:
            return self.rs.ScrollbackSize
        return WIDE_RECORDS * self.row_bytes + (SCROLLBACK_SIZE - WIDE_RECORDS * ROW_BYTES)

    def view_file(self, path):
        rs = self.rs
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            data = None
        columns = self.asked_columns or (sauce_columns(data) if data is not None else 80)
        self.set_width(columns)
        self.block = self.dos_block if columns == 80 else bytearray(self.store_size() + 1)
        rs.TextAttr = 7
        es = self.es
        es.AttrFore, es.AttrBack, es.AttrBright, es.AttrBlink = 7, 0, 0, 0
        es.FgRgb = es.BgRgb = None
        rs.CursorRow = 0
        rs.CursorCol = 0
        rs.ScrollbackUsed = 0
        rs.PageLineCount = 0
        rs.ScrollbackPos = self.store_size()
        if data is not None:
            self.file_bytes = data[:picture_end(data)]
            self.read_at = 0
            rs.FileStatus = 0
        else:
            self.file_bytes = None
            rs.FileStatus = FILE_NOT_FOUND
        self.byte_loop()
        self.file_bytes = None

    def byte_loop(self):
        rs = self.rs
        while rs.FileStatus == 0:
            self.read_byte()
            if rs.FileStatus != 0:
                break
            if rs.CurChar != ESC:
                self.put_char()
                continue
            self.read_byte()
            if rs.FileStatus != 0:
                # An ESC as the last byte is drawn as a character.
                rs.CurChar = ESC
                self.put_char()
                break
            if rs.CurChar == LEFT_BRACKET:
                self.es.EscParamCount = 0
                self.parse_escape()
            elif rs.CurChar == RIGHT_BRACKET:
                self.skip_string()
            else:
                # Not a sequence: the ESC and the byte after it are both drawn.
                kept = rs.CurChar
                rs.CurChar = ESC
                self.put_char()
                rs.CurChar = kept
                self.put_char()

    # ----- character output -------------------------------------------------

    def read_byte(self):
        rs = self.rs
        rs.FileStatus = 0
        data = self.file_bytes
        if data is None:
            rs.FileStatus = NO_FILE_OPEN
            rs.CurChar = 0
        elif self.read_at < len(data):
            rs.CurChar = data[self.read_at]
            self.read_at += 1
        else:
            rs.FileStatus = END_OF_FILE
            rs.CurChar = 0

    def put_char(self):
        rs = self.rs
        ch = rs.CurChar
        if ch == CTRL_Z:
            return
        if ch == CR:
            # The byte after a carriage return is taken for its line feed.
            self.read_byte()
            self.new_line()
            return
        if ch == LINE_FEED:
            self.new_line()
            return
        offset = rs.CursorRow * self.row_bytes + rs.CursorCol * 2
        if 0 <= offset <= self.page_bytes - 2:
            self.page[offset] = ch & 0xFF
            self.page[offset + 1] = rs.TextAttr & 0xFF
        rs.CursorCol = wrap16(rs.CursorCol + 1)
        if rs.CursorCol > self.columns - 1:
            self.new_line()

    def new_line(self):
        # Page pause is off in this model, so no line advance is counted.
        rs = self.rs
        rs.CursorCol = 0
        rs.CursorRow = wrap16(rs.CursorRow + 1)
        if rs.CursorRow > 24:
            self.store_top_line()
            self.scroll_page_up()
            rs.CursorRow = 24

    def scroll_page_up(self):
        page, row, size = self.page, self.row_bytes, self.page_bytes
        page[0:size - row] = page[row:size]
        page[size - row:size] = self.blank_row

    # ----- scroll-back store ------------------------------------------------

    def store_top_line(self):
        rs = self.rs
        record = self.row_bytes + 1
        if rs.ScrollbackPos < record:
            return  # the block is full; later rows are dropped
        rs.ScrollbackUsed = 1
        stage = self.page[0:record]
        pos = rs.ScrollbackPos
        # Byte j of the record goes to offset pos - j: the record lies reversed.
        self.block[pos - (record - 1):pos + 1] = stage[::-1]
        rs.ScrollbackPos = pos - (record - 1)

    def stored_rows(self):
        """The rows held in the store, oldest first, 2W bytes each."""
        rs = self.rs
        rows = []
        row = self.row_bytes
        top = self.store_size()
        while top - row >= rs.ScrollbackPos:
            rows.append(bytes(self.block[top - (row - 1):top + 1][::-1]))
            top -= row
        return rows

    # ----- escape sequences -------------------------------------------------

    def skip_string(self):
        """An operating-system string: to BEL, ESC "\\" or the end of the file."""
        rs = self.rs
        while True:
            self.read_byte()
            if rs.FileStatus != 0 or rs.CurChar == BELL:
                return
            if rs.CurChar == ESC:
                self.read_byte()
                if rs.FileStatus != 0 or rs.CurChar == BACKSLASH:
                    return

    def read_esc_digit(self):
        self.read_byte()
        ch = self.rs.CurChar
        if 48 <= ch <= 57:
            return ch - 48
        return None

    def parse_escape(self):
        rs = self.rs
        es = self.es
        params = es.EscParams
        es.EscParamCount = wrap16(es.EscParamCount + 1)
        digit = self.read_esc_digit()
        if digit is None and rs.CurChar in PRIVATE_OPENERS:
            while True:
                self.read_byte()
                if rs.CurChar not in PRIVATE_BYTES:
                    break
            command = None
        else:
            self.read_parameters(digit)
            command = self.commands.get(rs.CurChar)
        if command is not None:
            command()
        for slot in range(1, ESC_PARAM_SLOTS + 1):
            params[slot] = 0
        # Display speed is 0 in this model: no wait after the sequence.

    def read_parameters(self, digit):
        """From the first byte's digit (or None) to the byte after the last parameter."""
        rs = self.rs
        es = self.es
        params = es.EscParams
        ordinal = 1  # parameters met in this sequence, without wrapping
        while True:
            slot = es.EscParamCount if ordinal <= ESC_PARAM_SLOTS else None
            while digit is not None:
                if slot is not None:
                    params[slot] = wrap16(params[slot] * 10 + digit)
                digit = self.read_esc_digit()
            if rs.CurChar != SEMICOLON:
                return
            es.EscParamCount = wrap16(es.EscParamCount + 1)
            ordinal += 1
            digit = self.read_esc_digit()

    def default_count(self):
        if self.es.EscParams[1] == 0:
            self.es.EscParams[1] = 1

    def set_cursor_position(self):
        params = self.es.EscParams
        if params[1] >= 1:
            params[1] = wrap16(params[1] - 1)
        if params[2] >= 1:
            params[2] = wrap16(params[2] - 1)
        self.rs.CursorRow = params[1]
        self.rs.CursorCol = params[2]

    def cursor_up(self):
        self.default_count()
        self.rs.CursorRow = wrap16(self.rs.CursorRow - self.es.EscParams[1])

    def cursor_down(self):
        self.default_count()
        self.rs.CursorRow = wrap16(self.rs.CursorRow + self.es.EscParams[1])

    def cursor_right(self):
        self.default_count()
        self.rs.CursorCol = wrap16(self.rs.CursorCol + self.es.EscParams[1])

    def cursor_left(self):
        self.default_count()
        self.rs.CursorCol = wrap16(self.rs.CursorCol - self.es.EscParams[1])

    def save_cursor(self):
        self.es.SavedRow = self.rs.CursorRow
        self.es.SavedCol = self.rs.CursorCol

    def restore_cursor(self):
        self.rs.CursorRow = self.es.SavedRow
        self.rs.CursorCol = self.es.SavedCol

    def clear_screen(self):
        # Written straight into the page: no scroll, nothing stored.
        self.page[:] = bytes((SPACE, self.rs.TextAttr & 0xFF)) * (self.page_bytes // 2)
        self.rs.CursorRow = 0
        self.rs.CursorCol = 0

    def blank_to_line_end(self):
        rs = self.rs
        count = wrap16(self.columns - rs.CursorCol)  # fixed before the first blank
        rs.CurChar = SPACE
        for _ in range(max(count, 1)):
            self.put_char()

    def set_colours(self):
        es = self.es
        params = es.EscParams
        last = min(es.EscParamCount, ESC_PARAM_SLOTS)
        slot = 1
        while slot <= last:
            value = params[slot]
            if value == 0:
                es.AttrBack, es.AttrFore, es.AttrBright, es.AttrBlink = 0, 7, 0, 0
                es.FgRgb = es.BgRgb = None
            elif value == 1:
                es.AttrBright = 8
                es.FgRgb = None
            elif value == 22:
                es.AttrBright = 0
                es.FgRgb = None
            elif value == 5:
                es.AttrBlink = 128
                es.BgRgb = None
            elif value == 25:
                es.AttrBlink = 0
                es.BgRgb = None
            elif value == 7:
                es.AttrBack, es.AttrFore = es.AttrFore * 16, es.AttrBack // 16
                es.FgRgb = es.BgRgb = None
            elif value in FOREGROUND_OF:
                es.AttrFore = FOREGROUND_OF[value]
                es.FgRgb = None
            elif value in BACKGROUND_OF:
                es.AttrBack = BACKGROUND_OF[value]
                es.BgRgb = None
            elif 90 <= value <= 97:
                es.AttrFore = FOREGROUND_OF[value - 60]
                es.AttrBright = 8
                es.FgRgb = None
            elif 100 <= value <= 107:
                es.BgRgb = VGA[BACKGROUND_OF[value - 60] // 16 + 8]
            elif value == 39:
                es.AttrFore = 7
                es.FgRgb = None
            elif value == 49:
                es.AttrBack = 0
                es.BgRgb = None
            elif value in (38, 48):
                form = params[slot + 1] if slot + 1 <= last else None
                if form == 2 and slot + 4 <= last:
                    colour = tuple(clamp(params[slot + k]) for k in (2, 3, 4))
                    slot += 4
                elif form == 5 and slot + 2 <= last:
                    colour = xterm_256(clamp(params[slot + 2]))
                    slot += 2
                else:
                    break  # an incomplete colour ends the command's colours
                if value == 38:
                    es.FgRgb = colour
                else:
                    es.BgRgb = colour
            slot += 1
        self.rs.TextAttr = es.AttrBack + es.AttrFore + es.AttrBright + es.AttrBlink

    def set_true_colour(self):
        es = self.es
        if es.EscParamCount < 4:
            return
        colour = tuple(clamp(es.EscParams[k]) for k in (2, 3, 4))
        if es.EscParams[1] == 1:
            es.FgRgb = colour
        elif es.EscParams[1] == 0:
            es.BgRgb = colour

    # ----- results ------------------------------------------------------------

    def bin_image(self):
        return b"".join(self.stored_rows()) + bytes(self.page)

    def state_line(self):
        rs, es = self.rs, self.es
        return (
            f"row={rs.CursorRow} col={rs.CursorCol} attr={rs.TextAttr & 0xFF} "
            f"pos={rs.ScrollbackPos} used={rs.ScrollbackUsed} "
            f"fore={es.AttrFore} back={es.AttrBack} bright={es.AttrBright} "
            f"blink={es.AttrBlink} saved_row={es.SavedRow} saved_col={es.SavedCol} "
            f"fg_rgb={rgb_text(es.FgRgb)} bg_rgb={rgb_text(es.BgRgb)}"
        )


def rgb_text(colour):
    return "-" if colour is None else "%02X%02X%02X" % colour


NO_PAIR = (None, None)


class ColourViewer(Viewer):
    """The viewer with its colour plane: each cell's own foreground and background.

    A cell the drawing writes takes the current pair: a glyph, each blank of an
    erase-line, every cell of the page on erase-page.  A row scrolled in is
    blank with no colours; a stored row keeps the colours it had on the page.
    """

    def __init__(self, columns=None):
        self.stored_colours = []  # a list of W pairs per stored row, oldest first
        self.departed = []  # every row that scrolled off the page: (cells, pairs)
        super().__init__(columns)

    def set_width(self, columns):
        super().set_width(columns)
        self.plane = [NO_PAIR] * (25 * columns)

    def current_pair(self):
        return (self.es.FgRgb, self.es.BgRgb)

    def view_file(self, path):
        self.stored_colours = []
        self.departed = []
        super().view_file(path)

    def put_char(self):
        rs = self.rs
        if rs.CurChar not in (CTRL_Z, CR, LINE_FEED):
            offset = rs.CursorRow * self.row_bytes + rs.CursorCol * 2
            if 0 <= offset <= self.page_bytes - 2:
                self.plane[offset // 2] = self.current_pair()
        super().put_char()

    def scroll_page_up(self):
        cols = self.columns
        self.departed.append((bytes(self.page[0:self.row_bytes]), self.plane[0:cols]))
        super().scroll_page_up()
        self.plane = self.plane[cols:] + [NO_PAIR] * cols

    def store_top_line(self):
        kept = self.rs.ScrollbackPos >= self.row_bytes + 1
        super().store_top_line()
        if kept:
            self.stored_colours.append(self.plane[0:self.columns])

    def clear_screen(self):
        super().clear_screen()
        self.plane = [self.current_pair()] * (self.page_bytes // 2)

    def picture_cells(self, every_departed_row=False):
        """Every cell of the stored rows (or of every row that scrolled off) then the page.

        Each cell is (glyph, attribute, fg, bg).  The store keeps the first rows
        that scrolled off, until it is full; a picture shows them all.
        """
        cells = []
        rows = self.departed if every_departed_row else zip(self.stored_rows(),
                                                            self.stored_colours)
        for row, pairs in rows:
            cells += [(row[2 * c], row[2 * c + 1]) + pairs[c] for c in range(self.columns)]
        page = self.page
        cells += [(page[2 * c], page[2 * c + 1]) + self.plane[c]
                  for c in range(self.page_bytes // 2)]
        return cells

    def cells_text(self):
        cells = self.picture_cells()
        lines = []
        for start in range(0, len(cells), self.columns):
            lines.append(" ".join(f"{g:02X}:{a:02X}:{rgb_text(f)}:{rgb_text(b)}"
                                  for g, a, f, b in cells[start:start + self.columns]))
        return "".join(line + "\n" for line in lines)


def render(paths, columns=None):
    """Draw the files in turn and return the viewer as the last one left it."""
    viewer = ColourViewer(columns)
    for path in paths:
        viewer.view_file(path)
    return viewer


def main(argv):
    columns = None
    if len(argv) > 2 and argv[1] == "--columns":
        columns = int(argv[2])
        argv = argv[:1] + argv[3:]
    modes = ("--bin", "--state", "--cells")
    if len(argv) < 3 or argv[1] not in modes or not 80 <= (columns or 80) <= 1000:
        print("usage: kibref.py [--columns N] --bin|--state|--cells FILE...", file=sys.stderr)
        return 2
    viewer = render(argv[2:], columns)
    if argv[1] == "--bin":
        sys.stdout.buffer.write(viewer.bin_image())
    elif argv[1] == "--cells":
        sys.stdout.write(viewer.cells_text())
    else:
        print(viewer.state_line())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
