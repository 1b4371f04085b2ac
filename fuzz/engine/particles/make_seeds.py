#!/usr/bin/env python3
"""Writes the seed property lists of particle_plist_fuzz into corpus/."""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(w, h):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + b"\xff\x80\x40\xff" * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def plist(keys):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, value in keys.items():
        if isinstance(value, str):
            out.append(f"<key>{key}</key><string>{value}</string>")
        elif isinstance(value, bool):
            out.append(f"<key>{key}</key><{'true' if value else 'false'}/>")
        elif isinstance(value, int):
            out.append(f"<key>{key}</key><integer>{value}</integer>")
        else:
            out.append(f"<key>{key}</key><real>{value}</real>")
    out += ["</dict>", "</plist>", ""]
    return "\n".join(out)


BASE = {
    "maxParticles": 40, "particleLifespan": 1.5, "particleLifespanVariance": 0.5, "duration": -1.0,
    "angle": 90.0, "angleVariance": 20.0, "blendFuncSource": 770, "blendFuncDestination": 1,
    "startColorRed": 1.0, "startColorGreen": 0.5, "startColorAlpha": 1.0, "startColorVarianceBlue": 0.2,
    "finishColorRed": 0.2, "finishColorAlpha": 0.0, "finishColorVarianceGreen": 0.1,
    "startParticleSize": 12.0, "startParticleSizeVariance": 4.0, "finishParticleSize": -1.0,
    "sourcePositionx": 32.0, "sourcePositiony": 32.0, "sourcePositionVariancex": 4.0,
    "rotationStart": 0.0, "rotationEnd": 180.0, "rotationEndVariance": 30.0,
    "textureFileName": "spark.png",
}


def write(name, **overrides):
    keys = dict(BASE)
    keys.update(overrides)
    with open(os.path.join(HERE, "corpus", name), "w") as f:
        f.write(plist(keys))


def main():
    os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
    gz = base64.b64encode(gzip.compress(png(2, 2), mtime=0)).decode()
    zl = base64.b64encode(zlib.compress(png(3, 1))).decode()
    write("gravity.plist", emitterType=0, gravityx=5.0, gravityy=-30.0, speed=40.0, speedVariance=10.0,
          radialAcceleration=-5.0, tangentialAcceleration=8.0, rotationIsDir=True, textureImageData=gz)
    write("radius.plist", emitterType=1, maxRadius=30.0, maxRadiusVariance=5.0, minRadius=0.0,
          rotatePerSecond=120.0, rotatePerSecondVariance=15.0, textureImageData=zl, textureFileName="")
    write("type2.plist", emitterType=2, textureImageData=gz)
    write("bad-base64.plist", emitterType=0, textureImageData="A===")
    write("no-texture.plist", emitterType=0, duration=0.3, textureFileName="dir/missing.png")


if __name__ == "__main__":
    main()
