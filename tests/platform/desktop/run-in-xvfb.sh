#!/bin/sh
# Runs a desktop test program in an X server of its own, so that it needs no display in the
# environment and never touches the user's. The server picks a free display itself
# (-displayfd), so that programs started side by side (ctest -j) never share one, and it is
# ended with the program. GTK's simple input method stands in for IBus or fcitx; no
# accessibility bus, no desktop settings daemon.
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup-debian.sh installs xvfb and xdotool)"
    exit 77
  fi
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/corvina-x.XXXXXX") || exit 1
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1280x1280x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
pid=$!
# The server writes its display number once it accepts clients (bounded: 10 s).
tries=0
until [ -s "$dir/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the X server did not start:"; cat "$dir/xvfb.log"; exit 1
  fi
  sleep 0.1
done
unset WAYLAND_DISPLAY XAUTHORITY
export DISPLAY=":$(head -n 1 "$dir/display")"
export GDK_BACKEND=x11 GTK_IM_MODULE=gtk-im-context-simple NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
# Sanitizer builds: what the toolkit keeps for the whole process is not a leak of ours (nor worth a word on
# standard error, which the window tests read).
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$@"
