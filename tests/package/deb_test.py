#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package: builds it with CPack from the build tree, checks its control fields and
its contents with dpkg-deb, runs the kibview it holds, and has lintian check it: an error of
lintian's fails the test, its warnings are printed.

usage: deb_test.py SOURCE_DIR BUILD_DIR VERSION STATIC_RUNTIME
With STATIC_RUNTIME 1 the C++ runtime and libarchive are linked into the programs, the
package depends on neither libstdc++6 nor libarchive13, and it tells lintian why.
Exits 77 (skipped) when dpkg-deb or cpack is not on this machine, and when lintian is not and
nothing else is at fault.
"""
import glob
import gzip
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

EXPECTED_FILES = [
    "./usr/bin/kibview",
    "./usr/bin/kibrender",
    "./usr/share/man/man1/kibview.1.gz",
    "./usr/share/man/man1/kibrender.1.gz",
    "./usr/share/doc/kibview/changelog.gz",
    "./usr/share/doc/kibview/copyright",
]
OVERRIDES = "./usr/share/lintian/overrides/kibview"


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def licence_paragraph(source):
    """LICENSE's text after its copyright line, as a paragraph of the copyright file holds it."""
    with open(f"{source}/LICENSE", encoding="utf-8") as licence:
        lines = licence.read().splitlines()
    text = lines[next(k for k, line in enumerate(lines) if line.startswith("Copyright")) + 1:]
    while text and not text[0]:
        text.pop(0)
    return "\n".join(f" {line}" if line else " ." for line in text) + "\n"


def documents_faults(root, source, version):
    faults = []
    with gzip.open(f"{root}/usr/share/doc/kibview/changelog.gz", "rt", encoding="utf-8") as log:
        first = log.readline()
    if not first.startswith(f"kibview ({version}) "):
        faults.append(f"the changelog's latest entry is not {version}: {first!r}")
    with open(f"{root}/usr/share/doc/kibview/copyright", encoding="utf-8") as copyright_file:
        copyright_text = copyright_file.read()
    if not copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/"):
        faults.append("the copyright file is not in the machine-readable form")
    if "\nLicense: MIT\n" + licence_paragraph(source) not in copyright_text:
        faults.append("the copyright file lacks the licence's text as LICENSE has it")
    for page in ("kibview", "kibrender"):
        with gzip.open(f"{root}/usr/share/man/man1/{page}.1.gz", "rb") as packed, \
                open(f"{source}/man/{page}.1", "rb") as written:
            if packed.read() != written.read():
                faults.append(f"{page}.1.gz is not man/{page}.1")
    return faults


def lintian_faults(deb):
    """lintian's errors; its warnings are printed."""
    checked = subprocess.run(["lintian", "--no-tag-display-limit", deb], capture_output=True,
                             text=True)
    tags = checked.stdout.splitlines()
    for warning in (tag for tag in tags if tag.startswith("W: ")):
        print(f"lintian warning: {warning}")
    errors = [f"lintian: {tag}" for tag in tags if tag.startswith("E: ")]
    if checked.returncode != 0 and not errors:
        errors.append(f"lintian ended with {checked.returncode}: {checked.stderr.strip()}")
    return errors


def main():
    source, build, version = sys.argv[1], sys.argv[2], sys.argv[3]
    static_runtime = sys.argv[4] == "1"
    if not shutil.which("dpkg-deb") or not shutil.which("cpack"):
        print("dpkg-deb or cpack is missing: the package is not checked")
        return SKIPPED
    with_lintian = shutil.which("lintian") is not None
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
        linked_in = ("libstdc++6", "libarchive13")
        for library in ("libc6",) if static_runtime else ("libc6",) + linked_in:
            if library not in depends:
                faults.append(f"Depends lacks {library}: {depends!r}")
        for library in linked_in if static_runtime else ():
            if library in depends:
                faults.append(f"Depends has {library}, which is linked in: {depends!r}")

        listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                 text=True).stdout
        paths = {line.split()[-1] for line in listing.splitlines() if line.strip()}
        faults += [f"the package lacks {path}" for path in EXPECTED_FILES if path not in paths]
        if (OVERRIDES in paths) != static_runtime:
            faults.append(f"{OVERRIDES}: {'missing' if static_runtime else 'not wanted'}")

        root = f"{out}/root"
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        shown = subprocess.run([f"{root}/usr/bin/kibview", "--version"], capture_output=True,
                               text=True)
        if shown.returncode != 0 or shown.stdout.strip() != f"kibview {version}":
            faults.append(f"kibview --version: {shown.returncode} {shown.stdout!r}")
        faults += documents_faults(root, source, version)
        if with_lintian:
            faults += lintian_faults(deb)
    for fault in faults:
        print(fault)
    if not faults and not with_lintian:
        print("lintian is missing: the package is checked without it")
        return SKIPPED
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
