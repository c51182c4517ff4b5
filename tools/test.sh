#!/usr/bin/env bash
# Installs what the build needs, builds everything (tests and benchmarks) with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test under CTest, then runs each fuzz target briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pictomender-ccache}"
jobs="${PM_JOBS:-$(nproc)}"
build="${PM_TEST_BUILD_DIR:-$root/build/test}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DPM_SANITIZE=ON -DPM_TESTS=ON -DPM_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# ThreadSanitizer's flags are global to a build tree: a second, small build holds only the programs
# whose tests are labelled threads, and runs those tests.
tsan="${PM_TSAN_BUILD_DIR:-$root/build/tsan}"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DPM_TSAN=ON -DPM_TESTS=ON -DPM_BENCH=OFF >/dev/null
cmake --build "$tsan" -j "$jobs" -t $(ctest --test-dir "$tsan" -N -L threads | sed -n 's/.*Test *#[0-9]*: threads\.//p')
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp" \
  ctest --test-dir "$tsan" --output-on-failure -j "$jobs" --timeout 600 -L threads

bash tools/fuzz.sh "${PM_FUZZ_SECONDS:-10}"
