#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them (all, or those named: tools/bench.sh pixels codecs).
# Each program's default run is the short one; --sweep (tools/bench.sh --sweep [name...]) passes
# the flag on for the long sweeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pictomender-ccache}"
build="$root/build/bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPM_TESTS=OFF -DPM_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
shopt -s nullglob
flags=()
if [ "${1:-}" = "--sweep" ]; then flags=(--sweep); shift; fi
if [ $# -eq 0 ]; then set -- $(cd "$build/bench" && ls bench_* 2>/dev/null | sed 's/^bench_//'); fi
for name in "$@"; do
  echo "== bench_$name"
  "$build/bench/bench_$name" "${flags[@]}"
done
