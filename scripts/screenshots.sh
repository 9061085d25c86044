#!/usr/bin/env bash
# Starts the real program on a private virtual display (with a window manager
# for the title bars) against the demo handset emulator, walks through every
# window a user meets, and saves a PNG of each, one folder per language.
#
#   scripts/screenshots.sh [-o OUTPUT_FOLDER] [LANGUAGE...]
#
# LANGUAGE is one of en fr de sv it zh_TW da (all seven when none is given);
# the pictures of each go into OUTPUT_FOLDER/LANGUAGE/ (build/screenshots/ by
# default). Window titles and access keys are read from the program's own
# string tables, so the walk is the same in every language.
#
# Needs: Xvfb, openbox, wmctrl, xdotool, ImageMagick (import, convert).
# Builds nothing: run it after the program is built (build/bin/Tidewell), or
# point TIDEWELL_BIN at another build's bin folder. Nothing touches the
# user's own settings, log or desktop.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${TIDEWELL_BIN:-$root/build/bin}
strings=$root/app/workflows/strings
out_root=$root/build/screenshots
# In the order of the program's language index (the "Language" setting).
readonly kLanguages=(en fr de sv it zh_TW da)

usage() {
  echo "usage: $0 [-o OUTPUT_FOLDER] [LANGUAGE...]   LANGUAGE: ${kLanguages[*]}" >&2
  exit 2
}

language_index() {
  local index
  for index in "${!kLanguages[@]}"; do
    [ "${kLanguages[$index]}" = "$1" ] && { echo "$index"; return 0; }
  done
  return 1
}

while getopts "o:h" option; do
  case $option in
    o) out_root=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
languages=("$@")
[ ${#languages[@]} -gt 0 ] || languages=("${kLanguages[@]}")
for language in "${languages[@]}"; do
  language_index "$language" >/dev/null || usage
done

X_SESSION_WAIT_SECONDS=${X_SESSION_WAIT_SECONDS:-20}
# shellcheck source=../tests/program/x_session.sh
. "$root/tests/program/x_session.sh"
x_session_need Xvfb openbox wmctrl xdotool import convert || exit 1
for program in Tidewell handset-emulator; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program: build the program first" >&2; exit 1; }
done
# wmctrl prints window titles in the script's own character set: make it
# UTF-8 so translated titles compare as they are.
export LC_ALL=C.UTF-8
unset LANG LANGUAGE LC_MESSAGES

app_pid=""
emulator_pid=""
emulator_input=""
missing=()
cleanup() {
  x_session_end_process "$app_pid"
  app_pid=""
  stop_emulator
  x_session_stop
  # Each language has a session of its own: forget the ended one's processes.
  X_SESSION_WM_PID=""
  X_SESSION_XVFB_PID=""
  X_SESSION_ROOT=""
}
trap cleanup EXIT

# --- texts of the current language ---------------------------------------------

# The text with base id $1 in $language, the English one when it has none.
text() {
  local file found=""
  for file in "$strings/$language.tsv" "$strings/en.tsv"; do
    found=$(awk -F '\t' -v id="$1" '$1 == id { print substr($0, length($1) + 2); exit }' "$file")
    [ -n "$found" ] && break
  done
  printf '%s' "$found"
}

# The access key (lower case) that "&" marks in text $1.
access_key() {
  text "$1" | sed -E 's/&&//g; s/^[^&]*&(.).*$/\1/' | tr '[:upper:]' '[:lower:]'
}

# The window titles and menu keys the walk uses, in $language.
load_texts() {
  kMainTitle=$(text 101)
  kVersionTitle=$(text 201)
  kOperationTitle=$(text 251)
  kFolderOperationTitle=$(text 262)
  kSendListTitle=$(text 301)
  kOpenFileTitle=$(text 307)
  kReceiveFolderTitle=$(text 351)
  kBrowseTitle=$(text 356)
  kBackupFolderTitle=$(text 358)
  kSelectionTitle=$(text 401)
  kTransferTitle=$(text 501)
  kListTitle=$(text 503)
  kInformationTitle=$(text 701)
  kWarningTitle=$(text 702)
  kErrorTitle=$(text 703)
  keyFile=$(access_key 901)
  keySelectOperation=$(access_key 902)
  keyOption=$(access_key 913)
  keyLanguage=$(access_key 914)
  keyHelp=$(access_key 922)
  keyVersion=$(access_key 923)
  keyExit=$(access_key 912)
  keyReceiveAll=$(access_key 253)
  keyReceiveSelected=$(access_key 254)
  keyQuickBackup=$(access_key 258)
  keyAdd=$(access_key 303)
  keyUpload=$(access_key 305)
  keySelectFolder=$(access_key 353)
  keyDownload=$(access_key 410)
  keyVideo=$(access_key 903)
  keyImage=$(access_key 904)
  keyContacts=$(access_key 906)
  keyTodo=$(access_key 908)
  keyAnyFiles=$(access_key 910)
  keyBackup=$(access_key 911)
}

# Presets the program's language for its next start; Chinese is offered only
# on a Chinese system, so that language also runs the program under a Chinese
# locale.
preset_language() {
  mkdir -p "$XDG_CONFIG_HOME/ZEV"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\ZEV\\ZEVOrrinXfer]\r\n"Language"=dword:%08x\r\n' \
    "$(language_index "$language")" >"$XDG_CONFIG_HOME/ZEV/registry.reg"
  program_env=(LC_ALL=C.UTF-8)
  [ "$language" = zh_TW ] || return 0
  program_env=(LANG=zh_TW.UTF-8 LC_ALL=zh_TW.UTF-8)
  # The program only reads the locale's name; a compiled locale keeps Qt from
  # falling back to C.UTF-8 with a warning. Made privately when the system
  # lacks it and the locale sources are there.
  if ! locale -a 2>/dev/null | grep -qix 'zh_TW.utf-\?8' && mkdir -p "$X_SESSION_ROOT/locale" &&
    localedef -i zh_TW -f UTF-8 "$X_SESSION_ROOT/locale/zh_TW.UTF-8" >/dev/null 2>&1; then
    program_env+=(LOCPATH="$X_SESSION_ROOT/locale")
  fi
}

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

readonly kMenuRoom=260

# The id of the program's window titled exactly $1, once it shows.
window_titled() { x_session_windows "$1" "$app_pid" | tail -n 1; }
has_window() { [ -n "$(window_titled "$1")" ]; }
wait_window() { x_session_wait_for has_window "$1" && window_titled "$1"; }
window_gone() { [ -z "$(window_titled "$1")" ]; }
# The first of the titles given that a window of the program has now.
shown_of() {
  local title
  for title in "$@"; do
    has_window "$title" && { echo "$title"; return 0; }
  done
  return 1
}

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
    missing+=("$language/$name")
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
    missing+=("$language/$name")
  fi
}

