#!/bin/sh
# Writes the image fuzz seeds with ffmpeg: tiny PNG (with alpha), JPEG, TIFF and WebP files,
# each behind a selector byte (0 sniffed, 3 WebP hint, 4 raw pixels).
set -e
dir=$(dirname "$0")/corpus
tmp=$(mktemp -d)
mkdir -p "$dir"
ffmpeg -v error -y -f lavfi -i "color=c=red@0.5:s=4x4,format=rgba" -frames:v 1 "$tmp/a.png"
ffmpeg -v error -y -f lavfi -i "color=c=blue:s=8x8" -frames:v 1 "$tmp/b.jpg"
ffmpeg -v error -y -f lavfi -i "color=c=green:s=4x4,format=rgba" -frames:v 1 -compression_algo raw "$tmp/c.tiff"
ffmpeg -v error -y -f lavfi -i "color=c=white@0.3:s=4x4,format=rgba" -frames:v 1 -lossless 1 "$tmp/d.webp"
for f in a.png b.jpg c.tiff; do { printf '\000'; cat "$tmp/$f"; } > "$dir/$f"; done
{ printf '\003'; cat "$tmp/d.webp"; } > "$dir/d.webp"
{ printf '\004\002\002'; head -c 16 /dev/zero; } > "$dir/raw"
rm -rf "$tmp"
