#!/bin/bash
# The built program as a user starts it, on a private virtual display:
#  1. the main window appears;
#  2. a second start ends by itself without opening any window, and the
#     first window stays;
#  3. closing the main window ends the program with status 0;
#  4. the lock is released: a third start shows its window again.
# Usage: program_start_test.sh PATH/TO/Tidewell
set -u

readonly kSkipped=77
readonly kMainWindowTitle="Orrin PC File Transfer"
program=${1:?usage: $0 PATH/TO/Tidewell}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x_session.sh
. "$here/x_session.sh"
x_session_need Xvfb openbox wmctrl || exit $kSkipped

first_pid=""
third_pid=""
x_session_end_at_exit first_pid third_pid
fail() { x_session_fail "$@"; }

has_main_window() { [ -n "$(x_session_windows "$kMainWindowTitle" "$1")" ]; }

# Closes the main window of pid as a user would and returns the exit status.
close_and_wait() {
  local pid=$1
  wmctrl -i -c "$(x_session_windows "$kMainWindowTitle" "$pid" | head -n 1)" || fail "wmctrl could not close the window"
  x_session_wait_for x_session_has_ended "$pid" || fail "the program did not end after its window was closed"
  wait "$pid"
}

x_session_start || exit 1

echo "1. first start"
"$program" >"$X_SESSION_ROOT/first.log" 2>&1 &
first_pid=$!
x_session_wait_for has_main_window "$first_pid" || fail "no main window titled '$kMainWindowTitle'"

echo "2. second start while the first runs"
"$program" >"$X_SESSION_ROOT/second.log" 2>&1 &
second_pid=$!
second_windows=""
ended=1
for _ in $(seq $((X_SESSION_WAIT_SECONDS * 10))); do
  second_windows+=$(wmctrl -lp 2>/dev/null | awk -v pid="$second_pid" '$3 == pid')
  if x_session_has_ended "$second_pid"; then
    ended=0
    break
  fi
  sleep 0.1
done
[ "$ended" -eq 0 ] || fail "the second start did not end by itself"
wait "$second_pid"
echo "   second start ended with status $?"
[ -z "$second_windows" ] || fail "the second start showed a window: $second_windows"
[ "$(x_session_windows "$kMainWindowTitle" | wc -l)" -eq 1 ] || fail "expected exactly one main window"
has_main_window "$first_pid" || fail "the first program lost its window"

echo "3. closing the main window ends the program"
close_and_wait "$first_pid"
status=$?
first_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"

echo "4. the lock is free again: a third start shows its window"
"$program" >"$X_SESSION_ROOT/third.log" 2>&1 &
third_pid=$!
x_session_wait_for has_main_window "$third_pid" || fail "the third start showed no main window"
close_and_wait "$third_pid"
status=$?
third_pid=""
[ "$status" -eq 0 ] || fail "the third start ended with status $status"

echo "PASS"