# Saves the screen area of the window titled $2 (the main window when not
# given) with room on the right for the menus open on it (translated menus
# are wider than the English ones).
shot_menu() {
  local name=$1 title=${2:-$kMainTitle} x y width height
  read -r width height x y < <(frame_geometry "$(window_titled "$title")" | tr 'x+' '  ')
  sleep 0.4
  timeout 20 import -window root -crop "$((width + kMenuRoom))x${height}+${x}+${y}" +repage "$out/$name.png" &&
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
  keys "alt+$keyFile" "$keySelectOperation" "$1"
}

# --- the walk ----------------------------------------------------------------

# Pictures every window in $language into $out, on a display and settings of
# its own.
walk_language() {
  out=$out_root/$language
  mkdir -p "$out"
  rm -f "$out"/*.png
  load_texts
  x_session_start || return 1
  preset_language
  start_emulator || return 1
  documents=$HOME/Documents
  mkdir -p "$documents"

  echo "Start-up"
  env "${program_env[@]}" "$bin/Tidewell" >"$X_SESSION_ROOT/tidewell.log" 2>&1 &
  app_pid=$!
  shot 01-splash "Tidewell" 0.2
  wait_window "$kMainTitle" >/dev/null
  xdotool mousemove 0 0
  shot 02-main-window "$kMainTitle" 1
  main=$(window_titled "$kMainTitle")
  # The status-bar hints of the Audio and the Image button are the longest.
  xdotool mousemove --window "$main" 210 190
  sleep 0.5
  shot 03-main-window-hover-audio "$kMainTitle"
  xdotool mousemove --window "$main" 345 190
  sleep 0.5
  shot 03-main-window-hover-image "$kMainTitle"
  xdotool mousemove 0 0

  echo "Menus"
  activate "$kMainTitle"
  keys "alt+$keyFile" "$keySelectOperation"
  shot_menu 04-menu-file
  keys Escape Escape Escape
  keys "alt+$keyOption" "$keyLanguage"
  shot_menu 05-menu-language
  keys Escape Escape Escape

  echo "Version information"
  keys "alt+$keyHelp" "$keyVersion"
  shot 06-version-dialog "$kVersionTitle"
  dismiss "$kVersionTitle" Return

  echo "Operation choice"
  choose_kind "$keyContacts"
  shot 07-operation-contacts "$kOperationTitle"
  dismiss "$kOperationTitle"
  choose_kind "$keyTodo"
  shot 08-operation-todo "$kOperationTitle"
  dismiss "$kOperationTitle"
  choose_kind "$keyVideo"
  shot 09-operation-video "$kFolderOperationTitle"
  dismiss "$kFolderOperationTitle"
  # The Backup entry runs the quick backup and restore, which a later version
  # of the program may not offer yet.
  choose_kind "$keyBackup"
  if x_session_wait_for has_window "$kOperationTitle"; then
    quick_available=1
    shot 10-operation-backup "$kOperationTitle"
    dismiss "$kOperationTitle"
  else
    quick_available=0
    echo "   (no operation choice for Backup: quick backup and restore are not offered)"
  fi

  echo "Send contacts"
  printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Ann\r\nTEL;CELL:+15550100\r\nEND:VCARD\r\n' >"$documents/Ann Doe.vcf"
  printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Ben\r\nTEL;HOME:+15550101\r\nEND:VCARD\r\n' >"$documents/Ben Roe.vcf"
  choose_kind "$keyContacts"
  activate "$kOperationTitle"
  keys Return
  shot 11-send-list-empty "$kSendListTitle"
  activate "$kSendListTitle"
  keys "alt+$keyAdd"
  shot 12-open-file-dialog "$kOpenFileTitle" 0.8
  activate "$kOpenFileTitle"
  xdotool type --delay 20 "$documents/"
  keys Return
  xdotool type --delay 20 '"Ann Doe.vcf" "Ben Roe.vcf"'
  keys Return
  shot 13-send-list-filled "$kSendListTitle"
  activate "$kSendListTitle"
  pause_handset
  keys "alt+$keyUpload"
  shot 14-progress-sending "$kTransferTitle"
  resume_handset
  shot 15-information-sent "$kInformationTitle"
  dismiss "$kInformationTitle" Return

  echo "Receive all contacts"
  choose_kind "$keyContacts"
  activate "$kOperationTitle"
  keys "alt+$keyReceiveAll" Return
  shot 16-receive-folder "$kReceiveFolderTitle"
  activate "$kReceiveFolderTitle"
  keys "alt+$keySelectFolder"
  shot 17-folder-browser "$kBrowseTitle" 0.8
  dismiss "$kBrowseTitle"
  activate "$kReceiveFolderTitle"
  keys Return
  # The folder already holds the two cards sent above.
  shot 18-warning-same-kind "$kWarningTitle"
  activate "$kWarningTitle"
  pause_handset
  keys Return
  shot 19-progress-contacts "$kTransferTitle"
  resume_handset
  shot 20-information-received "$kInformationTitle"
  dismiss "$kInformationTitle" Return

  echo "Receive all images"
  choose_kind "$keyImage"
  activate "$kFolderOperationTitle"
  keys "alt+$keyReceiveAll" Return
  activate "$kReceiveFolderTitle"
  pause_handset
  keys Return
  shot 21-progress-two-bars "$kTransferTitle"
  resume_handset
  wait_window "$kInformationTitle" >/dev/null
  dismiss "$kInformationTitle" Return

  echo "Receive selected images"
  choose_kind "$keyImage"
  activate "$kFolderOperationTitle"
  keys "alt+$keyReceiveSelected" Return
  shot 22-receive-folder-selected "$kReceiveFolderTitle"
  activate "$kReceiveFolderTitle"
  keys Return
  activate "$kWarningTitle"
  pause_handset
  keys Return
  shot 23-progress-list "$kListTitle"
  resume_handset
  shot 24-selection-dialog "$kSelectionTitle"
  activate "$kSelectionTitle"
  # Tick the first and the third title: select each, then the space bar.
  keys Down Up space Down Down space
  shot 25-selection-ticked "$kSelectionTitle"
  keys shift+F10
  shot_menu 26-selection-context-menu "$kSelectionTitle"
  keys Escape
  activate "$kSelectionTitle"
  keys "alt+$keyDownload"
  wait_window "$kInformationTitle" >/dev/null
  dismiss "$kInformationTitle" Return

  if [ "$quick_available" -eq 1 ]; then
    echo "Quick backup and restore folders"
    choose_kind "$keyBackup"
    activate "$kOperationTitle"
    keys "alt+$keyQuickBackup" Return
    shot 27-backup-folder "$kBackupFolderTitle"
    dismiss "$kBackupFolderTitle"
    choose_kind "$keyBackup"
    activate "$kOperationTitle"
    keys Return
    shot 28-restore-folder "$kBackupFolderTitle"
    dismiss "$kBackupFolderTitle"
  fi

  echo "No handset"
  stop_emulator
  choose_kind "$keyAnyFiles"
  activate "$kOperationTitle"
  keys "alt+$keyReceiveAll" Return
  activate "$kReceiveFolderTitle"
  keys Return
  # The Documents folder already holds files of every kind.
  if [ "$(x_session_wait_for shown_of "$kWarningTitle" "$kErrorTitle")" = "$kWarningTitle" ]; then
    activate "$kWarningTitle"
    keys Return
  fi
  shot 29-error-no-handset "$kErrorTitle"
  dismiss "$kErrorTitle" Return

  echo "Exit"
  activate "$kMainTitle"
  keys "alt+$keyFile" "$keyExit"
  if x_session_wait_for x_session_has_ended "$app_pid"; then
    wait "$app_pid"
    echo "   the program ended with status $?"
    app_pid=""
  fi
  echo "Saved $(find "$out" -maxdepth 1 -name "*.png" | wc -l) pictures in $out"
}

for language in "${languages[@]}"; do
  echo "=== $language"
  walk_language || { echo "   the walk in $language could not start" >&2; missing+=("$language"); }
  cleanup
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Missing: ${missing[*]}" >&2
  exit 1
fi
