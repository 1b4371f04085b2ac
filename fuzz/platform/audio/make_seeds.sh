#!/bin/sh
# Writes the seeds of audio_file_fuzz with ffmpeg and lame: short WAVE files (mono, stereo,
# 8-bit) and MP3 files (CBR, VBR), each behind its selector byte (0 sniffed, 1 MP3, 2 WAVE).
set -e
dir=$(dirname "$0")/corpus
tmp=$(mktemp -d)
mkdir -p "$dir"
f="ffmpeg -v error -y -f lavfi"
$f -i "sine=frequency=440:sample_rate=8000" -t 0.05 -ac 1 -c:a pcm_s16le "$tmp/mono.wav"
$f -i "sine=frequency=660:sample_rate=11025" -t 0.05 -ac 2 -c:a pcm_s16le "$tmp/stereo.wav"
$f -i "sine=frequency=220:sample_rate=8000" -t 0.05 -ac 1 -c:a pcm_u8 "$tmp/u8.wav"
lame --quiet -m m --cbr -b 32 "$tmp/mono.wav" "$tmp/cbr.mp3"
lame --quiet -V 9 "$tmp/stereo.wav" "$tmp/vbr.mp3"
for s in mono stereo u8; do { printf '\000'; cat "$tmp/$s.wav"; } > "$dir/sniffed_$s.wav"; done
{ printf '\002'; cat "$tmp/mono.wav"; } > "$dir/wave_mono.wav"
for s in cbr vbr; do { printf '\001'; cat "$tmp/$s.mp3"; } > "$dir/mp3_$s.mp3"; done
{ printf '\000'; cat "$tmp/cbr.mp3"; } > "$dir/sniffed_cbr.mp3"
rm -rf "$tmp"
