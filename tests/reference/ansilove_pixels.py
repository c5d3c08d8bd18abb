#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kibrender --png against ansilove, the converter art archives use, pixel for pixel.

    ansilove_pixels.py KIBRENDER_PATH [--art DIR] [--keep DIR] [--verbose]

Draws XBin, BIN and TundraDraw pictures made here (raw and compressed XBin
with a palette and a font of their own, BIN 160 columns wide with and without
a SAUCE record, TundraDraw's 24-bit colours) with `kibrender --png` and with
ansilove, and compares the colour of every pixel.

Both get the same font for pictures without one of their own: ansilove draws
with a font built into it, which is read back here from its drawing of every
code and handed to kibrender with --font when it is not the VGA font
kibrender draws with by default.  ansilove is told on its command line what it
does not read from a file itself: the type, the width, iCE colours and the
ninth pixel column.  It draws bit 7 of an XBin attribute as a bright
background whatever the header says, so the XBin pictures here are all in
non-blink mode.  Its 512-glyph mode and its blinking are not compared.

With --art, the XBin, BIN and TundraDraw files found below DIR (by signature,
SAUCE record or extension) are compared instead, ansilove given what their
SAUCE records say.  kibrender leaves the dark rows at a picture's end out, and
draws a picture narrower than 80 columns on a page of 80: where the two images
differ in size, the common part is compared and the rest must be black.  XBin
files in blink mode and with 512 glyphs, and BIN files without iCE with a
blinking cell on background 0, are named and passed over.

Prints one line a picture and the pixels compared; the exit status is 1 when
a pixel differs (the first one is named), 77 when ansilove is not installed.
"""

import argparse
import gzip
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_image  # noqa: E402

SKIPPED = 77
GLYPH_HEIGHT = 16
VGA_FONT_PATHS = ("/usr/share/consolefonts/default8x16.psf.gz",
                  "/usr/share/kbd/consolefonts/default8x16.psfu.gz")


# --- PNG reading ---------------------------------------------------------------------------

def read_png(path):
    """(width, height, pixels): every pixel's colour as an (r, g, b) tuple, row by row."""
    with open(path, "rb") as f:
        width, height, _, rows = png_image.read_png(f.read())
    return width, height, [pixel for row in rows for pixel in row]


# --- The pictures ----------------------------------------------------------------------------

def sauce(data_type, file_type, tinfo1=0, tinfo2=0, flags=0, font=b""):
    record = bytearray(b"SAUCE00")
    record += b"kibview fixture".ljust(35, b" ")
    record += b"kib".ljust(20, b" ") + b"kib".ljust(20, b" ") + b"20261224"
    record += struct.pack("<IBBHHHHBB", 0, data_type, file_type, tinfo1, tinfo2, 0, 0, 0, flags)
    record += font.ljust(22, b"\0")
    assert len(record) == 128
    return b"\x1a" + bytes(record)


def random_cells(rng, columns, rows, ice):
    """Cells of every glyph and attribute, the last row never dark. Without iCE, no attribute
    is 80h to 8Fh: bit 7 blinks, and ansilove then draws background 8 as dark grey (it takes 8
    from backgrounds above 8 only), where the VGA shows background 0."""
    cells = bytearray()
    for r in range(rows):
        for c in range(columns):
            attribute = rng.randrange(256)
            while not ice and attribute >> 4 == 8:
                attribute = rng.randrange(256)
            if r == rows - 1 and c == 0:
                attribute |= 0x0F
                glyph = 0xDB
            else:
                glyph = rng.randrange(256)
            cells += bytes((glyph, attribute))
    return bytes(cells)


def palette_bytes(rng):
    return bytes(rng.randrange(64) for _ in range(48))


def font_bytes(rng, height, count=256):
    return bytes(rng.randrange(256) for _ in range(height * count))


def xbin_header(width, height, font_height, flags):
    return b"XBIN\x1a" + struct.pack("<HHBB", width, height, font_height, flags)


XB_PALETTE, XB_FONT, XB_COMPRESS, XB_NONBLINK = 0x01, 0x02, 0x04, 0x08


def compress_xbin_row(row):
    """One row of cells in the four run types of XBin's compression, each of them used."""
    out = bytearray()
    cells = [(row[i], row[i + 1]) for i in range(0, len(row), 2)]
    at = 0
    kind = 0
    while at < len(cells):
        count = min(len(cells) - at, 1 + (at * 7) % 9)
        run = cells[at:at + count]
        kind = (kind + 1) % 4
        if kind == 1 and all(c[0] == run[0][0] for c in run):
            out.append(0x40 | (count - 1))
            out.append(run[0][0])
            out += bytes(c[1] for c in run)
        elif kind == 2 and all(c[1] == run[0][1] for c in run):
            out.append(0x80 | (count - 1))
            out.append(run[0][1])
            out += bytes(c[0] for c in run)
        elif kind == 3 and all(c == run[0] for c in run):
            out.append(0xC0 | (count - 1))
            out += bytes(run[0])
        else:
            out.append(count - 1)
            for c in run:
                out += bytes(c)
        at += count
    return bytes(out)


def runs_of_cells(rng, columns, rows):
    """Cells in runs of the same glyph, the same attribute, or both, for the compressor."""
    cells = bytearray()
    for r in range(rows):
        c = 0
        while c < columns:
            length = min(columns - c, rng.randrange(1, 12))
            glyph, attribute = rng.randrange(256), rng.randrange(256)
            same = rng.randrange(3)
            for _ in range(length):
                cells += bytes((glyph if same != 1 else rng.randrange(256),
                                attribute if same != 0 else rng.randrange(256)))
            c += length
    cells[-(2 * columns):-(2 * columns) + 2] = b"\xdb\x0f"  # the last row is never dark
    return bytes(cells)


def xbin(rng, columns, rows, compressed, font_height=None):
    flags = XB_NONBLINK | XB_PALETTE | (XB_COMPRESS if compressed else 0)
    if font_height is not None:
        flags |= XB_FONT
    cells = runs_of_cells(rng, columns, rows) if compressed else random_cells(rng, columns, rows,
                                                                               True)
    body = palette_bytes(rng)
    if font_height is not None:
        body += font_bytes(rng, font_height)
    if compressed:
        row_bytes = 2 * columns
        body += b"".join(compress_xbin_row(cells[r * row_bytes:(r + 1) * row_bytes])
                         for r in range(rows))
    else:
        body += cells
    return xbin_header(columns, rows, font_height or 16, flags) + body


def tundra(rng, rows):
    """TundraDraw: 80 columns of glyphs in colours of their own, set by every kind of command.

    It ends with a position past its last row, with nothing drawn there: ansilove sizes its
    image by the last position's row plus the rows after it, one too few, unless a position
    comes last."""
    out = bytearray(b"\x18TUNDRA24")

    def rgb():
        return bytes((0, rng.randrange(256), rng.randrange(256), rng.randrange(256)))

    for r in range(rows):
        if r % 3 == 1:
            out += b"\x01" + struct.pack(">II", r, 0)
        for c in range(80):
            glyph = rng.choice((0x41, 0xB0, 0xB1, 0xDB, 0xDC, 0xDF, 0x2A, 0x7E))
            kind = rng.randrange(4)
            if kind == 0:
                out += b"\x02" + bytes((glyph,)) + rgb()
            elif kind == 1:
                out += b"\x04" + bytes((glyph,)) + rgb()
            elif kind == 2:
                out += b"\x06" + bytes((glyph,)) + rgb() + rgb()
            else:
                out.append(glyph)
    out += b"\x01" + struct.pack(">II", rows, 0)
    return bytes(out)


def pictures(rng):
    """(name, bytes, kibrender's options, ansilove's options) of every picture compared.

    ansilove is given what the SAUCE record says (kibrender reads it itself): the width, iCE
    colours and the VGA's nine-pixel letter spacing; a file without a record is drawn by both
    as 160 columns with bit 7 blinking (in the visible phase, on backgrounds 0 to 7), unless
    both are told iCE."""
    flags_ice, flags_nine = 0x01, 0x04
    bin_ice = random_cells(rng, 160, 30, True)
    bin_blinking = random_cells(rng, 160, 28, False)
    bin_nine = random_cells(rng, 80, 26, True)
    return [
        ("xbin-raw-own-font.xb", xbin(rng, 80, 30, False, 16), [], ["-t", "xb"]),
        ("xbin-compressed-own-font.xb", xbin(rng, 120, 40, True, 16), [], ["-t", "xb"]),
        ("xbin-compressed-vga-font.xb", xbin(rng, 100, 27, True), [], ["-t", "xb"]),
        ("xbin-raw-vga-font.xb", xbin(rng, 80, 5, False), [], ["-t", "xb"]),
        ("xbin-raw-font-height-8.xb", xbin(rng, 80, 20, False, 8), [], ["-t", "xb"]),
        ("xbin-compressed-font-height-8.xb", xbin(rng, 90, 20, True, 8), [], ["-t", "xb"]),
        ("xbin-raw-font-height-14.xb", xbin(rng, 80, 12, False, 14), [], ["-t", "xb"]),
        ("bin-160-sauce-ice.bin", bin_ice + sauce(5, 80, flags=flags_ice), [],
         ["-t", "bin", "-c", "160", "-i"]),
        ("bin-160-sauce-blinking.bin", bin_blinking + sauce(5, 80), [],
         ["-t", "bin", "-c", "160"]),
        ("bin-160-no-sauce.bin", bin_blinking, [], ["-t", "bin", "-c", "160"]),
        ("bin-160-no-sauce-told-ice.bin", bin_ice, ["--ice"], ["-t", "bin", "-c", "160", "-i"]),
        ("bin-80-nine-pixels.bin", bin_nine + sauce(5, 40, flags=flags_ice | flags_nine), [],
         ["-t", "bin", "-c", "80", "-i", "-b", "9"]),
        ("tundra-colours.tnd", tundra(rng, 30), [], ["-t", "tnd", "-c", "80"]),
        ("tundra-colours-sauce-width.tnd", tundra(rng, 12) + sauce(1, 8, tinfo1=80), [],
         ["-t", "tnd", "-c", "80"]),
    ]


# --- The fonts -----------------------------------------------------------------------------

def vga_font_glyphs():
    """The 256 glyphs of console-data's VGA font, by code, 16 bytes each; None without it."""
    for path in VGA_FONT_PATHS:
        if not os.path.exists(path):
            continue
        with gzip.open(path, "rb") as f:
            font = f.read()
        if font[:2] == b"\x36\x04":
            height = font[3]
            return [font[4 + g * height:4 + (g + 1) * height] for g in range(256)]
        size, count, glyph_bytes, height = struct.unpack("<8xI4xIII", font[:28])[0:4]
        return [font[size + g * glyph_bytes:size + (g + 1) * glyph_bytes] for g in range(256)]
    return None


def ansilove_glyphs(folder):
    """ansilove's own font, read back from its drawing of every code in white on black."""
    cells = b"".join(bytes((code, 0x0F)) for code in range(256))
    path = os.path.join(folder, "font.bin")
    with open(path, "wb") as f:
        f.write(cells + bytes((0xDB, 0x0F)) * 80)  # 256 codes on 80 columns, then a full row
    png = path + ".png"
    subprocess.run(["ansilove", "-q", "-t", "bin", "-c", "80", "-o", png, path], check=True,
                   stdout=subprocess.DEVNULL)
    width, _, pixels = read_png(png)
    glyphs = []
    for code in range(256):
        x0, y0 = code % 80 * 8, code // 80 * GLYPH_HEIGHT
        rows = bytearray()
        for y in range(GLYPH_HEIGHT):
            bits = 0
            for x in range(8):
                if pixels[(y0 + y) * width + x0 + x] != (0, 0, 0):
                    bits |= 0x80 >> x
            rows.append(bits)
        glyphs.append(bytes(rows))
    return glyphs


def psf2_font(glyphs):
    header = struct.pack("<4sIIIIIII", b"\x72\xb5\x4a\x86", 0, 32, 0, 256, GLYPH_HEIGHT,
                         GLYPH_HEIGHT, 8)
    return header + b"".join(glyphs)


def font_options(folder, verbose):
    """kibrender's --font for ansilove's font: none when the VGA font is the same."""
    theirs = ansilove_glyphs(folder)
    if theirs == vga_font_glyphs():
        if verbose:
            print("ansilove's font is console-data's VGA font, glyph for glyph")
        return [], "the VGA font of console-data"
    differing = [code for code, glyph in enumerate(vga_font_glyphs() or []) if glyph != theirs[code]]
    path = os.path.join(folder, "ansilove-font.psf")
    with open(path, "wb") as f:
        f.write(psf2_font(theirs))
    return ["--font", path], "ansilove's font, read back (%d glyphs differ from the VGA font)" % (
        len(differing))


# --- The comparison ------------------------------------------------------------------------

# --- Files of real packs --------------------------------------------------------------------

def sauce_fields(data):
    """(data type, file type, TInfo1, flags) of the file's SAUCE record, or None."""
    if len(data) < 128 or data[-128:-121] != b"SAUCE00":
        return None
    record = data[-128:]
    return record[94], record[95], struct.unpack("<H", record[96:98])[0], record[105]


def kind_of(path, data, record):
    if data[:5] == b"XBIN\x1a":
        return "xb"
    if data[:9] == b"\x18TUNDRA24":
        return "tnd"
    if record is not None:
        data_type, file_type = record[0], record[1]
        if data_type == 6:
            return "xb"
        if data_type == 5:
            return "bin"
        if data_type == 1 and file_type == 8:
            return "tnd"
    return {".xb": "xb", ".bin": "bin", ".tnd": "tnd"}.get(os.path.splitext(path)[1].lower())


def ansilove_options(kind, data, record):
    """What ansilove is told of a file, as its SAUCE record says; None to pass it over, with
    why."""
    options = ["-t", kind]
    text_flags = record is not None and record[0] in (1, 5)
    if kind == "xb":
        flags = data[10] if len(data) > 10 else 0
        if flags & 0x10:
            return None, "512 glyphs, which ansilove does not draw"
        if not flags & XB_NONBLINK:
            return None, "blink mode, which ansilove draws as bright backgrounds"
        return options, None
    ice = text_flags and record[3] & 0x01
    if kind == "bin":
        columns = 2 * record[1] if record is not None and record[0] == 5 and record[1] else 160
        options += ["-c", str(columns)]
        cells = data[:-129] if record is not None else data
        if not ice and any(attribute >> 4 == 8 for attribute in cells[1::2]):
            return None, "blinking cells on background 0, which ansilove draws on background 8"
    else:
        options += ["-c", str(record[2] if record is not None and record[2] else 80)]
    if ice:
        options.append("-i")
    if text_flags and (record[3] >> 1 & 0x03) == 2:
        options += ["-b", "9"]
    return options, None


def art_files(folder):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                data = f.read()
            record = sauce_fields(data)
            kind = kind_of(path, data, record)
            if kind is None:
                continue
            options, why_not = ansilove_options(kind, data, record)
            yield os.path.relpath(path, folder), path, options, why_not


# --- The comparison ------------------------------------------------------------------------

def black_outside(width, height, pixels, common_width, common_height):
    for y in range(height):
        for x in range(common_width if y < common_height else 0, width):
            if pixels[y * width + x] != (0, 0, 0):
                return False
    return True


def compare_images(name, ours, theirs, verbose):
    our_width, our_height, our_pixels = read_png(ours)
    their_width, their_height, their_pixels = read_png(theirs)
    width, height = min(our_width, their_width), min(our_height, their_height)
    for image in ((our_width, our_height, our_pixels), (their_width, their_height, their_pixels)):
        if not black_outside(*image, width, height):
            return "%s: kibrender %d x %d, ansilove %d x %d, not black past %d x %d" % (
                name, our_width, our_height, their_width, their_height, width, height), 0
    for y in range(height):
        for x in range(width):
            a, b = our_pixels[y * our_width + x], their_pixels[y * their_width + x]
            if a != b:
                return "%s: pixel (%d, %d): kibrender %s, ansilove %s" % (name, x, y, a, b), 0
    if verbose:
        print("%s: %d x %d, every pixel the same" % (name, width, height))
    return None, width * height


def compare(kibrender, folder, name, path, our_options, their_options, font, verbose):
    stem = os.path.join(folder, name.replace(os.sep, "_"))
    ours, theirs = stem + ".kib.png", stem + ".ansilove.png"
    subprocess.run([kibrender, "--png"] + font + our_options + ["-o", ours, path], check=True)
    subprocess.run(["ansilove", "-q"] + their_options + ["-o", theirs, path], check=True,
                   stdout=subprocess.DEVNULL)
    return compare_images(name, ours, theirs, verbose)


def made_pictures(folder, seed):
    """The pictures made here, written to `folder`: (name, path, kibrender's, ansilove's)."""
    for name, data, our_options, their_options in pictures(random.Random(seed)):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        yield name, path, our_options, their_options


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kibrender")
    parser.add_argument("--art", help="compare the art files below this folder instead")
    parser.add_argument("--keep", help="leave the pictures and images in this folder")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    if shutil.which("ansilove") is None:
        print("ansilove is not installed: nothing compared")
        return SKIPPED
    folder = args.keep or tempfile.mkdtemp(prefix="kib_ansilove_")
    os.makedirs(folder, exist_ok=True)
    try:
        font, said = font_options(folder, args.verbose)
        print("pictures without a font of their own are drawn in " + said)
        faults, compared, count = [], 0, 0
        if args.art:
            every = []
            for name, path, options, why_not in art_files(args.art):
                if why_not:
                    print("%s: passed over: %s" % (name, why_not))
                else:
                    every.append((name, path, [], options))
        else:
            every = list(made_pictures(folder, args.seed))
        for name, path, our_options, their_options in every:
            fault, pixels = compare(args.kibrender, folder, name, path, our_options,
                                    their_options, font, args.verbose)
            compared += pixels
            count += 1
            if fault:
                faults.append(fault)
                print(fault)
        print("%d pictures, %d pixels compared, %d pictures differ" % (
            count, compared, len(faults)))
        return 1 if faults else 0
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
