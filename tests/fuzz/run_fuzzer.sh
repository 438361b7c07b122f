#!/usr/bin/env bash
# run_fuzzer.sh FUZZER KEPT-INPUTS WORK-FOLDER SECONDS
# Runs a libFuzzer target for a bounded time from the kept inputs, and
# prints its speed. A crash fails the run and names the input to keep.
set -uo pipefail
fuzzer=$1 kept=$2 work=$3 seconds=${4:-60}
mkdir -p "$work/corpus"
"$fuzzer" "$work/corpus" "$kept" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
  -artifact_prefix="$work/" >"$work/fuzz.log" 2>&1
status=$?
runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$work/fuzz.log")
speed=$(awk '/stat::average_exec_per_sec/ {print $2}' "$work/fuzz.log")
echo "$(basename "$fuzzer"): $runs executions in ${seconds}s, $speed per second"
if [ $status -ne 0 ]; then
  tail -n 60 "$work/fuzz.log"
  for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$crash" ] && echo "keep it as a regression input, named by what it breaks: cp $crash $kept/<what-it-breaks>"
  done
  exit 1
fi
