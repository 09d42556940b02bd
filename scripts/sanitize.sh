#!/usr/bin/env bash
# Builds the program and its tests with the address and undefined-behaviour sanitizers into a
# build folder of their own (build-asan, or BUILD_DIR) and runs every test as the test command
# does (offscreen, the benchmarks left out). Fails when a test fails or when a sanitizer reports
# anything, in a test or in a sanitized program a test starts. Arguments go to ctest
# (e.g. -R 'tst_menuform$'); CTEST_PARALLEL_LEVEL sets how many tests run at once (all cores
# unless told). Not part of the test command: on two cores it takes about an hour.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
SETUP_CONFIGURE=0 bash scripts/setup.sh

# The same flags wherever this build is made, so that a shared compiler cache serves every copy.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
cmake --build "$BUILD_DIR"

# The sanitizers are linked into our own programs only (no preload): the programs the tests
# start (LibreOffice, python3's mail server, pdftotext) run as ever.
# - A report stops the program that makes it, so that its test fails and ctest shows the
#   report; the undefined-behaviour sanitizer on its own would only print and go on.
# - Reports also go to files in $REPORTS (named after the program and its process), so that
#   those of a program a test starts, whose output the test reads itself, are not lost. The
#   vptr check (a call on an object of another type, or one being destroyed) writes to the
#   program's error output all the same: ctest's output is searched for it as well.
# - No leak check: the tests end with what Qt, fontconfig and the platform libraries keep
#   until the process ends, and a suppression by library would hide ours as well (every
#   allocation of a test is made below Qt's own frames).
REPORTS="$(cd "$BUILD_DIR" && pwd)/sanitizer-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
common="log_path=$REPORTS/report:log_exe_name=1"
export ASAN_OPTIONS="$common:detect_leaks=0"
export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"

status=0
(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure \
  -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -LE bench "$@") 2>&1 | tee "$REPORTS/ctest.log" || status=$?
[ "${PIPESTATUS[0]}" = 0 ] || status=1

pattern='runtime error: |ERROR: (Address|Leak|UndefinedBehavior)Sanitizer'
if grep -qE "$pattern" "$REPORTS/ctest.log"; then
  echo
  echo "Sanitizer reports in the failed tests' output ($REPORTS/ctest.log):"
  grep -E "$pattern" "$REPORTS/ctest.log" | sed -E 's/^[0-9]+: //; s/^==[0-9]+==//' | sort | uniq -c | sort -rn
  status=1
fi
shopt -s nullglob
reports=("$REPORTS"/report.*)
if [ ${#reports[@]} -gt 0 ]; then
  echo
  echo "Sanitizer reports from ${#reports[@]} processes (each in full in $REPORTS):"
  for f in "${reports[@]}"; do
    echo "--- ${f##*/}"
    grep -E 'runtime error|ERROR: |SUMMARY: ' "$f" | sed -E 's/^==[0-9]+==//' | sort | uniq -c | sort -rn
    awk '/^ *#[0-9]+ /{ print; n++; if (n == 12) exit }' "$f"
  done
  status=1
fi
[ "$status" = 0 ] && echo "No sanitizer reports."
exit "$status"
