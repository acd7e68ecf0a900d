#!/usr/bin/env bash
# Installs what is missing, builds Tavrine and runs every test: the unit tests
# on the simulated device and the engine tests on the real backend (headless,
# each in a desktop session of its own; those of the toast and the alerts and
# the demo's walkthrough under LANG=ru_RU.UTF-8, the users' locale), then the
# unit tests again under AddressSanitizer and UBSan, and a short fuzzing pass;
# on Debian 12, last, the Debian packages, built, checked by lintian and tried
# on a fresh root (scripts/package.sh --check).
#
# On a Debian 12 machine, Debian 13's release build with its unit and engine
# tests then runs in a Debian 13 root (scripts/debian13-root.sh): that is
# where the two toolkits differ. The sanitizer and fuzzing passes run once,
# on the machine's own Debian: they cover the core and the rules, which
# include no toolkit header and are the same code on both. The root is made
# (from Debian's packages, the first time) while Debian 12 builds and tests:
# that is mostly waiting for the network and the disk.
#
# usage: bash scripts/test.sh [12|13]
#   with no argument, this machine's Debian (and Debian 13 too on a Debian 12
#   machine); with one, that Debian only (13 on a Debian 12 machine runs in
#   the root).
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(. /etc/os-release && echo "${VERSION_ID:-}")
case ${1:-all} in
  all) if [[ $here == 12 ]]; then wanted=(12 13); else wanted=("$here"); fi ;;
  12 | 13) wanted=("$1") ;;
  *) echo "usage: $0 [12|13]" >&2; exit 2 ;;
esac
for release in "${wanted[@]}"; do
  if [[ $release != "$here" && ! ($release == 13 && $here == 12) ]]; then
    echo "$0: Debian $release does not run on this Debian $here machine" >&2
    exit 2
  fi
done

jobs=$(nproc)
started=$SECONDS
took() { echo "== $1 took $(((SECONDS - $2) / 60)) min $(((SECONDS - $2) % 60)) s"; }
# Runs a step of the run and says how long it took.
# usage: step NAME COMMAND [ARGUMENT...]
step() {
  local name=$1 begun=$SECONDS
  shift
  "$@"
  took "$name" "$begun"
}

bash scripts/install-deps.sh

# The Debian 13 root, made or brought up to date in the background.
root_log=build/debian13-root.log root_job=
if [[ " ${wanted[*]} " == *" 13 "* && $here == 12 ]]; then
  mkdir -p build
  bash scripts/debian13-root.sh true >"$root_log" 2>&1 &
  root_job=$!
fi
# A failure ends the run once the root's making is done: stopped half-way,
# its package manager would leave the root for the next run to mend.
finish_root() {
  [[ -n $root_job ]] || return 0
  echo "== waiting for the Debian 13 root's making to end ($root_log)" >&2
  wait "$root_job" || true
}
trap finish_root EXIT

everything_here() {
  cmake --preset release
  step "the release build" cmake --build --preset release -j "$jobs"
  step "the release tests" ctest --preset release -j "$jobs"

  cmake --preset asan
  step "the sanitizer build" cmake --build --preset asan -j "$jobs"
  step "the sanitizer tests" ctest --preset asan -j "$jobs"

  # A short fuzzing pass over every target (longer runs: scripts/fuzz.sh, FUZZING.md).
  step "the fuzzing pass" bash scripts/fuzz.sh 20

  # The Debian packages: built with their tests, checked by lintian, then
  # installed, walked through and purged on a fresh root. Debian 12's only,
  # until the packages' build dependencies name Debian 13's libraries too.
  if [[ $here == 12 ]]; then
    step "the packages" bash scripts/package.sh --check
  fi
}
# The release build of Debian 13 keeps a build folder of its own beside
# Debian 12's, so that neither Debian's build reuses the other's.
debian13_in_root() {
  local waited=$SECONDS
  if ! wait "$root_job"; then
    root_job=
    cat "$root_log" >&2
    echo "$0: the Debian 13 root could not be made (above)" >&2
    return 1
  fi
  root_job=
  took "waiting for the Debian 13 root" "$waited"
  bash scripts/debian13-root.sh bash -c "set -euo pipefail; $(declare -f took step)
    cmake --preset debian13-release
    step \"Debian 13's release build\" cmake --build --preset debian13-release -j $jobs
    step \"Debian 13's release tests\" ctest --preset debian13-release -j $jobs"
}

for release in "${wanted[@]}"; do
  echo "== Debian $release"
  part=$SECONDS
  if [[ $release == "$here" ]]; then
    everything_here
  else
    debian13_in_root
  fi
  took "Debian $release" "$part"
done
took "the test command" "$started"
