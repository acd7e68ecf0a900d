#!/usr/bin/env bash
# The README's run command: installs what is missing, builds the release
# preset and starts Tavrine on the bundled demo site. With a display the
# window opens for you. Without one (a server, CI) the demo walks through its
# main flows by itself under Xvfb and names the folder that holds a
# screenshot of each; it exits non-zero when a flow did not happen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target tavrine tavrine-demo
program=build/release/bin/tavrine-demo

# A Wayland socket or an X server that answers: someone can see a window.
display_usable() {
  if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/run/user/$EUID}/$socket"
    [[ -S $socket ]] && return 0
  fi
  [[ ${DISPLAY:-} =~ ^([^:]*):([0-9]+)(\.[0-9]+)?$ ]] || return 1
  local host=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]}
  if [[ -z $host || $host == unix ]]; then
    [[ -S /tmp/.X11-unix/X$number ]]
  else
    timeout 3 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
  fi
}

if display_usable; then
  exec "$program"
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-walkthrough-XXXXXX")
echo "No display: walking through the demo on a virtual screen."
echo "Screenshots: $folder"
bash scripts/walkthrough.sh "$program" "$folder"
echo "Done: every flow happened. Screenshots in $folder:"
ls -1 "$folder"/*.png
