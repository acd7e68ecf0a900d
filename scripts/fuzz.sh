#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each on its
# seed corpus: `bash scripts/fuzz.sh [seconds-per-target]` (default 30), or
# `RUNS=10000000 bash scripts/fuzz.sh` for a fixed number of inputs each.
# Findings are written to build/fuzz/findings and fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

findings=build/fuzz/findings
mkdir -p "$findings"
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  work=$(mktemp -d)
  limit=(-max_total_time="$seconds")
  [[ -n "${RUNS:-}" ]] && limit=(-runs="$RUNS")
  echo "fuzz_$name: ${limit[*]}"
  build/fuzz/fuzz/"fuzz_$name" "${limit[@]}" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "$work" "$corpus" 2>&1 | grep -E '^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' || true
  rm -rf "$work"
done
if compgen -G "$findings/*" >/dev/null; then
  echo "fuzzing found inputs that fail: $(ls "$findings")" >&2
  exit 1
fi
