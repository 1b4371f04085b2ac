#!/bin/sh
# Makes the new-user task's three spoken-instruction stand-ins in resources/: a short tone
# each (0.4 s, 22.05 kHz mono, a different pitch per voice), encoded to MP3 with lame.
# Run from anywhere; needs ffmpeg and lame. The results are committed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=1
for pitch in 440 554 659; do
    ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=$pitch:sample_rate=22050:duration=0.4" \
        -ac 1 -c:a pcm_s16le "$tmp/voice$i.wav"
    lame --quiet -b 32 -m m "$tmp/voice$i.wav" "$here/resources/UserGuideVoice$i.mp3"
    i=$((i + 1))
done
