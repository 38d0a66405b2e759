#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own and runs every test there. Fails on any failed test and on
# any sanitizer report in the test logs, even one in a child process whose
# test still passed.
# Knobs: BUILD_DIR (build-asan), JOBS (build jobs, all cores), TEST_JOBS (6
# slots: a fixture binary takes two, a whole-terminal run one), TEST_TIMEOUT
# (seconds per test, 1500).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
TEST_JOBS=${TEST_JOBS:-6}
TEST_TIMEOUT=${TEST_TIMEOUT:-1500}
SANITIZE="-fsanitize=address,undefined"
start=$(date +%s)
bash .ci/setup.sh
setup_end=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$SANITIZE -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
build_end=$(date +%s)
status=0
logs="$BUILD_DIR/Testing/Temporary"
rm -f "$logs"/LastTest*.log
summary="$BUILD_DIR/sanitize-ctest.txt"
( cd "$BUILD_DIR" && ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} QT_QPA_PLATFORM=offscreen \
    ctest --output-on-failure -j "$TEST_JOBS" --timeout "$TEST_TIMEOUT" ) 2>&1 | tee "$summary" || status=1
end=$(date +%s)
# ctest keeps every test's whole output, passed or not, in LastTest.log (not LastTestsFailed.log,
# which only lists the failed ones' names).
log="$logs/LastTest.log"
reports=0
[ ! -f "$log" ] || reports=$(grep -c -E "ERROR: AddressSanitizer|runtime error:" "$log" || true)
# "96% tests passed, 6 tests failed out of 162"
counts=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$summary" | tail -n 1 || true)
failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$counts")
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$counts")
passed=$(( ${total:-0} - ${failed:-0} ))
if [ "$reports" -gt 0 ]; then
  echo "sanitizer reports in $log:"
  grep -n -E "ERROR: AddressSanitizer|runtime error:" "$log" | head -n 50
  status=1
fi
echo "sanitizer run: $passed of $total tests passed, $reports sanitizer reports"
echo "wall time: setup $((setup_end - start)) s, build $((build_end - setup_end)) s, tests $((end - build_end)) s, all $((end - start)) s"
exit $status
