#!/usr/bin/env bash
# The C and C++ sources in the house style (.clang-format).
#   scripts/format.sh           rewrites every file that is not in the style
#   scripts/format.sh --check   lists the files that are not, and fails when there is one
# Only files under version control are looked at; JOBS=<n> sets how many clang-format run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
command -v clang-format >/dev/null || { echo "format: clang-format is not installed (make setup installs it)"; exit 1; }
mapfile -t files < <(git ls-files -- 'src/*' 'tests/*' 'bench/*' 'fuzz/*' 'peers/*' | grep -E '\.(h|c|cpp)$')
if [ "${1:-}" = --check ]; then
    # One clang-format per batch of files; each file out of style is named in its first report.
    bad=$(printf '%s\0' "${files[@]}" |
          { xargs -0 -P "$jobs" -n 64 clang-format --dry-run --Werror 2>&1 >/dev/null || true; } |
          sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u)
    if [ -n "$bad" ]; then
        echo "format: $(echo "$bad" | wc -l) of ${#files[@]} files are not in the style of .clang-format" \
             "(scripts/format.sh rewrites them):"
        echo "$bad" | sed 's/^/  /'
        exit 1
    fi
    echo "format: all ${#files[@]} files are in the style of .clang-format"
else
    printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 32 clang-format -i
fi
