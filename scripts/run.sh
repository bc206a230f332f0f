#!/usr/bin/env bash
# Builds the programs (not the tests), lays out a default data folder with an ads.ini
# beside the built programs (once), and starts velmorcall on it. velmorcall needs a
# graphical desktop session (a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/configure.sh
cmake --build build -j "$(nproc)" --target programs

bin="$PWD/build/bin"
data="$bin/data"
if [ ! -f "$data/sys.adt" ]; then
  if [ ! -x "$bin/mkdatafolder" ]; then
    echo "mkdatafolder is not built yet: no data folder can be laid out." >&2
    exit 1
  fi
  "$bin/mkdatafolder" "$data"
fi
if [ ! -f "$bin/ads.ini" ]; then
  printf '[Databases]\r\nvelmorcalls=%s;A\r\nVersion=0\r\n' "$data" > "$bin/ads.ini"
fi
echo "Data folder: $data"
echo "ads.ini:     $bin/ads.ini"

if [ ! -x "$bin/velmorcall" ]; then
  echo "velmorcall is not built yet; the data folder is ready for it."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start velmorcall from a graphical desktop session ($bin/velmorcall)." >&2
  exit 1
fi
exec "$bin/velmorcall"
