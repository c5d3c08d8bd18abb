#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes pictures of every binary art format, and the cells each should show, for checking.

usage: bench/make_formats.py DIR

Each picture NAME.EXT comes with NAME.cells: its expected cells as a BIN image (glyph and
attribute bytes, row after row) at the picture's width, as kibrender --bin writes it without
the blank page rows after the picture. The pictures are XBin (raw and compressed, with all
four run types, runs crossing row ends, palettes, fonts of 8, 14 and 16 rows, 512 glyphs),
BIN (with and without SAUCE, at 160, 80 and 40 columns), ADF, IDF with runs and TundraDraw at
TInfo1 widths. The same arguments always give the same files.
"""
import random
import struct
import sys
from pathlib import Path


def sauce(data_type, file_type, tinfo1=0, tinfo2=0, flags=0, font=b""):
    record = b"SAUCE00" + b"title".ljust(35) + b"author".ljust(20) + b"group".ljust(20)
    record += b"20261224" + struct.pack("<I", 0) + bytes([data_type, file_type])
    record += struct.pack("<HHHH", tinfo1, tinfo2, 0, 0) + bytes([0, flags])
    record += font.ljust(22, b"\0")
    assert len(record) == 128
    return b"\x1a" + record


def art_cells(rng, width, height):
    """Cells like a block artist's: runs of one glyph, runs of one colour, and noise."""
    cells = []
    while len(cells) < width * height:
        kind = rng.randrange(4)
        length = rng.choice([1, 2, 3, 5, 20, 64, 70, 200])
        glyph, attr = rng.choice([0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC]), rng.randrange(256)
        for _ in range(length):
            if kind == 0:
                cells.append((rng.randrange(256), rng.randrange(256)))
            elif kind == 1:
                cells.append((glyph, rng.randrange(256)))
            elif kind == 2:
                cells.append((rng.randrange(256), attr))
            else:
                cells.append((glyph, attr))
    return cells[: width * height]


def raw(cells):
    return b"".join(bytes(cell) for cell in cells)


def xbin_compress(cells):
    """The four run types of the format, over the cells as one stream (runs cross row ends)."""
    out = bytearray()
    def run(i, same):
        """How many cells from i (at most 64) go on as `same` says of each and the one before."""
        n = 1
        while i + n < len(cells) and n < 64 and same(cells[i + n], cells[i + n - 1]):
            n += 1
        return n

    i = 0
    while i < len(cells):
        n = run(i, lambda a, b: a == b)
        if n >= 2:
            out += bytes([0xC0 | (n - 1), *cells[i]])
            i += n
            continue
        n = run(i, lambda a, b: a[0] == b[0])
        if n >= 2:
            out += bytes([0x40 | (n - 1), cells[i][0]]) + bytes(c[1] for c in cells[i : i + n])
            i += n
            continue
        n = run(i, lambda a, b: a[1] == b[1])
        if n >= 2:
            out += bytes([0x80 | (n - 1), cells[i][1]]) + bytes(c[0] for c in cells[i : i + n])
            i += n
            continue
        n = run(i, lambda a, b: a != b)
        out += bytes([n - 1]) + raw(cells[i : i + n])
        i += n
    return bytes(out)


def xbin(width, height, cells, font_height=16, palette=None, font=None, compress=False,
         non_blink=False, glyphs512=False):
    flags = (1 if palette else 0) | (2 if font else 0) | (4 if compress else 0)
    flags |= (8 if non_blink else 0) | (16 if glyphs512 else 0)
    out = b"XBIN\x1a" + struct.pack("<HHBB", width, height, font_height, flags)
    if palette:
        out += palette
    if font:
        out += font
    return out + (xbin_compress(cells) if compress else raw(cells))


def palette(rng, entries=16):
    return bytes(rng.randrange(64) for _ in range(3 * entries))


def font(rng, height, count=256):
    return bytes(rng.randrange(256) for _ in range(height * count))


def idf(width, cells):
    """iCEDraw: runs of one cell written as 01 00, a count word, the cell. A cell of glyph 1 is
    always written as a run, since some readers take any glyph 1 for the start of one."""
    height = len(cells) // width
    out = bytearray(b"\x041.4" + struct.pack("<HHHH", 0, 0, width - 1, height - 1))
    i = 0
    while i < len(cells):
        n = 1
        while i + n < len(cells) and n < 255 and cells[i + n] == cells[i]:
            n += 1
        if n >= 3 or cells[i][0] == 1:
            out += b"\x01\x00" + struct.pack("<H", n) + bytes(cells[i])
        else:
            out += raw(cells[i : i + n])
        i += n
    return bytes(out)


