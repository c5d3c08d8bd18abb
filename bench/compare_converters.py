#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kibrender --png beside ansilove, the converter art sites use, over a folder of art files.

usage: bench/compare_converters.py ART_DIR [BUILD_DIR] [--before OTHER_BUILD_DIR]
       (BUILD_DIR defaults to build)

Each file is converted by one process of each tool, the two taking turns so that both see the
same load on the machine, both with their defaults: 80 columns of 8-pixel cells in the VGA font.
With --before, the kibrender of another build (an older commit, say) takes its turn too, and
its figures and ratios are printed beside the others: a change measured in one run. A process
started just after ansilove's costs more (its caches are cold), so the two kibrenders take
turns at coming first after it; their ratios to ansilove are then a little lower than in a run
without --before.
Prints the total CPU time (user + system, from wait4's rusage) and the total bytes of the PNG
images of each, and their ratios, and how many of the images differ in size, which would make
the bytes of different pictures compared; then the wall time of
`kibrender --png --outdir` over the whole folder and a ZIP pack of it, with -j 1 and with -j 4.
Without ansilove installed, only kibrender's figures are printed.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path


def run(command):
    """Runs one process; returns its CPU seconds."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(command))
    return usage.ru_utime + usage.ru_stime


def total_bytes(folder):
    return sum(p.stat().st_size for p in Path(folder).glob("*.png"))


def image_size(png):
    """The width and height in a PNG image's header."""
    with open(png, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def sizes_differing(ours, theirs):
    return sum(1 for p in Path(ours).glob("*.png")
               if image_size(p) != image_size(Path(theirs, p.name)))


def wall(command):
    start = time.monotonic()
    subprocess.run(command, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def kibrender_in(build):
    built = [p for p in (build / "kibrender", build / "tools/kibrender/kibrender") if p.exists()]
    if not built:
        sys.exit(f"no kibrender in {build}: build first")
    return str(max(built, key=lambda p: p.stat().st_mtime))


def main():
    arguments = sys.argv[1:]
    before_build = None
    if "--before" in arguments:
        at = arguments.index("--before")
        if at + 1 >= len(arguments):
            sys.exit(__doc__)
        before_build = Path(arguments[at + 1])
        del arguments[at:at + 2]
    if not arguments:
        sys.exit(__doc__)
    art = Path(arguments[0])
    kibrender = kibrender_in(Path(arguments[1] if len(arguments) > 1 else "build"))
    before = kibrender_in(before_build) if before_build else None
    files = sorted(p for p in art.iterdir() if p.is_file())
    ansilove = shutil.which("ansilove")
    with tempfile.TemporaryDirectory() as work:
        ours, theirs = Path(work, "kibrender"), Path(work, "ansilove")
        earlier = Path(work, "before")
        for folder in (ours, theirs, earlier):
            folder.mkdir()
        cpu_ours = cpu_theirs = cpu_before = 0.0
        for k, f in enumerate(files):
            if before and k % 2 == 1:
                cpu_before += run([before, "--png", "-o", str(earlier / (f.name + ".png")), str(f)])
            cpu_ours += run([kibrender, "--png", "-o", str(ours / (f.name + ".png")), str(f)])
            if before and k % 2 == 0:
                cpu_before += run([before, "--png", "-o", str(earlier / (f.name + ".png")), str(f)])
            if ansilove:
                cpu_theirs += run([ansilove, "-q", "-o", str(theirs / (f.name + ".png")), str(f)])
        bytes_ours = total_bytes(ours)
        bytes_before = total_bytes(earlier)
        print(f"{len(files)} files, one process per file")
        print(f"kibrender --png  CPU {cpu_ours:7.3f} s  PNG bytes {bytes_ours:10d}")
        if before:
            print(f"  before         CPU {cpu_before:7.3f} s  PNG bytes {bytes_before:10d}")
        if ansilove:
            bytes_theirs = total_bytes(theirs)
            print(f"ansilove         CPU {cpu_theirs:7.3f} s  PNG bytes {bytes_theirs:10d}")
            print(f"kibrender / ansilove: CPU {cpu_ours / cpu_theirs:.3f}  "
                  f"bytes {bytes_ours / bytes_theirs:.3f}")
            if before:
                print(f"  before / ansilove:  CPU {cpu_before / cpu_theirs:.3f}  "
                      f"bytes {bytes_before / bytes_theirs:.3f}")
            print(f"images of another width or height than ansilove's: "
                  f"{sizes_differing(ours, theirs)}")
        if before:
            print(f"kibrender / before: CPU {cpu_ours / cpu_before:.3f}  "
                  f"bytes {bytes_ours / bytes_before:.3f}")
        pack = Path(work, "ART.ZIP")
        with zipfile.ZipFile(pack, "w", zipfile.ZIP_DEFLATED) as z:
            for f in files:
                z.write(f, "art/" + f.name)
        paths = [str(f) for f in files] + [str(pack)]
        one = wall([kibrender, "--png", "--outdir", str(Path(work, "j1")), "-j", "1"] + paths)
        four = wall([kibrender, "--png", "--outdir", str(Path(work, "j4")), "-j", "4"] + paths)
        print(f"--outdir over the files and a pack of them, wall time: -j 1 {one:.3f} s, "
              f"-j 4 {four:.3f} s, "
              f"-j 4 is {one / four:.2f} x faster")


if __name__ == "__main__":
    main()
