#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures kibview in a real terminal (tmux at 80 x 25), without timing any test:
#   idle    the share of one core the process uses at the main menu over 10 s
#   keys    how long a key at the main menu takes to move the bar on the screen
#   speed   the time from choosing a 20 MB art file to its end-of-file wait, beside the time
#           kibrender takes to draw it, and the bytes written to the terminal meanwhile
# usage: bench/measure_terminal.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
kibview=$build/kibview
kibrender=$build/kibrender
[ -x "$kibview" ] || { echo "no $kibview: build first" >&2; exit 1; }

work=$(mktemp -d)
socket="kib-measure-$$"
T="tmux -L $socket -f /dev/null"
cleanup() { $T kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# 20 MB of colour art: short runs of shade and block characters in changing colours, with a
# last line that says the file has been drawn.
python3 - "$work/BIG.ANS" <<'PY'
import random, sys
random.seed(2026)
blocks = bytes([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF])
out = bytearray()
while len(out) < 20 * 1024 * 1024:
    for _ in range(random.randint(5, 15)):
        out += b"\x1b[%d;%d;%dm" % (random.randint(0, 1), random.randint(30, 37), random.randint(40, 47))
        out += bytes(random.choice(blocks) for _ in range(random.randint(1, 6)))
    out += b"\r\n"
out += b"\x1b[0mTHE-END-OF-THE-ART\r\n"
open(sys.argv[1], "wb").write(out)
PY
size=$(stat -c %s "$work/BIG.ANS")

screen_has() { $T capture-pane -p -t t | grep -q -- "$1"; }
wait_for() {
  local deadline=$((SECONDS + ${2:-60}))
  until screen_has "$1"; do
    [ $SECONDS -lt $deadline ] || { echo "timed out waiting for: $1" >&2; $T capture-pane -p -t t >&2; exit 1; }
    sleep 0.01
  done
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

$T new-session -d -s t -x 80 -y 25 -c "$work" \
  "sh -c 'echo \$\$ > $work/pid; exec env TERM=tmux-256color COLORTERM=truecolor $kibview'"
wait_for "Look at some Kib! art" 20
pid=$(cat "$work/pid")
hz=$(getconf CLK_TCK)

# Idle at the main menu.
sleep 1
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
idle=$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }')
echo "idle at the main menu: ${idle}% of one core over 10 s"

# Key latency: Down and Up in turn, each timed until the pane shows the bar moved.
total=0
for key in Down Up Down Up Down Up Down Up Down Up; do
  before=$($T capture-pane -p -e -t t | md5sum)
  start=$(date +%s%N)
  $T send-keys -t t $key
  deadline=$((SECONDS + 10))
  until [ "$($T capture-pane -p -e -t t | md5sum)" != "$before" ]; do
    [ $SECONDS -lt $deadline ] || { echo "the bar did not move after $key" >&2; exit 1; }
  done
  total=$((total + $(date +%s%N) - start))
done
echo "a key at the main menu shows on the screen after $((total / 10 / 1000000)) ms on average"

# Viewing the 20 MB file: the menu's first item opens the file list, ENTER views its first name.
$T send-keys -t t Enter
wait_for "BIG.ANS" 20
$T pipe-pane -t t "cat > $work/written"
start=$(date +%s.%N)
$T send-keys -t t Enter
wait_for "THE-END-OF-THE-ART" 600
end=$(date +%s.%N)
$T pipe-pane -t t
sleep 0.2
written=$(stat -c %s "$work/written")
view=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')

render_start=$(date +%s.%N)
"$kibrender" --bin "$work/BIG.ANS" > /dev/null
render_end=$(date +%s.%N)
render=$(awk -v a="$render_start" -v b="$render_end" 'BEGIN { printf "%.2f", b - a }')

echo "viewing $size bytes at display speed 0: ${view} s to the end-of-file wait (kibrender: ${render} s)"
echo "bytes written to the terminal meanwhile: $written"
