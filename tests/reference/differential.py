#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Differential test: kibrender against the independent model in kibref.py.

    differential.py KIBRENDER_PATH [--seed N] [--verbose]

Every case is a list of files drawn in one run (None stands for a file that
does not exist).  Each case is drawn by kibrender and by the model, with
--bin and with --state, and the outputs must agree byte for byte.  Hand-made
cases also carry the state and cells worked out by hand, which checks the
model itself.  Random cases come from a fixed seed, so a failure repeats.

On a mismatch the first difference is located (stored row or page cell,
character or attribute, or the differing state line), the first failing
case is shrunk to a small input, its files are kept in a directory that is
printed, and the exit status is 1.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kibref  # noqa: E402

ESC = b"\x1b"
CSI = b"\x1b["
PAGE_BYTES = kibref.PAGE_BYTES
ROW_BYTES = kibref.ROW_BYTES


# ----- hand-made cases -------------------------------------------------------
#
# (name, files, expected state fields, expected page cells (row, col, char, attr))

def cell(row, col, char, attr):
    return (row, col, char if isinstance(char, int) else ord(char), attr)


FILL_24_ROWS = b"X" * (80 * 24)  # rows 0-23 full, cursor left at (24, 0)


def sauce(comment_lines, title=b"Title"):
    """A SAUCE record whose comment count is `comment_lines`."""
    record = bytearray(b"SAUCE00" + title.ljust(35) + b" " * 86)
    record[104] = comment_lines
    return bytes(record)


def wide_sauce(columns, data_type=1, file_type=1):
    """A SAUCE record of the given data and file type whose TInfo1 is `columns`."""
    record = bytearray(sauce(0))
    record[94], record[95] = data_type, file_type
    record[96:98] = (columns & 0xFFFF).to_bytes(2, "little")
    return bytes(record)


def comments(lines):
    return b"COMNT" + b"".join(bytes([ord("a") + n]) * 64 for n in range(lines))

