#!/usr/bin/env python3
"""Writes the seed corpus of room_socket_fuzz: one file per scenario, each a run of
[selector][length LE16][payload] records (see RoomSocketFuzz.cpp)."""
import base64, os, struct, sys, zlib

COMMANDS = [
    0x235, 0x236, 0x240, 0x245, 0x275, 0x281, 0x1040, 0x2111, 0x2114, 0x2190, 0x2401, 0x8106,
    0x15106, 0x19106, 0x19107, 0x19244, 0x19723, 0x19813, 0x20009, 0x100281, 0x102155, 0x102157,
    0x102159, 0x102301, 0x129261, 0x220013, 0x220218, 0x1019107, 0x1102175, 0x1111111, 0x1119244,
    0x1119251, 0x1119253, 0x1119254, 0x1319340, 0x1319341, 0x1319342, 0x1319343, 0x1319344,
    0x1319345, 0x1319346, 0x1319347, 0x1319348, 0x1319349, 0x1319350, 0x1319351, 0x1319354,
    0x1319355, 0x1319366, 0x1319367, 0x1319369, 0x10102159, 0x80000220, 0x80002130, 0x80002140,
    0x80002180, 0x80002183, 0x80020220,
]

def rec(cmd, payload):
    return bytes([COMMANDS.index(cmd)]) + struct.pack('<H', len(payload)) + payload

def field(text, width):
    b = text.encode('gbk') if isinstance(text, str) else text
    return b[:width].ljust(width, b'\0')

def i32(*v):
    return b''.join(struct.pack('<i', x) for x in v)

def b64(text):
    return base64.b64encode(text.encode('gbk')).decode()

def user(uid, info='0#1#0#0#0#0#0#0#0#0#0#0#0#0#0#0', name='u'):
    return ('<UI><ID>%d</ID><UN>%s</UN><NM>%s</NM><SX>1</SX><LVS>;9999;</LVS><INFO>%s</INFO></UI>'
            % (uid, b64(name), b64(name), info))

def xmlmsg(cmd, xml, head=b''):
    x = xml.encode('gbk')
    return rec(cmd, head + i32(len(x)) + x)

seeds = {}
seeds['enter'] = (rec(0x1102175, field('ABCDEFGH', 8)) +
                  rec(0x80000220, bytes([0, 0, ord('1')]) + bytes(141)) +
                  rec(0x1111111, b''))
seeds['media'] = (rec(0x80020220, field('1.1.1.1;2.2.2.2;', 100) + field('10;20;', 50) +
                      field('3.3.3.3;', 100) + field('30;', 50)) +
                  rec(0x1119251, i32(0) + i32(len(b'<dx><ip>1.2.3.4</ip></dx>')) + i32(7000) + b'<dx><ip>1.2.3.4</ip></dx>') +
                  rec(0x1119251, i32(1) + i32(len(b'<vw>320</vw><vh>240</vh>')) + i32(0) + b'<vw>320</vw><vh>240</vh>') +
                  rec(0x102159, i32(5, 6, 7) + bytes(88)) +
                  rec(0x10102159, struct.pack('<q', 9) + i32(1, 0, 2) + bytes(164)))

def main(out):
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus'))
