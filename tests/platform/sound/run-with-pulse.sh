#!/bin/sh
# Runs a sound test program against a private PulseAudio server: its own runtime folder, no
# system daemon, one null sink whose monitor is the default source, so that what the program
# plays comes back through its capture. The server is ended when the program ends.
for tool in pulseaudio pactl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup-debian.sh installs it)"
    exit 77
  fi
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/corvina-pulse.XXXXXX") || exit 1
export XDG_RUNTIME_DIR="$dir" HOME="$dir" PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/state"
export PULSE_SERVER="unix:$dir/pulse/native" ALSOFT_DRIVERS=pulse
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM
mkdir -p "$dir/pulse"
pulseaudio --daemonize=no --system=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  -n -L "module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=corvina_loop rate=48000" >"$dir/pulse.log" 2>&1 &
pid=$!
# The server is up once it answers (bounded: 10 s).
tries=0
until pactl info >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the private PulseAudio server did not start:"; cat "$dir/pulse.log"; exit 1
  fi
  sleep 0.1
done
pactl set-default-sink corvina_loop && pactl set-default-source corvina_loop.monitor || exit 1
"$@"
