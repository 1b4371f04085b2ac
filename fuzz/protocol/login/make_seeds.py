#!/usr/bin/env python3
"""Writes the seed corpus of login_socket_fuzz: runs of [selector][length LE16][payload]
records (see LoginSocketFuzz.cpp): accepted and refused results, account records."""
import base64, os, struct

def rec(selector, payload):
    return bytes([selector]) + struct.pack('<H', len(payload)) + payload

def result(code, number=b'10086'):
    # result byte, 100-byte text, 20-byte user number, 20-byte text: 141 bytes after the header
    return rec(0, bytes([code]) + b'ok'.ljust(100, b'\0') + number.ljust(20, b'\0') + bytes(20))

def name(text):
    return base64.b64encode(text.encode('gbk')).decode()

def account(fields, top='UI'):
    xml = '<%s>%s</%s>' % (top, ''.join('<%s>%s</%s>' % (k, v, k) for k, v in fields), top)
    return rec(1, xml.encode())

base = [('LV', '11'), ('NM', name('小明')), ('CP', '10.0.0.8'), ('LP', '10.0.0.9'),
        ('LT', '2024-05-01 10:00:00'), ('QXID', 'xm'), ('QXIDX', '4321'), ('QXCA', '150'),
        ('PlatID', '3'), ('Time', '2020-01-02'), ('refRoomID', '0')]
referral = base[:-1] + [('refRoomID', '88'), ('refName', name('推荐人')), ('refHeadURL', 'img/1.jpg'),
                        ('refRoomName', name('房间')), ('refRoomDXIP', '1.2.3.4'),
                        ('refRoomWTIP', '5.6.7.8'), ('refRoomPort', '7000')]
seeds = {
    'accepted': result(0) + account(base),
    'referral': result(0) + account(referral),
    'refused': result(1) + result(3) + result(5),
    'long_texts': result(0, b'9' * 20) + account([(k, 'x' * 200) for k, _ in base]),
    'broken_xml': result(0) + rec(1, b'<UI><LV>3</LV><NM>'),
    'other_command': rec(7, struct.pack('<I', 0x80000002) + b'\x01\x02'),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(out, exist_ok=True)
for n, b in seeds.items():
    with open(os.path.join(out, n), 'wb') as f:
        f.write(b)
