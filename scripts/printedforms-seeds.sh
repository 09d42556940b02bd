#!/usr/bin/env bash
# Prints projects drawn at random through LibreOffice and checks their forms, as the printed
# forms test does for a few seeds; lists the seeds whose books fail a check.
#
#   bash scripts/printedforms-seeds.sh [SEEDS] [JOBS]
#
# SEEDS: "1-40" (the default), "7,12" or "100-120"; seed n draws a project of n % 3 + 1
# buildings. JOBS: test runs side by side, each printing its share of the seeds one after
# the other (default 3). The test must be built (cmake --build build --target
# tst_printedforms); BUILD_DIR names another build folder. MILTEA_KEEP_PDF=<folder> keeps
# each book's PDF there (seed<n>-<buildings>.pdf).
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
# the seeds dealt out to the runs in turn
declare -a shares
for i in "${!list[@]}"; do
    j=$((i % jobs))
    shares[j]="${shares[j]:+${shares[j]},}${list[i]}"
done
for j in "${!shares[@]}"; do
    QT_QPA_PLATFORM=offscreen MILTEA_BIN_DIR="$root/$build/bin" MILTEA_SOURCE_DIR="$root" \
        QTEST_FUNCTION_TIMEOUT=1200000 MILTEA_PRINT_SEEDS="${shares[j]}" "$test" drawnProjectsPrintWell >"$logs/run$j.log" 2>&1 &
done
wait
failed=()
for n in "${list[@]}"; do
    if grep -q "^FAIL!  : PrintedFormsTest::drawnProjectsPrintWell(seed $n," "$logs"/run*.log; then
        echo "seed $n: FAIL"
        grep -h "drawnProjectsPrintWell(seed $n," "$logs"/run*.log | grep -E '^(QWARN|FAIL)' | sed 's/^[^)]*) /    /'
        failed+=("$n")
    elif grep -q "^PASS   : PrintedFormsTest::drawnProjectsPrintWell(seed $n," "$logs"/run*.log; then
        echo "seed $n: pass"
    else
        echo "seed $n: not run (see $logs)"
        failed+=("$n")
    fi
done
echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "failing seeds: ${failed[*]}"
    echo "(the runs' logs: $logs)"
    exit 1
fi
echo "every seed passes (${#list[@]} seeds)"
rm -rf "$logs"
