#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of drawing a 200 MB entry of an art pack, against the same file on disk, and of
# packs whose decompressor asks for a large dictionary (256 MB is drawn, 1 GB refused):
# kibrender draws each under /usr/bin/time -v, which reports the peak resident set size. Then
# --outdir over eight solid tar.xz packs, each declaring a 200 MiB dictionary and filling
# 150 MB of it, with -j 1 and -j 8; and kibview (in tmux) opening the last entry of a solid
# tar.xz with a 256 MiB dictionary, then the first. PEER (another kibrender, an older build,
# with its kibview beside it) is measured beside it in the same run when given.
# usage: bench/pack_memory.sh [BUILD_DIR] [PEER]
set -eu
build=${1:-build}
kibrender=$(realpath "$build/kibrender")
peer=${2:+$(realpath "$2")}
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
# The peak resident set size, in KB, of the command given.
peak_of() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
head -c 150000000 /dev/zero >.pad
for k in 1 2 3 4 5 6 7 8; do
  printf '\x1b[3%dmsmall entry %d\r\n' "$k" "$k" >"S$k.ANS"
  tar cf - .pad "S$k.ANS" | xz -T1 --lzma2=preset=0,dict=200MiB >"solid$k.tar.xz"
done
rm .pad
for tool in "$kibrender" ${peer:+"$peer"}; do
  name=this
  [ "$tool" = "$kibrender" ] || name=peer
  for jobs in 1 8; do
    rm -rf out
    peak=$(peak_of "$tool" --utf8 --outdir out -j "$jobs" solid?.tar.xz)
    printf '%-4s --outdir -j %d over 8 solid tar.xz (200 MiB dictionaries) peak %7d KB\n' \
      "$name" "$jobs" "$peak"
  done
done
# kibview's peak resident set size (VmHWM) once it shows the last entry, and once it shows the
# first, chosen from the list after it.
head -c 200000000 /dev/zero >.pad
printf '\x1b[31mAAAA first entry\r\n' >A.ANS
printf '\x1b[32mBBBB last entry\r\n' >B.ANS
tar cf - .pad A.ANS B.ANS | xz -T1 --lzma2=preset=0,dict=256MiB >two.tar.xz
rm .pad
session=kib-pack-memory-$$
# Waits until kibview's screen shows the text given.
shows() {
  for _ in $(seq 1 600); do
    tmux capture-pane -p -t "$session" | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "kibview never showed $1" >&2
  return 1
}
for tool in "$kibrender" ${peer:+"$peer"}; do
  name=this
  [ "$tool" = "$kibrender" ] || name=peer
  kibview=$(dirname "$tool")/kibview
  tmux new-session -d -s "$session" -x 100 -y 30 "exec $kibview $PWD/two.tar.xz/B.ANS"
  shows BBBB
  pid=$(tmux list-panes -t "$session" -F '#{pane_pid}')
  last=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$pid/status")
  tmux send-keys -t "$session" Escape
  sleep 0.5
  tmux send-keys -t "$session" Up Enter
  shows AAAA
  first=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$pid/status")
  tmux kill-session -t "$session"
  printf '%-4s kibview, solid tar.xz (256 MiB dictionary): last entry peak %7d KB, then the first %7d KB\n' \
    "$name" "$last" "$first"
done
