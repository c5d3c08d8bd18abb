#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/ensure-deps by group: building and running ask for no test framework, benchmark
library or clang; every other group holds what building needs; all is every group.

usage: ensure_deps_test.py SOURCE_DIR
"""
import subprocess
import sys

GROUPS = ("run", "deb", "test", "fuzz", "bench")
# Wanted only where tests, fuzz targets or benchmarks are built.
NOT_FOR_RUN = {"clang", "libclang-rt-14-dev", "libgtest-dev", "libgmock-dev", "libbenchmark-dev",
               "tmux", "lintian", "valgrind", "ansilove", "xvfb", "xdotool",
               "imagemagick", "x11-utils", "libx11-dev"}


def packages(source, *groups):
    listed = subprocess.run([f"{source}/tools/ensure-deps", "--list", *groups], check=True,
                            capture_output=True, text=True).stdout.split()
    return set(listed)


def main():
    source = sys.argv[1]
    faults = []
    run = packages(source, "run")
    faults += [f"run asks for {name}" for name in sorted(run & NOT_FOR_RUN)]
    if "libcli11-dev" not in run:
        faults.append("run lacks libcli11-dev, which the option parsers are built with")
    union = set()
    for group in GROUPS:
        listed = packages(source, group)
        union |= listed
        faults += [f"{group} lacks {name}, which building needs" for name in sorted(run - listed)]
    wanted = {"test": {"libgtest-dev", "libgmock-dev", "tmux", "lintian", "python3", "xvfb",
                       "xdotool", "imagemagick", "x11-utils", "libx11-dev"},
              "fuzz": {"clang", "libclang-rt-14-dev"}, "bench": {"libbenchmark-dev"}}
    for group, names in wanted.items():
        faults += [f"{group} lacks {name}" for name in sorted(names - packages(source, group))]
    if packages(source, "all") != union or packages(source) != union:
        faults.append("all, or no group, is not every group's packages")
    unknown = subprocess.run([f"{source}/tools/ensure-deps", "--list", "bogus"],
                             capture_output=True, text=True)
    if unknown.returncode != 2 or "bogus" not in unknown.stderr:
        faults.append(f"an unknown group: {unknown.returncode} {unknown.stderr!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
