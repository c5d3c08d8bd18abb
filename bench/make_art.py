#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a set of colour-heavy ANSI art files for the converter benchmarks.

usage: bench/make_art.py DIR [COUNT]   (default 72 files)

The pictures are drawn the way block artists draw: shaded bands and blobs of colour made of
full, half and shade blocks, letter logos, frames and short lines of text, with cursor-forward
runs for empty space. Sizes spread from about 2 KB to 200 KB; the large ones are tall. Some end
with a SAUCE trailer (with a comment block now and then), some of those asking for iCE colours
and using bright backgrounds. The same arguments always give the same files.
"""
import math
import random
import struct
import sys
from pathlib import Path

SHADES = [0x20, 0xB0, 0xB1, 0xB2, 0xDB]
HALVES = [0xDC, 0xDF, 0xDD, 0xDE]
FRAME = {"h": 0xC4, "v": 0xB3, "tl": 0xDA, "tr": 0xBF, "bl": 0xC0, "br": 0xD9}
WORDS = ["kib", "ansi", "art", "pack", "release", "greets", "to", "all", "dark", "neon",
         "tower", "sunset", "stars", "bbs", "scene", "block", "shade", "colour", "logo"]


class Painter:
    """Turns cells into ANSI bytes: SGR only where the colour changes, spaces as ESC[nC."""

    def __init__(self, ice):
        self.out = bytearray()
        self.ice = ice
        self.fore = 7
        self.back = 0

    def sgr(self, fore, back):
        if (fore, back) == (self.fore, self.back):
            return
        parts = []
        if fore < 8 and self.fore >= 8 or back < 8 and self.back >= 8:
            parts.append("0")
            self.fore, self.back = 7, 0
        if fore >= 8 and self.fore < 8:
            parts.append("1")
        if back >= 8 and self.back < 8:
            parts.append("5")
        if fore != self.fore:
            parts.append(str(30 + [0, 4, 2, 6, 1, 5, 3, 7][fore & 7]))
        if back != self.back or "0" in parts and back != 0:
            parts.append(str(40 + [0, 4, 2, 6, 1, 5, 3, 7][back & 7]))
        self.out += b"\x1b[" + ";".join(parts).encode() + b"m"
        self.fore, self.back = fore, back

    # A full row wraps by itself; a shorter one ends with CR LF.
    def row(self, cells):
        col = 0
        last = len(cells)
        while last > 0 and cells[last - 1][0] == 0x20 and cells[last - 1][2] == 0:
            last -= 1
        while col < last:
            code, fore, back = cells[col]
            if code == 0x20 and back == 0 and self.back == 0:
                run = col
                while run < last and cells[run][0] == 0x20 and cells[run][2] == 0:
                    run += 1
                if run - col > 3:
                    self.out += b"\x1b[%dC" % (run - col)
                    col = run
                    continue
            self.sgr(fore, back)
            self.out.append(code)
            col += 1
        if last < 80:
            self.out += b"\r\n"


def blob_field(rng, rows):
    blobs = [(rng.uniform(0, 80), rng.uniform(0, rows), rng.uniform(4, 22), rng.randrange(1, 16))
             for _ in range(max(2, rows // 8))]

    def at(r, c):
        best, colour = 0.0, 0
        for x, y, radius, col in blobs:
            d = math.hypot((c - x) / 2.0, r - y) / radius
            v = max(0.0, 1.0 - d)
            if v > best:
                best, colour = v, col
        return best, colour

    return at


def band_cells(rng, ice, r, phase, palette):
    cells = []
    for c in range(80):
        v = (math.sin((c + phase) / 9.0) + math.sin((r * 3 + c) / 17.0) + 2) / 4
        shade = SHADES[min(4, int(v * 5))]
        fore = palette[int(v * len(palette)) % len(palette)]
        back = palette[(int(v * len(palette)) + 1) % len(palette)] & (15 if ice else 7)
        if shade == 0x20:
            back = 0
        cells.append((shade, fore, back))
    return cells


def blob_cells(at, r, ice):
    cells = []
    for c in range(80):
        v, colour = at(r, c)
        if v <= 0:
            cells.append((0x20, 7, 0))
        elif v > 0.6:
            cells.append((0xDB, colour, 0))
        elif v > 0.3:
            back = (colour & 7) if not ice else colour ^ 8
            cells.append((SHADES[1 + int(v * 3) % 3], colour, back))
        else:
            cells.append((HALVES[(r + c) % 4], colour, 0))
    return cells


def text_cells(rng, framed):
    words = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(3, 10)))[:70]
    fore = rng.randrange(1, 16)
    cells = [(0x20, 7, 0)] * 80
    start = rng.randrange(2, 80 - len(words) - 2)
    if framed:
        cells = [(FRAME["v"], 8, 0)] + [(0x20, 7, 0)] * 78 + [(FRAME["v"], 8, 0)]
    for i, ch in enumerate(words.encode()):
        cells[start + i] = (ch, fore, 0)
    return cells


def frame_cells(top):
    left, right = (FRAME["tl"], FRAME["tr"]) if top else (FRAME["bl"], FRAME["br"])
    return [(left, 8, 0)] + [(FRAME["h"], 8, 0)] * 78 + [(right, 8, 0)]


def draw(rng, target_bytes, ice):
    painter = Painter(ice)
    r = 0
    while len(painter.out) < target_bytes:
        kind = rng.random()
        span = rng.randrange(4, 20)
        if kind < 0.35:
            palette = rng.sample(range(1, 16), 4)
            phase = rng.uniform(0, 80)
            for i in range(span):
                painter.row(band_cells(rng, ice, r + i, phase, palette))
        elif kind < 0.75:
            at = blob_field(rng, span)
            for i in range(span):
                painter.row(blob_cells(at, i, ice))
        else:
            painter.row(frame_cells(True))
            for _ in range(span // 3):
                painter.row(text_cells(rng, True))
            painter.row(frame_cells(False))
        r += span
    painter.out += b"\x1b[0m"
    return bytes(painter.out)


def sauce(rng, size, ice, comments):
    def text(s, n):
        return s.encode()[:n].ljust(n, b" ")
    block = b""
    if comments:
        block = b"COMNT" + b"".join(text("comment line %d" % i, 64) for i in range(comments))
    record = (b"SAUCE00" + text("generated %d" % rng.randrange(1000), 35) + text("kib", 20) +
              text("bench", 20) + b"20261222" + struct.pack("<IBBHHHHBB", size, 1, 1, 80,
              rng.randrange(25, 999), 0, 0, comments, 1 if ice else 0) + text("IBM VGA", 22))
    return b"\x1a" + block + record


def main():
    out = Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 72
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(2026)
    for n in range(count):
        # Sizes spread evenly on a log scale from 2 KB to 200 KB.
        target = int(2048 * (100 ** (n / max(1, count - 1))))
        with_sauce = n % 3 != 0
        ice = with_sauce and n % 4 == 1
        art = draw(rng, target, ice)
        if with_sauce:
            art += sauce(rng, len(art), ice, rng.choice([0, 0, 2]))
        (out / ("ART%02d.ANS" % n)).write_bytes(art)


if __name__ == "__main__":
    main()
