#!/usr/bin/env bash
# Runs the window tests that need a real X server (Real_X.*) under their own Xvfb,
# on a display number the server picks, with openbox as the window manager. Without
# Xvfb, openbox or xdotool the test is skipped (status 77).
set -uo pipefail
ui_tests=$1

for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool"; exit 77; }
done

work=$(mktemp -d)
server=
manager=
finish() {
  [[ -n "$manager" ]] && kill "$manager" 2>/dev/null
  [[ -n "$server" ]] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# Waits up to 20 s for a condition (a command), polling.
wait_for() {
  for _ in $(seq 200); do
    "$@" && return 0
    kill -0 "$server" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
wait_for test -s "$work/display" || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
HOME="$work" openbox >"$work/openbox.log" 2>&1 &
manager=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for wm_ready || { echo "openbox did not start:"; cat "$work/openbox.log"; exit 1; }

QT_QPA_PLATFORM=xcb "$ui_tests" --gtest_filter='Real_X.*' 2>&1 | tee "$work/out.txt"
status=${PIPESTATUS[0]}
if grep -q '\[  SKIPPED \]' "$work/out.txt"; then
  echo "FAIL: a test skipped under the X server"
  exit 1
fi
grep -q '\[  PASSED  \] 2 tests' "$work/out.txt" || { echo "FAIL: not both tests passed"; exit 1; }
exit "$status"
