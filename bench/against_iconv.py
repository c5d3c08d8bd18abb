#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kibrender's CPU time beside iconv's on the same bytes, measured side by side in one run.

    bench/against_iconv.py [BUILD_DIR] [--rounds N] [--callgrind] [--peer KIBRENDER]

Streams (generated here, from fixed seeds):
  colour  20 MB of colour-heavy art: short runs of shade and block glyphs, each in colours of
          its own, with cursor moves, line ends and the odd cleared screen
  plain   20 MB of uncoloured text with shades and box lines
  escapes 20 MB that is almost all colour sequences
  true    20 MB of art in today's editors' colours: the colour stream's runs and moves, each
          run in 24-bit foreground and background colours (38;2 and 48;2), with 38;5 and
          PabloDraw's t among them; its CPU time is also given against the colour stream's
  wide    20 MB of the colour stream's art in rows of 160 columns, with the SAUCE record that
          makes its page 160 columns wide; its CPU time is given against the colour stream's
  files   40 art files of 2-200 KB, one process each, summed
  start   an empty file, one process each, beside /bin/true

Each round runs kibrender and then its peer on the same input; the CPU time (user + system)
of every child comes from wait4. The figure is the ratio of the medians: kibrender / peer.
With --peer, another build's kibrender is measured beside this one on every stream, and the
ratio of the two is printed (this build / the peer). With --callgrind, instructions per input byte under callgrind (valgrind) are printed too:
the instructions of drawing a 2 MB slice less those of drawing an empty file, per byte.
"""

import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile

MB = 1024 * 1024
BLOCKS = bytes([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF])
BOX = bytes([0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5, 0xCD, 0xBA])
WORDS = [b"the", b"art", b"of", b"shading", b"block", b"line", b"scene", b"colour", b"pack",
         b"group", b"release", b"greets", b"to", b"all", b"BBS", b"sysops", b"ANSI"]


def art_rows(size, rnd, colours, width, clear):
    """Rows of block runs, each run after what `colours` (or a cursor step) writes first."""
    out = bytearray()
    while len(out) < size:
        column = 0
        while column < width:
            choice = rnd.random()
            sequence = colours(choice)
            if sequence is not None:
                out += sequence
            elif choice < 0.82:
                step = rnd.randint(1, 4)
                out += b"\x1b[%dC" % step
                column += step
            run = rnd.randint(1, 6)
            out += bytes(rnd.choice(BLOCKS) for _ in range(run))
            column += run
        out += b"\r\n"
        if rnd.random() < 0.01:
            out += clear
        elif rnd.random() < 0.05:
            out += b"\x1b[%d;%dH" % (rnd.randint(1, 25), rnd.randint(1, 80))
    return bytes(out[:size])


def colour_art(size, seed, width=76):
    rnd = random.Random(seed)

    def colours(choice):
        if choice < 0.55:
            return b"\x1b[%d;%d;%dm" % (rnd.randint(0, 1), rnd.randint(30, 37),
                                         rnd.randint(40, 47))
        if choice < 0.75:
            return b"\x1b[%dm" % rnd.randint(30, 37)
        return None

    return art_rows(size, rnd, colours, width, b"\x1b[2J\x1b[H")


def true_colour_art(size, seed):
    rnd = random.Random(seed)

    def component():
        return rnd.randint(0, 255)

    def colours(choice):
        if choice < 0.45:
            return b"\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm" % tuple(component() for _ in range(6))
        if choice < 0.6:
            return b"\x1b[38;2;%d;%d;%dm" % (component(), component(), component())
        if choice < 0.7:
            return b"\x1b[38;5;%d;48;5;%dm" % (component(), component())
        if choice < 0.75:
            return b"\x1b[%d;%d;%d;%dt" % (rnd.randint(0, 1), component(), component(),
                                            component())
        return None

    return art_rows(size, rnd, colours, 76, b"\x1b[0m\x1b[2J\x1b[H")


def sauce_of_width(columns):
    """A SAUCE record of an ANSI file (data type 1, file type 1) `columns` wide."""
    record = bytearray(b" " * 128)
    record[0:7] = b"SAUCE00"
    record[94], record[95] = 1, 1
    record[96:98] = columns.to_bytes(2, "little")
    record[98:100] = (25).to_bytes(2, "little")
    return b"\x1a" + bytes(record)


def wide_art(size, seed, columns=160):
    return colour_art(size, seed, width=columns - 4) + sauce_of_width(columns)


def plain_text(size, seed):
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        kind = rnd.random()
        if kind < 0.3:
            out += bytes([0xDA]) + bytes([0xC4]) * 76 + bytes([0xBF])
        elif kind < 0.6:
            out += bytes(rnd.choice(BLOCKS) for _ in range(rnd.randint(20, 79)))
        else:
            line = bytearray([0xB3, 0x20])
            while len(line) < 70:
                line += rnd.choice(WORDS) + b" "
            line += bytes(rnd.choice(BOX) for _ in range(3))
            out += line[:78]
        out += b"\r\n"
    return bytes(out[:size])


def escape_heavy(size, seed):
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        for _ in range(rnd.randint(3, 8)):
            out += b"\x1b[%d;%d;%dm" % (rnd.choice((0, 1, 5)), rnd.randint(30, 37),
                                         rnd.randint(40, 47))
        out += bytes([rnd.choice(BLOCKS)])
        if rnd.random() < 0.02:
            out += b"\r\n"
    return bytes(out[:size])


def cpu_of(argv, stdin_path=None):
    """CPU seconds (user + system) of one run of argv, its output thrown away."""
    with open(os.devnull, "wb") as sink:
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
        try:
            child = subprocess.Popen(argv, stdin=stdin, stdout=sink, stderr=sink)
        finally:
            if stdin_path:
                stdin.close()
        _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return usage.ru_utime + usage.ru_stime


def side_by_side(rounds, ours, peer):
    """Median CPU seconds of `ours` and `peer`, alternated round by round."""
    mine, theirs = [], []
    for _ in range(rounds):
        mine.append(sum(cpu_of(argv) for argv in ours))
        theirs.append(sum(cpu_of(argv) for argv in peer))
    return statistics.median(mine), statistics.median(theirs)


def instructions(argv):
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                            + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = re.search(r"Collected : (\d+)", result.stderr)
    if not found:
        sys.exit("callgrind gave no instruction count:\n" + result.stderr)
    return int(found.group(1))


def main():
    parser = argparse.ArgumentParser(description="kibrender beside iconv")
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--callgrind", action="store_true")
    parser.add_argument("--peer", help="another build's kibrender, measured beside this one")
    options = parser.parse_args()
    build, rounds = options.build, options.rounds
    kibrender = next((p for p in (os.path.join(build, "kibrender"),
                                  os.path.join(build, "tools", "kibrender", "kibrender"))
                      if os.access(p, os.X_OK)), None)
    if kibrender is None:
        sys.exit(f"no kibrender in {build}: build first")

    with tempfile.TemporaryDirectory() as work:
        def written(name, data):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        streams = {
            "colour": written("colour.ans", colour_art(20 * MB, 1)),
            "plain": written("plain.ans", plain_text(20 * MB, 2)),
            "escapes": written("escapes.ans", escape_heavy(20 * MB, 3)),
            "true": written("true.ans", true_colour_art(20 * MB, 5)),
        }
        wide = written("wide.ans", wide_art(20 * MB, 6))
        rnd = random.Random(4)
        files = [written(f"art{n:02}.ans", colour_art(rnd.randint(2, 200) * 1024, 10 + n))
                 for n in range(40)]
        empty = written("empty.ans", b"")
        iconv = ["iconv", "-f", "CP437", "-t", "UTF-8"]

        print(f"{'input':<10}{'kibrender ms':>14}{'iconv ms':>12}{'ratio':>8}")
        for name, path in streams.items():
            ours, peer = side_by_side(rounds, [[kibrender, "--bin", path]], [iconv + [path]])
            print(f"{name:<10}{ours * 1e3:>14.1f}{peer * 1e3:>12.1f}{ours / peer:>8.2f}")
        true_colour, classic = side_by_side(rounds, [[kibrender, "--bin", streams["true"]]],
                                            [[kibrender, "--bin", streams["colour"]]])
        print(f"{'true':<10}{true_colour * 1e3:>14.1f}{classic * 1e3:>12.1f}"
              f"{true_colour / classic:>8.2f}   (peer: kibrender on the colour stream)")
        wide_time, classic = side_by_side(rounds, [[kibrender, "--bin", wide]],
                                          [[kibrender, "--bin", streams["colour"]]])
        print(f"{'wide':<10}{wide_time * 1e3:>14.1f}{classic * 1e3:>12.1f}"
              f"{wide_time / classic:>8.2f}   (peer: kibrender on the colour stream)")
        ours, peer = side_by_side(rounds, [[kibrender, "--bin", f] for f in files],
                                  [iconv + [f] for f in files])
        print(f"{'files':<10}{ours * 1e3:>14.1f}{peer * 1e3:>12.1f}{ours / peer:>8.2f}")
        starts = 100
        ours, peer = side_by_side(rounds, [[kibrender, "--bin", empty]] * starts,
                                  [["/bin/true"]] * starts)
        print(f"{'start':<10}{ours * 1e3 / starts:>14.3f}{peer * 1e3 / starts:>12.3f}"
              f"{ours / peer:>8.2f}   (per process; peer /bin/true)")

        if options.peer:
            print(f"\n{'input':<10}{'this ms':>14}{'peer ms':>12}{'ratio':>8}")
            for name, path in list(streams.items()) + [("wide", wide)]:
                ours, peer = side_by_side(rounds, [[kibrender, "--bin", path]],
                                          [[options.peer, "--bin", path]])
                print(f"{name:<10}{ours * 1e3:>14.1f}{peer * 1e3:>12.1f}{ours / peer:>8.2f}")

        if options.callgrind:
            base = instructions([kibrender, "--bin", empty])
            print(f"\ninstructions per byte (callgrind), empty file {base:,}")
            for name, path in streams.items():
                with open(path, "rb") as f:
                    part = written(name + ".slice", f.read(2 * MB))
                total = instructions([kibrender, "--bin", part])
                print(f"{name:<10}{(total - base) / (2 * MB):>8.1f}")


if __name__ == "__main__":
    main()
