#!/usr/bin/env bash
# Starts the real program on a private virtual display (with a window manager
# for the title bars) against the demo handset emulator, walks through every
# window a user meets, and saves a PNG of each into build/screenshots/.
#
#   scripts/screenshots.sh [OUTPUT_FOLDER]
#
# Needs: Xvfb, openbox, wmctrl, xdotool, ImageMagick (import, convert).
# Builds nothing: run it after the program is built (build/bin/Tidewell), or
# point TIDEWELL_BIN at another build's bin folder. Nothing touches the
# user's own settings, log or desktop.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${TIDEWELL_BIN:-$root/build/bin}
out=${1:-$root/build/screenshots}
readonly kMainTitle="Orrin PC File Transfer"

X_SESSION_WAIT_SECONDS=${X_SESSION_WAIT_SECONDS:-20}
# shellcheck source=../tests/program/x_session.sh
. "$root/tests/program/x_session.sh"
x_session_need Xvfb openbox wmctrl xdotool import convert || exit 1
for program in Tidewell handset-emulator; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program: build the program first" >&2; exit 1; }
done

app_pid=""
emulator_pid=""
emulator_input=""
missing=()
cleanup() {
  x_session_end_process "$app_pid"
  stop_emulator
  x_session_stop
}
trap cleanup EXIT

# --- the demo handset ------------------------------------------------------

start_emulator() {
  local store=$X_SESSION_ROOT/handset
  rm -rf "$store"
  cp -r "$root/emulator/demo_store" "$store"
  # A large picture and many cards keep the progress dialogs up long enough
  # to be seen; small packets slow the transfer down further.
  head -c 1500000 /dev/urandom >"$store/telecom/pn_im/harbour at night.jpg"
  for n in $(seq 1 400); do
    printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Person %03d;Demo\r\nTEL;CELL:+1555%07d\r\nEND:VCARD\r\n' "$n" "$n"
  done >>"$store/telecom/pb.vcf"
  # The emulator serves until its standard input ends: keep a pipe open to it.
  emulator_input=$X_SESSION_ROOT/emulator.input
  mkfifo "$emulator_input"
  "$bin/handset-emulator" --store "$store" --register --max-packet 255 \
    <"$emulator_input" >"$X_SESSION_ROOT/emulator.log" 2>&1 &
  emulator_pid=$!
  exec {emulator_writer}>"$emulator_input"
  x_session_wait_for grep -q registered "$X_SESSION_ROOT/emulator.log" || { echo "the emulator did not start" >&2; exit 1; }
}

# A paused handset keeps a transfer (and its progress dialog) waiting for
# the next answer, so short transfers can be pictured too.
pause_handset() { kill -STOP "$emulator_pid"; }
resume_handset() { kill -CONT "$emulator_pid"; }

stop_emulator() {
  [ -n "$emulator_pid" ] && kill -CONT "$emulator_pid" 2>/dev/null
  [ -n "${emulator_writer:-}" ] && exec {emulator_writer}>&-
  emulator_writer=""
  x_session_end_process "$emulator_pid"
  emulator_pid=""
}

# --- windows ---------------------------------------------------------------

# The id of the program's window titled exactly $1, once it shows.
window_titled() { x_session_windows "$1" "$app_pid" | tail -n 1; }
has_window() { [ -n "$(window_titled "$1")" ]; }
wait_window() { x_session_wait_for has_window "$1" && window_titled "$1"; }
window_gone() { [ -z "$(window_titled "$1")" ]; }

# The screen rectangle of window $1 with its title bar and border, as
# import's crop geometry.
frame_geometry() {
  local id=$1 x y width height left right top bottom
  read -r x y width height < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4}
    /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | tr -dc '0-9 ' | awk '{print $1, $2, $3, $4}')
  echo "$((width + ${left:-0} + ${right:-0}))x$((height + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))"
}

# Saves the window titled $2 (title bar included) as $1.png, $3 seconds
# after it shows. The picture is cut from the screen, so a window that closes
# meanwhile cannot stall the capture; it is kept only if the window was still
# there afterwards.
shot() {
  local name=$1 title=$2 id geometry
  if ! id=$(wait_window "$title"); then
    echo "   MISSING $name: no window titled '$title'" >&2
    missing+=("$name")
    return 1
  fi
  sleep "${3:-0.4}"
  if geometry=$(frame_geometry "$id") &&
    timeout 20 import -window root -crop "$geometry" +repage "$out/$name.png" 2>/dev/null &&
    [ "$(window_titled "$title")" = "$id" ]; then
    echo "   $name.png"
  else
    rm -f "$out/$name.png"
    echo "   MISSING $name: the window '$title' went away" >&2
    missing+=("$name")
  fi
}

# Saves the screen area of the window titled $2 (the main window when not
# given) with room on the right for the menus open on it.
shot_menu() {
  local name=$1 title=${2:-$kMainTitle} x y width height
  read -r width height x y < <(frame_geometry "$(window_titled "$title")" | tr 'x+' '  ')
  sleep 0.4
  timeout 20 import -window root -crop "$((width + 140))x${height}+${x}+${y}" +repage "$out/$name.png" &&
    echo "   $name.png"
}

activate() { xdotool windowactivate --sync "$(wait_window "$1")" >/dev/null 2>&1; }
keys() {
  xdotool key --delay 80 "$@"
  sleep 0.3
}
dismiss() {
  activate "$1"
  keys "${2:-Escape}"
  x_session_wait_for window_gone "$1" || echo "   the window '$1' stayed open" >&2
}