HAND_CASES = [
    # Character output and line ends.
    ("cr lf pair", [b"AB\r\nC"], dict(row=1, col=1),
     [cell(0, 0, "A", 7), cell(0, 1, "B", 7), cell(1, 0, "C", 7)]),
    ("lone lf ends the line", [b"A\nB"], dict(row=1, col=1),
     [cell(0, 1, " ", 7), cell(1, 0, "B", 7)]),
    ("cr takes its lf, a second lf ends a line", [b"A\r\n\nB"], dict(row=2, col=1),
     [cell(2, 0, "B", 7)]),
    ("cr swallows the next byte", [b"\rXY"], dict(row=1, col=1),
     [cell(1, 0, "Y", 7), cell(0, 0, " ", 7)]),
    ("cr as last byte", [b"AB\r"], dict(row=1, col=0), []),
    ("ctrl-z ends the text", [b"A\x1aB\x1a"], dict(row=0, col=1), [cell(0, 1, " ", 7)]),
    ("control glyphs drawn", [b"\x00\x07\x08\x09"], dict(row=0, col=4),
     [cell(0, 0, 0, 7), cell(0, 3, 9, 7)]),
    ("full row then cr lf", [b"Z" * 80 + b"\r\n"], dict(row=2, col=0), []),
    ("wrap at bottom right scrolls", [b"\x1b[44m\x1b[25;80HX"],
     dict(row=24, col=0, pos=65535 - 160, used=1),
     [cell(23, 79, "X", 0x17), cell(24, 0, " ", 7), cell(24, 79, " ", 7)]),
    ("row beyond page scrolls once", [b"\x1b[31HX\r\n"],
     dict(row=24, col=0, pos=65535 - 160, used=1), []),
    ("store fills at 409 rows", [b"\r\n" * (24 + 410)],
     dict(row=24, col=0, pos=95, used=1), []),
    ("store not full at 408 rows", [b"r\r\n" * (24 + 408)],
     dict(pos=65535 - 160 * 408, used=1), []),

    # ESC outside a sequence.
    ("esc at end of file", [b"AB\x1b"], dict(col=3), [cell(0, 2, 27, 7)]),
    ("esc then letter", [b"\x1bX"], dict(col=2), [cell(0, 0, 27, 7), cell(0, 1, "X", 7)]),
    ("esc then cr lf", [b"\x1b\r\nY"], dict(row=1, col=1), [cell(1, 0, "Y", 7)]),
    ("esc then ctrl-z", [b"\x1b\x1aQ"], dict(col=1), [cell(0, 0, 27, 7), cell(0, 1, " ", 7)]),
    ("esc esc bracket", [b"\x1b\x1b[31m"], dict(col=6, attr=7),
     [cell(0, 0, 27, 7), cell(0, 1, 27, 7), cell(0, 2, "[", 7)]),
    ("cr eats the esc", [b"\r\x1b[31mX"], dict(row=1, col=5, attr=7), [cell(1, 0, "[", 7)]),

    # Sequence ends that are not commands.
    ("question mark after the first byte ends", [b"\x1b[1?7h"], dict(col=2),
     [cell(0, 0, "7", 7)]),
    ("space before m", [b"\x1b[1;31 m"], dict(col=1, attr=7), [cell(0, 0, "m", 7)]),
    ("esc inside sequence", [b"\x1b[\x1b[0m"], dict(col=3), [cell(0, 0, "[", 7)]),
    ("cr ends sequence", [b"\x1b[5\r\n"], dict(row=1, col=0), [cell(0, 0, " ", 7)]),
    ("nul ends sequence", [b"\x1b[31\x00mX"], dict(col=2, attr=7), []),
    ("lower h no command", [b"\x1b[5h"], dict(row=0, col=0), []),
    ("sequence cut by end", [b"\x1b[3"], dict(row=0, col=0), []),
    ("bare csi at end", [b"Q\x1b["], dict(row=0, col=1), []),

    # Private sequences: through 20h-3Fh, ended and consumed by the first byte outside.
    ("private mode", [b"\x1b[?33hX"], dict(col=1), [cell(0, 0, "X", 7)]),
    ("private with parameters", [b"\x1b[=5;1hX\x1b[33hY"], dict(col=2),
     [cell(0, 0, "X", 7), cell(0, 1, "Y", 7)]),
    ("private does no command", [b"\x1b[?1;31mX"], dict(col=1, attr=7), [cell(0, 0, "X", 7)]),
    ("private cut by the end", [b"AB\x1b[>1;"], dict(col=2), []),
    ("cr ends private", [b"\x1b[?7\r\nA"], dict(row=1, col=1), [cell(1, 0, "A", 7)]),

    # Operating-system strings: to BEL, ESC "\" or the end, nothing drawn.
    ("hyperlink", [b"\x1b]8;;http://a\x1b\\AB\x1b]8;;\x1b\\"], dict(col=2),
     [cell(0, 0, "A", 7), cell(0, 2, " ", 7)]),
    ("string to bell", [b"\x1b]0;t\x07X"], dict(col=1), [cell(0, 0, "X", 7)]),
    ("esc pair inside a string", [b"\x1b]\x1b\x07\x07Y"], dict(col=1), [cell(0, 0, "Y", 7)]),
    ("string to the end", [b"A\x1b]8;;x\r\n"], dict(row=0, col=1), []),
    ("esc then another byte still drawn", [b"\x1b)A"], dict(col=3), [cell(0, 1, ")", 7)]),
    ("esc ends private", [b"\x1b[<\x1b[0m"], dict(col=3), [cell(0, 0, "[", 7)]),

    # SAUCE trailers: the drawing ends where the trailer begins.
    ("ctrl-z and record", [b"AB\x1a" + sauce(0)], dict(row=0, col=2), [cell(0, 2, " ", 7)]),
    ("record alone", [b"AB" + sauce(0)], dict(row=0, col=2), [cell(0, 2, " ", 7)]),
    ("comments where counted", [b"AB\x1a" + comments(2) + sauce(2)], dict(row=0, col=2), []),
    ("comments not where counted", [b"AB\x1a" + comments(2) + sauce(3)],
     dict(row=0, col=2), [cell(0, 2, " ", 7)]),
    ("ctrl-z inside the record", [b"AB" + sauce(0, b"T\x1a")], dict(row=0, col=2),
     [cell(0, 2, " ", 7)]),
    ("record not at the end", [b"AB" + sauce(0) + b"x"], dict(row=1, col=51),
     [cell(0, 2, "S", 7)]),
    ("shorter than a record", [b"SAUCE00"], dict(row=0, col=7), []),
    ("ctrl-z mid-file", [b"A\x1aB\x1a" + sauce(0)], dict(row=0, col=1), [cell(0, 1, " ", 7)]),
    ("esc before the trailer is last", [b"A\x1b\x1a" + sauce(0)], dict(col=2),
     [cell(0, 1, 27, 7)]),
    ("cr before the trailer", [b"A\r\x1a" + sauce(0)], dict(row=1, col=0), []),

    # Colours.
    ("m alone resets", [b"\x1b[m"], dict(attr=7, fore=7), []),
    ("yellow on blue", [b"\x1b[0;1;33;44m"], dict(attr=0x1E), []),
    ("blinking red", [b"\x1b[0;5;31m"], dict(attr=0x84), []),
    ("reverse", [b"\x1b[0;7m"], dict(attr=0x70), []),
    ("reverse twice", [b"\x1b[0;7;7m"], dict(attr=0x07), []),
    ("bright black on grey", [b"\x1b[0;1;7m"], dict(attr=0x78), []),
    ("swap then red", [b"\x1b[0m\x1b[7;31m"], dict(attr=0x74), []),
    ("red then swap", [b"\x1b[0m\x1b[31;7m"], dict(attr=0x40), []),
    ("later value wins", [b"\x1b[31;32m"], dict(fore=2), []),
    ("first bright is white", [b"\x1b[1m"], dict(attr=0x0F), []),
    ("first blue back", [b"\x1b[44m"], dict(attr=0x17), []),
    ("unknown value rebuilds", [b"\x1b[2m"], dict(attr=7), []),
    ("components start anew", [b"\x1b[1;31;44m", b"\x1b[5m"],
     dict(attr=0x87, fore=7, back=0, bright=0, blink=128), []),
    ("new file starts in 07h", [b"\x1b[1;31;44m", b"A"], dict(attr=7), [cell(0, 0, "A", 7)]),
    ("wrapped values", [b"\x1b[65573m\x1b[65583m"], dict(fore=7, back=112), []),
    ("65536 is zero", [b"\x1b[1;31m\x1b[65536m"], dict(attr=7), []),

    # True colour: the pair beside the attribute.
    ("own foreground", [b"\x1b[38;2;10;20;30m"], dict(attr=7, fg_rgb="0A141E", bg_rgb="-"), []),
    ("own background clamped", [b"\x1b[48;2;300;40000;7m"], dict(bg_rgb="FF0007"), []),
    ("xterm red", [b"\x1b[38;5;1m\x1b[48;5;100m"], dict(fg_rgb="AA0000", bg_rgb="878700"), []),
    ("incomplete ends the colours", [b"\x1b[31;38;2;1;2m"], dict(attr=4, fg_rgb="-"), []),
    ("classic after own", [b"\x1b[38;2;1;2;3;48;2;4;5;6;1m"],
     dict(attr=0x0F, fg_rgb="-", bg_rgb="040506"), []),
    ("bright codes", [b"\x1b[93;101m"], dict(attr=0x0E, bg_rgb="FF5555"), []),
    ("defaults", [b"\x1b[1;5;31;44m\x1b[22;25;39;49m"], dict(attr=7), []),
    ("pablo", [b"\x1b[1;10;20;30t\x1b[0;1;2;3t"], dict(fg_rgb="0A141E", bg_rgb="010203"), []),
    ("pablo too short", [b"\x1b[1;10;20t"], dict(fg_rgb="-"), []),
    ("pair starts anew", [b"\x1b[38;2;1;2;3m", b"A"], dict(fg_rgb="-"), []),
    ("seventh parameter applied", [b"\x1b[0;0;0;0;0;1;31m"], dict(attr=0x0C), []),
    ("seventeenth parameter dropped", [CSI + b"0;" * 15 + b"1;31m"], dict(attr=0x0F), []),
    ("count wraps negative: no slot read",
     [b"\x1b[1;31;44m" + CSI + b";" * 39999 + b"m"], dict(attr=0x1C), []),
    ("count wraps to three, late values dropped",
     [CSI + b"31;44;1" + b";" * 65534 + b"7;;m"], dict(attr=0x1C), []),
    ("count wraps to zero: no slot read",
     [b"\x1b[1;31;44m" + CSI + b";" * 65535 + b"m"], dict(attr=0x1C), []),
    ("late digits dropped for the cursor",
     [b"\x1b[5;9" + b";" * 65534 + b"3;4H"], dict(row=4, col=8), []),

    # Cursor commands.
    ("home", [b"\x1b[5;5H\x1b[H"], dict(row=0, col=0), []),
    ("home zeros", [b"\x1b[5;5H\x1b[0;0H"], dict(row=0, col=0), []),
    ("home ones", [b"\x1b[5;5f\x1b[1;1f"], dict(row=0, col=0), []),
    ("row and column", [b"\x1b[5;10H"], dict(row=4, col=9), []),
    ("row only", [b"\x1b[5H"], dict(row=4, col=0), []),
    ("column only", [b"\x1b[;10H"], dict(row=0, col=9), []),
    ("bottom right", [b"\x1b[25;80H"], dict(row=24, col=79), []),
    ("third parameter ignored", [b"\x1b[5;10;7H"], dict(row=4, col=9), []),
    ("negative position kept", [b"\x1b[40000;65535H"], dict(row=-25536, col=-1), []),
    ("up defaults", [b"\x1b[10;10H\x1b[A\x1b[0A\x1b[1A\x1b[3A"], dict(row=3), []),
    ("right and left", [b"\x1b[1;6H\x1b[10C"], dict(col=15), []),
    ("left", [b"\x1b[1;6H\x1b[3D"], dict(col=2), []),
    ("down past page", [b"\x1b[30B"], dict(row=30), []),
    ("wrapped count", [b"\x1b[65537C"], dict(col=1), []),
    ("negative count", [b"\x1b[5;5H\x1b[65535A"], dict(row=5), []),
    ("save and restore", [b"\x1b[3;4H\x1b[sXYZ\x1b[u\x1b[u"],
     dict(row=2, col=3, saved_row=2, saved_col=3), []),
    ("restore without save", [b"\x1b[9;9H\x1b[u"], dict(row=0, col=0), []),
    ("restore in next file", [b"\x1b[7;8H\x1b[s", b"\x1b[u"], dict(row=6, col=7), []),
    ("column past 79 lands on next row", [b"\x1b[1;101HX"], dict(row=1, col=0),
     [cell(1, 20, "X", 7)]),
    ("negative cell not written", [b"\x1b[65535;65535HX"], dict(row=-1, col=0), []),
    ("row wraps without scroll", [b"\x1b[32767H\x1b[B\r\n"],
     dict(row=-32768, col=0, pos=65535, used=0), []),
    ("column wraps without line end", [b"\x1b[1;32768HX"], dict(row=0, col=-32767), []),

    # Clearing and erasing.
    ("clear in blue", [b"AB\r\n\x1b[0;44m\x1b[2J"], dict(row=0, col=0, attr=0x17),
     [cell(0, 0, " ", 0x17), cell(24, 79, " ", 0x17)]),
    ("clear keeps store", [b"\r\n" * 30 + b"\x1b[J"], dict(pos=65535 - 160 * 6, used=1), []),
    ("erase row", [b"\x1b[6H\x1b[K"], dict(row=6, col=0), []),
    ("erase row tail", [FILL_24_ROWS + b"\x1b[41m\x1b[1;75H\x1b[K"], dict(row=1, col=0),
     [cell(0, 73, "X", 7), cell(0, 74, " ", 0x47), cell(0, 79, " ", 0x47),
      cell(1, 0, "X", 7)]),
    ("erase bottom row scrolls", [b"\x1b[25H\x1b[K"],
     dict(row=24, col=0, pos=65535 - 160, used=1), []),
    ("erase then cr lf", [b"\x1b[K\r\nA"], dict(row=2, col=1), [cell(2, 0, "A", 7)]),
    ("erase from column past 79 draws once", [FILL_24_ROWS + b"\x1b[1;1H\x1b[100C\x1b[K"],
     dict(row=1, col=0), [cell(1, 20, " ", 7), cell(1, 21, "X", 7)]),
    ("erase from negative column", [FILL_24_ROWS + b"\x1b[44m\x1b[6;1H\x1b[200D\x1b[K"],
     dict(row=6, col=0),
     [cell(2, 39, "X", 7), cell(2, 40, " ", 0x17), cell(5, 79, " ", 0x17),
      cell(6, 0, "X", 7)]),
    ("erase with huge count blanks the page",
     [FILL_24_ROWS + b"\x1b[46m\x1b[25;1H\x1b[32687D\x1b[K"],
     dict(row=24, col=0, pos=65535 - 160, used=1),
     [cell(0, 0, " ", 0x37), cell(23, 79, " ", 0x37), cell(24, 0, " ", 7)]),
    ("erase count wraps to one", [b"\x1b[32768D\x1b[K"], dict(row=0, col=-32767), []),

    # Several files and missing ones.
    ("missing file alone", [None], dict(row=0, col=0, attr=7, pos=65535, used=0), []),
    ("missing file after art", [b"\x1b[1;33m\x1b[4;4H\x1b[s" + b"\r\n" * 40, None],
     dict(row=0, col=0, attr=7, pos=65535, used=0, fore=7, bright=0,
          saved_row=3, saved_col=3), []),
    ("empty file", [b""], dict(row=0, col=0, attr=7), []),
]


