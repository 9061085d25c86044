#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh run
cmake --preset default
cmake --build --preset default -j "$(nproc)"
exec scripts/start-program.sh "$@"
