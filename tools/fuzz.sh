#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a few seconds on its seeds
# (tests/fuzz/seeds/<name>/). Usage: tools/fuzz.sh [seconds per target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds="${1:-10}"
shopt -s nullglob
targets=(tests/fuzz/fuzz_*.cpp)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets yet"
  exit 0
fi
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pictomender-ccache}"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DPM_FUZZ=ON -DPM_TESTS=OFF -DPM_BENCH=OFF >/dev/null
# Only the fuzz targets and what they link: the programs are never fuzzed.
mapfile -t fuzz_names < <(for src in "${targets[@]}"; do basename "$src" .cpp; done)
cmake --build "$build" -j "${PM_JOBS:-$(nproc)}" -t "${fuzz_names[@]}"
# The metafile player draws through Qt, which needs a platform even without a display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  corpus=$(mktemp -d)
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "fuzz: $name for ${seconds}s"
  # A failing input lands in the scratch corpus folder, not in the working tree. An input may take
  # a minute before it counts as a hang: the largest, softest brush a list may hold costs its tip
  # pipeline over ten seconds under the fuzzer's instrumentation, and that is work, not a hang.
  "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 \
    -artifact_prefix="$corpus/" -print_final_stats=0 "${args[@]}" 2> "$corpus.log" ||
    { tail -60 "$corpus.log"; echo "fuzz: failing input kept in $corpus"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
echo "fuzz: ${#targets[@]} targets ran clean"
