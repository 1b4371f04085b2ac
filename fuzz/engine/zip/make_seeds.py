#!/usr/bin/env python3
"""Writes the seeds of engine_zip_fuzz: small archives behind the selector byte of the member
looked up (see ZipMemberFuzz.cpp): deflated, stored, empty and nested members."""
import io, os, zipfile

def archive(members, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', method) as z:
        for name, data, m in members:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=m)
    return out.getvalue()

D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
all_members = [('a.txt', b'hello zip ' * 20, D), ('dir/b.bin', bytes(range(256)) * 8, D),
               ('empty', b'', S), ('stored.txt', b'stored as it is', S)]
whole = archive(all_members)
seeds = {'a': (0, whole), 'b': (1, whole), 'empty': (2, whole), 'stored': (3, whole), 'missing': (4, whole),
         'one_member': (0, archive(all_members[:1]))}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(out, exist_ok=True)
for n, (selector, body) in seeds.items():
    with open(os.path.join(out, n), 'wb') as f:
        f.write(bytes([selector]) + body)
