#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
start=$(date +%s)
bash .ci/setup.sh
setup_end=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
build_end=$(date +%s)
status=0
# Three slots for two cores: a fixture binary takes two (some count turns of the event loop and fail
# on a busy machine), a whole-terminal run one, as it mostly waits on its stand-ins in real time.
TEST_JOBS=${TEST_JOBS:-$(( (3 * JOBS + 1) / 2 ))}
( cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$TEST_JOBS" ) || status=$?
end=$(date +%s)
echo "wall time: setup $((setup_end - start)) s, build $((build_end - setup_end)) s, tests $((end - build_end)) s"
exit $status
