#!/usr/bin/env bash
# Starts the handset emulator with a small phonebook, registered as a virtual
# handset; tidewell-cli lists the ports it finds, receives the contacts into a
# folder (one file per contact) and prints what happened.
#
#   scripts/demo-receive-contacts.sh [FOLDER]   (default ~/Tidewell-demo/<time>)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
out="${1:-$HOME/Tidewell-demo/$(date +%Y%m%d-%H%M%S)}"

store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
# Registered handsets live in the desktop session's runtime folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR:-/nonexistent}" ]; then
  export XDG_RUNTIME_DIR="$store/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
mkdir -p "$store/telecom"
# The handset's first card is its owner's own; the service leaves it out.
printf '%s\r\n' \
  "BEGIN:VCARD" "VERSION:2.1" "N:Owner;Handset" "TEL;CELL:+15550199" "END:VCARD" \
  "BEGIN:VCARD" "VERSION:2.1" "N:Doe;Ann" "FN:Ann Doe" "TEL;CELL:+15550100" "END:VCARD" \
  "BEGIN:VCARD" "VERSION:2.1" "N:Roe;Ben" "FN:Ben Roe" "TEL;HOME:+15550101" "EMAIL;INTERNET:ben@example.org" "END:VCARD" \
  "BEGIN:VCARD" "VERSION:2.1" "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen" \
  "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller" "TEL;WORK:+15550102" "END:VCARD" \
  >"$store/telecom/pb.vcf"

# The emulator prints its pty path first and ends when its input closes.
coproc EMULATOR { exec "$bin/handset-emulator" --store "$store" --register; }
read -r port <&"${EMULATOR[0]}"
echo "Handset emulator serves a phonebook of 4 cards on $port"

status=0
"$bin/tidewell-cli" ports || true
"$bin/tidewell-cli" receive contacts "$out" || status=$?

exec {EMULATOR[1]}>&-
wait "$EMULATOR_PID" 2>/dev/null || true
if [ "$status" -eq 0 ]; then
  echo "Received into $out:"
  ls -l "$out"
  # The files hold Windows-1252 text, as the handset's PC side expects;
  # shown here converted for this terminal.
  for card in "$out"/*.vcf; do
    echo "--- $(basename "$card")"
    iconv -f WINDOWS-1252 -t UTF-8 "$card" 2>/dev/null || cat "$card"
  done
fi
exit "$status"
