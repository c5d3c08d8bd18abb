#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of drawing a 200 MB entry of an art pack, against the same file on disk, and of
# packs whose decompressor asks for a large dictionary (256 MB is drawn, 1 GB refused):
# kibrender draws each under /usr/bin/time -v, which reports the peak resident set size.
# usage: bench/pack_memory.sh [BUILD_DIR]
set -eu
build=${1:-build}
kibrender=$(realpath "$build/kibrender")
work=$(mktemp -d "${TMPDIR:-/tmp}/kib-pack-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
line = b''.join(b'\x1b[%d;%dm%s' % (30 + i % 8, 40 + (i * 3) % 8, bytes([0xB0 + i % 48]) * 7)
                for i in range(10)) + b'\r\n'
with open('HUGE.ANS', 'wb') as f:
    for _ in range(200 * 1024 * 1024 // len(line) + 1):
        f.write(line)
PY
python3 -c "import zipfile; zipfile.ZipFile('huge.zip', 'w', zipfile.ZIP_DEFLATED).write('HUGE.ANS', 'art/HUGE.ANS')"
tar czf huge.tar.gz HUGE.ANS
tar cJf huge.tar.xz HUGE.ANS
tar cf - HUGE.ANS | xz --lzma2=preset=0,dict=256MiB >huge-256m.tar.xz
printf '\x1b[31msmall entry\r\n' >SMALL.ANS
tar cf - SMALL.ANS | xz --lzma2=preset=0,dict=1GiB >small-1g.tar.xz
for place in HUGE.ANS huge.zip/art/HUGE.ANS huge.tar.gz/HUGE.ANS huge.tar.xz/HUGE.ANS \
             huge-256m.tar.xz/HUGE.ANS small-1g.tar.xz/SMALL.ANS; do
  peak=$(/usr/bin/time -v "$kibrender" --state "$place" 2>&1 >/dev/null |
         sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '%-28s peak %7d KB\n' "$place" "$peak"
done
