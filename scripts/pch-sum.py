#!/usr/bin/env python3
"""Compiler launcher of the precompiled-header targets (cmake/BuildSpeed.cmake).

    pch-sum.py SOURCE_ROOT BUILD_ROOT COMPILER ARGS...

Runs the compile as given, without ccache: a precompiled header records the absolute paths of
its headers, so one made in another clone breaks this one. When the compile made a precompiled
header (`-o X.gch`), writes `X.gch.sum`: a digest of what the header was made from, the same in
every clone (the preprocessed header and the flags, with the source and build folders replaced by
fixed names). ccache (sloppiness pch_external_checksum) hashes that file in place of the .gch for
the files that use it, so their results still carry over from one clone to another, and a change
of any header inside the precompiled one changes the digest.
"""
import hashlib
import os
import subprocess
import sys


def without_outputs(args):
    """The arguments less the output and dependency-file options."""
    kept = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
        elif a not in ('-MD', '-MMD', '-c'):
            kept.append(a)
    return kept


def relative(text, roots):
    for root, name in roots:
        text = text.replace(root, name)
    return text


def main():
    if len(sys.argv) < 4:
        sys.exit('usage: pch-sum.py SOURCE_ROOT BUILD_ROOT COMPILER ARGS...')
    source_root, build_root = sys.argv[1:3]
    command = sys.argv[3:]
    output = command[command.index('-o') + 1] if '-o' in command else ''
    if not output.endswith('.gch'):
        return subprocess.run(command).returncode
    # A failed compile leaves no digest behind that could stand for the old header.
    if os.path.exists(output + '.sum'):
        os.remove(output + '.sum')
    made = subprocess.run(command).returncode
    if made != 0:
        return made
    # The build folder usually lies inside the source folder: replaced first.
    roots = [(build_root, '<build>'), (source_root, '<source>')]
    flags = without_outputs(command)
    preprocessed = subprocess.run(flags + ['-E', '-o', '-'], capture_output=True, text=True)
    if preprocessed.returncode != 0:
        sys.stderr.write(preprocessed.stderr)
        return preprocessed.returncode
    digest = hashlib.sha256()
    digest.update(relative('\0'.join(flags), roots).encode())
    digest.update(b'\0')
    digest.update(relative(preprocessed.stdout, roots).encode())
    with open(output + '.sum', 'w', encoding='utf-8') as f:
        f.write(digest.hexdigest() + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