# Runs File > Select operation > the kind with access key $1.
choose_kind() {
  activate "$kMainTitle"
  keys alt+f s "$1"
}

# --- the walk ----------------------------------------------------------------

mkdir -p "$out"
rm -f "$out"/*.png
x_session_start || exit 1
start_emulator
documents=$HOME/Documents
mkdir -p "$documents"

echo "Start-up"
"$bin/Tidewell" >"$X_SESSION_ROOT/tidewell.log" 2>&1 &
app_pid=$!
shot 01-splash "Tidewell" 0.2
wait_window "$kMainTitle" >/dev/null
xdotool mousemove 0 0
shot 02-main-window "$kMainTitle" 1
main=$(window_titled "$kMainTitle")
xdotool mousemove --window "$main" 345 190
sleep 0.5
shot 03-main-window-hover "$kMainTitle"
xdotool mousemove 0 0

echo "Menus"
activate "$kMainTitle"
keys alt+f s
shot_menu 04-menu-file
keys Escape Escape Escape
keys alt+o l
shot_menu 05-menu-language
keys Escape Escape Escape

echo "Version information"
keys alt+h v
shot 06-version-dialog "Version information"
dismiss "Version information" Return

echo "Operation choice"
choose_kind c
shot 07-operation-contacts "Select operation"
dismiss "Select operation"
choose_kind t
shot 08-operation-todo "Select operation"
dismiss "Select operation"
choose_kind v
shot 09-operation-video "Folder selection and functions"
dismiss "Folder selection and functions"
# The Backup entry runs the quick backup and restore, which a later version
# of the program may not offer yet.
choose_kind b
if x_session_wait_for has_window "Select operation"; then
  quick_available=1
  shot 10-operation-backup "Select operation"
  dismiss "Select operation"
else
  quick_available=0
  echo "   (no operation choice for Backup: quick backup and restore are not offered)"
fi

echo "Send contacts"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Ann\r\nTEL;CELL:+15550100\r\nEND:VCARD\r\n' >"$documents/Ann Doe.vcf"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Ben\r\nTEL;HOME:+15550101\r\nEND:VCARD\r\n' >"$documents/Ben Roe.vcf"
choose_kind c
activate "Select operation"
keys Return
shot 11-send-list-empty "Sent file list"
activate "Sent file list"
keys alt+a
shot 12-open-file-dialog "Open sent file" 0.8
activate "Open sent file"
xdotool type --delay 20 "$documents/"
keys Return
xdotool type --delay 20 '"Ann Doe.vcf" "Ben Roe.vcf"'
keys Return
shot 13-send-list-filled "Sent file list"
activate "Sent file list"
pause_handset
keys alt+u
shot 14-progress-sending "Data transfer"
resume_handset
shot 15-information-sent "Information"
dismiss "Information" Return

echo "Receive all contacts"
choose_kind c
activate "Select operation"
keys alt+a Return
shot 16-receive-folder "Select received folder"
activate "Select received folder"
keys alt+s
shot 17-folder-browser "Browse folders" 0.8
dismiss "Browse folders"
activate "Select received folder"
keys Return
# The folder already holds the two cards sent above.
shot 18-warning-same-kind "Warning"
activate "Warning"
pause_handset
keys Return
shot 19-progress-contacts "Data transfer"
resume_handset
shot 20-information-received "Information"
dismiss "Information" Return

echo "Receive all images"
choose_kind i
activate "Folder selection and functions"
keys alt+a Return
activate "Select received folder"
pause_handset
keys Return
shot 21-progress-two-bars "Data transfer"
resume_handset
wait_window "Information" >/dev/null
dismiss "Information" Return

echo "Receive selected images"
choose_kind i
activate "Folder selection and functions"
keys alt+f Return
shot 22-receive-folder-selected "Select received folder"
activate "Select received folder"
keys Return
activate "Warning"
pause_handset
keys Return
shot 23-progress-list "Retrieve list file"
resume_handset
shot 24-selection-dialog "Select received file"
activate "Select received file"
# Tick the first and the third title: select each, then the space bar.
keys Down Up space Down Down space
shot 25-selection-ticked "Select received file"
keys shift+F10
shot_menu 26-selection-context-menu "Select received file"
keys Escape
activate "Select received file"
keys alt+d
wait_window "Information" >/dev/null
dismiss "Information" Return

if [ "$quick_available" -eq 1 ]; then
  echo "Quick backup and restore folders"
  choose_kind b
  activate "Select operation"
  keys alt+b Return
  shot 27-backup-folder "Select folder for backup/restore"
  dismiss "Select folder for backup/restore"
  choose_kind b
  activate "Select operation"
  keys Return
  shot 28-restore-folder "Select folder for backup/restore"
  dismiss "Select folder for backup/restore"
fi

echo "No handset"
stop_emulator
choose_kind a
activate "Select operation"
keys alt+a Return
activate "Select received folder"
keys Return
shot 29-error-no-handset "Error"
dismiss "Error" Return

echo "Exit"
activate "$kMainTitle"
keys alt+f x
if x_session_wait_for x_session_has_ended "$app_pid"; then
  wait "$app_pid"
  echo "   the program ended with status $?"
  app_pid=""
fi

echo "Saved $(ls "$out"/*.png 2>/dev/null | wc -l) pictures in $out"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Missing: ${missing[*]}" >&2
  exit 1
fi
