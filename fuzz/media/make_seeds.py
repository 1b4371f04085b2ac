#!/usr/bin/env python3
"""Writes the seeds of the media decoder and play-out fuzz targets from streams made here
with ffmpeg and lame: H.264 units, MP3 units, AAC frames (LOAS and raw) and datagram
sequences of a host's stream (in order, with a loss, reordered, with forged packets)."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ffmpeg(*args):
    run("ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args)


def h264_units(tmp, size, frames, gop):
    path = os.path.join(tmp, "v%s.h264" % size)
    ffmpeg("-f", "lavfi", "-i", "testsrc=s=%s:r=25" % size, "-frames:v", str(frames), "-c:v", "libx264",
           "-profile:v", "baseline", "-pix_fmt", "yuv420p", "-bf", "0", "-threads", "1", "-x264-params",
           "keyint=%d:min-keyint=%d:scenecut=0:repeat-headers=1:aud=1" % (gop, gop), "-f", "h264", path)
    data = open(path, "rb").read()
    starts = []
    i = 0
    while i + 4 <= len(data):
        if data[i:i + 3] == b"\0\0\1":
            begin = i - 1 if i > 0 and data[i - 1] == 0 else i
            if data[i + 3] & 0x1f == 9:
                starts.append(begin)
            i += 3
        else:
            i += 1
    aus = [data[a:b] for a, b in zip(starts, starts[1:] + [len(data)])]
    units, group, index = [], 0, 0
    for au in aus:
        key = any(au[k:k + 3] == b"\0\0\1" and au[k + 3] & 0x1f == 5 for k in range(len(au) - 3))
        if key:
            group, index = group + 1, 0
        else:
            index += 1
        units.append(struct.pack("<IIh2x", 3, group, index) + au + b"\0\0")
    return units


def mp3_frames(tmp, rate, channels, seconds):
    wav, mp3 = os.path.join(tmp, "a%d.wav" % rate), os.path.join(tmp, "a%d.mp3" % rate)
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:sample_rate=%d" % rate, "-t", str(seconds), "-ac", str(channels),
           "-c:a", "pcm_s16le", wav)
    run("lame", "--quiet", "-t", "-m", "m" if channels == 1 else "j", "--cbr", "-b", "64" if channels == 1 else "128",
        "--resample", str(rate // 1000) if rate != 44100 else "44.1", wav, mp3)
    data = open(mp3, "rb").read()
    bitrates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0]
    rates = [44100, 48000, 32000, 0]
    frames, i = [], 0
    while i + 4 <= len(data):
        if data[i] != 0xff or data[i + 1] & 0xfe != 0xfa:
            i += 1
            continue
        bitrate, r = bitrates[data[i + 2] >> 4], rates[(data[i + 2] >> 2) & 3]
        if not bitrate or not r:
            i += 1
            continue
        n = 144000 * bitrate // r + ((data[i + 2] >> 1) & 1)
        frames.append(data[i:i + n])
        i += n
    return frames


def aac_frames(tmp, rate, channels, seconds, fmt):
    path = os.path.join(tmp, "c%d%d.%s" % (rate, channels, fmt))
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:sample_rate=%d" % rate, "-t", str(seconds), "-ac", str(channels),
           "-c:a", "aac", "-profile:a", "aac_low", "-b:a", "64k", "-f", fmt, path)
    data = open(path, "rb").read()
    frames, i = [], 0
    if fmt == "latm":
        while i + 3 <= len(data):
            if data[i] != 0x56 or data[i + 1] & 0xe0 != 0xe0:
                i += 1
                continue
            n = 3 + (((data[i + 1] & 0x1f) << 8) | data[i + 2])
            frames.append(data[i:i + n])
            i += n
    else:  # adts: headers stripped
        while i + 7 <= len(data):
            n = ((data[i + 3] & 3) << 11) | (data[i + 4] << 3) | (data[i + 5] >> 5)
            header = 7 if data[i + 1] & 1 else 9
            frames.append(data[i + header:i + n])
            i += n
    return frames


def framed(selector, units):
    return bytes([selector]) + b"".join(struct.pack("<H", len(u)) + u for u in units)


def head(command, time, seq, count, index, length, user=11, room=99):
    return struct.pack("<HHIIIIII", length, command, time, seq, count, index, user, room)


class Stream:
    """A host's media as the server relays it (the layout of the media peer)."""

    def __init__(self):
        self.seq = 0

    def video(self, time, unit):
        self.seq += 1
        slices = [unit[i:i + 995] for i in range(0, len(unit), 995)] or [b""]
        return [head(21, time, self.seq, len(slices), k, 29 + len(s)) + b"\0" + s for k, s in enumerate(slices)]

    def audio(self, time, payload):
        self.seq += 1
        return [head(22, time, self.seq, 1, 0, 29 + len(payload)) + b"\0" + payload]


