#!/usr/bin/env bash
# Prints projects drawn at random through LibreOffice and checks their forms, as the printed
# forms test does for a few seeds; lists the seeds whose books fail a check.
#
#   bash scripts/printedforms-seeds.sh [SEEDS] [JOBS]
#
# SEEDS: "1-40" (the default), "7,12" or "100-120"; seed n draws a project of n % 3 + 1
# buildings. JOBS: books printed side by side (default 3). The test must be built
# (cmake --build build --target tst_printedforms); BUILD_DIR names another build folder.
# MILTEA_KEEP_PDF=<folder> keeps each book's PDF there (seed<n>-<buildings>.pdf).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
seeds=${1:-1-40}
jobs=${2:-3}
test="$build/tests/tst_printedforms"
if [ ! -x "$test" ]; then
    echo "no $test: build it first (cmake --build $build --target tst_printedforms)" >&2
    exit 2
fi
list=()
IFS=',' read -ra parts <<<"$seeds"
for part in "${parts[@]}"; do
    from=${part%-*}
    to=${part#*-}
    for ((n = from; n <= to; n++)); do list+=("$n"); done
done
logs=$(mktemp -d)
run() {
    QT_QPA_PLATFORM=offscreen MILTEA_BIN_DIR="$root/$build/bin" MILTEA_SOURCE_DIR="$root" MILTEA_PRINT_SEEDS="$1" \
        "$test" drawnProjectsPrintWell >"$logs/$1.log" 2>&1
    if grep -q '^FAIL!' "$logs/$1.log"; then echo "seed $1: FAIL"; else echo "seed $1: pass"; fi
}
export -f run
export root build test logs
printf '%s\n' "${list[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}' | sort -t' ' -k2n
failed=$(grep -l '^FAIL!' "$logs"/*.log 2>/dev/null | xargs -r -n1 basename | sed 's/\.log$//' | sort -n | tr '\n' ' ')
echo
if [ -n "$failed" ]; then
    echo "failing seeds: $failed"
    echo "(their findings: $logs/<seed>.log)"
    exit 1
fi
echo "every seed passes (${#list[@]} seeds)"
rm -rf "$logs"
