#!/usr/bin/env python3
"""Writes the seed corpus of reply_json_fuzz: reply bodies of each service behind the
selector byte of its reader (see ReplyJsonFuzz.cpp)."""
import json, os

def envelope(data=None, code='A00006', msg=''):
    body = {'code': code, 'msg': msg}
    if data is not None:
        body['data'] = data
    return json.dumps(body, ensure_ascii=False).encode()

room = {'id': 101, 'roomid': 101, 'title': '音乐厅', 'icon': 'img/101.png', 'number': 35, 'maxNumber': 500,
        'classid': 3, 'dxip': '1.2.3.4', 'wtip': '5.6.7.8', 'port': '7000', 'masterid': 9, 'mainuidx': 10,
        'state': 1, 'CoverState': 'true', 'gttitle': '辩题', 'play_num': 12, 'video_url': 'v', 'voice_url': 'a'}
topic = dict(room, id='102', number='7', maxNumber=1e3, port=7001)
rooms = {'totalNumber': 2, 'results': [room, topic]}
classes = {'totalNumber': 2, 'results': [{'cid': 1, 'title': '热门', 'icon': 'c1.png', 'number': 20},
                                         {'cid': '2', 'title': '音乐', 'icon': None, 'number': '5'}]}
pushed = {'totalNumber': 1, 'results': [{'mid': 5, 'uid': -1, 'title': '通知', 'content': '你好', 'time': '2024-01-01',
                                         'type': 1, 'roomid': 101, 'iconurl': 'i.png', 'nickname': '系统'}]}
seeds = {
    'envelope': (0, envelope(rooms)),
    'refusal': (0, envelope(code='A40001', msg='参数错误')),
    'not_json': (0, b'<html>500</html>'),
    'rooms': (1, envelope(rooms)),
    'rooms_no_data': (1, envelope()),
    'classes': (2, envelope(classes)),
    'pushed': (3, envelope(pushed)),
    'version': (4, envelope('V2.10.3')),
    'version_odd': (4, envelope('v0009.x.1')),
    'item_version': (5, envelope({'ver': '20140302'})),
    'user_info': (6, envelope({'gender': 1, 'tlevel': 4, 'photo': 'img.corvina.cn/u/1.jpg'})),
    'user_info_blank': (6, envelope({'gender': '2', 'tlevel': None, 'photo': ' '})),
    'favourite': (7, envelope({'result': 'true'})),
    'numbers': (1, b'{"code":"A00006","data":{"totalNumber":1e400,"results":[{"id":-9223372036854775809,'
                   b'"number":1.5e3,"maxNumber":"12abc"}]}}'),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(out, exist_ok=True)
for n, (selector, body) in seeds.items():
    with open(os.path.join(out, n), 'wb') as f:
        f.write(bytes([selector]) + body)
