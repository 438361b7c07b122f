#!/usr/bin/env bash
# Starts the real program in a fresh Xvfb server, checks that its window is
# shown at 469 x 488 in the middle of the screen with the Chinese texts
# rendered, saves a screenshot, closes it with Esc and checks the exit code.
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"
export XDG_RUNTIME_DIR=$(mktemp -d) LANG=C.UTF-8 LC_ALL= SDL_AUDIODRIVER=dummy

exec {displayfd}<> <(:)
# Without -noreset the server starts over whenever its last client leaves (each probe below is one),
# and on a busy machine the program could connect while it did and be refused.
Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 number <&"$displayfd"
export DISPLAY=:$number
# The server is waited for: one still going away holds its display, and the next server given that
# number cannot listen on it ("server already running").
cleanup() { kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
# The server tells its number as it starts listening; the program is started once it answers.
for _ in $(seq 100); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || { echo "Xvfb on :$number does not answer; it said:"; cat "$out/xvfb.log"; exit 1; }

# The program as a Chinese user starts it (the tools here read the window's UTF-8 title in C.UTF-8),
# telling why, should it fail to reach the server.
LANG=zh_CN.UTF-8 TESSAVO_DEBUG=1 "$program" >"$out/tessavo.log" 2>&1 &
tessavo=$!

title="Tessavo文本转语音"
# Waited for up to 30 s: a machine busy with other tests may take that long to show it.
for _ in $(seq 300); do
  xwininfo -name "$title" >"$out/xwininfo.txt" 2>/dev/null && break
  sleep 0.1
done
field() { awk -F: -v key="$1" '$1 ~ key {gsub(/ /, "", $2); print $2}' "$out/xwininfo.txt"; }
if [ ! -s "$out/xwininfo.txt" ]; then
  echo "no window on display :$number; the program said:"
  cat "$out/tessavo.log"
  echo "Xvfb said:"
  cat "$out/xvfb.log"
  exit 1
fi
[ "$(field 'Width')" = 469 ] && [ "$(field 'Height')" = 488 ] || { echo "window size wrong:"; cat "$out/xwininfo.txt"; exit 1; }
[ "$(field 'Absolute upper-left X')" = $(((1280 - 469) / 2)) ] || { echo "not centred"; cat "$out/xwininfo.txt"; exit 1; }
[ "$(field 'Absolute upper-left Y')" = $(((800 - 488) / 2)) ] || { echo "not centred"; cat "$out/xwininfo.txt"; exit 1; }

sleep 0.5
import -window root -crop 469x488+405+156 "$out/tessavo-window.png"
# A rendered window has its banner, its controls and anti-aliased text: many colours.
colours=$(convert "$out/tessavo-window.png" -format '%k' info:)
[ "$colours" -gt 200 ] || { echo "the window looks empty ($colours colours)"; exit 1; }
echo "screenshot: $out/tessavo-window.png ($colours colours)"

window=$(xdotool search --name "$title" | tail -n 1)
xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 150); do kill -0 "$tessavo" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$tessavo" 2>/dev/null; then echo "Esc did not close the window"; kill "$tessavo"; exit 1; fi
wait "$tessavo" && echo "closed by Esc, exit code 0"
