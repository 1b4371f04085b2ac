#!/usr/bin/env python3
"""Writes the seed corpus of room_socket_fuzz: one file per scenario, each a run of
[selector][length LE16][payload] records (see RoomSocketFuzz.cpp)."""
import base64, os, re, struct, sys, zlib

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'src', 'protocol', 'room',
                      'RoomCommands.h')

def read_commands(path):
    """The ROOM_CMD_ names of the header as globals, and the ROOM_ARRIVALS order."""
    text = open(path, encoding='utf-8').read()
    ids = {name: int(value, 16) for name, value in
           re.findall(r'constexpr uint32_t (ROOM_CMD_\w+) = (0x[0-9A-Fa-f]+);', text)}
    body = re.search(r'ROOM_ARRIVALS\[\] = \{(.*?)\};', text, re.S).group(1)
    return ids, [ids[name] for name in re.findall(r'ROOM_CMD_\w+', body)]

IDS, COMMANDS = read_commands(HEADER)
globals().update(IDS)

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
seeds['enter'] = (rec(ROOM_CMD_ROOM_KEY, field('ABCDEFGH', 8)) +
                  rec(ROOM_CMD_ENTER_REPLY, bytes([0, 0, ord('1')]) + bytes(141)) +
                  rec(ROOM_CMD_SERVER_PING, b''))
seeds['media'] = (rec(ROOM_CMD_AV_SERVER_ADDRESS, field('1.1.1.1;2.2.2.2;', 100) + field('10;20;', 50) +
                      field('3.3.3.3;', 100) + field('30;', 50)) +
                  rec(ROOM_CMD_AV_CONFIG, i32(0) + i32(len(b'<dx><ip>1.2.3.4</ip></dx>')) + i32(7000) + b'<dx><ip>1.2.3.4</ip></dx>') +
                  rec(ROOM_CMD_AV_CONFIG, i32(1) + i32(len(b'<vw>320</vw><vh>240</vh>')) + i32(0) + b'<vw>320</vw><vh>240</vh>') +
                  rec(ROOM_CMD_OWN_VALUES, i32(5, 6, 7) + bytes(88)) +
                  rec(ROOM_CMD_AV_HEAD, struct.pack('<q', 9) + i32(1, 0, 2) + bytes(164)))

users = user(1000) + user(2001, '50#3#0#0#0#0#0#0#0#0#257#0#0#0#0#1') + user(2002)
ulist = ('<R><RU>%s</RU><PL><ID>2002</ID></PL><CV><UI><ID>2001</ID><POS>0</POS></UI></CV></R>' % users).encode()
seeds['users'] = (rec(ROOM_CMD_USER_LIST, i32(len(ulist)) + zlib.compress(ulist)) +
                  xmlmsg(ROOM_CMD_USER_ENTER, '<R>%s</R>' % user(2003)) +
                  rec(ROOM_CMD_MAC_ADD, i32(1) + field('2002', 20)) + rec(ROOM_CMD_MAC_REMOVE, i32(1) + field('2002', 20)) +
                  rec(ROOM_CMD_AUCHOR_CHANGE, i32(1) + field('2003', 40) + i32(1)) + rec(ROOM_CMD_AUCHOR_LEAVE, bytes(20) + field('2003', 20)) +
                  rec(ROOM_CMD_SET_ADMIN, i32(0) + field('2002', 20)) + rec(ROOM_CMD_SET_ADMIN40, i32(0) + field('1000', 20)) +
                  rec(ROOM_CMD_CANCEL_ADMIN, i32(0, 2002, 0)) + rec(ROOM_CMD_USER_LEAVE, field('2003', 20)) +
                  xmlmsg(ROOM_CMD_ROOM_INFO, '<R><RI><RN>%s</RN><TP>1</TP></RI><BD><CT>%s</CT><ID>4</ID></BD><agID>3</agID></R>' % (b64('房间'), b64('公告'))))
chat = '<Log><Fr>%s</Fr><CF>2002</CF><CT>1000</CT><Tx>hi</Tx><B>1</B></Log>' % b64('张三')
seeds['chat'] = (seeds['users'] +
                 rec(ROOM_CMD_CHAT, bytes([3]) + field('2001', 20) + field('', 3) + i32(len(chat)) + chat.encode()) +
                 rec(ROOM_CMD_CHAT, bytes([1]) + field('', 20) + field('1', 3) + i32(len(chat)) + chat.encode()) +
                 rec(ROOM_CMD_SMALL_BROADCAST, bytes([1]) + field('2002', 20) + bytes(3) + i32(len(chat)) + chat.encode()) +
                 rec(ROOM_CMD_BIG_BROADCAST, bytes([1]) + field('2002', 20) + bytes(3) + i32(4) + b'text') +
                 rec(ROOM_CMD_COLOR_WORD, bytes(20)))
