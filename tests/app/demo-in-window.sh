#!/bin/sh
# `corvina --demo` with a display (an X server of its own, through run-in-xvfb.sh): the pilot's
# visit is shown in the window, from its first frame to the end, and the run still succeeds with
# no thread left at its exit (the window's web pages had WebKit start threads in the process).
# The marquees play in the window: a marquee looked at in the window's picture at a quarter,
# half and three quarters of its first pass is found there in three places across the screen,
# each where its animation shows it then.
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
# "<kind> marquee at <p> % of its first pass: its texts found at x <found> in the window's
# picture (the animation shows its row at x <shown>)": a marquee found at all three, moving left
# by more than 50 points each time, within 4 points of where it is shown.
transcript="$out/files/transcript.txt"
moving=$(sed -n 's/^ *\([a-z]*\) marquee at \([0-9]*\) % of its first pass: its texts found at x \(-\{0,1\}[0-9]*\) .*its row at x \(-\{0,1\}[0-9]*\)).*/\1 \2 \3 \4/p' \
  "$transcript" 2>/dev/null | awk '
    { d = $3 - $4; if (d < -4 || d > 4) next; n[$1]++; x[$1, $2] = $3 }
    END {
      for (k in n) if (n[k] == 3 && x[k, 25] - x[k, 50] > 50 && x[k, 50] - x[k, 75] > 50) {
        print k " marquee in the window at x " x[k, 25] ", " x[k, 50] " and " x[k, 75]; exit
      }
    }')
[ -n "$moving" ] || fail="$fail; no marquee found moving across the window"
if [ -n "$fail" ]; then
  echo "demo in a window failed: $fail"
  tail -n 60 "$log"
  exit 1
fi
grep -E "^window:|first frame|^done$" "$log"
echo "$moving"
rm -rf "$out"