# ----- random streams ----------------------------------------------------------

COMMAND_BYTES = b"HfABCDsuJKm"
NON_COMMAND_BYTES = b"h? =MjkFaSU\r\n\x1a\x1b\x00"
COLOUR_VALUES = ([0, 1, 5, 7] + list(range(30, 38)) + list(range(40, 48))
                 + [2, 4, 22, 25, 39, 49, 90, 97, 100, 107])
TRUE_COLOUR_VALUES = [0, 1, 2, 5, 38, 48, 255, 256, 300, 40000, 65535, None]
FAR_VALUES = [0, 1, 5, 24, 25, 26, 30, 79, 80, 81, 100, 999, 32767, 32768,
              40000, 65535, 65536, 65537, 131071]
ART_GLYPHS = bytes(range(32, 127)) + bytes(range(176, 224))


def parameter_text(rng, value):
    if value is None:
        return b""
    return b"0" * rng.choice([0, 0, 0, 1, 3]) + str(value).encode()


def sequence(rng, values, command):
    return CSI + b";".join(parameter_text(rng, v) for v in values) + bytes([command])


TOKEN_KINDS = ["text", "colour", "move", "far", "saveclear", "noncommand", "lineend",
               "escother", "digits", "manyparams", "private", "raw", "string", "truecolour"]
