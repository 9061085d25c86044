#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 20), starting from its seed corpus under fuzz/corpus/<name>.
# Every crash, leak, out-of-memory or time-out input a fuzzer finds is kept under
# build-fuzz/findings/<name>/, and the run fails with the command that replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

shopt -s nullglob
root="$(pwd)"
findings="$root/build-fuzz/findings"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for fuzzer in build-fuzz/bin/fuzz_*; do
  name="$(basename "$fuzzer")"
  corpus="$work/$name"
  kept="$findings/$name"
  mkdir -p "$corpus" "$kept"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  # Inputs kept by earlier runs stay; only this run's are reported.
  ls -A "$kept" | sort >"$work/$name.before"
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$kept/" "$corpus" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    echo "FUZZER FAILED: $name"
    found=0
    while IFS= read -r input; do
      found=1
      echo "  input kept: $kept/$input"
      echo "  replay:     $root/$fuzzer -timeout=10 -rss_limit_mb=2048 $kept/$input"
    done < <(ls -A "$kept" | sort | comm -13 "$work/$name.before" -)
    if [ "$found" -eq 0 ]; then echo "  (the fuzzer failed without writing an input; see its output above)"; fi
    status=1
  else
    grep -E '^(Done|#[0-9]+ *DONE)' "$work/$name.log" | tail -n 1 || true
  fi
done
exit $status
