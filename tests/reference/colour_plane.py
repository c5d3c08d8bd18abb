#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The colours kibrender's pictures show, against the colour plane of kibref.py.

    colour_plane.py KIBRENDER_PATH [--seed N] [--verbose]

Each case is drawn by the model (its cells: glyph, attribute and own pair) and
by kibrender with --utf8 (24-bit colour) and --png; both pictures are read
back cell by cell and must show what the model's cells show.  A half without
a colour of its own shows its attribute's VGA colour; bit 7 blinks, or under
--ice is the bright half of the background.  Trailing dark rows (blank glyphs
on a background shown black) are not in the picture, and blanks on black at a
line's end are not in the text.

The cases are seeded streams rich in true-colour forms, line feeds, Ctrl-Z and
operating-system strings, several files in one run, and the bundled art.
On a mismatch the first differing cell is named and the exit status is 1.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # keep the source folder free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import differential  # noqa: E402
from png_image import read_png  # noqa: E402
import kibref  # noqa: E402

ART_FOLDER = os.path.join(HERE, "..", "..", "art")
CELL_WIDTH = 8
CELL_HEIGHT = 16
BLANK_GLYPHS = (0x00, 0x20, 0xFF)
FULL_BLOCK = 0xDB
BLACK = (0, 0, 0)
PALETTE, PALETTE_SIZE, TRUE_COLOUR = 3, 256, 2  # PNG colour types
CHARACTER = 1  # SAUCE data types whose flags carry the iCE bit
BINARY_TEXT = 5
# Glyphs whose drawing has pixels of both halves in the VGA font, its top left pixel of
# the background: the printable ASCII.
TWO_HALVES = range(0x21, 0x7F)
SGR = re.compile(r"\x1b\[([0-9;]*)m")

# Mostly colour: true-colour forms and classic codes between short runs of text.
COLOUR_WEIGHTS = [24, 14, 8, 3, 6, 3, 12, 3, 1, 3, 2, 2, 5, 30]


# ----- the model's plane against values worked out by hand -----------------------
#
# (name, files, cells as (picture row, column, foreground, background)), the rows
# counted from the first stored row; a half is an "RRGGBB" text or None.

OWN_BACK = b"\x1b[48;2;5;5;5m"
HAND_CASES = [
    ("a glyph takes the pair", [b"\x1b[38;2;1;2;3mA"], [(0, 0, "010203", None),
                                                      (0, 1, None, None)]),
    ("erase-line cells take it", [OWN_BACK + b"\x1b[1;78H\x1b[K"],
     [(0, 76, None, None), (0, 77, None, "050505"), (0, 79, None, "050505"),
      (1, 0, None, None)]),
    ("erase-page takes the whole page", [OWN_BACK + b"\x1b[2J"],
     [(0, 0, None, "050505"), (24, 79, None, "050505")]),
    ("a scrolled-in row has none, the stored row keeps its own",
     [OWN_BACK + b"\x1b[2J\x1b[25;1H\r\n"],
     [(0, 0, None, "050505"), (24, 0, None, "050505"), (25, 79, None, None)]),
    ("a line feed and a Ctrl-Z are not cells", [OWN_BACK + b"A\nB\x1a"],
     [(0, 1, None, None), (1, 0, None, "050505"), (1, 1, None, None)]),
    ("a cell off the page is not written", [OWN_BACK + b"\x1b[1;1H\x1b[D\x1b[DX"],
     [(0, 0, None, None), (0, 79, None, None)]),
    ("swap clears both", [b"\x1b[38;2;1;1;1;48;2;2;2;2;7mA\x1b[0;1;2;3tB"],
     [(0, 0, None, None), (0, 1, None, "010203")]),
    ("the next file starts with no colours", [OWN_BACK + b"\x1b[2J", b"A"],
     [(0, 0, None, None), (24, 79, None, None)]),
]


def hand_problems(folder):
    problems = []
    for name, files, cells in HAND_CASES:
        viewer = kibref.render(write_files(folder, files))
        plane = viewer.picture_cells()
        for row, col, fg, bg in cells:
            got = tuple(None if half is None else kibref.rgb_text(half)
                        for half in plane[row * 80 + col][2:])
            if got != (fg, bg):
                problems.append(f"model {name}: cell ({row}, {col}) has {got}, "
                                f"expected {(fg, bg)}")
    return problems


