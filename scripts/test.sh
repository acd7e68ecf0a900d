#!/usr/bin/env bash
# Installs what is missing, builds Tavrine and runs every test: the unit tests
# on the simulated device and the engine tests on the real backend (headless,
# each in a desktop session of its own; those of the toast and the alerts and
# the demo's walkthrough under LANG=ru_RU.UTF-8, the users' locale), then the
# unit tests again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# A short fuzzing pass over every target (longer runs: scripts/fuzz.sh, FUZZING.md).
bash scripts/fuzz.sh 20
