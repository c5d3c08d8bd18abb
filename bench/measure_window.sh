#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures kibview --window on a display of its own (Xvfb), beside kibview in a real terminal
# (tmux at 80 x 25) in the same run, without timing any test:
#   first   the time from starting kibview --window to its first frame on the display
#   idle    the share of one core the window's process uses at the main menu, and in the
#           end-of-file wait, over 10 s each
#   speed   the time from choosing an art file of MB megabytes (1 unless told) to the sight
#           of its last row, in the window and in the terminal, and their ratio; a look at
#           the window (a capture) takes some 40 ms, a look at the terminal a few, which
#           weighs on a small file's figure: a larger one shows the drawing's own speed
# usage: bench/measure_window.sh [BUILD_DIR [MB]]   (default: build 1; needs Xvfb, xdotool,
#        ImageMagick and tmux: tools/ensure-deps test)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
kibview=$build/kibview
[ -x "$build/kibview-window" ] || { echo "no $build/kibview-window: build with SDL2 first" >&2; exit 1; }

work=$(mktemp -d)
socket="kib-measure-window-$$"
T="tmux -L $socket -f /dev/null"
xvfb=
cleanup() {
  $T kill-server 2>/dev/null || true
  [ -n "${window_pid:-}" ] && kill "$window_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# MB megabytes of colour art: short runs of shade and block glyphs in changing colours, ended by a
# row of 60 white blocks and a word alone at the bottom of the page, which say the file has
# been drawn.
python3 - "$work/BIG.ANS" "${2:-1}" <<'PY'
import random, sys
random.seed(2026)
blocks = bytes([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF])
out = bytearray()
while len(out) < int(sys.argv[2]) * 1024 * 1024:
    for _ in range(random.randint(5, 15)):
        out += b"\x1b[%d;%d;%dm" % (random.randint(0, 1), random.randint(30, 37), random.randint(40, 47))
        out += bytes(random.choice(blocks) for _ in range(random.randint(1, 6)))
    out += b"\r\n"
out += b"\x1b[0m\x1b[2J\x1b[25;1H\x1b[1;37m" + b"\xdb" * 60 + b"\x1b[0m THE-END-OF-THE-ART"
open(sys.argv[1], "wb").write(out)
PY
size=$(stat -c %s "$work/BIG.ANS")
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
idle_share() {  # PID: the share of a core over 10 s
  local before after
  before=$(cpu_ticks "$1")
  sleep 10
  after=$(cpu_ticks "$1")
  awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }'
}

# --- The window ---
# Xvfb picks a display no one uses and writes its number down once it serves clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
until [ -s "$work/display" ]; do sleep 0.01; done
display_number=$(head -1 "$work/display")
export DISPLAY=":$display_number" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
until xdpyinfo >/dev/null 2>&1; do sleep 0.01; done

# The window's pixels, as a checksum, or nothing while there is no window; `lit` when any
# pixel is not black.
window_id() { timeout 5 xdotool search --onlyvisible --pid "$window_pid" 2>/dev/null | head -1; }
shot() { timeout 10 import -window "$1" -depth 8 rgb:- 2>/dev/null; }
lit() { [ "$(shot "$1" | tr -d '\0' | wc -c)" -gt 0 ]; }
# Whether the window's last text row (scale 2: 32 pixels) is white from the left for 60 cells:
# the file's end.
last_row_white() {
  shot "$1" | tail -c $((1280 * 32 * 3)) >"$work/row"
  [ "$(wc -c <"$work/row")" -gt 0 ] && [ "$(head -c $((960 * 3)) "$work/row" | tr -d '\377' | wc -c)" -eq 0 ]
}

# The window's state is written first right after its first frame has been presented.
cd "$work"
start=$(now)
KIBVIEW_WINDOW_STATE="$work/state" "$kibview" --window </dev/null >/dev/null 2>&1 &
window_pid=$!
until [ -s "$work/state" ]; do :; done
first=$(seconds "$start" "$(now)")
until id=$(window_id) && [ -n "$id" ] && lit "$id"; do :; done
shown=$(seconds "$start" "$(now)")
echo "first frame in the window: presented ${first} s after start (seen in a capture after ${shown} s)"
sleep 1
echo "idle at the main menu in the window: $(idle_share "$window_pid")% of one core over 10 s"

timeout 5 xdotool windowfocus --sync "$id"
timeout 5 xdotool key Return
sleep 1  # the file list, drawn at once, before the file is chosen
start=$(now)
timeout 5 xdotool key Return
until last_row_white "$id"; do :; done
window_view=$(seconds "$start" "$(now)")
sleep 1
echo "idle in the end-of-file wait in the window: $(idle_share "$window_pid")% of one core over 10 s"
kill "$window_pid"

# --- The terminal, in the same run ---
screen_has() { $T capture-pane -p -t t | grep -q -- "$1"; }
$T new-session -d -s t -x 80 -y 25 -c "$work" \
  "exec env TERM=tmux-256color COLORTERM=truecolor $kibview"
until screen_has "Look at some Kib! art"; do sleep 0.01; done
$T send-keys -t t Enter
until screen_has "BIG.ANS"; do sleep 0.01; done
start=$(now)
$T send-keys -t t Enter
until screen_has "THE-END-OF-THE-ART"; do sleep 0.01; done
terminal_view=$(seconds "$start" "$(now)")

echo "viewing $size bytes: ${window_view} s in the window, ${terminal_view} s in the terminal" \
  "(window / terminal: $(awk -v w="$window_view" -v t="$terminal_view" 'BEGIN { printf "%.2f", w / t }'))"
