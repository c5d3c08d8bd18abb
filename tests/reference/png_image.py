# SPDX-License-Identifier: MIT
"""A PNG image read back in plain Python: its size, colour type and every pixel's colour.

Non-interlaced images of every colour type at the depths kibrender and ansilove write: grey
and palette images of 1 to 8 bits, grey with alpha, RGB and RGBA of 8 bits (alpha is dropped).
Only the default image (IDAT) is read; an animation's further frames are not.
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def unfilter(raw, height, stride, step):
    """The scanlines of a PNG's inflated data, its filters undone."""
    lines = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(step, stride):
                line[i] = (line[i] + line[i - step]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                up_left = previous[i - step] if i >= step else 0
                line[i] = (line[i] + paeth(left, previous[i], up_left)) & 0xFF
        elif kind != 0:
            raise ValueError(f"filter type {kind}")
        lines.append(line)
        previous = line
    return lines


def read_png(data):
    """(width, height, colour type, rows of (r, g, b) pixels) of a PNG's bytes."""
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG")
    at = 8
    palette = []
    idat = b""
    header = None
    while at + 12 <= len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if header is None:
        raise ValueError("no IHDR")
    width, height, depth, colour_type, _, _, interlace = header
    if interlace:
        raise ValueError("interlaced")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    if channels > 1 and depth != 8:
        raise ValueError(f"colour type {colour_type} at depth {depth}")
    bits = depth * channels
    stride = (width * bits + 7) // 8
    lines = unfilter(zlib.decompress(idat), height, stride, max(1, bits // 8))
    pixels = []
    for line in lines:
        if colour_type in (2, 6):
            pixels.append([tuple(line[channels * x:channels * x + 3]) for x in range(width)])
            continue
        if colour_type == 4:
            pixels.append([(line[2 * x],) * 3 for x in range(width)])
            continue
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        values = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask
                  for x in range(width)]
        if colour_type == 3:
            pixels.append([palette[v] for v in values])
        else:
            scale = 255 // mask
            pixels.append([(v * scale,) * 3 for v in values])
    return width, height, colour_type, pixels
