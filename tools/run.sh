#!/usr/bin/env bash
# Installs what the build needs, builds the programs optimised and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pictomender-ccache}"
build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPM_TESTS=OFF -DPM_BENCH=OFF >/dev/null
cmake --build "$build" -j "${PM_JOBS:-$(nproc)}"
if [ -x "$build/bin/PictoMender" ]; then
  exec "$build/bin/PictoMender" "$@"
fi
echo "The build did not make the editor program $build/bin/PictoMender: nothing to start." >&2
exit 1
