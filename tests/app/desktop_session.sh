# Helpers for driving the real program as a user would: a fresh Xvfb server
# with the openbox window manager, the program started as a process, its
# controls clicked and typed into with xdotool. Sourced by the session tests.
#
# Sound goes through SDL's disk driver into $session/sound.raw (22050 Hz,
# 16-bit mono, written as it is played), so a test can see what was heard.

session=$(mktemp -d)
export XDG_RUNTIME_DIR=$session LANG=C.UTF-8 LC_ALL= SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$session/sound.raw
# Background jobs keep SIGINT's default action only with job control on.
set -m

readonly title="Tessavo文本转语音"
tessavo_pid=""

# Places of the controls in the window's client area: "x y" of their middles.
declare -A control=(
  [open]="65 295" [read]="156 295" [pause]="260 295" [stop]="348 295" [export]="404 408" [edit]="231 168"
)

stop_desktop() {
  [ -n "$tessavo_pid" ] && kill -9 "$tessavo_pid" 2>/dev/null
  kill "${openbox_pid:-}" "${xvfb_pid:-}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$session"
}

start_desktop() {
  exec {displayfd}<> <(:)
  # -noreset: a server that starts over when its last client leaves refuses whoever connects meanwhile.
  Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp -noreset >"$session/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 10 number <&"$displayfd"
  export DISPLAY=:$number
  openbox >"$session/openbox.log" 2>&1 &
  openbox_pid=$!
  trap stop_desktop EXIT
  wait_for 10 "the window manager" window_manager_running
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null; }

# wait_for SECONDS WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds;
# fails the test, naming WHAT, when SECONDS pass first.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  poll_for "$seconds" "$@" || { echo "FAIL: waited ${seconds}s for $what"; return 1; }
}

# poll_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; false when SECONDS pass first.
poll_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# Starts the program, with its notes in the log, and waits for its window; the window's id is in $window.
start_tessavo() {
  rm -f "$SDL_DISKAUDIOFILE"
  TESSAVO_DEBUG=1 "$TESSAVO" >>"$session/tessavo.log" 2>&1 &
  tessavo_pid=$!
  wait_for 10 "the window" find_window "$title"
  window=$found
  xdotool windowactivate --sync "$window"
}

has_input_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
find_window() { found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1) && [ -n "$found" ]; }
window_gone() { ! find_window "$1"; }

# Clicks a control once no client holds the pointer: a press made during another client's grab goes to that
# client, and is lost to the program ($POINTER_FREE, set by the session, tells; see pointer_free.cpp).
click() {
  read -r x y <<<"${control[$1]}"
  xdotool mousemove --window "$window" "$x" "$y"
  wait_for 5 "the pointer to be free of grabs" "$POINTER_FREE" || return 1
  xdotool click 1
}

# Types a full path into the file dialog that has just opened and confirms it.
answer_file_dialog() {
  local dialog_title=$1 path=$2
  wait_for 5 "the dialog \"$dialog_title\"" find_window "$dialog_title" || return 1
  local dialog=$found
  xdotool windowactivate --sync "$dialog"
  # Keys sent while the input focus is still on the window the dialog blocks are dropped.
  wait_for 5 "the dialog to take the keyboard" has_input_focus "$dialog" || return 1
  # On a busy machine the dialog can take the keyboard before its file name field has Qt's focus, and
  # what is typed then goes to its list of files; as a user would, go to the field (Alt+N, "File
  # name") and type the name again while the dialog stays open.
  local try
  for try in 1 2 3; do
    xdotool key alt+n ctrl+a
    xdotool type --delay 2 "$path"
    xdotool key Return
    poll_for 3 window_gone "$dialog_title" && return 0
  done
  echo "FAIL: the dialog \"$dialog_title\" did not take the name $path"
  return 1
}

# Appends a text file to the edit box through the open command (Alt+O); the
# dialog's title is Qt's in the user's language ("Open" unless given).
load_text() {
  xdotool windowactivate --sync "$window" key alt+o
  answer_file_dialog "${2:-Open}" "$1"
  # A click before the window manager has given the window back its focus can be lost.
  wait_for 5 "the window to be active again" window_active
}

window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }

sound_bytes() { stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0; }

# True when the recording holds a sample louder than near-silence after byte $1. Every reader in these
# pipes reads to the end: one that stops at the first match ends the writer by SIGPIPE, which pipefail
# (set by the sessions) turns into a failure, the more often the busier the machine.
sound_heard_after() {
  [ "$(sound_bytes)" -gt "$1" ] &&
    tail -c +"$(($1 + 1))" "$SDL_DISKAUDIOFILE" | od -An -v -td2 -w2 | awk '$1 > 500 || $1 < -500 {found = 1} END {exit !found}'
}
sound_heard() { sound_heard_after 0; }

tessavo_exited() { ! kill -0 "$tessavo_pid" 2>/dev/null; }

# expect_exit SECONDS STATUS WHAT: the program ends within SECONDS with STATUS (128+N: killed by signal N).
expect_exit() {
  wait_for "$1" "the program to end ($3)" tessavo_exited || return 1
  local status=0
  wait "$tessavo_pid" || status=$?
  tessavo_pid=""
  if [ "$status" -ne "$2" ]; then
    echo "FAIL: $3: exit status $status, not $2"
    return 1
  fi
}

# A text that takes about $1 words of speech.
write_words() {
  local words=$1 file=$2
  yes "The quick brown fox jumps over the lazy dog, and the dog does not mind at all." |
    head -n $((words / 16 + 1)) >"$file"
}
