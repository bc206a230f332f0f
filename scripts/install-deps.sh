#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Does nothing when all of them are already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libzip-dev zlib1g-dev zip unzip python3
  libicu-dev
  libchm-dev fp-utils
  libhunspell-dev hunspell-en-us
  libsodium-dev
  libxlsxwriter-dev
  libsqlite3-dev sqlite3
  slapd
  poppler-utils fonts-wine
  xvfb xauth
  fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
