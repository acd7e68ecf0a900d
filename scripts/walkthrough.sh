#!/usr/bin/env bash
# Walks through the demo's main flows with nobody watching: the demo launcher
# runs on a phone-sized virtual screen (Xvfb) under a small window manager
# (matchbox: it centres alerts over the app and makes immersive mode full
# screen, with its title bar standing in for the phone's status bar) and
# leaves a screenshot of each flow in FOLDER. The app's own messages go to
# FOLDER/walkthrough.log.
# usage: scripts/walkthrough.sh PATH/TO/tavrine-demo FOLDER
set -euo pipefail
(($# == 2)) || { echo "usage: $0 PATH/TO/tavrine-demo FOLDER" >&2; exit 2; }
program=$1
folder=$2
mkdir -p "$folder"
log="$folder/walkthrough.log"

export GDK_BACKEND=x11
status=0
timeout 600 xvfb-run -a -s "-screen 0 390x844x24" \
  sh -c 'matchbox-window-manager -use_titlebar yes >&2 & exec "$0" --walkthrough "$1"' "$program" "$folder" \
  2>"$log" || status=$?
if ((status != 0)); then
  echo "The walkthrough failed (exit $status); see $log and $folder/failed.png" >&2
fi
exit "$status"
