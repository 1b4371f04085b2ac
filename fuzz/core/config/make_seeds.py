#!/usr/bin/env python3
"""Writes the seed corpus of config_xml_fuzz from the bundle's own configuration files: each
file behind the selector byte of its reader (see ConfigXmlFuzz.cpp), plus a few cut and
odd variants."""
import os

here = os.path.dirname(os.path.abspath(__file__))
res = os.path.join(here, '..', '..', '..', 'resources')
def bundle(name):
    with open(os.path.join(res, name), 'rb') as f:
        return f.read()

base, face, special = bundle('baseconfig.xml'), bundle('faceconfig.xml'), bundle('facespecialconfig.xml')
items, words = bundle('itemconfig.xml'), bundle('filter.xml')
version = b'<?xml version="1.0"?><items><NewVer>20140301</NewVer><NewVer>1</NewVer></items>'
seeds = {
    'base': (0, base),
    'base_cut': (0, base[:len(base) // 2]),
    'base_servers': (0, b'<BaseConfig><LowestVer>1.0</LowestVer><LoginServerList>'
                        b'<Server><IP>1.2.3.4</IP><Port>7000</Port></Server><Server><IP> 5.6.7.8</IP>'
                        b'<PORT>7001</PORT></Server></LoginServerList></BaseConfig>'),
    'face': (1, face),
    'special': (2, special),
    'items_utf8': (3, items.decode('gb2312').replace('GB2312', 'UTF-8').encode()),
    'items_gb2312': (4, items),
    'items_entities': (3, b'<items><NewVer>9</NewVer><item><index>1</index><itemname>a&amp;b&#x4E00;</itemname>'
                          b'<type>101</type></item></items>'),
    'version': (5, version),
    'words': (6, words.decode('gb2312').replace('GB2312', 'UTF-8').encode()),
    'words_download': (7, words),
    'words_two_filters': (6, b'<r><filter><string>a</string></filter><filter><string>b</string><string/></filter></r>'),
}
out = os.path.join(here, 'corpus')
os.makedirs(out, exist_ok=True)
for n, (selector, body) in seeds.items():
    with open(os.path.join(out, n), 'wb') as f:
        f.write(bytes([selector]) + body)
