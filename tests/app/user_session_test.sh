#!/usr/bin/env bash
# The real program as a user meets it: under Xvfb with the openbox window
# manager, driven by xdotool, sound recorded through SDL's disk driver.
# Each case starts the program afresh and checks how it ends: closed while
# paused, ended by SIGINT or SIGTERM, killed in the middle of an export,
# exporting to a folder that does not exist, its sound device let go
# while nothing is spoken, and text files as Chinese users' editors save them.
set -uo pipefail
usage="usage: user_session_test.sh TESSAVO POINTER_FREE (the program, and tests/app/pointer_free built)"
TESSAVO=${1:?$usage}
POINTER_FREE=${2:?$usage}
source "$(dirname "$0")/desktop_session.sh"
start_desktop || exit 1

failures=0
check() {  # check NAME: runs case_NAME and counts it
  if "case_$1"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
  [ -n "$tessavo_pid" ] && kill -9 "$tessavo_pid" 2>/dev/null
  tessavo_pid=""
}

write_words 150 "$session/minute.txt"        # about a minute of speech
write_words 60000 "$session/long-export.txt"  # an export of several seconds
printf 'Hello there.\n' >"$session/hello.txt"

start_reading() {  # start_reading TEXT-FILE: the program reads it aloud, and is heard
  start_tessavo && load_text "$1" && click read && wait_for 5 "speech to be heard" sound_heard
}

case_closed_by_esc_while_paused() {
  start_reading "$session/minute.txt" || return 1
  click pause
  xdotool key Escape
  expect_exit 2 0 "Esc while paused"
}

case_closed_by_the_window_manager_after_pause_then_read() {
  start_tessavo && load_text "$session/minute.txt" || return 1
  click pause
  click read  # shows 暂停 again, but the voice stays paused
  sleep 0.3
  xdotool key alt+F4  # openbox's close: a real close request from the window manager
  expect_exit 2 0 "closed by the window manager" || return 1
  if sound_heard; then echo "FAIL: a paused voice was heard"; return 1; fi
}

# The children the program has now (its synthesis workers), to be checked for after it has gone.
note_children() {
  children=$(pgrep -P "$tessavo_pid" | tr '\n' ' ')
  if [ -z "$children" ]; then echo "FAIL: the program has no synthesis worker"; return 1; fi
}
# A child is gone once it no longer runs: ended, or a zombie waiting for init to reap it.
children_gone() {
  local child state
  for child in $children; do
    state=$(ps -o stat= -p "$child" 2>/dev/null) || continue
    [[ $state == Z* ]] || return 1
  done
}

ended_by_signal_after_speaking() {  # SIGNAL NUMBER
  start_tessavo && load_text "$session/hello.txt" && click read || return 1
  wait_for 5 "speech to be heard" sound_heard && note_children || return 1
  kill -"$1" "$tessavo_pid"
  expect_exit 2 $((128 + $2)) "SIG$1 after speaking" && wait_for 2 "the children to go" children_gone
}
case_sigint_after_speaking() { ended_by_signal_after_speaking INT 2; }
case_sigterm_after_speaking() { ended_by_signal_after_speaking TERM 15; }

# The file of an export under way, open in the program: unnamed until it is complete.
export_under_way() { ls -l "/proc/$tessavo_pid/fd" 2>/dev/null | grep "$1/.*(deleted)\|$1/\.[^/]*$" >/dev/null; }

start_long_export() {  # start_long_export FOLDER
  mkdir -p "$1"
  start_tessavo && load_text "$session/long-export.txt" || return 1
  click export
  answer_file_dialog "Save As" "$1/book.wav" || return 1
  wait_for 5 "the export to start" export_under_way "$1"
}

ended_during_export() {  # SIGNAL EXPECTED-STATUS
  local folder="$session/export-$1"
  start_long_export "$folder" && note_children || return 1
  kill -"$1" "$tessavo_pid"
  expect_exit 2 "$2" "SIG$1 during an export" && wait_for 2 "the children to go" children_gone || return 1
  if [ -n "$(ls -A "$folder")" ]; then echo "FAIL: SIG$1 left $(ls -A "$folder")"; return 1; fi
}
case_sigint_during_export() { ended_during_export INT 130; }
case_sigterm_during_export() { ended_during_export TERM 143; }
case_kill_9_during_export() { ended_during_export KILL 137; }