ART_WEIGHTS = [30, 14, 10, 6, 6, 4, 12, 3, 2, 3, 3, 3, 2, 8]
# Mostly cursor moves far off the page, erasing and short text: writes that
# fall outside the page, on other rows, and rows and columns that wrap.
OFF_PAGE_WEIGHTS = [12, 4, 10, 25, 14, 2, 12, 2, 2, 2, 2, 2, 1, 2]
STRING_ENDS = [b"\x07", b"\x1b\\", b"\x1b\\", b"\x1b\x07\x07"]
PRIVATE_FINALS = b"hlmHJKc\r\n\x1a\x1b\x00~@"


def true_colour_sequence(rng):
    """The forms of 38, 48 and t, whole, cut short or mixed with classic values."""
    form = rng.random()
    if form < 0.35:
        values = [rng.choice([38, 48]), 2] + [rng.randint(0, 255) for _ in range(3)]
    elif form < 0.55:
        values = [rng.choice([38, 48]), 5, rng.randint(0, 255)]
    elif form < 0.7:
        values = [rng.choice(TRUE_COLOUR_VALUES) for _ in range(rng.randint(1, 6))]
    elif form < 0.85:
        values = [rng.choice([0, 1, 2]), *(rng.choice(TRUE_COLOUR_VALUES + [7, 99])
                                           for _ in range(rng.randint(2, 4)))]
        return sequence(rng, values, ord("t"))
    else:
        values = [rng.choice([38, 48]), rng.choice([2, 5, 3]),
                  *(rng.randint(0, 300) for _ in range(rng.randint(0, 3)))]
    if rng.random() < 0.5:
        values += [rng.choice(COLOUR_VALUES + [38, 48]) for _ in range(rng.randint(1, 4))]
    if rng.random() < 0.3:
        values = [rng.choice(COLOUR_VALUES)] + values
    return sequence(rng, values, ord("m"))


