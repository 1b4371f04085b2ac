#!/usr/bin/env bash
# Runs every test program of a build folder once as one process, all its cases in a shuffled
# order, several programs at a time. ctest starts each test suite in a process of its own; this
# run catches what one case leaves behind for another, across suites and in a shuffled order.
#
#   bash scripts/run-whole.sh <build folder> [<program name regex>]
#
# Prints one line per program (name, result, seconds) and then "N passed, N failed". A program
# that failed runs once more alone, in the same order; the script exits non-zero when a program
# fails both times. The shuffle seed is printed; replay a failure with
#   <program> --gtest_shuffle --gtest_random_seed=<seed>
# Environment: RUN_WHOLE_SEED (default: random), RUN_WHOLE_JOBS (default: nproc),
# RUN_WHOLE_TIMEOUT (seconds per program, default 600). The output of a failed program is kept
# in <build folder>/run-whole/<program>.log.
set -uo pipefail

build=${1:?usage: run-whole.sh <build folder> [<program name regex>]}
only=${2:-}
build=$(cd "$build" 2>/dev/null && pwd) || { echo "run-whole: no build folder '$1'" >&2; exit 2; }
seed=${RUN_WHOLE_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}
jobs=${RUN_WHOLE_JOBS:-$(nproc)}
limit=${RUN_WHOLE_TIMEOUT:-600}
here=$(cd "$(dirname "$0")/.." && pwd)
logs="$build/run-whole"
rm -rf "$logs" && mkdir -p "$logs"

# Every GoogleTest program CMake registered: corvina_test (cmake/Corvina.cmake) leaves one include
# script per program naming its executable and working folder.
list=$(find "$build/tests" -name '*_include.cmake' -print0 2>/dev/null | xargs -0r sed -n \
  -e 's/^[ #]*TEST_EXECUTABLE \[==\[\(.*\)\]==\]$/\1/p' \
  -e 's/^[ #]*TEST_WORKING_DIR \[==\[\(.*\)\]==\]$/\1/p' | paste - - | sort -u)
if [ -n "$only" ]; then list=$(printf '%s\n' "$list" | awk -v re="$only" '{ n = $1; sub(".*/", "", n) } n ~ re'); fi
if [ -z "$list" ]; then echo "run-whole: no test programs in $build (build them first)" >&2; exit 2; fi

export TSAN_OPTIONS="suppressions=$here/tests/tsan.supp ${TSAN_OPTIONS:-}"
export RUN_WHOLE_SEED=$seed RUN_WHOLE_LIMIT=$limit RUN_WHOLE_LOGS=$logs
echo "run-whole: $(printf '%s\n' "$list" | wc -l) programs, $jobs at a time, --gtest_random_seed=$seed"

# One program: its result line on stdout, its output in the log folder when it fails.
run_one() {
    local exe=$1 dir=$2 name start rc result
    name=$(basename "$exe")
    start=$(date +%s.%N)
    if [ ! -x "$exe" ]; then
        rc=127; echo "not built: $exe" > "$RUN_WHOLE_LOGS/$name.log"
    else
        (cd "$dir" && timeout -k 10 "$RUN_WHOLE_LIMIT" "$exe" --gtest_shuffle \
            --gtest_random_seed="$RUN_WHOLE_SEED" --gtest_brief=1) > "$RUN_WHOLE_LOGS/$name.log" 2>&1
        rc=$?
    fi
    case $rc in
        0) result=passed; rm -f "$RUN_WHOLE_LOGS/$name.log" ;;
        124|137) result="FAILED (over ${RUN_WHOLE_LIMIT}s)" ;;
        *) result="FAILED (exit $rc)" ;;
    esac
    printf '%-40s %-22s %6.1fs\n' "$name" "$result" "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"
}
export -f run_one

printf '%s\n' "$list" | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"' | tee "$logs/results"
passed=$(grep -c ' passed ' "$logs/results")
failed=$(grep -c ' FAILED ' "$logs/results")
for f in "$logs"/*.log; do
    [ -e "$f" ] || continue
    echo "---- $(basename "$f" .log) (last lines; whole output in $f)"
    grep -E '^\[  FAILED  \]|^.*(ERROR|runtime error|Failure)' "$f" | head -20
    tail -5 "$f"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && exit 0

# A failed program runs once more, alone and with the same seed, so in the same order: what one
# case leaves for the next fails again, while a bound missed beside many busy programs does not.
# The run fails when any program fails twice.
again=0
while read -r exe dir; do
    name=$(basename "$exe")
    grep -q "^$name .* FAILED " "$logs/results" || continue
    mv "$logs/$name.log" "$logs/$name.first.log" 2>/dev/null
    line=$(run_one "$exe" "$dir")
    echo "again: $line"
    case $line in *" passed "*) ;; *) again=$((again + 1)) ;; esac
done <<< "$list"
echo "again alone: $((failed - again)) passed, $again failed"
[ "$again" -eq 0 ]
