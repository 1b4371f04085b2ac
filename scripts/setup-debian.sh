#!/usr/bin/env bash
# Installs every build and test dependency of corvina with apt-get.
# Idempotent and quiet: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  libmp3lame-dev lame
  zlib1g-dev libminizip-dev
  libsqlite3-dev
  libxml2-dev libtinyxml2-dev rapidjson-dev
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev libgif-dev
  libgles2-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev
  libfreetype-dev libfontconfig-dev fonts-wqy-microhei
  libcurl4-openssl-dev libssl-dev
  libpcre2-dev uthash-dev libfmt-dev libcpp-httplib-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
