#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks every room's #include "..." lines against the table in tools/layering.txt.

usage: check_layering.py [ROOT]   (ROOT: the project's folder, by default this file's parent's)
Prints one line per include that its room may not use and exits 1 when there is any.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    rooms, uses = {}, {}
    with open(path, encoding="utf-8") as table:
        for number, raw in enumerate(table, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == "room" and len(words) >= 3:
                for place in words[2:]:
                    rooms[place] = words[1]
            elif words[0].endswith(":"):
                uses[words[0][:-1]] = set() if words[1:] == ["-"] else set(words[1:])
            else:
                sys.exit(f"{path}:{number}: neither a room nor a room's uses: {raw.strip()}")
    for room in set(rooms.values()) - set(uses):
        sys.exit(f"{path}: room {room} has no line of uses")
    for room, used in uses.items():
        for other in used - set(rooms.values()):
            sys.exit(f"{path}: {room} uses {other}, which is no room")
    return rooms, uses


def room_of(path, rooms):
    best = None
    for place, room in rooms.items():
        named = path == place or (place.endswith("/") and path.startswith(place))
        if named and (best is None or len(place) > len(best)):
            best = place
    return rooms[best] if best else None


def included_path(root, source, target):
    """The include's path from ROOT: beside the including file first, as the compiler looks."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), target))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return os.path.normpath(target)


def sources(root, rooms):
    tops = {place.split("/", 1)[0] for place in rooms}
    for top in sorted(tops):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(__file__))
    table = os.path.join(root, "tools", "layering.txt")
    rooms, uses = read_table(table)
    faults = 0
    for source in sources(root, rooms):
        room = room_of(source, rooms)
        if room is None:
            continue
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = included_path(root, source, match.group(1))
                other = room_of(target, rooms)
                if other is None or other == room or other in uses[room]:
                    continue
                allowed = ", ".join(sorted(uses[room])) or "no other room"
                print(f"{source}:{number}: {room} may not include {match.group(1)} "
                      f"(room {other}); {room} may use {allowed} (see tools/layering.txt)")
                faults += 1
    if faults:
        print(f"layering: {faults} include(s) against tools/layering.txt")
        return 1
    print("layering: every room includes only the rooms tools/layering.txt lets it use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
