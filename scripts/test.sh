#!/usr/bin/env bash
# Sets up, builds and runs every test (offscreen). The benchmarks (label "bench") are built
# but not run: scripts/bench.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -LE bench
