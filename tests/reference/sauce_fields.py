#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kibrender --sauce against an independent reading of SAUCE records.

    sauce_fields.py KIBRENDER_PATH [--seed N]

Writes files of its own making (records with every byte value in their text
fields, comment blocks where the record's count puts them and elsewhere,
files without a record, names that are not UTF-8 or hold control
characters, a missing file and a directory), runs kibrender --sauce on them
and compares every output line, byte for byte, with the JSON that Python's
own encoder writes for the fields read here: text by the cp437 codec with
trailing spaces and NULs removed; the format from a signature, the record's
data and file types, then the name's extension.  The exit status must be 1 exactly when a
file could not be read.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

RECORD = 128
LINE = 64


def text(field):
    return field.rstrip(b" \x00").decode("cp437")


def read_trailer(data):
    """The record's fields and the comment lines, or None without a record."""
    if len(data) < RECORD or data[-RECORD:-RECORD + 7] != b"SAUCE00":
        return None
    r = data[-RECORD:]
    lines = r[104]
    block = 5 + LINE * lines
    comments = []
    at = len(data) - RECORD - block
    if lines and at >= 0 and data[at:at + 5] == b"COMNT":
        comments = [text(data[at + 5 + LINE * n:at + 5 + LINE * (n + 1)]) for n in range(lines)]
    word = lambda at: int.from_bytes(r[at:at + 2], "little")  # noqa: E731
    return {
        "title": text(r[7:42]), "author": text(r[42:62]), "group": text(r[62:82]),
        "date": text(r[82:90]), "datatype": r[94], "filetype": r[95],
        "tinfo": [word(96), word(98), word(100), word(102)], "flags": r[105],
        "ice": r[94] in (1, 5) and bool(r[105] & 1), "font": text(r[106:128]),
        "comments": comments,
    }


EXTENSIONS = {b"XB": "XBin", b"BIN": "BIN", b"ADF": "ADF", b"IDF": "IDF", b"TND": "TundraDraw",
              b"PCB": "PCBoard", b"AVT": "Avatar"}


def art_format(name, data, fields):
    """The format a file is read as: the first test that applies decides."""
    extension = name.rsplit(b".", 1)[1].upper() if b"." in name else b""
    if data.startswith(b"XBIN\x1a"):
        return "XBin"
    if data.startswith(b"\x18TUNDRA24"):
        return "TundraDraw"
    if extension == b"IDF" and data.startswith(b"\x041.4"):
        return "IDF"
    if fields is not None:
        by_type = {5: "BIN", 6: "XBin"}.get(fields["datatype"])
        if fields["datatype"] == 1:
            by_type = {4: "PCBoard", 5: "Avatar", 8: "TundraDraw"}.get(fields["filetype"])
        if by_type:
            return by_type
    return EXTENSIONS.get(extension, "ANSI")


def expected_line(name, data):
    shown = name.decode("utf-8", "replace")
    if data is None:
        return json.dumps({"file": shown, "error": "No such file or directory"})
    if isinstance(data, str):  # a directory
        return json.dumps({"file": shown, "error": "not a regular file"})
    fields = read_trailer(data)
    form = art_format(name, data, fields)
    if fields is None:
        return json.dumps({"file": shown, "format": form, "sauce": None})
    return json.dumps({"file": shown, "format": form, **fields})


def field(rng, width):
    """Any bytes, often padded at the end with spaces, NULs or both."""
    body = bytes(rng.randrange(256) for _ in range(rng.randint(0, width)))
    pad = bytes(rng.choice(b" \x00") for _ in range(width - len(body)))
    return (body + pad)[:width]


def record(rng, comment_lines):
    r = (b"SAUCE00" + field(rng, 35) + field(rng, 20) + field(rng, 20) + field(rng, 8)
         + rng.randbytes(4) + bytes([rng.choice([0, 1, 1, 2, 5, 5, 6, 8, 255])])
         + rng.randbytes(9) + bytes([comment_lines, rng.randrange(256)]) + field(rng, 22))
    assert len(r) == RECORD
    return r


def art_file(rng):
    lines = rng.choice([0, 0, 1, 3, 255])
    where = rng.choice(["counted", "counted", "shifted", "none"])
    block = b"COMNT" + b"".join(field(rng, LINE) for _ in range(lines))
    if where == "shifted":
        block = block + b"x"  # one byte too far from the record
    elif where == "none":
        block = b""
    return rng.randbytes(rng.randint(0, 300)) + rng.choice([b"\x1a", b""]) + block + record(
        rng, lines)


def main(argv):
    parser = argparse.ArgumentParser(description="kibrender --sauce against SAUCE read here")
    parser.add_argument("kibrender", metavar="KIBRENDER_PATH")
    parser.add_argument("--seed", type=int, default=20261222)
    args = parser.parse_args(argv[1:])
    kibrender, seed = os.path.abspath(args.kibrender), args.seed
    rng = random.Random(seed)
    scratch = tempfile.mkdtemp(prefix="kib-sauce-")
    try:
        files = [(b"art%d.ans" % n, art_file(rng)) for n in range(60)]
        files += [
            (b"plain.ans", b"no record here"),
            (b"short.ans", b"SAUCE00"),
            (b"late.ans", record(rng, 0) + b"\x1a"),
            (b"menu.PCB", b"@X1Fmenu"),
            (b"screen.avt", b"\x16\x01\x1escreen"),
            (b"logo.Xb", b"no record, named by its extension"),
            (b"logo.tnd", b"\x18TUNDRA24" + bytes(20)),
            ("caf\u00e9 \u2591.ans".encode(), art_file(rng)),
            (b"bad\xff\xe9\x80name.ans", art_file(rng)),
            (b"\x1b[31mred\x07\x7f\xc2\x9b.ans", art_file(rng)),
        ]
        for name, data in files:
            with open(os.path.join(scratch.encode(), name), "wb") as f:
                f.write(data)
        os.mkdir(os.path.join(scratch, "folder"))
        unreadable = [(b"missing.ans", None), (b"folder", "directory")]

        failures = 0
        runs = [(files, 0), (files[:3] + unreadable + files[3:6], 1)]
        for entries, status in runs:
            names = [name for name, _ in entries]
            result = subprocess.run([kibrender, "--sauce", *names], cwd=scratch,
                                    capture_output=True, timeout=60)
            lines = result.stdout.decode("ascii").splitlines()
            wanted = [expected_line(name, data) for name, data in entries]
            if result.returncode != status:
                print(f"FAIL exit code {result.returncode}, expected {status}")
                failures += 1
            if len(lines) != len(wanted):
                print(f"FAIL {len(lines)} lines for {len(wanted)} files")
                failures += 1
            for got, want in zip(lines, wanted):
                if got != want:
                    print(f"FAIL\n    kibrender: {got}\n    expected:  {want}")
                    failures += 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(files)} files, seed {seed}: {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
