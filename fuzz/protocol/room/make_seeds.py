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

users = user(1000) + user(2001, '50#3#0#0#0#0#0#0#0#0#257#0#0#0#0#1') + user(2002)
ulist = ('<R><RU>%s</RU><PL><ID>2002</ID></PL><CV><UI><ID>2001</ID><POS>0</POS></UI></CV></R>' % users).encode()
seeds['users'] = (rec(0x281, i32(len(ulist)) + zlib.compress(ulist)) +
                  xmlmsg(0x240, '<R>%s</R>' % user(2003)) +
                  rec(0x2111, i32(1) + field('2002', 20)) + rec(0x2114, i32(1) + field('2002', 20)) +
                  rec(0x80002130, i32(1) + field('2003', 40) + i32(1)) + rec(0x80002140, bytes(20) + field('2003', 20)) +
                  rec(0x80002180, i32(0) + field('2002', 20)) + rec(0x80002183, i32(0) + field('1000', 20)) +
                  rec(0x2190, i32(0, 2002, 0)) + rec(0x245, field('2003', 20)) +
                  xmlmsg(0x100281, '<R><RI><RN>%s</RN><TP>1</TP></RI><BD><CT>%s</CT><ID>4</ID></BD><agID>3</agID></R>' % (b64('房间'), b64('公告'))))
chat = '<Log><Fr>%s</Fr><CF>2002</CF><CT>1000</CT><Tx>hi</Tx><B>1</B></Log>' % b64('张三')
seeds['chat'] = (seeds['users'] +
                 rec(0x235, bytes([3]) + field('2001', 20) + field('', 3) + i32(len(chat)) + chat.encode()) +
                 rec(0x235, bytes([1]) + field('', 20) + field('1', 3) + i32(len(chat)) + chat.encode()) +
                 rec(0x19106, bytes([1]) + field('2002', 20) + bytes(3) + i32(len(chat)) + chat.encode()) +
                 rec(0x1019107, bytes([1]) + field('2002', 20) + bytes(3) + i32(4) + b'text') +
                 rec(0x236, bytes(20)))
tempxml = ('<TempLog><Tx>%s</Tx></TempLog>' % b64('通知')).encode()
seeds['money'] = (rec(0x102301, i32(0, 5, 0, 0, 1, 1000, 2002, 0, 100, 9) + bytes(36)) +
                  rec(0x2401, i32(2001, 1, 1, 1000, 2002) + bytes(16) + i32(1, 0) + field(b64('我'), 50) +
                      field(b64('张三'), 50) + field('12:00', 12) + field('祝福', 100) + bytes(92)) +
                  rec(0x220013, i32(1, 2002) + bytes(24) + i32(1000) + bytes(24) + i32(1, 0, 2)) +
                  rec(0x102157, bytes(104)) +
                  rec(0x1119244, struct.pack('<qq', 7, 100) + i32(5) + bytes(92)) +
                  rec(0x19107, bytes(1512) + i32(13, 4)) +
                  rec(0x15106, bytes([1, 0, 0, 0]) + i32(2) + field(tempxml, 1000)) +
                  rec(0x19813, bytes(52) + i32(1, 503, 2002, 50001, 10) + bytes(264)) +
                  rec(0x220218, i32(503) + bytes(16) + i32(2002) + bytes(4) + field(b64('张三'), 50) + bytes(50) +
                      i32(50001) + field(b64('大厅'), 50) + bytes(62) + i32(0) + bytes(68) + i32(0, 10, 0)))
seeds['kicks'] = (seeds['users'] +
                  rec(0x275, bytes([0]) + field('2002', 20) + field('s', 20) + field('2001', 20) + field('管理', 20) + field('刷屏', 23) + i32(3)) +
                  rec(0x1040, i32(0, 2001, 2001) + field('', 20) + '广告'.encode('gbk')) +
                  rec(0x8106, bytes([1]) + bytes(20)) + rec(0x19723, bytes([2]) + bytes(20)) +
                  rec(0x19244, i32(1, 2)) + rec(0x20009, i32(1, 2001, 0, 1)) +
                  rec(0x129261, i32(1, 2002, 0) + field(b64('张三'), 20) + i32(0, 0)) +
                  rec(0x102155, bytes([0]) + field('1000', 20) + field('', 20) + field('2001', 20) + field('a', 20) + field('b', 23)))

def debate(cmd, form, xml):
    x = xml.encode('gbk')
    return rec(cmd, i32(form, 0, 0, len(x)) + x)

post = ('<head><topicID>7</topicID><voiceindex>1</voiceindex><userusername>%s</userusername><txt>%s</txt>'
        '<bGZ>1</bGZ></head>' % (b64('甲'), b64('说')))
seeds['debate'] = (debate(0x1119253, 1, '<a>%s</a>' % post) +
                   debate(0x1119253, 2, '<A><voice><head><topicID>7</topicID><index>2</index></head></voice></A>') +
                   debate(0x1119253, 4, '<x><topic><head><topicID>7</topicID><title>t</title></head></topic></x>') +
                   debate(0x1319366, 0, '<x><topic><time>now</time><head><tip1>%s</tip1></head><voteInfo><nMyVote>1</nMyVote></voteInfo></topic></x>' % b64('蓝')) +
                   debate(0x1319369, 5, '<a/>') +
                   debate(0x1319367, 0, '<x><voice>%s</voice></x>' % post) +
                   debate(0x1319350, 0, '<a><item><idx>4</idx><p>3</p><num>6</num></item></a>') +
                   rec(0x1119254, i32(1) + bytes(24) + i32(2, 3)) +
                   b''.join(rec(c, i32(1, 1000, 2002, 3, 4)) for c in
                            (0x1319340, 0x1319341, 0x1319342, 0x1319343, 0x1319344, 0x1319345, 0x1319346,
                             0x1319347, 0x1319348, 0x1319349, 0x1319351, 0x1319354, 0x1319355)))

def main(out):
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus'))
