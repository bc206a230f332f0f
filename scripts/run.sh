#!/usr/bin/env bash
# Builds the programs, lays out a default data folder with an ads.ini beside the built
# programs (once), and starts velmorcall on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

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
exec "$bin/velmorcall"
