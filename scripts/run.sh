#!/usr/bin/env bash
# Sets up, builds and starts the program (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --desktop
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target miltea shipped
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bin/miltea"
fi
exec "$BUILD_DIR/bin/miltea"