# ----- what the model's cells show --------------------------------------------

def sauce_ice(path):
    """The iCE flag of a file's SAUCE record, or None without a record."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    record_at = len(data) - kibref.SAUCE_RECORD_BYTES
    if record_at < 0 or data[record_at:record_at + 7] != b"SAUCE00":
        return None
    data_type, flags = data[record_at + 94], data[record_at + 105]
    return data_type in (CHARACTER, BINARY_TEXT) and bool(flags & 1)


def shown(cell, ice):
    """(glyph, foreground, background, blinking) as a cell is seen."""
    glyph, attr, fg, bg = cell
    back = attr >> 4 if ice else (attr >> 4) & 7
    return (glyph, fg if fg is not None else kibref.VGA[attr & 15],
            bg if bg is not None else kibref.VGA[back], bool(attr & 0x80) and not ice)


def is_dark(look):
    return look[0] in BLANK_GLYPHS and look[2] == BLACK


def model_picture(paths, ice_option):
    """The rows of shown cells of the last file's picture, dark rows at the end left out.

    The picture holds every row that scrolled off the page, also those the
    full scroll-back store no longer kept, then the page.
    """
    viewer = kibref.render(paths)
    ice = sauce_ice(paths[-1])
    ice = ice_option if ice is None else ice
    cells = [shown(cell, ice) for cell in viewer.picture_cells(every_departed_row=True)]
    rows = [cells[start:start + 80] for start in range(0, len(cells), 80)]
    while len(rows) > 1 and all(is_dark(look) for look in rows[-1]):
        rows.pop()
    return rows


# ----- reading kibrender's text back --------------------------------------------

def read_utf8(text):
    """Rows of (character, foreground, background, blinking) from --utf8 text."""
    rows = []
    for line in text.split("\n")[:-1]:
        row = []
        fg = bg = None
        blinking = False
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match is None:
                row.append((line[position], fg, bg, blinking))
                position += 1
                continue
            position = match.end()
            values = [int(v) if v else 0 for v in match.group(1).split(";")]
            index = 0
            while index < len(values):
                value = values[index]
                if value == 0:
                    fg = bg = None
                    blinking = False
                elif value in (5, 25):
                    blinking = value == 5
                elif value in (38, 48) and values[index + 1:index + 2] == [2]:
                    colour = tuple(values[index + 2:index + 5])
                    if value == 38:
                        fg = colour
                    else:
                        bg = colour
                    index += 4
                else:
                    raise ValueError(f"unexpected SGR value {value} in {match.group(0)!r}")
                index += 1
        rows.append(row)
    return rows


def glyph_text(glyph):
    """The character a glyph must be written as, or None where any one will do."""
    if 0x20 <= glyph < 0x7F or 0x80 <= glyph < 0xFF:
        return bytes([glyph]).decode("cp437")
    return None


def compare_utf8(expected_rows, text):
    try:
        rows = read_utf8(text)
    except (ValueError, IndexError) as error:
        return f"--utf8 text cannot be read: {error}"
    if len(rows) != len(expected_rows):
        return f"--utf8 rows: model {len(expected_rows)}, kibrender {len(rows)}"
    for number, (want_row, got_row) in enumerate(zip(expected_rows, rows)):
        cells = len(want_row)
        while cells > 0 and is_dark(want_row[cells - 1]):
            cells -= 1
        if len(got_row) != cells:
            return f"--utf8 row {number}: model shows {cells} cells, kibrender {len(got_row)}"
        for col, (want, got) in enumerate(zip(want_row, got_row)):
            char = glyph_text(want[0])
            problem = None
            if char is not None and got[0] != char:
                problem = f"glyph {got[0]!r} for {want[0]:#04x}"
            elif got[2] != want[2]:
                problem = f"background {got[2]}, model {want[2]}"
            elif want[0] not in BLANK_GLYPHS and (got[1], got[3]) != (want[1], want[3]):
                problem = (f"foreground/blinking {got[1]}/{got[3]}, "
                           f"model {want[1]}/{want[3]}")
            if problem:
                return f"--utf8 row {number}, column {col}: {problem}"
    return None


# ----- reading kibrender's image back --------------------------------------------

def compare_png(expected_rows, data, cell_width=CELL_WIDTH, scale=1):
    try:
        width, height, colour_type, pixels = read_png(data)
    except (ValueError, KeyError, IndexError, zlib.error) as error:
        return f"--png image cannot be read: {error}"
    cell_width, cell_height = cell_width * scale, CELL_HEIGHT * scale
    if width != 80 * cell_width or height != len(expected_rows) * cell_height:
        return (f"--png is {width} x {height}, model {80 * cell_width} x "
                f"{len(expected_rows) * cell_height}")
    colours = len({pixel for line in pixels for pixel in line})
    if colour_type != (PALETTE if colours <= PALETTE_SIZE else TRUE_COLOUR):
        return f"--png of {colours} colours has colour type {colour_type}"
    for number, row in enumerate(expected_rows):
        lines = pixels[number * cell_height:(number + 1) * cell_height]
        for col, (glyph, fg, bg, _) in enumerate(row):
            colours = {p for line in lines for p in line[col * cell_width:(col + 1) * cell_width]}
            if glyph in BLANK_GLYPHS:
                wanted = {bg}
            elif glyph == FULL_BLOCK:
                wanted = {fg}
            elif glyph in TWO_HALVES:
                wanted = {fg, bg}
            else:
                wanted = None
            corner = lines[0][col * cell_width]
            if glyph in TWO_HALVES and corner != bg:
                return (f"--png row {number}, column {col} (glyph {glyph:#04x}): "
                        f"background {corner}, model {bg}")
            if (colours != wanted) if wanted is not None else not colours <= {fg, bg}:
                return (f"--png row {number}, column {col} (glyph {glyph:#04x}): "
                        f"colours {sorted(colours)}, model fore {fg} back {bg}")
    return None


# ----- cases and running ------------------------------------------------------------

def ice_record(data_type, flags):
    """A SAUCE record of a data type, 80 columns wide, with its flags byte."""
    record = bytearray(differential.wide_sauce(80, data_type))
    record[105] = flags
    return bytes(record)


def gradient():
    """Thirty rows of cells that each set both halves: more colours than a palette holds."""
    parts = []
    for row in range(30):
        for col in range(80):
            parts.append(b"\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm%c" % (
                row * 8, col * 3, 255 - col * 3, col * 3, 255 - row * 8, row, 0x41 + col % 26))
        parts.append(b"\x1b[0;38;2;9;9;9m\x1b[K" if row % 3 else b"\r\n")
    return b"".join(parts)


def own_colour_run(rng):
    """A whole true-colour form, then text drawn in it."""
    colour = b";".join(b"%d" % rng.randint(0, 255) for _ in range(3))
    form = rng.choice([b"\x1b[38;2;%sm", b"\x1b[48;2;%sm", b"\x1b[1;%st", b"\x1b[0;%st",
                       b"\x1b[38;5;%sm", b"\x1b[48;5;%sm"])
    if b";5;" in form:
        colour = b"%d" % rng.randint(0, 255)
    text = bytes(rng.choice(differential.ART_GLYPHS) for _ in range(rng.randint(1, 12)))
    return form % colour + text


def own_colour_art(rng, size):
    """Art-like streams with a whole true-colour form before every third token or so."""
    parts = []
    length = 0
    while length < size:
        if rng.random() < 0.35:
            token = own_colour_run(rng)
        else:
            token = differential.art_token(rng, COLOUR_WEIGHTS)
        parts.append(token)
        length += len(token)
    return b"".join(parts)


def random_cases(rng):
    cases = []
    for index in range(50):
        stream = differential.art_stream(rng, rng.randint(200, 5000), COLOUR_WEIGHTS)
        if index % 2:
            stream = stream.replace(b"\x1a", b"\n")  # drawn to its end, or to its trailer
        cases.append((f"colour art #{index}", [stream], False))
    for index in range(30):
        cases.append((f"own colours #{index}", [own_colour_art(rng, rng.randint(300, 6000))],
                      index % 5 == 4))
    for index in range(20):
        cases.append((f"off-page #{index}", [differential.art_stream(
            rng, rng.randint(100, 3000), differential.OFF_PAGE_WEIGHTS)], False))
    for index in range(15):
        files = [differential.art_stream(rng, rng.randint(100, 3000), COLOUR_WEIGHTS)
                 for _ in range(rng.randint(2, 3))]
        if index % 4 == 0:
            files.insert(rng.randrange(len(files) + 1), None)
        cases.append((f"several files #{index}", files, False))
    for index in range(15):
        cases.append((f"colour art under ice #{index}", [differential.art_stream(
            rng, rng.randint(200, 4000), COLOUR_WEIGHTS)], True))
    for index in range(5):
        cases.append((f"random bytes #{index}",
                      [differential.random_bytes(rng, rng.randint(1, 4000), False)], False))
    cases.append(("a colour of its own in every cell", [gradient()], False))
    cases.append(("store full of coloured rows", [b"".join(
        b"\x1b[38;2;%d;1;2;5;4%dm%d\r\n" % (n % 256, n % 8, n) for n in range(480))], False))
    blinking = b"\x1b[5;44mB\x1b[48;2;0;0;0mC\x1b[0;5m \x1b[0;1;5;40m  \x1b[48;5;16m D"
    cases.append(("a record asks for ice", [blinking + b"\x1a" + ice_record(1, 1)], False))
    cases.append(("a record without ice wins over the option",
                  [blinking + b"\x1a" + ice_record(1, 0)], True))
    cases.append(("ice flag of a data type without it", [blinking + ice_record(3, 1)], False))
    cases.append(("scrolling colour art", [differential.art_stream(rng, 30_000, COLOUR_WEIGHTS)],
                  False))
    return cases


def art_cases():
    folder = os.path.normpath(ART_FOLDER)
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    return [(f"art {name}", [os.path.join(folder, name)], False) for name in names
            if not name.startswith(".")]


def run(kibrender, mode, paths, ice, options=()):
    command = [kibrender, mode, *(["--ice"] if ice else []), *options, *paths]
    return subprocess.run(command, capture_output=True, timeout=120).stdout


def write_files(folder, files):
    paths = []
    for number, data in enumerate(files):
        if isinstance(data, str):
            paths.append(data)
            continue
        path = os.path.join(folder, f"file{number}.ans")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        paths.append(path)
    return paths


# Images taller than this are checked as text only: reading pixels in Python is slow.
PNG_MAX_ROWS = 120


def check(kibrender, paths, ice, serial):
    expected = model_picture(paths, ice)
    problems = []
    problem = compare_utf8(expected, run(kibrender, "--utf8", paths, ice).decode())
    if problem:
        problems.append(problem)
    if len(expected) <= PNG_MAX_ROWS:
        # Some cases in the VGA's nine-pixel cells, some at twice the size.
        cell_width = 9 if serial % 4 == 3 else CELL_WIDTH
        scale = 2 if serial % 7 == 5 else 1
        options = ["--cell-width", str(cell_width), "--scale", str(scale)]
        problem = compare_png(expected, run(kibrender, "--png", paths, ice, options),
                              cell_width, scale)
        if problem:
            problems.append(problem)
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="kibrender's colours against kibref.py")
    parser.add_argument("kibrender", metavar="KIBRENDER_PATH")
    parser.add_argument("--seed", type=int, default=20261224)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args(argv[1:])
    started = time.monotonic()
    cases = random_cases(random.Random(args.seed)) + art_cases()
    scratch = tempfile.mkdtemp(prefix="kibref-colours-")
    failures = 0
    try:
        for problem in hand_problems(scratch):
            failures += 1
            print(f"FAIL {problem}")
        for serial, (name, files, ice) in enumerate(cases):
            folder = os.path.join(scratch, f"case{serial}")
            os.mkdir(folder)
            problems = check(args.kibrender, write_files(folder, files), ice, serial)
            if problems:
                failures += 1
                kept = tempfile.mkdtemp(prefix="kibref-colours-failure-")
                shutil.copytree(folder, kept, dirs_exist_ok=True)
                print(f"FAIL {name} (files kept in {kept})")
                for problem in problems:
                    print(f"    {problem}")
            elif args.verbose:
                print(f"ok   {name}")
            shutil.rmtree(folder)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"\n{len(cases)} cases, seed {args.seed}, {time.monotonic() - started:.1f} s: "
          f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
