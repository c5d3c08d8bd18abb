#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kibrender --outdir over packs against the same files in a folder, side by side in one run.

usage: bench/batch_packs.py [BUILD_DIR] [--entries N] [--peer KIBRENDER]

Writes N small art files (2,000 by default) into a folder of 20 subfolders, a ZIP and a tar.gz
of them, and times `kibrender --png --outdir` over each with -j 1 and -j 4 (wall time, best of
three), with the ratio of each pack to the folder. Then the peak memory (resident set size,
from wait4's rusage) of `--utf8 --outdir -j 8` over a solid tar.xz of eight files of 6 MB,
written with a 64 MiB dictionary, against the same eight files given one by one. With --peer, another kibrender
(an older build) is measured the same way in the same run, its lines beside this one's.
"""
import argparse
import os
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile
from pathlib import Path


def art(seed):
    rows = []
    for row in range(12):
        colour = 30 + (seed + row) % 8
        rows.append(b"\x1b[%d;%dm" % (colour, 40 + row % 8) + bytes([0xB0 + (seed + row) % 4]) * 60)
    return b"\r\n".join(rows) + b"\x1b[0m\r\n"


def make_folder(folder, count):
    paths = []
    for k in range(count):
        path = Path(folder, "group%02d" % (k % 20), "art%05d.ans" % k)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(art(k))
        paths.append(path)
    return paths


def make_packs(folder, paths, work):
    zip_path = Path(work, "art.zip")
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as pack:
        for path in paths:
            pack.write(path, path.relative_to(folder))
    tgz_path = Path(work, "art.tar.gz")
    with tarfile.open(tgz_path, "w:gz") as pack:
        for path in paths:
            pack.add(path, str(path.relative_to(folder)))
    return zip_path, tgz_path


def run(command):
    """Runs one process; returns its wall seconds and its peak resident set size in KB."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(map(str, command)))
    return elapsed, usage.ru_maxrss


def best_wall(kibrender, source, jobs, out):
    return min(run([kibrender, "--png", "--outdir", out, "-j", str(jobs), source])[0]
               for _ in range(3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--entries", type=int, default=2000)
    parser.add_argument("--peer")
    options = parser.parse_args()
    tools = [("this", str(Path(options.build, "kibrender").resolve()))]
    if options.peer:
        tools.append(("peer", str(Path(options.peer).resolve())))
    with tempfile.TemporaryDirectory(prefix="kib-batch-") as work:
        folder = Path(work, "art")
        paths = make_folder(folder, options.entries)
        zip_path, tgz_path = make_packs(folder, paths, work)
        print(f"--png --outdir over {options.entries} files, wall time (best of 3):")
        for jobs in (1, 4):
            for name, kibrender in tools:
                out = Path(work, "out-" + name)
                on_disk = best_wall(kibrender, str(folder), jobs, out) if name == "this" else None
                if on_disk is None:
                    # An older build takes the files one by one, not the folder.
                    on_disk = min(run([kibrender, "--png", "--outdir", out, "-j", str(jobs)] +
                                      [str(p) for p in paths])[0] for _ in range(3))
                zip_time = best_wall(kibrender, str(zip_path), jobs, out)
                tgz_time = best_wall(kibrender, str(tgz_path), jobs, out)
                print(f"  {name} -j {jobs}: files {on_disk:7.3f} s   zip {zip_time:7.3f} s "
                      f"({zip_time / on_disk:5.2f} x)   tar.gz {tgz_time:7.3f} s "
                      f"({tgz_time / on_disk:5.2f} x)")
        solid = Path(work, "solid")
        solid_paths = []
        for k in range(8):
            path = Path(solid, "art%d.ans" % k)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(b"".join(art(k * 1000 + r) for r in range(8000)))
            solid_paths.append(path)
        tar_path = Path(work, "solid.tar")
        with tarfile.open(tar_path, "w") as pack:
            for path in solid_paths:
                pack.add(path, path.name)
        subprocess.run(["xz", "--format=xz", "--lzma2=dict=64MiB", "-k", str(tar_path)], check=True)
        print("peak memory of --utf8 --outdir -j 8 over 8 files of 6 MB, and a tar.xz of them with a"
              " 64 MiB dictionary:")
        for name, kibrender in tools:
            out = Path(work, "mem-" + name)
            _, files_peak = run([kibrender, "--utf8", "--outdir", out, "-j", "8"] +
                                [str(p) for p in solid_paths])
            _, pack_peak = run([kibrender, "--utf8", "--outdir", out, "-j", "8",
                                str(tar_path) + ".xz"])
            print(f"  {name}: files {files_peak / 1024:7.1f} MB   tar.xz {pack_peak / 1024:7.1f} MB"
                  f" ({pack_peak / files_peak:5.2f} x)")


if __name__ == "__main__":
    main()
