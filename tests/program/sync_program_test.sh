#!/bin/bash
# The start-up paths around the synchronisation program, with the built
# program and a stand-in sync program on a private virtual display:
#  1. a file-manager window with the sync program's title is not the program;
#  2. Cancel on the question ends the program and leaves the sync program;
#  3. OK closes it, the program runs, and at exit the sync program is
#     started again from its App Paths value;
#  4. OK on a sync program that refuses to close: message 866, the program
#     ends, nothing is restarted;
#  5. a sync program that ends late (after the first wait) counts as closed;
#  6. a sync program gone by the second look: the program runs and restarts
#     nothing at exit;
#  7. a restart that fails at exit shows message 867 and the program still ends.
# Usage: sync_program_test.sh PATH/TO/Tidewell PATH/TO/fake_sync_program
set -u

readonly kSkipped=77
readonly kMainWindowTitle="Orrin PC File Transfer"
readonly kSyncTitle="Intellisync for ZEV Orrin"
program=${1:?usage: $0 PATH/TO/Tidewell PATH/TO/fake_sync_program}
fake=${2:?usage: $0 PATH/TO/Tidewell PATH/TO/fake_sync_program}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x_session.sh
. "$here/x_session.sh"
x_session_need Xvfb openbox wmctrl xdotool || exit $kSkipped

program_pid=""
fake_pid=""
x_session_end_at_exit program_pid fake_pid
fail() { x_session_fail "$@"; }

has_window() { [ -n "$(x_session_windows "$1" "${2:-}")" ]; }
window_of() { x_session_windows "$1" "${2:-}" | head -n 1; }

# Presses keys in the window titled $1 of the program.
keys_in() {
  local title=$1
  shift
  x_session_wait_for has_window "$title" "$program_pid" || fail "no window titled '$title'"
  xdotool windowactivate --sync "$(printf '%d' "$(window_of "$title" "$program_pid")")" >/dev/null 2>&1
  xdotool key --delay 80 "$@"
}

start_fake() {
  "$fake" "$@" >"$X_SESSION_ROOT/fake.log" 2>&1 &
  fake_pid=$!
  x_session_wait_for has_window "$kSyncTitle" "$fake_pid" || fail "the stand-in showed no window"
}

start_program() {
  rm -f "$X_SESSION_ROOT/restarted"
  "$program" --skip-splash >"$X_SESSION_ROOT/program.log" 2>&1 &
  program_pid=$!
}

# The program ends by itself; its status is returned.
program_ends() {
  x_session_wait_for x_session_has_ended "$program_pid" || fail "the program did not end"
  wait "$program_pid"
  local status=$?
  program_pid=""
  return $status
}

close_main_window() {
  x_session_wait_for has_window "$kMainWindowTitle" "$program_pid" || fail "no main window"
  wmctrl -i -c "$(window_of "$kMainWindowTitle" "$program_pid")" || fail "wmctrl could not close the main window"
  program_ends
}

fake_asked_to_close() { grep -q "close requested" "$X_SESSION_ROOT/fake.log"; }
fake_running() { ! x_session_has_ended "$fake_pid"; }
stop_fake() {
  x_session_end_process "$fake_pid"
  fake_pid=""
}

# The App Paths value of a per-user installation.
register_sync_program() {
  mkdir -p "$XDG_CONFIG_HOME/ZEV"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Intellisync For ZEV.exe]\n@="%s"\n' \
    "$1" >"$XDG_CONFIG_HOME/ZEV/registry.reg"
}

x_session_start || exit 1
restart_script="$X_SESSION_ROOT/restart-sync.sh"
printf '#!/bin/sh\ntouch "%s/restarted"\n' "$X_SESSION_ROOT" >"$restart_script"
chmod +x "$restart_script"
register_sync_program "$restart_script"
restarted() { [ -e "$X_SESSION_ROOT/restarted" ]; }

echo "1. a file-manager window of that title"
start_fake close Thunar
start_program
x_session_wait_for has_window "$kMainWindowTitle" "$program_pid" || fail "no main window beside a file manager"
has_window Warning "$program_pid" && fail "the program asked about a file manager"
close_main_window || fail "the program ended with an error"
fake_asked_to_close && fail "the file manager was asked to close"
stop_fake

echo "2. Cancel"
start_fake close
start_program
keys_in Warning Escape
program_ends
has_window "$kMainWindowTitle" "$program_pid" && fail "a main window after Cancel"
fake_running || fail "the sync program ended after Cancel"
fake_asked_to_close && fail "the sync program was asked to close after Cancel"
stop_fake

echo "3. OK closes it, and it is started again at exit"
start_fake close
start_program
keys_in Warning shift+Tab space
x_session_wait_for has_window "$kMainWindowTitle" "$program_pid" || fail "no main window after closing the sync program"
fake_asked_to_close || fail "the sync program was not asked to close"
x_session_wait_for x_session_has_ended "$fake_pid" || fail "the sync program still runs"
close_main_window || fail "the program ended with an error"
x_session_wait_for restarted || fail "the sync program was not started again"
fake_pid=""

echo "4. OK, but it refuses to close"
start_fake refuse
start_program
keys_in Warning shift+Tab space
keys_in Error Return
program_ends
fake_running || fail "the refusing sync program ended"
sleep 1
restarted && fail "a sync program that kept running was started again"
stop_fake

echo "5. it ends late, after the first wait"
start_fake late
start_program
keys_in Warning shift+Tab space
x_session_wait_for has_window "$kMainWindowTitle" "$program_pid" || fail "no main window after a late end"
close_main_window || fail "the program ended with an error"
x_session_wait_for restarted || fail "the sync program was not started again"
fake_pid=""

echo "6. gone by the second look"
start_fake close
start_program
x_session_wait_for has_window Warning "$program_pid" || fail "no question"
stop_fake
keys_in Warning shift+Tab space
x_session_wait_for has_window "$kMainWindowTitle" "$program_pid" || fail "no main window"
close_main_window || fail "the program ended with an error"
sleep 1
restarted && fail "a sync program this run did not close was started"

echo "7. the restart fails"
register_sync_program "$X_SESSION_ROOT/no-such-program"
start_fake close
start_program
keys_in Warning shift+Tab space
x_session_wait_for has_window "$kMainWindowTitle" "$program_pid" || fail "no main window"
wmctrl -i -c "$(window_of "$kMainWindowTitle" "$program_pid")"
keys_in Warning Return
program_ends
fake_pid=""

echo "PASS"
