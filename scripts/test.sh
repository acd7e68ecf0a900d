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
# tests runs too, in a Debian 13 root (scripts/debian13-root.sh): that is
# where the two toolkits differ. The sanitizer and fuzzing passes run once,
# on the machine's own Debian: they cover the core and the rules, which
# include no toolkit header and are the same code on both.
#
# The two Debians run side by side: the root is made (from Debian's
# packages, the first time) while Debian 12 builds, and Debian 13 builds and
# tests while Debian 12 tests, so that one's compiler uses the processors the
# other's engine tests leave idle while they wait for pages and timers.
# Builds run niced, so that tests running beside them keep their pace. Each
# Debian's tests use displays, buses and folders of their own. Debian 13's
# output is kept in build/debian13-test.log and shown when it ends.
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
in_root=false
if [[ " ${wanted[*]} " == *" 13 "* && $here == 12 ]]; then in_root=true; fi
mkdir -p build
root_log=build/debian13-root.log debian13_log=build/debian13-test.log
root_job= debian13_job=
if $in_root; then
  bash scripts/debian13-root.sh true >"$root_log" 2>&1 &
  root_job=$!
fi

# Debian 13's release build and tests, in its root. Its build folder is its
# own, beside Debian 12's, so that neither Debian's build reuses the other's.
debian13_in_root() {
  bash scripts/debian13-root.sh bash -c "set -euo pipefail; $(declare -f took step)
    cmake --preset debian13-release
    step \"Debian 13's release build\" nice cmake --build --preset debian13-release -j $jobs
    step \"Debian 13's release tests\" ctest --preset debian13-release -j $jobs"
}
# Waits for the root's making; its log when it failed.
root_made() {
  local waited=$SECONDS job=$root_job
  root_job=
  if ! wait "$job"; then
    cat "$root_log" >&2
    echo "$0: the Debian 13 root could not be made (above)" >&2
    return 1
  fi
  took "waiting for the Debian 13 root" "$waited"
}
# Debian 13 in the background while the machine's own Debian goes on.
debian13_failed=false
debian13_beside() {
  root_made || { debian13_failed=true; return 0; }
  echo "== Debian 13, beside Debian $here (its output: $debian13_log)"
  debian13_in_root >"$debian13_log" 2>&1 &
  debian13_job=$!
}
# Debian 13's outcome once it has ended. A failure of the machine's own
# Debian waits for it too, so that both are reported and a root is never
# left half made.
finish_debian13() {
  if [[ -n $debian13_job ]]; then
    echo "== waiting for Debian 13 to end"
    wait "$debian13_job" || debian13_failed=true
    debian13_job=
    echo "== Debian 13's output ($debian13_log)"
    cat "$debian13_log"
  elif [[ -n $root_job ]]; then
    wait "$root_job" || true
    root_job=
  fi
  if $debian13_failed; then
    echo "$0: Debian 13 failed (above)" >&2
    return 1
  fi
}
trap finish_debian13 EXIT

everything_here() {
  cmake --preset release
  step "the release build" nice cmake --build --preset release -j "$jobs"
  if $in_root; then debian13_beside; fi
  step "the release tests" ctest --preset release -j "$jobs"

  cmake --preset asan
  step "the sanitizer build" nice cmake --build --preset asan -j "$jobs"
  step "the sanitizer tests" ctest --preset asan -j "$jobs"

  # A short fuzzing pass over every target (longer runs: scripts/fuzz.sh, FUZZING.md).
  step "the fuzzing pass" nice bash scripts/fuzz.sh 20

  # The Debian packages: built with their tests, checked by lintian, then
  # installed, walked through and purged on a fresh root. Debian 12's only,
  # until the packages' build dependencies name Debian 13's libraries too.
  if [[ $here == 12 ]]; then
    step "the packages" bash scripts/package.sh --check
  fi
}

if [[ " ${wanted[*]} " == *" $here "* ]]; then
  echo "== Debian $here"
  step "Debian $here" everything_here
  trap - EXIT
  finish_debian13
elif $in_root; then
  trap - EXIT
  echo "== Debian 13"
  root_made
  step "Debian 13" debian13_in_root
fi
took "the test command" "$started"
