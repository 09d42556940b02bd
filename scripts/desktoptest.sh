#!/usr/bin/env bash
# Runs tests on a real desktop: X (Xvfb) with a window manager (openbox), the platform
# xcb, the user's clicks made by xdotool. The test cases that need a window manager skip
# offscreen (scripts/test.sh); here they run. Without arguments it runs those cases (and the
# offscreen cases of the same behaviour beside them); with arguments, the test executables
# named, each with the test functions given after a colon, separated by commas
# (tst_mailaddset:whereTheUserComesBackFrom), or whole (tst_mailaddset). The tests that type
# through a real Japanese input method (tst_realinputmethod) run with fcitx5 and Mozc started
# for them (scripts/desktop-inputmethod.sh; as an ordinary user when run by root).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=(
  tst_mailaddset:comingBackOnADesktopReadsTheListAgain,whereTheUserComesBackFrom
  tst_buildingsheet:comingBackOnADesktopAsksNothing,comingBackWithNothingTypedAsksNothing
  tst_pauseinhandler:underAWindowManager,actsOnADesktop,actsFollowingADroppedOne,clickHeldThroughTheRedraw,lateMessageOnADesktop,lateMessageAmongQueuedKeys,lateQuestionWhileTypingElsewhere
  tst_outputshown:toldWhileTypingElsewhere
  tst_sendnotices
  tst_realinputmethod
)
# the tests that need the input method running
with_input_method=(tst_realinputmethod)
export MILTEA_BIN_DIR="$PWD/$BUILD_DIR/bin" MILTEA_SOURCE_DIR="$PWD" QT_QPA_PLATFORM=xcb
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-600000}
status=0
for entry in "${tests[@]}"; do
  name=${entry%%:*}
  functions=()
  [ "$name" != "$entry" ] && IFS=',' read -r -a functions <<< "${entry#*:}"
  cmake --build "$BUILD_DIR" --target "$name"
  runner=()
  [[ " ${with_input_method[*]} " == *" $name "* ]] && runner=(bash scripts/desktop-inputmethod.sh)
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox >/dev/null 2>&1 & wm=$!
    trap "kill $wm" EXIT
    # until the window manager has taken the screen (it names the current desktop)
    for _ in $(seq 1 100); do xdotool get_desktop >/dev/null 2>&1 && break; sleep 0.1; done
    "$@"' desktop "${runner[@]}" "$BUILD_DIR/tests/$name" "${functions[@]}" || status=1
done
exit $status
