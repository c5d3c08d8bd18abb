#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What one kibrender process costs beside the least a process can cost, side by side in one run.

usage: bench/process_floor.py [BUILD_DIR] [--peer OTHER_BUILD_DIR] [--runs N] [ART_FILE ...]
       (BUILD_DIR defaults to build; N to 300)

Every case is one process, its CPU time (user and system apart) from wait4's rusage. The cases
take turns, one run of each in a round, so that all of them see the same load on the machine:
  floor        an empty C program linked statically (compiled here with cc -O2 -static; left
               out without a C compiler), the least a process costs on this machine
  version      kibrender --version: the program's own start-up
  utf8         kibrender --utf8 on a file of four bytes
  png          kibrender --png on the same file, to /dev/null
  png-o        kibrender --png -o NEW.png on it: the temporary file and its rename too
  and each ART_FILE given: kibrender --png on it, to /dev/null.
With --peer, the kibrender of another build (an older commit, say) runs each case too, just
after this one's, and the ratio of the two is printed (this build / the peer).
"""
import argparse
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

EMPTY_PROGRAM = "int main(void) { return 0; }\n"


def kibrender_in(build):
    built = [p for p in (build / "kibrender", build / "tools/kibrender/kibrender") if p.exists()]
    if not built:
        raise SystemExit(f"no kibrender in {build}: build first")
    return str(max(built, key=lambda p: p.stat().st_mtime))


def empty_static_program(scratch):
    """The floor's program, or None without a compiler that links statically."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        return None
    source = scratch / "empty.c"
    source.write_text(EMPTY_PROGRAM)
    program = scratch / "empty"
    made = subprocess.run([compiler, "-O2", "-static", "-o", str(program), str(source)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return str(program) if made.returncode == 0 else None


def run(command):
    """Runs one process with its output thrown away; returns its user and system seconds."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("failed: " + " ".join(command))
    return usage.ru_utime, usage.ru_stime


class Outputs:
    """A new file name for each -o, in a folder emptied as it fills."""

    def __init__(self, scratch):
        self.folder = scratch / "out"
        self.folder.mkdir()
        self.count = 0

    def next_name(self):
        self.count += 1
        if self.count % 100 == 0:
            for old in self.folder.iterdir():
                old.unlink()
        return str(self.folder / f"{self.count}.png")


def cases_of(kibrender, tiny, files, outputs):
    cases = {
        "version": lambda: [kibrender, "--version"],
        "utf8": lambda: [kibrender, "--utf8", tiny],
        "png": lambda: [kibrender, "--png", tiny],
        "png-o": lambda: [kibrender, "--png", "-o", outputs.next_name(), tiny],
    }
    for path in files:
        cases[Path(path).name] = lambda path=path: [kibrender, "--png", path]
    return cases


def milliseconds(seconds, runs):
    return seconds / runs * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--peer")
    parser.add_argument("--runs", type=int, default=300)
    arguments = parser.parse_intermixed_args()
    with tempfile.TemporaryDirectory() as folder:
        scratch = Path(folder)
        tiny = scratch / "tiny.ans"
        tiny.write_bytes(b"hi\r\n")
        outputs = Outputs(scratch)
        builds = {"this": cases_of(kibrender_in(Path(arguments.build)), str(tiny),
                                   arguments.files, outputs)}
        if arguments.peer:
            builds["peer"] = cases_of(kibrender_in(Path(arguments.peer)), str(tiny),
                                      arguments.files, outputs)
        floor = empty_static_program(scratch)
        totals = {}
        for _ in range(arguments.runs):
            if floor is not None:
                totals.setdefault(("floor", "floor"), [0.0, 0.0])
                user, system = run([floor])
                totals[("floor", "floor")][0] += user
                totals[("floor", "floor")][1] += system
            for name in builds["this"]:
                for build, cases in builds.items():
                    user, system = run(cases[name]())
                    spent = totals.setdefault((build, name), [0.0, 0.0])
                    spent[0] += user
                    spent[1] += system
    runs = arguments.runs
    print(f"{'case':14s} {'build':6s} {'user ms':>8s} {'sys ms':>8s} {'total ms':>9s}"
          f" {'/ peer':>7s}")
    for (build, name), (user, system) in totals.items():
        total = user + system
        ratio = ""
        if build == "this" and ("peer", name) in totals:
            peer = sum(totals[("peer", name)])
            ratio = f"{total / peer:7.3f}" if peer > 0 else ""
        print(f"{name:14s} {build:6s} {milliseconds(user, runs):8.3f}"
              f" {milliseconds(system, runs):8.3f} {milliseconds(total, runs):9.3f} {ratio}")


if __name__ == "__main__":
    main()
