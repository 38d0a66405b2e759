#!/usr/bin/env bash
# Sets up the machine, builds the terminal and the stand-in peers, starts the
# stand-ins on loopback and then the terminal against them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash .ci/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
# The terminal reaches the stand-ins only through its settings: the endpoint
# broker, the default hosts, the reachability probe and the stand-in cloud's
# certificate. The box files go to a folder of their own, not the user's
# documents. Each setting already in the environment wins.
build_abs=$(cd "$BUILD_DIR" && pwd)
: "${ZELMORA_ENDPOINT_BROKER_URL:=https://127.0.0.1:18443/broker}"
: "${ZELMORA_MOBILE_API_HOST:=127.0.0.1:18443}"
: "${ZELMORA_PUBLIC_API_HOST:=127.0.0.1:18444}"
: "${ZELMORA_PUBLIC_SITE_HOST:=127.0.0.1:18444}"
: "${ZELMORA_REACHABILITY_URLS:=https://127.0.0.1:18443/}"
: "${ZELMORA_TRUSTED_CERTIFICATE:=$build_abs/tools/cloud/standin_cloud.crt}"
: "${ZELMORA_DOCUMENTS_DIR:=$build_abs/documents}"
# The terminal's own address for discovery: always a loopback one here, so a
# relay-box sweep covers 127.0.0.x only and never the machine's real network.
case "${ZELMORA_LOCAL_IP:-}" in
  127.*) ;;
  *) ZELMORA_LOCAL_IP=127.0.0.1 ;;
esac
# And nothing is dialled beyond loopback, whatever the address becomes.
ZELMORA_LOOPBACK_ONLY=1
# The LAN-device park (standin_lan_devices) serves its printers' pages on port 80, as real
# printers do; where an ordinary user may not bind it, the park and the terminal use 18080.
if [ -z "${ZELMORA_PRINTER_PAGE_PORT:-}" ] && [ "$(id -u)" -ne 0 ] &&
   [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)" -gt 80 ]; then
  ZELMORA_PRINTER_PAGE_PORT=18080
  export ZELMORA_PRINTER_PAGE_PORT
fi
export ZELMORA_ENDPOINT_BROKER_URL ZELMORA_MOBILE_API_HOST ZELMORA_PUBLIC_API_HOST ZELMORA_PUBLIC_SITE_HOST
export ZELMORA_REACHABILITY_URLS ZELMORA_TRUSTED_CERTIFICATE ZELMORA_DOCUMENTS_DIR ZELMORA_LOCAL_IP
export ZELMORA_LOOPBACK_ONLY
# Guests place online orders through the cloud stand-in (tools/order_sources):
# a few of every source at start, then a guest-app order every so many seconds
# (0: none after the start).
: "${ZELMORA_ORDER_SOURCES_INTERVAL_S:=120}"
export ZELMORA_ORDER_SOURCES_INTERVAL_S
mkdir -p "$ZELMORA_DOCUMENTS_DIR"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
# Stand-ins that exist are started here (each tools/<name> builds standin_<name>).
for standin in "$BUILD_DIR"/tools/*/standin_*; do
  [ -f "$standin" ] && [ -x "$standin" ] || continue
  "$standin" &
  pids+=($!)
done
# The terminal starts once the stand-ins listen (cloud 18443/18444, relay box 5001,
# receipt and label printers 19100/19101).
for port in 18443 18444 5001 19100 19101; do
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the terminal under Xvfb on :99"
  Xvfb :99 -screen 0 1920x1080x24 >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:99
  sleep 1
fi
"$BUILD_DIR"/zelmora_terminal "$@"