def tundra(rng, width, height):
    """Glyphs with colour commands and positions; CR and LF drawn as glyphs."""
    out = bytearray(b"\x18TUNDRA24")
    grid = [[(0x20, 0x07) for _ in range(width)] for _ in range(height)]
    row = col = 0
    for _ in range(width * height // 2):
        choice = rng.randrange(10)
        if choice == 0:
            row, col = rng.randrange(height), rng.randrange(width)
            out += b"\x01" + struct.pack(">II", row, col)
            continue
        glyph = rng.choice([0x0D, 0x0A, 0x41, 0xDB, 0xB1, 0x00, 0x20, 0x03, 0x05])
        if choice == 1:
            out += bytes([2, glyph]) + struct.pack(">I", rng.randrange(1 << 24))
        elif choice == 2:
            out += bytes([4, glyph]) + struct.pack(">I", rng.randrange(1 << 24))
        elif choice == 3:
            out += bytes([6, glyph]) + struct.pack(">II", rng.randrange(1 << 24),
                                                   rng.randrange(1 << 24))
        else:
            out.append(glyph)
        if col == width:
            col, row = 0, row + 1
        while row >= len(grid):
            grid.append([(0x20, 0x07) for _ in range(width)])
        grid[row][col] = (glyph, 0x07)
        col += 1
    return bytes(out), grid


def rows_of(cells, width):
    return [cells[r * width : (r + 1) * width] for r in range(len(cells) // width)]


def write(dir, name, data, rows, width):
    (dir / name).write_bytes(data)
    shown = min(width, 1000)
    page = max(shown, 80)
    image = bytearray()
    for row in rows:
        row = list(row)[:shown]
        row += [(0x20, 0x07)] * (page - len(row))
        image += raw(row)
    (dir / (name.rsplit(".", 1)[0] + ".cells")).write_bytes(bytes(image))


def main():
    dir = Path(sys.argv[1])
    dir.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20)
    for width, height, compress, extra in [
        (80, 25, False, {}),
        (80, 25, True, {}),
        (80, 26, True, {"palette": True}),
        (40, 1, True, {"font_height": 8, "font": 8}),
        (160, 30, True, {"font_height": 14, "font": 14, "palette": True, "non_blink": True}),
        (80, 50, True, {"font_height": 16, "font": 16, "glyphs512": True}),
        (1100, 3, True, {}),
        (80, 5000, True, {"palette": True}),
    ]:
        cells = art_cells(rng, width, height)
        options = dict(extra)
        if options.pop("palette", False):
            options["palette"] = palette(rng)
        if "font" in options:
            options["font"] = font(rng, options["font"], 512 if options.get("glyphs512") else 256)
        data = xbin(width, height, cells, compress=compress, **options)
        name = f"x{width}x{height}{'c' if compress else 'r'}.xb"
        write(dir, name.upper(), data, rows_of(cells, width), width)
    for width, file_type, flags, with_sauce in [(160, 80, 0, False), (160, 0, 1, True),
                                                (80, 40, 1 | 4, True), (40, 20, 0, True)]:
        cells = art_cells(rng, width, 30)
        data = raw(cells) + b"\x01\x07"  # a partial last row, left out
        if with_sauce:
            data += sauce(5, file_type, flags=flags)
        write(dir, f"B{width}{'S' if with_sauce else 'N'}.BIN", data, rows_of(cells, width), width)
    cells = art_cells(rng, 80, 40)
    data = b"\x01" + palette(rng, 64) + font(rng, 16) + raw(cells)
    write(dir, "ARTWORX.ADF", data, rows_of(cells, 80), 80)
    for width in (80, 160):
        cells = art_cells(rng, width, 30)
        data = idf(width, cells) + font(rng, 16) + palette(rng)
        write(dir, f"ICE{width}.IDF", data, rows_of(cells, width), width)
    for width, with_sauce in [(80, False), (132, True)]:
        data, grid = tundra(rng, width, 40)
        if with_sauce:
            data += sauce(1, 8, tinfo1=width)
        last = max((r for r in range(len(grid)) if any(c != (0x20, 0x07) for c in grid[r])), default=0)
        write(dir, f"TUNDRA{width}.TND", data, grid[: last + 1], width)


if __name__ == "__main__":
    main()
