#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 30). Any finding fails the run.
#
# Everything a run makes stays in the build tree (FUZZ_BUILD, default
# build-fuzz), so that a finding in CI can be replayed: each target's corpus
# and log in fuzz-run/<target>/, and every input that made a target fail in
# fuzz-findings/<target>/ (never deleted; libFuzzer names each by its hash).
# The inputs found in this run are printed in hex.
#
#   tests/fuzz/run-fuzzers.sh              build and run every target
#   tests/fuzz/run-fuzzers.sh TARGET...    run only these, already built
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD:-build-fuzz}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DKIVORA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$build" -j "$(nproc)"
  set -- "$build"/tests/fuzz/fuzz_*
fi
mkdir -p "$build/fuzz-run" "$build/fuzz-findings"
build=$(cd "$build" && pwd)
started="$build/fuzz-run/started"
touch "$started"

hex() {
  if command -v xxd > /dev/null; then xxd "$1"; else od -A x -t x1z "$1"; fi
}

status=0
for target in "$@"; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  target=$(realpath "$target")
  name=$(basename "$target")
  run="$build/fuzz-run/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$run/corpus" "$findings"
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp "$seeds"/* "$run/corpus"/ 2>/dev/null || true
  echo "== $name (${seconds}s)"
  # Absolute paths: a target may change its working directory.
  if ! (cd "$run" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=512 \
        -artifact_prefix="$findings/" "$run/corpus" > log 2>&1); then
    echo "FINDING in $name:"; tail -n 60 "$run/log"; status=1
  else
    grep -E '^Done|#[0-9]+.*DONE' "$run/log" | tail -n 1 || true
  fi
  find "$findings" -type f -newer "$started" | sort | while read -r input; do
    echo "-- $input ($(stat -c %s "$input") bytes):"
    hex "$input"
  done
done
exit $status
