#!/usr/bin/env bash
# Sets up the machine, builds the terminal and the stand-in peers, starts the
# stand-ins on loopback and then the terminal against them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash .ci/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
# Stand-ins that exist are started here (each tools/<name> builds standin_<name>).
for standin in "$BUILD_DIR"/tools/*/standin_*; do
  [ -f "$standin" ] && [ -x "$standin" ] || continue
  "$standin" &
  pids+=($!)
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the terminal under Xvfb on :99"
  Xvfb :99 -screen 0 1920x1080x24 >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:99
  sleep 1
fi
"$BUILD_DIR"/zelmora_terminal "$@"
