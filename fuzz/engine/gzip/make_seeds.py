#!/usr/bin/env python3
"""Writes the seeds of engine_gzip_fuzz: streams that reach past the header into every kind
of deflate block and the trailer checks: gzip headers with each optional field, stored,
fixed and dynamic Huffman blocks, output larger than the first buffer, several members,
zlib streams with and without a preset dictionary, and a bad trailer."""
import gzip, os, struct, zlib

text = ' '.join('word%d' % (i % 97) for i in range(3000)).encode()  # dynamic Huffman blocks

def deflate(data, level=9, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    return c.compress(data) + c.flush()

def gz(data, flags=0, extra=b'', name=b'', comment=b'', level=9, strategy=zlib.Z_DEFAULT_STRATEGY):
    head = b'\x1f\x8b\x08' + bytes([flags]) + struct.pack('<I', 0) + b'\x00\x03'
    if flags & 4:
        head += struct.pack('<H', len(extra)) + extra
    if flags & 8:
        head += name + b'\0'
    if flags & 16:
        head += comment + b'\0'
    if flags & 2:
        head += struct.pack('<H', zlib.crc32(head) & 0xffff)
    return head + deflate(data, level, strategy) + struct.pack('<II', zlib.crc32(data), len(data) & 0xffffffff)

seeds = {
    'header_fields': gz(b'hello, header fields', flags=4 | 8 | 16 | 2, extra=b'AB\x02\x00xy', name=b'file.txt',
                        comment=b'a comment'),
    'stored': gz(b'stored block ' * 10, level=0),
    'fixed': gz(b'abcabcabc fixed codes', strategy=zlib.Z_FIXED),
    'dynamic': gz(text),
    'large_output': gz(bytes(600 * 1024)),
    'two_members': gz(b'first member ') + gz(b'second member'),
    'bad_crc': gz(b'bad trailer')[:-8] + b'\0' * 8,
    'zlib_dynamic': zlib.compress(text, 9),
    'zlib_stored': zlib.compress(b'zlib stored', 0),
    'zlib_dictionary': (lambda c: c.compress(b'dictionary words words') + c.flush())(
        zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY, b'words')),
    'huffman_only': gz(text[:2000], strategy=zlib.Z_HUFFMAN_ONLY),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(out, exist_ok=True)
for n, b in seeds.items():
    with open(os.path.join(out, n), 'wb') as f:
        f.write(b)
