#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package: builds it with CPack from the build tree, checks its control fields and
its contents with dpkg-deb, and runs the kibview it holds.

usage: deb_test.py BUILD_DIR VERSION STATIC_RUNTIME
With STATIC_RUNTIME 1 the C++ runtime is linked into the programs, and the package does not
depend on libstdc++6.
Exits 77 (skipped) when dpkg-deb or cpack is not on this machine.
"""
import glob
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

EXPECTED_FILES = [
    "./usr/bin/kibview",
    "./usr/bin/kibrender",
    "./usr/share/man/man1/kibview.1",
    "./usr/share/man/man1/kibrender.1",
    "./usr/share/doc/kibview/LICENSE",
]


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def main():
    build, version, static_runtime = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    if not shutil.which("dpkg-deb") or not shutil.which("cpack"):
        print("dpkg-deb or cpack is missing: the package is not checked")
        return SKIPPED
    faults = []
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["cpack", "-G", "DEB", "--config", f"{build}/CPackConfig.cmake", "-B", out],
                       check=True, capture_output=True)
        debs = glob.glob(f"{out}/kibview_{version}_*.deb")
        if len(debs) != 1:
            print(f"expected one kibview_{version}_*.deb, found {debs}")
            return 1
        deb = debs[0]

        expected_fields = {"Package": "kibview", "Version": version, "Recommends": "console-data"}
        for name, value in expected_fields.items():
            if field(deb, name) != value:
                faults.append(f"{name}: {field(deb, name)!r}, expected {value!r}")
        depends = field(deb, "Depends")
        for library in ("libc6",) if static_runtime else ("libc6", "libstdc++6"):
            if library not in depends:
                faults.append(f"Depends lacks {library}: {depends!r}")

        listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                 text=True).stdout
        paths = {line.split()[-1] for line in listing.splitlines() if line.strip()}
        faults += [f"the package lacks {path}" for path in EXPECTED_FILES if path not in paths]

        root = f"{out}/root"
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        shown = subprocess.run([f"{root}/usr/bin/kibview", "--version"], capture_output=True,
                               text=True)
        if shown.returncode != 0 or shown.stdout.strip() != f"kibview {version}":
            faults.append(f"kibview --version: {shown.returncode} {shown.stdout!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