def art_token(rng, weights):
    kind = rng.choices(TOKEN_KINDS, weights=weights)[0]
    if kind == "text":
        return bytes(rng.choice(ART_GLYPHS) for _ in range(rng.randint(1, 90)))
    if kind == "colour":
        values = [rng.choice(COLOUR_VALUES + [None]) for _ in range(rng.randint(0, 6))]
        return sequence(rng, values, ord("m"))
    if kind == "move":
        values = [rng.choice([None, rng.randint(0, 30), rng.randint(0, 90)])
                  for _ in range(rng.randint(0, 3))]
        return sequence(rng, values, rng.choice(b"HfABCD"))
    if kind == "far":
        values = [rng.choice(FAR_VALUES + [None]) for _ in range(rng.randint(1, 2))]
        return sequence(rng, values, rng.choice(b"HfABCDK"))
    if kind == "saveclear":
        values = [rng.choice([None, 0, 1, 2])] if rng.random() < 0.5 else []
        return sequence(rng, values, rng.choice(b"suJKK"))
    if kind == "noncommand":
        values = [rng.choice([None, 1, 7, 25]) for _ in range(rng.randint(0, 2))]
        return sequence(rng, values, rng.choice(NON_COMMAND_BYTES))
    if kind == "lineend":
        # A Ctrl-Z ends the text: rare, so that most streams go on past their line ends.
        return rng.choice([b"\r\n", b"\r\n", b"\r", b"\n", b"\n", b"\r\r\n", b"\n\r"]
                          * 10 + [b"\x1a"])
    if kind == "escother":
        return ESC + bytes([rng.choice(b"\x1b\r\n(Xa0;\\" + bytes([rng.randrange(256)]))])
    if kind == "digits":
        digits = bytes(rng.choice(b"0123456789") for _ in range(rng.randint(6, 600)))
        return CSI + digits + bytes([rng.choice(COMMAND_BYTES + b"h")])
    if kind == "manyparams":
        values = [rng.choice(COLOUR_VALUES + FAR_VALUES[:8] + [None])
                  for _ in range(rng.randint(7, 24))]
        return sequence(rng, values, rng.choice(COMMAND_BYTES))
    if kind == "private":
        body = bytes(rng.randrange(0x20, 0x40) for _ in range(rng.randint(0, 8)))
        return CSI + bytes([rng.choice(b"<=>?")]) + body + bytes([rng.choice(PRIVATE_FINALS)])
    if kind == "truecolour":
        return true_colour_sequence(rng)
    if kind == "string":
        body = bytes(rng.choice(ART_GLYPHS + b"\x1b\r\n;") for _ in range(rng.randint(0, 40)))
        return ESC + b"]" + body + rng.choice(STRING_ENDS)
    return bytes([rng.randrange(256)])


