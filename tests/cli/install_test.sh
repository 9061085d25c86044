#!/bin/bash
# `cmake --install` into a temporary prefix, then both programs run from there:
# tidewell-cli --version, ports against a fake sysfs tree, a receive from the
# handset emulator; Tidewell's libraries resolve and, where a private virtual
# display can be started, its main window appears.
# Usage: install_test.sh BUILD_DIR HANDSET_EMULATOR SOURCE_DIR
set -u

build=${1:?usage: $0 BUILD_DIR HANDSET_EMULATOR SOURCE_DIR}
emulator=${2:?}
source=${3:?}

work=$(mktemp -d)
emulator_pid=""
cleanup() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install"; }

echo "1. the installed layout"
for file in bin/tidewell-cli lib/tidewell/libFerrant.so lib/tidewell/libWirelet.so share/man/man1/tidewell-cli.1 \
            share/tidewell/udev/70-tidewell-handset.rules; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ ! -e "$prefix/bin/libFerrant.so" ] || fail "a library was installed into bin/"
grep -q 'TAG+="uaccess"' "$prefix/share/tidewell/udev/70-tidewell-handset.rules" || fail "udev rule lacks uaccess"
grep -q 'ENV{ID_MM_DEVICE_IGNORE}="1"' "$prefix/share/tidewell/udev/70-tidewell-handset.rules" ||
  fail "udev rule does not tell ModemManager to leave the handset alone"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
cli="$prefix/bin/tidewell-cli"

echo "2. tidewell-cli --version"
"$cli" --version | grep -q '^tidewell-cli ' || fail "--version"

echo "3. tidewell-cli ports on a fake sysfs tree"
sys="$work/sys"
interface="$sys/devices/usb1/1-1/1-1:1.0"
mkdir -p "$sys/class/tty" "$interface" "$sys/devices/tty/ttyACM0"
printf '0a1b\n' >"$sys/devices/usb1/1-1/idVendor"
printf '2c3d\n' >"$sys/devices/usb1/1-1/idProduct"
printf '02\n' >"$interface/bInterfaceClass"
printf '0b\n' >"$interface/bInterfaceSubClass"
ln -s "$interface" "$sys/devices/tty/ttyACM0/device"
ln -s "$sys/devices/tty/ttyACM0" "$sys/class/tty/ttyACM0"
TIDEWELL_SYSFS_ROOT="$sys" "$cli" ports >"$work/ports.txt" 2>&1 || { cat "$work/ports.txt" >&2; fail "ports"; }
grep -q '^\* /dev/ttyACM0$' "$work/ports.txt" || { cat "$work/ports.txt" >&2; fail "the OBEX port is not chosen"; }

echo "4. tidewell-cli receive from the handset emulator"
cp -r "$source/emulator/demo_store" "$work/store"
coproc EMULATOR { exec "$emulator" --store "$work/store"; }
emulator_pid=$EMULATOR_PID
read -r -t 30 port <&"${EMULATOR[0]}" || fail "the handset emulator did not start"
TIDEWELL_SYSFS_ROOT="$work/empty" "$cli" receive contacts "$work/out" --port "$port" >"$work/receive.txt" 2>&1 ||
  { cat "$work/receive.txt" >&2; fail "receive"; }
grep -q "files received into $work/out (port $port)" "$work/receive.txt" || { cat "$work/receive.txt" >&2; fail "summary"; }
ls "$work/out"/*.vcf >/dev/null 2>&1 || fail "no contact arrived"

if [ -x "$prefix/bin/Tidewell" ]; then
  echo "5. Tidewell"
  for file in share/man/man1/Tidewell.1 share/applications/tidewell.desktop share/icons/hicolor/48x48/apps/tidewell.png \
              share/icons/hicolor/256x256/apps/tidewell.png; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
  done
  grep -q '^Icon=tidewell$' "$prefix/share/applications/tidewell.desktop" || fail "desktop entry icon"
  if ldd "$prefix/bin/Tidewell" | grep -q 'not found'; then fail "Tidewell has unresolved libraries"; fi
  # The main window appears only when the program could bind the installed service library.
  "$source/tests/program/program_start_test.sh" "$prefix/bin/Tidewell"
  status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || fail "the installed Tidewell did not start"
  [ "$status" -eq 77 ] && echo "   (no private display could be started: the window check was skipped)"
fi
echo "PASS"
