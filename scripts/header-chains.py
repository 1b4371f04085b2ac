#!/usr/bin/env python3
"""Counts, for every header below a source folder, the project headers it pulls in.

A header pulls in the headers it includes with "..." (resolved relative to the header, then to
the source folder) and, in turn, everything those pull in. Headers included with <...> and
"..." names that are not in the folder are not counted.

    scripts/header-chains.py [--root src] [--threshold N [--allow FILE]] [--top N] [--why HEADER]

Prints the headers with the widest chains; with --threshold, exits with 1 when a header pulls
in more than N project headers and lists those headers. --allow FILE names headers still over
the threshold, one "<header> <count>" a line ('#' starts a comment): each may pull in up to its
count and no more; one that has come down to the threshold is reported, to be taken off the
list. --why HEADER shows, for each header that HEADER includes directly, how many project
headers come only through it.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_headers(root):
    headers = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(('.h', '.hpp')):
                path = os.path.join(folder, name)
                headers[os.path.relpath(path, root).replace(os.sep, '/')] = path
    deps = {}
    for key, path in headers.items():
        found = []
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(key), name)).replace(os.sep, '/')
                if beside in headers:
                    found.append(beside)
                elif name in headers:
                    found.append(name)
        deps[key] = found
    return deps


def read_allowed(path):
    allowed = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if len(line) == 2:
                allowed[line[0]] = int(line[1])
    return allowed


def closure(deps, start, skip=None):
    seen = set()
    stack = [start]
    while stack:
        for d in deps.get(stack.pop(), []):
            if d != skip and d not in seen and d != start:
                seen.add(d)
                stack.append(d)
    return seen


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src'))
    ap.add_argument('--threshold', type=int)
    ap.add_argument('--top', type=int, default=20)
    ap.add_argument('--allow')
    ap.add_argument('--why')
    args = ap.parse_args()
    if not os.path.isdir(args.root):
        print(f'header-chains: no folder {args.root}', file=sys.stderr)
        return 2
    deps = read_headers(args.root)
    if args.why:
        if args.why not in deps:
            print(f'header-chains: no header {args.why} below {args.root}', file=sys.stderr)
            return 2
        whole = closure(deps, args.why)
        print(f'{args.why}: {len(whole)} project headers')
        for d in sorted(deps[args.why], key=lambda d: -len(closure(deps, d))):
            only = whole - closure(deps, args.why, skip=d) if d in deps else set()
            print(f'  {len(closure(deps, d)) + 1:4d} through {d} ({len(only)} only through it)')
        return 0
    counts = sorted(((len(closure(deps, k)), k) for k in deps), key=lambda r: (-r[0], r[1]))
    if args.threshold is None:
        print(f'{len(deps)} headers; widest chains:')
        for n, k in counts[:args.top]:
            print(f'{n:4d} {k}')
        return 0
    allowed = read_allowed(args.allow) if args.allow else {}
    over = [(n, k) for n, k in counts if n > max(args.threshold, allowed.get(k, 0))]
    print(f'{len(deps)} headers, widest chain {counts[0][0] if counts else 0} ({counts[0][1] if counts else "-"}); '
          f'{len(over)} over {args.threshold}' + (f' or their allowed count' if allowed else ''))
    for n, k in over:
        print(f'{n:4d} {k}' + (f' (allowed {allowed[k]})' if k in allowed else ''))
    width = dict((k, n) for n, k in counts)
    for k, limit in sorted(allowed.items()):
        if k not in width:
            print(f'allowed but gone: {k}')
        elif width[k] <= args.threshold:
            print(f'allowed but down to {width[k]}, take it off the list: {k}')
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main())