def trailer(rng):
    """A SAUCE trailer, or something near one that is not."""
    lines = rng.choice([0, 0, 1, 2, 5])
    block = comments(lines) if rng.random() < 0.8 else comments(max(0, lines - 1))
    count = lines if rng.random() < 0.8 else rng.randrange(256)
    record = sauce(count, bytes(rng.choice(ART_GLYPHS) for _ in range(rng.randint(0, 35))))
    parts = [rng.choice([b"\x1a", b"\x1a", b"", b"\x1a\x1a", b"\r", b"\x1b"])]
    if lines or rng.random() < 0.2:
        parts.append(block)
    parts.append(record)
    if rng.random() < 0.1:
        parts.append(rng.choice([b"x", b"\x1a", b"\r\n"]))  # the record is not last
    return b"".join(parts)


STREAM_ENDINGS = [b"", b"", b"", b"\x1b", b"\x1b[", b"\x1b[12;", b"\x1b[3", b"\r", b"\x1bZ"]


def art_stream(rng, size, weights=ART_WEIGHTS):
    parts = []
    length = 0
    while length < size:
        token = art_token(rng, weights)
        parts.append(token)
        length += len(token)
    parts.append(trailer(rng) if rng.random() < 0.25 else rng.choice(STREAM_ENDINGS))
    return b"".join(parts)


def wide_art(rng, size):
    """Art on a page wider than 80 columns, as its SAUCE record asks (or does not, for RIP),
    rows of its width among shorter ones. Binary text is a picture of cells, not text."""
    columns = rng.choice([81, 100, 132, 160, 255, 256, 300, 999, 1000, 1001, 4000])
    kind = rng.choice([(1, 0), (1, 1), (1, 1), (1, 2), (1, 3)])
    parts = []
    length = 0
    while length < size:
        if rng.random() < 0.1:
            token = bytes(rng.choice(ART_GLYPHS) for _ in range(min(columns, 1000)))
        else:
            token = art_token(rng, ART_WEIGHTS)
        parts.append(token)
        length += len(token)
    parts.append(b"\x1a" + wide_sauce(columns, *kind))
    return b"".join(parts)


def random_bytes(rng, size, with_ctrl_z=True):
    """Random bytes; without Ctrl-Z they run to their end instead of a few hundred bytes."""
    data = bytes(rng.randrange(256) for _ in range(size))
    return data if with_ctrl_z else data.replace(b"\x1a", b"\x1b")


def scrolling_art(rng, lines):
    """Coloured text lines, many more than the store keeps."""
    parts = []
    for number in range(lines):
        parts.append(sequence(rng, [rng.choice(COLOUR_VALUES)], ord("m")))
        parts.append(b"line %d " % number)
        parts.append(bytes(rng.choice(ART_GLYPHS) for _ in range(rng.randint(0, 100))))
        parts.append(rng.choice([b"\r\n", b"\r\n", b"\x1b[K", b""]))
    return b"".join(parts)


