#!/usr/bin/env bash
# Starts the Tidewell program. When no handset is attached, a handset
# emulator with a demo store is registered as a virtual handset first (and
# stopped when the program ends), so every workflow can be tried. Without a
# display, the command-line demo runs instead.
#
#   scripts/start-program.sh [ARGS...]   (ARGS go to the command-line demo)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the command-line demo instead of the window."
  exec scripts/demo-receive-contacts.sh "$@"
fi

# A handset counts as attached when discovery chooses one: an OBEX interface,
# a port whose USB ids are in the handset list, or a registered virtual handset.
handset_attached() {
  "$bin/tidewell-cli" ports >/dev/null 2>&1
}

if handset_attached; then
  exec "$bin/Tidewell"
fi

work="$(mktemp -d)"
emulator_pid=""
stop_emulator() {
  [ -n "${emulator_writer:-}" ] && exec {emulator_writer}>&-
  if [ -n "$emulator_pid" ]; then
    kill "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_emulator EXIT

# Registered handsets live in the desktop session's runtime folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR:-/nonexistent}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
cp -r emulator/demo_store "$work/store"
# The emulator serves until its standard input ends: keep a pipe open to it.
mkfifo "$work/emulator.input"
"$bin/handset-emulator" --store "$work/store" --register <"$work/emulator.input" >"$work/emulator.log" 2>&1 &
emulator_pid=$!
exec {emulator_writer}>"$work/emulator.input"
# The emulator prints its pty path, then registers; wait for both (bounded).
for _ in $(seq 1 50); do
  grep -q registered "$work/emulator.log" 2>/dev/null && break
  kill -0 "$emulator_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q registered "$work/emulator.log" 2>/dev/null; then
  echo "The handset emulator did not start:" >&2
  cat "$work/emulator.log" >&2
  exit 1
fi
echo "No handset is attached: a handset emulator with a demo store (contacts, calendar, pictures, sounds) stands in for one."
echo "It stops when you close Tidewell."
status=0
"$bin/Tidewell" || status=$?
exit "$status"
