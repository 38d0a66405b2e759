#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-httpserver-dev
  libqt6svg6 libqt6multimedia6 qt6-qpa-plugins
  qcoro-qt6-dev
  nlohmann-json3-dev libicu-dev libzxing-dev zlib1g-dev libsqlite3-dev libxml2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core xvfb xauth openssl
  pulseaudio  # a sound server with a null sink: the assembled sale's audio output
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
