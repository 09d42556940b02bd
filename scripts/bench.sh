#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks (offscreen, one at a time), which report how long
# things take and assert no time. The test command leaves them out. MILTEA_BENCH_LARGE=1
# adds the large store sizes. The summary lists every benchmark's figures: its "bench:"
# lines and other reports, the QBENCHMARK results (time per iteration) and what it skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# the workbook benchmark compares the output with openpyxl filling the same cells
if ! dpkg-query -W -f='${Status}' python3-openpyxl 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends python3-openpyxl ||
    echo "python3-openpyxl could not be installed: the workbook benchmark skips its comparison" >&2
fi
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -L bench --verbose -j 1 2>&1 | tee bench.log
echo
echo "Figures (also in $BUILD_DIR/bench.log):"
# ctest prefixes each line of a test's output with the test's number and a colon
awk '
/^[0-9]+: \*+ Start testing of / { sub(/^[0-9]+: \*+ Start testing of /, ""); sub(/ \*+$/, ""); print ""; print $0 ":"; next }
/^[0-9]+: (QINFO|QDEBUG) / { sub(/^[0-9]+: (QINFO|QDEBUG) *: /, "  "); print; next }
/^[0-9]+: SKIP / { sub(/^[0-9]+: SKIP *: /, "  skipped: "); print; next }
/^[0-9]+: RESULT : / { sub(/^[0-9]+: RESULT : /, "  "); line = $0; getline; sub(/^[0-9]+: +/, ""); print line " " $0; next }
' bench.log
