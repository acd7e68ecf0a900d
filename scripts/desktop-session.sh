#!/usr/bin/env bash
# Runs a command in a desktop session of its own, as the app meets on a
# desktop: a D-Bus session bus, and a private runtime folder
# ($XDG_RUNTIME_DIR) for the sockets the session's services make. Without the
# folder of its own, sessions side by side (tests run in parallel) would share
# the accessibility bus's socket and take it from one another.
# usage: scripts/desktop-session.sh COMMAND [ARGUMENT...]
set -euo pipefail
(($# > 0)) || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-session-XXXXXX")
# What is left of the runtime folder is the session's litter, not the
# command's outcome: the command's status stands either way.
cleanup() {
  local status=$?
  rm -rf "$runtime" 2>/dev/null || echo "$0: could not remove $runtime" >&2
  exit "$status"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
dbus-run-session -- "$@"
