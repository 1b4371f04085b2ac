#!/usr/bin/env python3
"""Where a build's compile time goes, from the files ninja keeps in the build folder.

    scripts/build-times.py [BUILD] [--top N]

Lists the N slowest steps of the last build of each output (.ninja_log: translation units and
links, wall time under whatever else ran) and the project headers most often compiled (ninja's
dependency log, `ninja -t deps`: one count per object that includes the header, directly or
not). Times are only meaningful for steps that compiled: with ccache, build with CCACHE_DISABLE=1
(or after `ccache -C`) first.
"""
import argparse
import collections
import os
import subprocess
import sys


def read_log(build):
    path = os.path.join(build, '.ninja_log')
    last = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#'):
                continue
            parts = line.rstrip('\n').split('\t')
            if len(parts) < 4:
                continue
            start, end, _, output = parts[:4]
            last[output] = int(end) - int(start)
    return last


def header_counts(build, source_root):
    deps = subprocess.run(['ninja', '-C', build, '-t', 'deps'], capture_output=True, text=True, check=True).stdout
    counts = collections.Counter()
    objects = 0
    for line in deps.splitlines():
        if not line.startswith(' '):
            objects += 1
            continue
        path = os.path.abspath(os.path.join(build, line.strip()))
        if path.startswith(source_root + os.sep) and path.endswith(('.h', '.hpp')):
            counts[os.path.relpath(path, source_root)] += 1
    return objects, counts


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('build', nargs='?', default='build')
    ap.add_argument('--top', type=int, default=30)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.build, '.ninja_log')):
        print(f'build-times: no {args.build}/.ninja_log (build first)', file=sys.stderr)
        return 2
    source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    times = read_log(args.build)
    compiles = {o: t for o, t in times.items() if o.endswith('.o')}
    links = {o: t for o, t in times.items() if not o.endswith('.o') and not o.endswith('.a')}
    print(f'{len(compiles)} compiles, {sum(compiles.values()) / 60000:.1f} min in all; '
          f'{len(links)} other steps (links, generated files), {sum(links.values()) / 60000:.1f} min')
    print(f'slowest {args.top} translation units:')
    for output, ms in sorted(compiles.items(), key=lambda r: -r[1])[:args.top]:
        print(f'{ms / 1000:8.1f} s  {output}')
    print(f'slowest {min(args.top, 10)} links:')
    for output, ms in sorted(links.items(), key=lambda r: -r[1])[:min(args.top, 10)]:
        print(f'{ms / 1000:8.1f} s  {output}')
    objects, counts = header_counts(args.build, source_root)
    print(f'most-included project headers ({objects} objects):')
    for header, n in counts.most_common(args.top):
        print(f'{n:6d}  {header}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
