#!/usr/bin/env bash
# Installs the Debian packages of a set when missing:
#   scripts/install-packages.sh run    what building and running the program needs (./run.sh)
#   scripts/install-packages.sh test   that, and what the tests, benchmarks and fuzzers need (./test.sh, .ci/run)
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config git
  libssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  qt6-translations-l10n
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  socat openobex-apps obexftp iproute2 util-linux procps
  xvfb xauth openbox wmctrl xdotool imagemagick x11-utils fonts-dejavu-core fonts-wqy-microhei locales
  ccache
)

usage() {
  echo "usage: $0 run|test" >&2
  exit 2
}

[ $# -eq 1 ] || usage
case "$1" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
