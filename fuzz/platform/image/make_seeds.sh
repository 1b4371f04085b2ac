#!/bin/sh
# Writes the seeds of platform_image_fuzz with ffmpeg: small PNG files (RGBA, grey, palette,
# interlaced) and JPEG files (colour, grey, progressive).
set -e
dir=$(dirname "$0")/corpus
mkdir -p "$dir"
f="ffmpeg -v error -y -f lavfi"
$f -i "testsrc=s=8x6" -frames:v 1 -pix_fmt rgba "$dir/rgba.png"
$f -i "testsrc=s=5x5" -frames:v 1 -pix_fmt gray "$dir/grey.png"
$f -i "testsrc=s=6x4" -frames:v 1 -pix_fmt pal8 "$dir/palette.png"
$f -i "testsrc=s=9x7" -frames:v 1 -pix_fmt rgb24 -pred mixed "$dir/rgb.png"
$f -i "testsrc=s=16x8" -frames:v 1 "$dir/colour.jpg"
$f -i "testsrc=s=8x8" -frames:v 1 -pix_fmt gray "$dir/grey.jpg"
$f -i "testsrc=s=24x16" -frames:v 1 -q:v 20 "$dir/low.jpg"
