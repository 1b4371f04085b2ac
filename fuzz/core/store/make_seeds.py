#!/usr/bin/env python3
"""Writes the seed corpus of store_pages_fuzz: small store files (512-byte pages, the message
and conversation tables of the store) made with SQLite, whole, cut by a page and to half, and
one with rows still in its write-ahead log. Each seed is the log's length (4 bytes,
little-endian), the log, then the file (see StorePagesFuzz.cpp)."""
import os, shutil, sqlite3, struct, tempfile

TABLES = [
    "CREATE TABLE offmessagelist (id integer primary key autoincrement, uid integer not null, "
    "fromid integer not null, fromsexid integer not null, unreadcount integer not null, content text not null, "
    "message_time text not null, roomid integer default 0, iconurl text not null, fromnickname text not null, "
    "desc text)",
    "CREATE TABLE chatmessage (id integer primary key autoincrement, uid integer not null, "
    "fromid integer not null, isself integer not null, fromsexid integer not null, tosexid integer not null, "
    "content text not null, message_time text not null, roomid integer default 0, iconurl text not null, "
    "fromnickname text not null, tonickname text not null, desc text)",
    "CREATE INDEX chatmessage_key ON chatmessage (fromid, uid)",
]


def make(path, messages, keep_log=False):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute('PRAGMA page_size = 512')
    db.execute('PRAGMA journal_mode = WAL')
    db.execute('PRAGMA wal_autocheckpoint = 0')
    for sql in TABLES:
        db.execute(sql)
    for i in range(1, messages + 1):
        content = ('消息 %d ' % i) + ('x' * (700 if i % 17 == 0 else 20))  # some spill onto overflow pages
        db.execute('INSERT INTO chatmessage (uid, fromid, isself, fromsexid, tosexid, content, message_time, '
                   'roomid, iconurl, fromnickname, tonickname) VALUES (5, ?, 0, 1, 2, ?, ?, 7, "", "from", "to")',
                   (100 + i % 4, content, '2024-06-01 12:00:%02d' % (i % 60)))
    for c in range(4):
        db.execute('INSERT INTO offmessagelist (uid, fromid, fromsexid, unreadcount, content, message_time, '
                   'roomid, iconurl, fromnickname) VALUES (5, ?, 1, ?, "last", "2024-06-01", 7, "", ?)',
                   (100 + c, c, 'partner %d' % c))
    if not keep_log:
        db.execute('PRAGMA wal_checkpoint(TRUNCATE)')
        db.close()
        return b''
    # The log as a writer leaves it when it dies: copied while the connection holds it.
    log = open(path + '-wal', 'rb').read()
    data = open(path, 'rb').read()
    db.close()
    open(path, 'wb').write(data)
    return log


def seed(name, log, data):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), 'wb') as f:
        f.write(struct.pack('<I', len(log)) + log + data)


with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, 'store.db')
    make(path, 60)
    whole = open(path, 'rb').read()
    seed('whole', b'', whole)
    seed('cut_by_a_page', b'', whole[:-512])
    seed('cut_to_half', b'', whole[:len(whole) // 2])
    seed('page_zeroed', b'', whole[:2048] + bytes(512) + whole[2560:])
    os.remove(path)
    log = make(path, 30, keep_log=True)
    data = open(path, 'rb').read()
    seed('with_log', log, data)
    seed('with_log_cut', log[:len(log) * 2 // 3], data)
