#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 20), starting from its seed corpus under fuzz/corpus/<name>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

shopt -s nullglob
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for fuzzer in build-fuzz/bin/fuzz_*; do
  name="$(basename "$fuzzer")"
  corpus="$work/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/$name-" "$corpus" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    echo "FUZZER FAILED: $name"
    status=1
  else
    grep -E '^(Done|#[0-9]+ *DONE)' "$work/$name.log" | tail -n 1 || true
  fi
done
exit $status
