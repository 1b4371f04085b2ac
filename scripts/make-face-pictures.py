#!/usr/bin/env python3
"""Writes the face pictures of the bundle: "1@2x.png" ... "82@2x.png" (there is no face 67),
one small square per face (36 x 36 pixels, an 18-point face at scale 2) in a colour of its
own with a darker frame, so that faces can be told apart in screenshots.

Usage: scripts/make-face-pictures.py [resources folder]   (default: resources/)
"""
import colorsys
import os
import struct
import sys
import zlib

SIZE = 36


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rgb, frame):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            edge = x < 2 or y < 2 or x >= SIZE - 2 or y >= SIZE - 2
            row += bytes(frame if edge else rgb) + b"\xff"
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    for number in range(1, 83):
        if number == 67:
            continue
        r, g, b = colorsys.hsv_to_rgb((number * 0.618) % 1.0, 0.6, 0.95)
        rgb = (int(r * 255), int(g * 255), int(b * 255))
        frame = tuple(c // 2 for c in rgb)
        with open(os.path.join(folder, "%d@2x.png" % number), "wb") as out:
            out.write(png(rgb, frame))


if __name__ == "__main__":
    main()
