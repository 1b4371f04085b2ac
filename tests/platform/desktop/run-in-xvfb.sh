#!/bin/sh
# Runs a desktop test program in an X server of its own (xvfb-run picks a free display), so
# that it needs no display in the environment and never touches the user's. GTK's simple
# input method stands in for IBus or fcitx; no accessibility bus, no desktop settings daemon.
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup-debian.sh installs it)"
    exit 77
  fi
done
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11 GTK_IM_MODULE=gtk-im-context-simple NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
exec xvfb-run -a -s "-screen 0 1280x1280x24 -nolisten tcp" "$@"