case_export_to_a_missing_folder_fails_at_once_in_silence() {
  start_tessavo && load_text "$session/minute.txt" || return 1
  click export
  answer_file_dialog "Save As" "$session/no-such-folder/out.wav" || return 1
  wait_for 1 "the failure message within a second" find_window "信息：" || return 1
  if sound_heard; then echo "FAIL: the text was read aloud"; return 1; fi
  if [ -e "$session/no-such-folder" ]; then echo "FAIL: a folder appeared"; return 1; fi
}

sound_stopped_growing() {
  local before
  before=$(sound_bytes)
  sleep 0.3
  [ "$before" -gt 0 ] && [ "$(sound_bytes)" -eq "$before" ]
}

# Seconds of near-silence at the end of the recording: what the device played after the speech.
trailing_silence() {
  od -An -v -td2 -w2 "$SDL_DISKAUDIOFILE" |
    awk '{n++} $1 > 500 || $1 < -500 {last = n} END {printf "%.2f\n", (n - last) / 22050}'
}

case_an_idle_sound_device_is_closed_and_reopened() {
  start_reading "$session/hello.txt" || return 1
  wait_for 5 "the recording to stop growing" sound_stopped_growing || return 1
  local silence
  silence=$(trailing_silence)
  if awk -v s="$silence" 'BEGIN {exit !(s > 1.0)}'; then
    echo "FAIL: the device went on for ${silence}s after the speech"
    return 1
  fi
  echo "   the device closed ${silence}s after the speech"
  click read
  wait_for 5 "the next reading to be heard" sound_heard
}

# A paragraph in each of the encodings Windows' and other editors save Chinese text in.
chinese="今天天气很好，我们去公园散步。公园里有很多人，有的在跑步，有的在打太极拳，还有的在下棋。孩子们在草地上放风筝，老人们坐在长椅上聊天。Hello 123。"
mkdir -p "$session/encodings"
printf '%s' "$chinese" >"$session/encodings/utf8.txt"
{ printf '\xEF\xBB\xBF'; printf '%s' "$chinese"; } >"$session/encodings/utf8-mark.txt"
{ printf '\xFF\xFE'; printf '%s' "$chinese" | iconv -f UTF-8 -t UTF-16LE; } >"$session/encodings/utf16le.txt"
{ printf '\xFE\xFF'; printf '%s' "$chinese" | iconv -f UTF-8 -t UTF-16BE; } >"$session/encodings/utf16be.txt"
printf '%s' "$chinese" | iconv -f UTF-8 -t GB18030 >"$session/encodings/gb18030.txt"
printf '%s' "$chinese" | iconv -f UTF-8 -t GBK >"$session/encodings/gbk.txt"

# The edit box's whole text, as the clipboard has it after Ctrl+A, Ctrl+C.
edit_box_text() {
  click edit
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  xclip -o -selection clipboard 2>/dev/null
}

case_files_of_chinese_editors_open_as_the_same_text() {
  local language dialog file text
  for language in zh_CN.UTF-8 en_US.UTF-8; do
    dialog=Open
    [ "$language" = zh_CN.UTF-8 ] && dialog=打开
    LANG=$language start_tessavo || return 1
    for file in utf8 utf8-mark utf16le utf16be gb18030 gbk; do
      load_text "$session/encodings/$file.txt" "$dialog" || return 1
      text=$(edit_box_text)
      if [ "$text" != "$chinese" ]; then
        echo "FAIL: $file.txt under $language shows: $text"
        return 1
      fi
      xdotool key ctrl+a Delete
    done
    kill -9 "$tessavo_pid"
    wait "$tessavo_pid" 2>/dev/null
    tessavo_pid=""
  done
}

check closed_by_esc_while_paused
check closed_by_the_window_manager_after_pause_then_read
check sigint_after_speaking
check sigterm_after_speaking
check sigint_during_export
check sigterm_during_export
check kill_9_during_export
check export_to_a_missing_folder_fails_at_once_in_silence
check an_idle_sound_device_is_closed_and_reopened
check files_of_chinese_editors_open_as_the_same_text
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed; the program's output:"; cat "$session/tessavo.log"; }
exit "$failures"
