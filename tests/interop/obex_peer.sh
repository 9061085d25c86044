#!/bin/sh
# Runs an outside OBEX server inside a private network namespace and exposes it
# as a pseudo-terminal through socat, the way a handset's driver exposes a
# serial port.
#
#   obex_peer.sh obex_test|obexftpd STORE_DIR PTY_LINK
#
# obex_test stores what it receives in its working folder (STORE_DIR) and runs
# one session per "s" line on its standard input; obexftpd serves STORE_DIR and
# takes one connection. The pty appears as the symlink PTY_LINK once the
# server listens. Root gets the network namespace directly (unshare -n); any
# other user inside a user namespace of their own (unshare -rn), as root of
# that namespace, which may also bind obex_test's port below 1024 there. Exits
# non-zero with a reason on stderr when the peer cannot be started.
set -eu

peer="$1"
store="$2"
link="$3"

for tool in unshare ip ss socat "$peer"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "obex_peer: '$tool' is not installed" >&2; exit 2; }
done

if [ "$(id -u)" -eq 0 ]; then
  namespaces=-n
else
  namespaces=-rn
fi

exec unshare "$namespaces" sh -eu -c '
  peer="$1"; store="$2"; link="$3"
  ip link set lo up
  cd "$store"
  case "$peer" in
    obex_test)
      port=650
      # One "s" line: one server session; the sleep keeps its input open.
      (printf "s\n"; exec sleep 3600) | obex_test -i >"$link.log" 2>&1 &
      ;;
    obexftpd)
      port=6500
      obexftpd -c "$store" -n "127.0.0.1:$port" >"$link.log" 2>&1 &
      ;;
    *) echo "obex_peer: unknown peer $peer" >&2; exit 2 ;;
  esac
  tries=0
  until ss -ltn | grep -q ":$port "; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      echo "obex_peer: $peer did not listen on port $port within 10 s" >&2
      cat "$link.log" >&2 || true
      exit 3
    fi
    sleep 0.1
  done
  exec socat pty,raw,echo=0,link="$link" "tcp:127.0.0.1:$port"
' obex_peer "$peer" "$store" "$link"
