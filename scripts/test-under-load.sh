#!/usr/bin/env bash
# Runs the test script beside a load of our own, for a developer's check that the suite holds on a busy
# machine (CI does not run it): a CPU load of twice the cores and a writer of large files, both from
# stress-ng, which it installs if missing. Prints each run's pass count and wall time.
# Knobs: RUNS (1), SCRIPT (scripts/test.sh; scripts/sanitize.sh runs the sanitizer build under the same
# load), CPU_LOAD (stressors, twice the cores), WRITERS (large-file writers, 1), WRITE_SIZE (what each
# writer keeps on disk, 4g), LOAD_DIR (where they write, a fresh folder under /var/tmp). The script's own
# knobs (BUILD_DIR, JOBS, TEST_JOBS...) pass through.
set -uo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-1}
SCRIPT=${SCRIPT:-scripts/test.sh}
CPU_LOAD=${CPU_LOAD:-$(( 2 * $(nproc) ))}
WRITERS=${WRITERS:-1}
WRITE_SIZE=${WRITE_SIZE:-4g}

if ! command -v stress-ng >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends stress-ng || exit 1
fi

LOAD_DIR=${LOAD_DIR:-$(mktemp -d /var/tmp/zelmora-load.XXXXXX)}
mkdir -p "$LOAD_DIR"
load_pid=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -INT "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
  fi
}
trap 'stop_load; rm -rf "$LOAD_DIR"' EXIT
trap 'exit 130' INT TERM

# --hdd writes files of WRITE_SIZE again and again (write-back keeps the disk busy, as a large build
# does); --cpu keeps every core's run queue two deep.
stress-ng --cpu "$CPU_LOAD" --cpu-method matrixprod \
  --hdd "$WRITERS" --hdd-bytes "$WRITE_SIZE" --hdd-write-size 1m --temp-path "$LOAD_DIR" \
  --timeout 0 --quiet &
load_pid=$!
sleep 2
if ! kill -0 "$load_pid" 2>/dev/null; then
  echo "stress-ng did not start" >&2
  exit 1
fi
echo "load: $CPU_LOAD CPU stressors, $WRITERS writer(s) of $WRITE_SIZE in $LOAD_DIR; running $SCRIPT $RUNS time(s)"

status=0
summary=()
for run in $(seq 1 "$RUNS"); do
  log=$(mktemp /tmp/zelmora-test-under-load.XXXXXX.log)
  start=$(date +%s)
  bash "$SCRIPT" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  end=$(date +%s)
  # ctest's "97% tests passed, 3 tests failed out of 167"
  counts=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$counts" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$counts")
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$counts")
    passed="$(( total - failed )) of $total passed"
  else
    passed="no ctest summary"
  fi
  times=$(grep -E '^wall time:' "$log" | tail -n 1 || true)
  reports=$(grep -E '^sanitizer run:' "$log" | tail -n 1 | sed -E 's/.*, ([0-9]+ sanitizer reports?)/\1/' || true)
  line="run $run: $passed${reports:+, $reports}, exit $rc, $((end - start)) s in all${times:+ ($times)}"
  summary+=("$line")
  echo "$line"
  # a failed run's log is kept for reading its failures
  if [ "$rc" -eq 0 ]; then rm -f "$log"; else status=1; echo "log kept: $log"; summary+=("  log: $log"); fi
done

stop_load
echo "--- $SCRIPT beside load, $RUNS run(s):"
printf '%s\n' "${summary[@]}"
exit $status
