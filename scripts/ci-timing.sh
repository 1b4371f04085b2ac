#!/usr/bin/env bash
# Phase timing for CI: source this file, run each phase as `ci_phase <name> <command>...`; when
# the shell exits (passing or not) a table of each phase's wall time is printed, so a change
# that slows CI shows itself. A failing phase ends the run with its status.
CI_PHASES=()
CI_START=$(date +%s)
# Every compile of this run notes whether ccache had it, so the report can tell how much of the
# run a warm cache saved (other builds on the machine do not count).
if command -v ccache >/dev/null; then
  export CCACHE_STATSLOG="$PWD/build-ccache-stats.log"
  rm -f "$CCACHE_STATSLOG"
fi

ci_phase() {
  local name=$1
  shift
  local start status secs
  start=$(date +%s)
  echo "== ci: $name"
  if "$@"; then status=0; else status=$?; fi
  secs=$(( $(date +%s) - start ))
  CI_PHASES+=("$(printf '%-26s %4d:%02d  %s' "$name" $(( secs / 60 )) $(( secs % 60 )) \
    "$([ "$status" -eq 0 ] && echo ok || echo "failed ($status)")")")
  return "$status"
}

ci_timing_report() {
  local total=$(( $(date +%s) - CI_START ))
  echo
  echo "ci phases (wall time, min:s):"
  local line
  for line in "${CI_PHASES[@]}"; do echo "  $line"; done
  printf '  %-26s %4d:%02d\n' total $(( total / 60 )) $(( total % 60 ))
  if [ -s "${CCACHE_STATSLOG:-}" ]; then
    echo "ccache, this run's compiles:"
    ccache --show-log-stats | grep -E '^ *(Hits|Misses|Cacheable calls)' | sed 's/^ */  /'
  fi
}
trap ci_timing_report EXIT