def steps(datagrams_and_passes):
    out = b""
    for item in datagrams_and_passes:
        if isinstance(item, int):
            out += bytes([0, item])
        else:
            out += bytes([1]) + struct.pack("<H", len(item)) + item
    return out


def write(target, name, data):
    folder = os.path.join(HERE, target, "seeds")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        small = h264_units(tmp, "32x32", 12, 5)
        write("h264", "stream_32", framed(0, small))
        write("h264", "stream_16", framed(1, h264_units(tmp, "16x16", 6, 3)))
        write("h264", "lost_key", framed(0, small[1:5] + small[6:]))
        write("h264", "wrong_size", framed(2, small[:4]))

        mono = mp3_frames(tmp, 32000, 1, 1.0)
        units = [mono[i] + mono[i + 1] for i in range(0, len(mono) - 1, 2)]
        write("mp3", "mono_32k", framed(0, units[:12]))
        write("mp3", "lost_units", framed(0, units[:3] + units[5:12]))
        write("mp3", "one_frame_units", framed(0, mono[:8]))
        stereo = mp3_frames(tmp, 44100, 2, 0.5)
        write("mp3", "stereo_44k", framed(1 | 4, [stereo[i] + stereo[i + 1] for i in range(0, 8, 2)]))

        loas1 = aac_frames(tmp, 44100, 1, 0.6, "latm")
        write("aac", "loas_mono", framed(0, loas1[:16]))
        write("aac", "loas_lost_config", framed(0, loas1[1:16]))
        loas2 = aac_frames(tmp, 44100, 2, 0.4, "latm")
        write("aac", "loas_stereo", framed(16, loas2[:10]))
        raw = aac_frames(tmp, 22050, 1, 0.4, "adts")
        write("aac", "raw_lc", framed(1, raw[:8]))

        # Play-out: 25 frames a second of video and MP3 units every 72 ms.
        stream = Stream()
        timeline = sorted([(40 * i, "v", i) for i in range(len(small))] +
                          [(72 * i, "a", i) for i in range(min(len(units), 7))])
        packets = []
        for t, kind, i in timeline:
            packets.append(stream.video(5000 + t, small[i]) if kind == "v" else stream.audio(5000 + t, units[i]))
        in_order = []
        for group in packets:
            in_order += group + [20]
        write("playout", "in_order_mp3", bytes([2]) + steps(in_order + [250, 250]))
        lossy = []
        for k, group in enumerate(packets):
            lossy += ([] if k in (3, 4) else list(reversed(group))) + [20]
        write("playout", "lost_reordered", bytes([2]) + steps(lossy + [250, 250]))
        forged = []
        for k, group in enumerate(packets):
            forged += group
            if k == 5:
                forged.append(head(22, 5000 + 72 * 9, 1, 1, 0, 29 + len(units[0])) + b"\0" + units[0])
                forged.append(head(22, 4000000000, stream.seq + 1, 1, 0, 29 + len(units[1])) + b"\0" + units[1])
            forged.append(20)
        write("playout", "forged", bytes([2]) + steps(forged + [250, 250]))
        aac_stream = Stream()
        aac_packets = []
        for i, frame in enumerate(loas1[:12]):
            aac_packets += aac_stream.audio(5000 + 23 * i, frame) + [23]
        write("playout", "loas_audio", bytes([3]) + steps(aac_packets + [250, 250]))


if __name__ == "__main__":
    main()
