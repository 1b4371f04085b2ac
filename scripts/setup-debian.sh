#!/usr/bin/env bash
# Installs every build and test dependency of corvina with apt-get.
# Idempotent: when everything is present it only checks (one line) and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libavcodec-dev libavutil-dev libswscale-dev libyuv-dev ffmpeg
  libmp3lame-dev lame
  zlib1g-dev libminizip-dev
  libsqlite3-dev
  libxml2-dev libtinyxml2-dev rapidjson-dev
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev libgif-dev
  libgles2-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev
  libfreetype-dev libfontconfig-dev fonts-wqy-microhei libcairo2-dev
  python3-cairo fonts-fork-awesome
  liblitehtml-dev duktape-dev
  libcurl4-openssl-dev libssl-dev
  libpcre2-dev uthash-dev libfmt-dev libcpp-httplib-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev xvfb xauth xdotool pulseaudio pulseaudio-utils
)

printf 'setup: checking %d Debian packages (compilers, cmake, ninja, GoogleTest, FFmpeg, LAME, SQLite, Mesa, OpenAL, fonts, curl, …)' "${#packages[@]}"
# One dpkg-query for the lot; a package it does not know is reported on stderr and missing.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo ": all present"
  exit 0
fi
echo ": ${#missing[@]} missing"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