def random_cases(rng):
    cases = []
    for index in range(40):
        cases.append((f"random bytes #{index}",
                      [random_bytes(rng, rng.randint(1, 6000), index % 4 == 0)]))
    for index in range(160):
        cases.append((f"art-like #{index}", [art_stream(rng, rng.randint(200, 6000))]))
    for index in range(80):
        cases.append((f"off-page #{index}",
                      [art_stream(rng, rng.randint(100, 3000), OFF_PAGE_WEIGHTS)]))
    for index in range(60):
        files = [art_stream(rng, rng.randint(100, 3000)) for _ in range(rng.randint(2, 3))]
        if index % 3 == 0:
            files.insert(rng.randrange(len(files) + 1), None)
        if index % 5 == 1:
            files[rng.randrange(len(files))] = random_bytes(rng, rng.randint(1, 2000))
        cases.append((f"several files #{index}", files))
    for index in range(60):
        files = [wide_art(rng, rng.randint(200, 20000))]
        if index % 4 == 0:
            files.insert(rng.randrange(2), art_stream(rng, rng.randint(100, 3000)))
        cases.append((f"wide #{index}", files))
    cases.append(("long scrolling art", [scrolling_art(rng, 1200)]))
    cases.append(("long art-like", [art_stream(rng, 100_000)]))
    cases.append(("long random bytes", [random_bytes(rng, 100_000)]))
    cases.append(("long art then short", [scrolling_art(rng, 700), art_stream(rng, 2000)]))
    return cases


# ----- running both sides --------------------------------------------------------

class Workspace:
    """Writes a case's files into a scratch directory, one subdirectory per case."""

    def __init__(self, root):
        self.root = root
        self.serial = 0

    def write(self, files):
        self.serial += 1
        folder = os.path.join(self.root, f"case{self.serial}")
        os.mkdir(folder)
        paths = []
        for number, data in enumerate(files):
            path = os.path.join(folder, f"file{number}.ans")
            if data is not None:
                with open(path, "wb") as f:
                    f.write(data)
            paths.append(path)
        return folder, paths


def run_kibrender(kibrender, mode, paths):
    """kibrender's output; a file that does not exist makes it name the file and exit 1."""
    result = subprocess.run([kibrender, mode, *paths], capture_output=True, timeout=120)
    missing = [p for p in paths if not os.path.exists(p)]
    expected_code = 1 if missing else 0
    expected_err = "".join(f"kibrender: {p}: No such file or directory\n" for p in missing)
    err = result.stderr.decode(errors="replace")
    if result.returncode != expected_code or err != expected_err:
        return None, f"kibrender {mode} exited {result.returncode} (expected {expected_code}): {err}"
    return result.stdout, None


def describe_bin_offset(offset, stored_rows, row_bytes):
    store_bytes = stored_rows * row_bytes
    if offset < store_bytes:
        row, within = divmod(offset, row_bytes)
        where = f"stored row {row} (oldest first)"
    else:
        row, within = divmod(offset - store_bytes, row_bytes)
        where = f"page row {row}"
    part = "character" if within % 2 == 0 else "attribute"
    return f"{where}, column {within // 2}, {part}"


def compare_bin(expected, actual, row_bytes=ROW_BYTES):
    """None when equal, else a description of the first difference (rows of `row_bytes`)."""
    if expected == actual:
        return None
    page_bytes = 25 * row_bytes
    if (len(actual) - page_bytes) % row_bytes != 0 or len(actual) < page_bytes:
        return f"--bin output has {len(actual)} bytes, not {page_bytes} plus whole rows"
    expected_rows = (len(expected) - page_bytes) // row_bytes
    actual_rows = (len(actual) - page_bytes) // row_bytes
    if expected_rows != actual_rows:
        return f"stored rows: model {expected_rows}, kibrender {actual_rows}"
    offset = next(i for i in range(len(expected)) if expected[i] != actual[i])
    count = sum(1 for a, b in zip(expected, actual) if a != b)
    return (f"--bin differs first at byte {offset}: "
            f"{describe_bin_offset(offset, expected_rows, row_bytes)}: "
            f"model {expected[offset]:#04x}, kibrender {actual[offset]:#04x} "
            f"({count} bytes differ)")


def compare_state(expected, actual):
    if expected == actual:
        return None
    model_fields = dict(item.split("=") for item in expected.split())
    try:
        actual_fields = dict(item.split("=") for item in actual.split())
    except ValueError:
        actual_fields = {}
    differing = [name for name in model_fields if model_fields[name] != actual_fields.get(name)]
    return (f"--state differs in {', '.join(differing)}\n"
            f"      model:     {expected}\n      kibrender: {actual}")


def model_outputs(paths):
    viewer = kibref.render(paths)
    return viewer.bin_image(), viewer.state_line(), viewer.row_bytes


