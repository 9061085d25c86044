# Shared by the program test, the screenshot script and the start-up benchmark:
# a private virtual X display with a window manager and private XDG folders,
# so nothing touches the user's own desktop, settings or log. Source it, then
# call x_session_start; x_session_stop runs from the EXIT trap.
#
# Every wait is bounded; a step that does not finish in time fails the caller.

X_SESSION_WAIT_SECONDS=${X_SESSION_WAIT_SECONDS:-60}

x_session_need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "missing tool: $tool (install the Debian packages xvfb openbox wmctrl x11-utils)" >&2
      return 1
    fi
  done
}

# Polls "$@" every 0.1 s until it succeeds; fails after X_SESSION_WAIT_SECONDS.
x_session_wait_for() {
  local tries=$((X_SESSION_WAIT_SECONDS * 10))
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

x_session_start() {
  X_SESSION_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tidewell-x.XXXXXX")
  export HOME="$X_SESSION_ROOT/home"
  export XDG_RUNTIME_DIR="$X_SESSION_ROOT/runtime"
  export XDG_CONFIG_HOME="$X_SESSION_ROOT/config"
  export XDG_STATE_HOME="$X_SESSION_ROOT/state"
  export XDG_DATA_HOME="$X_SESSION_ROOT/data"
  export XDG_CACHE_HOME="$X_SESSION_ROOT/cache"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XAUTHORITY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb

  # Xvfb picks a free display itself and writes its number once it accepts clients.
  local displayFile="$X_SESSION_ROOT/display"
  Xvfb -displayfd 3 -screen 0 "${X_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    3>"$displayFile" >"$X_SESSION_ROOT/xvfb.log" 2>&1 &
  X_SESSION_XVFB_PID=$!
  if ! x_session_wait_for test -s "$displayFile"; then
    echo "Xvfb did not start" >&2
    cat "$X_SESSION_ROOT/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(tr -dc '0-9' <"$displayFile")"

  openbox --sm-disable >"$X_SESSION_ROOT/openbox.log" 2>&1 &
  X_SESSION_WM_PID=$!
  if ! x_session_wait_for wmctrl -m >/dev/null 2>&1; then
    echo "the window manager did not start" >&2
    return 1
  fi
}

# True once process $1 has ended; a child that ended but was not yet waited
# for still answers kill -0, so its state counts too.
x_session_has_ended() {
  local state
  kill -0 "$1" 2>/dev/null || return 0
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$state" = Z ]
}

# Ends one process we started: TERM, a bounded wait, then KILL.
x_session_end_process() {
  local pid=$1
  [ -n "$pid" ] || return 0
  x_session_has_ended "$pid" && { wait "$pid" 2>/dev/null; return 0; }
  kill "$pid" 2>/dev/null
  local tries=50
  while [ "$tries" -gt 0 ] && ! x_session_has_ended "$pid"; do
    sleep 0.1
    tries=$((tries - 1))
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

x_session_stop() {
  x_session_end_process "${X_SESSION_WM_PID:-}"
  x_session_end_process "${X_SESSION_XVFB_PID:-}"
  if [ -n "${X_SESSION_ROOT:-}" ] && [ -z "${X_SESSION_KEEP:-}" ]; then
    rm -rf "$X_SESSION_ROOT"
  fi
}

# The X window ids (decimal-free hex, as wmctrl prints them) whose title is
# exactly $1 and that belong to process $2 (any process when $2 is empty).
x_session_windows() {
  local title=$1 pid=${2:-}
  wmctrl -lp 2>/dev/null | while read -r id desktop owner host rest; do
    if [ "$rest" = "$title" ] && { [ -z "$pid" ] || [ "$owner" = "$pid" ]; }; then
      echo "$id"
    fi
  done
}

# Ends the processes whose ids the named variables hold when the script exits,
# then the session; a variable left empty is skipped.
x_session_end_at_exit() {
  X_SESSION_PID_VARIABLES=("$@")
  trap x_session_end_all EXIT
}

x_session_end_all() {
  local name
  for name in "${X_SESSION_PID_VARIABLES[@]}"; do
    x_session_end_process "${!name:-}"
  done
  x_session_stop
}

# Reports a failed step with the windows on the display and ends the script.
x_session_fail() {
  echo "FAIL: $*" >&2
  echo "windows now:" >&2
  wmctrl -lp >&2 || true
  exit 1
}
