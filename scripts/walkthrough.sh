#!/usr/bin/env bash
# Walks through the demo's main flows with nobody watching, on a phone-sized
# virtual screen (390 × 844 at scale 1, twice as many pixels each way at
# scale 2) with a D-Bus session bus of its own, as on a desktop, and leaves a
# screenshot of each flow in FOLDER. The display server is chosen:
#   x11      Xvfb under a small window manager (matchbox: it makes immersive
#            mode full screen, with its title bar standing in for the phone's
#            status bar; it leaves libadwaita's dialogs, which draw their own
#            frame, where GTK maps them, at the top left); the scale is GTK's
#            (GDK_SCALE)
#   wayland  sway, headless (scripts/wayland-display.sh): its title bar stands
#            in for the status bar and dialogs float over the window; the
#            scale is the output's, as a phone's screen has it
# The walkthrough reports on the terminal; the app's own messages and those of
# the session's services go to FOLDER/walkthrough.log.
# usage: scripts/walkthrough.sh [--display x11|wayland] [--scale N] PATH/TO/tavrine-demo FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: $0 [--display x11|wayland] [--scale N] PATH/TO/tavrine-demo FOLDER"
display=x11
scale=1
while (($# > 0)); do
  case $1 in
    --display) display=${2:-}; shift 2 ;;
    --scale) scale=${2:-}; shift 2 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
(($# == 2)) || { echo "$usage" >&2; exit 2; }
[[ $scale =~ ^[1-4]$ ]] || { echo "$0: --scale takes 1 to 4, not $scale" >&2; exit 2; }
program=$1
folder=$2
mkdir -p "$folder"
log="$folder/walkthrough.log"

width=390 height=844
case $display in
  x11)
    export GDK_BACKEND=x11 GDK_SCALE=$scale
    screen=(xvfb-run -a -s "-screen 0 $((width * scale))x$((height * scale))x24"
            sh -c 'matchbox-window-manager -use_titlebar yes & exec "$0" --walkthrough "$1" >&9')
    ;;
  wayland)
    screen=(bash "$here/wayland-display.sh" --size "${width}x$height" --scale "$scale"
            sh -c 'exec "$0" --walkthrough "$1" >&9')
    ;;
  *) echo "$0: --display takes x11 or wayland, not $display" >&2; exit 2 ;;
esac

# The app's own notes (a page it found blank and drew the other way, a web
# process that died) go to the log beside its messages.
export G_MESSAGES_DEBUG=${G_MESSAGES_DEBUG:-tavrine}
status=0
: >"$log"
# The walkthrough's report reaches the terminal through descriptor 9, past
# the log; xvfb-run keeps descriptor 3 for itself (Debian 13's closes it for
# the command it runs).
timeout 600 bash "$here/desktop-session.sh" "${screen[@]}" "$program" "$folder" 9>&1 >>"$log" 2>&1 || status=$?
if ((status != 0)); then
  # Its end, for a run whose folder is gone once it has reported (CI's).
  echo "The end of $log:" >&2
  tail -n 30 "$log" >&2
  echo "The walkthrough failed (exit $status); see $log and $folder/failed.png" >&2
fi
exit "$status"