tempxml = ('<TempLog><Tx>%s</Tx></TempLog>' % b64('通知')).encode()
seeds['money'] = (rec(ROOM_CMD_GIFT, i32(0, 5, 0, 0, 1, 1000, 2002, 0, 100, 9) + bytes(36)) +
                  rec(ROOM_CMD_LUXURY_GIFT, i32(2001, 1, 1, 1000, 2002) + bytes(16) + i32(1, 0) + field(b64('我'), 50) +
                      field(b64('张三'), 50) + field('12:00', 12) + field('祝福', 100) + bytes(92)) +
                  rec(ROOM_CMD_GIFT_NOTICE, i32(1, 2002) + bytes(24) + i32(1000) + bytes(24) + i32(1, 0, 2)) +
                  rec(ROOM_CMD_ADD_MONEY, bytes(104)) +
                  rec(ROOM_CMD_COIN_CHANGE, struct.pack('<qq', 7, 100) + i32(5) + bytes(92)) +
                  rec(ROOM_CMD_TYPED_NOTIFY, bytes(1512) + i32(13, 4)) +
                  rec(ROOM_CMD_TEMP_POST, bytes([1, 0, 0, 0]) + i32(2) + field(tempxml, 1000)) +
                  rec(ROOM_CMD_FIRE_ITEM, bytes(52) + i32(1, 503, 2002, 50001, 10) + bytes(264)) +
                  rec(ROOM_CMD_FIREWORK_NOTICE, i32(503) + bytes(16) + i32(2002) + bytes(4) + field(b64('张三'), 50) + bytes(50) +
                      i32(50001) + field(b64('大厅'), 50) + bytes(62) + i32(0) + bytes(68) + i32(0, 10, 0)))
seeds['kicks'] = (seeds['users'] +
                  rec(ROOM_CMD_KICK_USER, bytes([0]) + field('2002', 20) + field('s', 20) + field('2001', 20) + field('管理', 20) + field('刷屏', 23) + i32(3)) +
                  rec(ROOM_CMD_KICK_USER_EX, i32(0, 2001, 2001) + field('', 20) + '广告'.encode('gbk')) +
                  rec(ROOM_CMD_BLOCK_SYSINFO, bytes([1]) + bytes(20)) + rec(ROOM_CMD_VISITOR_PRIVATE, bytes([2]) + bytes(20)) +
                  rec(ROOM_CMD_AUDIO_STATES, i32(1, 2)) + rec(ROOM_CMD_PRIVATE_MIC, i32(1, 2001, 0, 1)) +
                  rec(ROOM_CMD_SEARCH_USER, i32(1, 2002, 0) + field(b64('张三'), 20) + i32(0, 0)) +
                  rec(ROOM_CMD_KICK_USER_BY_ID, bytes([0]) + field('1000', 20) + field('', 20) + field('2001', 20) + field('a', 20) + field('b', 23)))

def debate(cmd, form, xml):
    x = xml.encode('gbk')
    return rec(cmd, i32(form, 0, 0, len(x)) + x)

post = ('<head><topicID>7</topicID><voiceindex>1</voiceindex><userusername>%s</userusername><txt>%s</txt>'
        '<bGZ>1</bGZ></head>' % (b64('甲'), b64('说')))
seeds['debate'] = (debate(ROOM_CMD_TALK_VOICE, 1, '<a>%s</a>' % post) +
                   debate(ROOM_CMD_TALK_VOICE, 2, '<A><voice><head><topicID>7</topicID><index>2</index></head></voice></A>') +
                   debate(ROOM_CMD_TALK_VOICE, 4, '<x><topic><head><topicID>7</topicID><title>t</title></head></topic></x>') +
                   debate(ROOM_CMD_TALK_ROOM_INFO, 0, '<x><topic><time>now</time><head><tip1>%s</tip1></head><voteInfo><nMyVote>1</nMyVote></voteInfo></topic></x>' % b64('蓝')) +
                   debate(ROOM_CMD_TALK_ROOM_INFO_EX, 5, '<a/>') +
                   debate(ROOM_CMD_TALK_POST_LIST, 0, '<x><voice>%s</voice></x>' % post) +
                   debate(ROOM_CMD_TALK_BAG_INFO, 0, '<a><item><idx>4</idx><p>3</p><num>6</num></item></a>') +
                   rec(ROOM_CMD_TALK_POST_COUNTS, i32(1) + bytes(24) + i32(2, 3)) +
                   b''.join(rec(c, i32(1, 1000, 2002, 3, 4)) for c in
                            (ROOM_CMD_TALK_VOTE, ROOM_CMD_TALK_VOTE_COUNTS, ROOM_CMD_TALK_FINAL_VOTE_START, ROOM_CMD_TALK_VOTE_FINAL, ROOM_CMD_TALK_RESULT, ROOM_CMD_TALK_FANS, ROOM_CMD_TALK_FANS_INFO,
                             ROOM_CMD_TALK_USER_VALUES, ROOM_CMD_TALK_COIN_BAG, ROOM_CMD_TALK_VALUE, ROOM_CMD_TALK_LEVEL, ROOM_CMD_TALK_FAN_COUNT, ROOM_CMD_TALK_HOST_FANS)))

def main(out):
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus'))
