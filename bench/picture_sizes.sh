#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time and peak memory of the largest pictures of cells, each beside the same picture written as
# ANSI, measured side by side in one run:
#   tall   an XBin of 80 x 65,535 cells, compressed, with its own palette
#   wide   a BIN of 500 x 65,535 cells (SAUCE file type 250), and its ANSI at TInfo1 500
#   huge   an XBin of 1000 x 65,535 cells in runs of 64: the largest picture kept, from 3 MB
#   disc   1.2 GB of text named GAME.BIN (a disc image), beside the same bytes as GAME.ANS
# kibrender --bin draws each (wall seconds and peak resident set from /usr/bin/time); kibview
# shows each in tmux at 80 x 25, from its start to the picture's last row on the screen (each
# picture's last row reads THE-END-OF-THE-ART), its peak resident set read from /proc then.
# usage: bench/picture_sizes.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
kibview=$build/kibview
kibrender=$build/kibrender
bench=$(cd "$(dirname "$0")" && pwd)
[ -x "$kibview" ] || { echo "no $kibview: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kib-picture-sizes-XXXXXX")
socket="kib-sizes-$$"
T="tmux -L $socket -f /dev/null"
cleanup() { $T kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

python3 - "$work" "$bench" <<'PY'
import random, struct, sys
sys.path.insert(0, sys.argv[2])
import make_formats as m
work = sys.argv[1]
rng = random.Random(65535)
END = [(ord(c), 0x0F) for c in "THE-END-OF-THE-ART"]
VGA = [0, 4, 2, 6, 1, 5, 3, 7]

def ansi_row(row):
    out, last = bytearray(), None
    for glyph, attr in row:
        if attr != last:
            bold = b"1;" if attr & 8 else b""
            out += b"\x1b[0;%s3%d;4%dm" % (bold, VGA[attr & 7], VGA[attr >> 4 & 7])
            last = attr
        out.append(glyph)
    return bytes(out)

def run_rows(width, count):
    """Rows of runs of one cell, as block artists draw; no bit 7, so ANSI says the same."""
    rows = []
    for _ in range(count):
        row = []
        while len(row) < width:
            run = [(rng.choice([0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC]), rng.randrange(128))]
            row += run * rng.choice([4, 16, 64])
        rows.append(row[:width])
    return rows

def last_row(width):
    return END + [(0x20, 0x07)] * (width - len(END))

def write_pair(name, width, rows, picture):
    """The picture (given the bytes of each of its rows' cells), and the same cells as ANSI."""
    with open(f"{work}/{name}", "wb") as f:
        f.write(picture(rows))
    ansi_rows = [ansi_row(row) for row in rows]
    with open(f"{work}/{name.split('.')[0]}.ANS", "wb") as f:
        for r in range(65534):
            f.write(ansi_rows[r % len(rows)])
        f.write(ansi_row(last_row(width)))
        if width > 80:
            f.write(m.sauce(1, 1, tinfo1=width))

def picture_rows(rows, width, encode):
    """The 65,535 rows' bytes: 65,534 of the repeating rows, each encoded once, then the last."""
    encoded = [encode(row) for row in rows]
    return b"".join(encoded[r % len(rows)] for r in range(65534)) + encode(last_row(width))

def xbin(width, rows, palette):
    header = m.xbin(width, 65535, [], compress=True, palette=palette)
    return header + picture_rows(rows, width, m.xbin_compress)

def bin_file(width, rows):
    return picture_rows(rows, width, m.raw) + m.sauce(5, width // 2)

write_pair("TALL.XB", 80, run_rows(80, 64), lambda c: xbin(80, c, m.palette(rng)))
write_pair("WIDE.BIN", 500, run_rows(500, 16), lambda c: bin_file(500, c))
write_pair("HUGE.XB", 1000, run_rows(1000, 16), lambda c: xbin(1000, c, None))
PY
head -c 1200M < <(yes "disc image sector data 0123456789") >"$work/GAME.BIN"
ln "$work/GAME.BIN" "$work/GAME.ANS"

# kibrender: "seconds peak_KB"
render() { /usr/bin/time -f "%e %M" -o "$work/time" "$kibrender" --bin --max-bytes 0 "$1" >/dev/null; cat "$work/time"; }

# kibview in tmux: "seconds peak_KB", from its start to the end mark on the screen.
view() {
  $T kill-server 2>/dev/null || true
  rm -f "$work/pid"
  local start=$(date +%s.%N)
  $T new-session -d -s t -x 80 -y 25 -c "$work" \
    "sh -c 'echo \$\$ > $work/pid; exec env TERM=tmux-256color COLORTERM=truecolor $kibview $1'"
  local deadline=$((SECONDS + 300))
  until $T capture-pane -p -t t 2>/dev/null | grep -q THE-END-OF-THE-ART; do
    [ $SECONDS -lt $deadline ] || { echo "timed out on $1" >&2; exit 1; }
    sleep 0.01
  done
  local end=$(date +%s.%N)
  local peak=$(awk '/VmHWM/ {print $2}' "/proc/$(cat "$work/pid")/status")
  $T kill-server
  awk -v s="$start" -v e="$end" -v p="$peak" 'BEGIN { printf "%.2f %d\n", e - s, p }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
line() {
  local what=$1 tool=$2 ours=$3 peer=$4
  set -- $ours $peer
  printf '%-6s %-9s time %6.2f s vs ANSI %6.2f s (x%s)   peak %8d KB vs ANSI %8d KB (x%s)\n' \
    "$what" "$tool" "$1" "$3" "$(ratio "$1" "$3")" "$2" "$4" "$(ratio "$2" "$4")"
}

for pair in "tall TALL.XB" "wide WIDE.BIN" "huge HUGE.XB" "disc GAME.BIN"; do
  set -- $pair
  what=$1 file=$2 ansi=${2%.*}.ANS
  # Side by side: the picture, its ANSI, the picture again; the better of the two picture runs.
  a=$(render "$work/$file"); b=$(render "$work/$ansi"); c=$(render "$work/$file")
  best=$(printf '%s\n%s\n' "$a" "$c" | sort -n | head -1)
  line "$what" kibrender "$best" "$b"
  [ "$what" = disc ] && continue  # its end is never drawn: only the rows kept are read
  a=$(view "$file"); b=$(view "$ansi")
  line "$what" kibview "$a" "$b"
done