def mismatches(kibrender, paths):
    """Differences between the two sides for one set of files, as text lines."""
    model_bin, model_state, row_bytes = model_outputs(paths)
    problems = []
    actual_bin, error = run_kibrender(kibrender, "--bin", paths)
    if error:
        problems.append(error)
    else:
        problem = compare_bin(model_bin, actual_bin, row_bytes)
        if problem:
            problems.append(problem)
    actual_state, error = run_kibrender(kibrender, "--state", paths)
    if error:
        problems.append(error)
    else:
        problem = compare_state(model_state, actual_state.decode(errors="replace").strip())
        if problem:
            problems.append(problem)
    return problems


def check_hand_expectations(paths, state, cells):
    """Differences between the model and the values worked out by hand."""
    viewer = kibref.render(paths)
    fields = dict(item.split("=") for item in viewer.state_line().split())
    problems = [f"model {name}={fields[name]}, expected {value}"
                for name, value in state.items() if fields[name] != str(value)]
    for row, col, char, attr in cells:
        offset = row * ROW_BYTES + col * 2
        got = (viewer.page[offset], viewer.page[offset + 1])
        if got != (char, attr):
            problems.append(f"model cell ({row}, {col}) = {got[0]:#04x}/{got[1]:#04x}, "
                            f"expected {char:#04x}/{attr:#04x}")
    return problems


# ----- shrinking a failure ---------------------------------------------------------

def shrink(kibrender, workspace, files, budget_seconds=20.0):
    """Remove chunks of the files while the two sides still disagree."""
    deadline = time.monotonic() + budget_seconds

    def still_fails(candidate):
        _, paths = workspace.write(candidate)
        return bool(mismatches(kibrender, paths))

    files = list(files)
    for index in range(len(files)):
        if files[index] is None:
            continue
        chunk = max(1, len(files[index]) // 2)
        while chunk >= 1 and time.monotonic() < deadline:
            data = files[index]
            start = 0
            removed = False
            while start < len(data) and time.monotonic() < deadline:
                candidate = files[:]
                candidate[index] = data[:start] + data[start + chunk:]
                if still_fails(candidate):
                    files = candidate
                    data = candidate[index]
                    removed = True
                else:
                    start += chunk
            if not removed:
                chunk //= 2
    # Files that play no part in the failure are dropped too.
    index = 0
    while index < len(files) and len(files) > 1 and time.monotonic() < deadline:
        candidate = files[:index] + files[index + 1:]
        if still_fails(candidate):
            files = candidate
        else:
            index += 1
    return files


def show_files(files):
    return "[" + ", ".join("None" if data is None else repr(data) for data in files) + "]"


# ----- main ----------------------------------------------------------------------

def main(argv):
    parser = argparse.ArgumentParser(description="kibrender against the model in kibref.py")
    parser.add_argument("kibrender", metavar="KIBRENDER_PATH")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args(argv[1:])
    kibrender, seed, verbose = args.kibrender, args.seed, args.verbose

    started = time.monotonic()
    rng = random.Random(seed)
    cases = [(name, files, state, cells) for name, files, state, cells in HAND_CASES]
    cases += [(name, files, {}, []) for name, files in random_cases(rng)]

    scratch = tempfile.mkdtemp(prefix="kibref-")
    workspace = Workspace(scratch)
    failures = []
    total_bytes = 0
    try:
        for name, files, state, cells in cases:
            folder, paths = workspace.write(files)
            total_bytes += sum(len(data) for data in files if data is not None)
            problems = check_hand_expectations(paths, state, cells)
            problems += mismatches(kibrender, paths)
            if verbose:
                print(f"{'FAIL' if problems else 'ok  '} {name}")
            if problems:
                failures.append((name, files, problems))
                print(f"FAIL {name}")
                for problem in problems:
                    print(f"    {problem}")
            shutil.rmtree(folder)

        if failures:
            name, files, problems = failures[0]
            kept = tempfile.mkdtemp(prefix="kibref-failure-")
            for number, data in enumerate(files):
                if data is not None:
                    with open(os.path.join(kept, f"file{number}.ans"), "wb") as f:
                        f.write(data)
            print(f"\nfiles of the first failing case ({name}) kept in {kept}")
            model_only = any(p.startswith("model ") for p in problems)
            if not model_only:
                small = shrink(kibrender, workspace, files)
                _, paths = workspace.write(small)
                print("shrunk reproducer (files drawn in one run, None = missing file):")
                print(f"    {show_files(small)}")
                for problem in mismatches(kibrender, paths):
                    print(f"    {problem}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    elapsed = time.monotonic() - started
    print(f"\n{len(cases)} cases, {total_bytes} bytes of input, seed {seed}, "
          f"{elapsed:.1f} s: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
