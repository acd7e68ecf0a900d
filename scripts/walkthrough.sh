#!/usr/bin/env bash
# Walks through the demo's main flows with nobody watching: the demo launcher
# runs on a phone-sized virtual screen (Xvfb) under a small window manager
# (matchbox: it makes immersive mode full screen, with its title bar standing
# in for the phone's status bar; it leaves libadwaita's dialogs, which draw
# their own frame, where GTK maps them, at the top left) with a D-Bus session
# bus of its own, as on a desktop, and leaves a screenshot of each flow in
# FOLDER. The walkthrough reports on the terminal; the app's own messages and
# those of the session's services go to FOLDER/walkthrough.log.
# usage: scripts/walkthrough.sh PATH/TO/tavrine-demo FOLDER
set -euo pipefail
(($# == 2)) || { echo "usage: $0 PATH/TO/tavrine-demo FOLDER" >&2; exit 2; }
program=$1
folder=$2
mkdir -p "$folder"
log="$folder/walkthrough.log"

export GDK_BACKEND=x11
status=0
: >"$log"
timeout 600 bash "$(dirname "$0")/desktop-session.sh" xvfb-run -a -s "-screen 0 390x844x24" \
  sh -c 'matchbox-window-manager -use_titlebar yes & exec "$0" --walkthrough "$1" >&3' "$program" "$folder" \
  3>&1 >>"$log" 2>&1 || status=$?
if ((status != 0)); then
  echo "The walkthrough failed (exit $status); see $log and $folder/failed.png" >&2
fi
exit "$status"
