#!/usr/bin/env python3
"""Writes the PVR fuzz seeds: small version 2 and 3 containers (plain, gzip and GXZ)."""
import gzip
import os
import struct
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def v2(w, h, kind, length, payload):
    header = struct.pack("<13I", 52, h, w, 0, kind, length, 32, 0, 0, 0, 0xFF000000, 0x21525650, 1)
    return header + bytes(payload)


def v3(w, h, fmt, levels, meta, payload, flags=0):
    header = struct.pack("<IIQIIIIIIII", 0x03525650, flags, fmt, 0, 0, h, w, 1, 1, 1, levels) + struct.pack("<I", len(meta))
    return header + meta + bytes(payload)


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


os.makedirs(here, exist_ok=True)
# The selector byte in front picks the reader: 0 plain, 1 gzip, 2 GXZ.
write("v2-mips", b"\0" + v2(8, 8, 0x12, 340, range(256)) + bytes(84))
write("v2-4444", b"\0" + v2(4, 4, 0x10, 42, bytes(42)))
write("v3-meta", b"\0" + v3(4, 4, 0x0808080861626772, 1, b"META" + bytes(8), bytes(64), 2))
write("v3-565", b"\0" + v3(2, 2, 0x0005060500626772, 2, b"", bytes(10)))
write("v2-gz", b"\1" + gzip.compress(v2(2, 2, 0x12, 16, bytes(16))))
body = v2(2, 2, 0x1B, 4, bytes(4))
write("v2-gxz", b"\2" + b"GXZ!" + struct.pack(">HH", 0, 2) + bytes(4) + struct.pack(">I", len(body)) + zlib.compress(body))
