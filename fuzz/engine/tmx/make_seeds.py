#!/usr/bin/env python3
"""Writes the seed maps of tmx_fuzz into corpus/ (small TMX documents made here)."""
import base64, gzip, os, struct, zlib

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)

def gids(*values):
    return struct.pack("<%dI" % len(values), *values)

def data(raw, compression=None):
    if compression == "zlib":
        raw, attr = zlib.compress(raw), ' compression="zlib"'
    elif compression == "gzip":
        raw, attr = gzip.compress(raw, mtime=0), ' compression="gzip"'
    else:
        attr = ""
    return '<data encoding="base64"%s>%s</data>' % (attr, base64.b64encode(raw).decode())

def doc(orientation, body, w=3, h=2):
    return ('<?xml version="1.0"?>\n<map version="1.0" orientation="%s" width="%d" height="%d" '
            'tilewidth="32" tileheight="32">\n%s</map>\n' % (orientation, w, h, body))

tileset = ('<tileset name="t" firstgid="1" tilewidth="32" tileheight="32" spacing="2" margin="1">'
           '<image source="t.png"/><tile id="1"><properties><property name="p" value="1"/></properties>'
           '</tile></tileset>\n')
cells = gids(1, 2, 0, 0x80000003, 0xE0000001, 4)
seeds = {
    "ortho_base64.tmx": doc("orthogonal", tileset + '<layer name="a" width="3" height="2">%s</layer>\n' % data(cells)),
    "ortho_zlib.tmx": doc("orthogonal", tileset + '<layer name="a" width="3" height="2" opacity="0.5">%s</layer>\n'
                          % data(cells, "zlib")),
    "iso_gzip.tmx": doc("isometric", tileset + '<layer name="a" width="3" height="2" visible="0" x="1" y="2">%s'
                        '<properties><property name="gx_vertexz" value="automatic"/></properties></layer>\n'
                        % data(cells, "gzip")),
    "hex_short.tmx": doc("hexagonal", tileset + '<layer name="a" width="3" height="2">%s</layer>\n' % data(gids(5))),
    "objects.tmx": doc("orthogonal", '<properties><property name="m" value="v"/></properties>\n'
                       '<objectgroup name="g" x="1" y="1"><properties><property name="g" value="1"/></properties>'
                       '<object name="o" type="t" x="4" y="8" width="16" height="16" gid="2">'
                       '<properties><property name="k" value="v"/></properties>'
                       '<polygon points="0,0 8,-4 6"/></object></objectgroup>\n'),
    "external.tmx": doc("orthogonal", '<tileset firstgid="65" source="set.tsx"/>\n'
                        '<layer name="a" width="1" height="1">%s</layer>\n' % data(gids(66))),
    "tileset.tsx": '<tileset name="s" firstgid="1" tilewidth="8" tileheight="8"><tileset source="set.tsx"/>'
                   '<image source="s.png"/></tileset>\n',
    "orphans.tmx": doc("orthogonal", '<tile id="1"/><image source="x.png"/><data encoding="base64">AQAAAA==</data>'
                       '<object/><polygon points="1,2"/><property name="a" value="b"/>\n'),
}
for name, text in seeds.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
