#!/bin/sh
# `corvina --demo` with a display (an X server of its own, through run-in-xvfb.sh): the pilot's
# visit is shown in the window, from its first frame to the end, and the run still succeeds with
# no thread left at its exit (the window's web pages had WebKit start threads in the process).
# Arguments: the program, then a folder for its files (removed afterwards).
program="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
log="$out/console.txt"
"$(dirname "$0")/../platform/desktop/run-in-xvfb.sh" "$program" --demo --verbose --out "$out/files" >"$log" 2>&1
status=$?
[ "$status" -eq 77 ] && { cat "$log"; exit 77; }
fail=""
[ "$status" -eq 0 ] || fail="exit status $status"
grep -q "^window: the screens are shown on the display" "$log" || fail="$fail; no window opened"
grep -q "desktop window: first frame after" "$log" || fail="$fail; no first frame"
grep -q "^done$" "$log" || fail="$fail; the visit did not end"
grep -q "threads still running at exit" "$log" && fail="$fail; $(grep "threads still running at exit" "$log")"
if [ -n "$fail" ]; then
  echo "demo in a window failed: $fail"
  tail -n 60 "$log"
  exit 1
fi
grep -E "^window:|first frame|^done$" "$log"
rm -rf "$out"
