#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks (offscreen, one at a time), which report how long
# things take ("bench: ..." lines) and assert no time. The test command leaves them out.
# MILTEA_BENCH_LARGE=1 adds the large store sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -L bench --verbose -j 1 2>&1 | tee bench.log
echo
echo "Figures (also in $BUILD_DIR/bench.log):"
grep -E "(QINFO|QDEBUG).*(bench:| ms)" bench.log || true
