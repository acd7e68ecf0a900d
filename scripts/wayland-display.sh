#!/usr/bin/env bash
# Runs a command on a Wayland screen nobody watches, as xvfb-run does on X11:
# sway with its headless backend, one output of the given size in logical
# pixels at the given scale, and a keyboard plugged into its seat. Phone
# shells and GNOME run GTK apps on Wayland; this is the screen the tests and
# the walkthrough look at there. sway, unlike weston 10, hands out
# xdg-activation tokens (addresses handed to the desktop carry one), tells
# where each window is and which has the focus (swaymsg), lets its screen be
# copied (grim) and takes virtual keyboards (wtype) and pointers (a test
# that clicks plugs one in: the seat has none of its own). No X server runs:
# DISPLAY is unset for the command, so nothing can fall back to X.
# Run inside desktop-session.sh: the command's XDG_RUNTIME_DIR is the session's.
# Windows fill the screen, as a phone shell lays them out; with --floating
# each keeps its own size, as on a desktop (and as on Xvfb without a window
# manager), so that one window coming or going leaves the others as they were.
# usage: scripts/wayland-display.sh [--floating] [--size WIDTHxHEIGHT] [--scale N] COMMAND [ARGUMENT...]
set -euo pipefail
size=390x844
scale=1
floating=
while (($# > 0)); do
  case $1 in
    --floating) floating=yes; shift ;;
    --size) size=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    *) break ;;
  esac
done
(($# > 0)) || { echo "usage: $0 [--floating] [--size WIDTHxHEIGHT] [--scale N] COMMAND [ARGUMENT...]" >&2; exit 2; }
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "$0: --size takes WIDTHxHEIGHT, not $size" >&2; exit 2; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
[[ $scale =~ ^[1-9]$ ]] || { echo "$0: --scale takes a whole number from 1 to 9, not $scale" >&2; exit 2; }
[[ -n ${XDG_RUNTIME_DIR:-} && -d $XDG_RUNTIME_DIR ]] || { echo "$0: run it inside scripts/desktop-session.sh" >&2; exit 2; }

# sway refuses to run as root, as a desktop's compositor never does; as root
# (CI), it runs as nobody in a folder of its own, and the command, still
# root, reaches its sockets all the same.
compositor=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-compositor-XXXXXX")
as_user=()
if ((EUID == 0)); then
  chown nobody:nogroup "$compositor"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# TAVRINE_COMPOSITOR_LOG=FILE keeps sway's debug log there, to see what it did.
debug=()
[[ -n ${TAVRINE_COMPOSITOR_LOG:-} ]] && debug=(--debug)
cleanup() {
  [[ -n ${keyboard:-} ]] && kill "$keyboard" 2>/dev/null
  [[ -n ${sway:-} ]] && kill "$sway" 2>/dev/null && wait "$sway" 2>/dev/null
  [[ -n ${TAVRINE_COMPOSITOR_LOG:-} ]] && cp "$compositor/sway.log" "$TAVRINE_COMPOSITOR_LOG"
  rm -rf "$compositor"
  rm -f "$XDG_RUNTIME_DIR/wayland-tavrine"
}
trap cleanup EXIT

# Output size in device pixels; sway divides by the scale. Windows get a thin
# border and a title bar, which stands in for the phone's status bar; dialogs
# float over their window. A window that asks to come forward with a token
# gets the focus, as a desktop gives it.
cat >"$compositor/config" <<EOF
output HEADLESS-1 resolution $((width * scale))x$((height * scale)) scale $scale
swaybg_command -
xwayland disable
focus_on_window_activation focus
EOF
[[ -n $floating ]] && echo 'for_window [app_id=".*"] floating enable' >>"$compositor/config"
chmod 644 "$compositor/config"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$compositor" HOME="$compositor" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway "${debug[@]}" --config "$compositor/config" >"$compositor/sway.log" 2>&1 &
sway=$!
for _ in $(seq 100); do
  [[ -S $compositor/wayland-1 ]] && compgen -G "$compositor/sway-ipc.*.sock" >/dev/null && break
  kill -0 "$sway" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -S $compositor/wayland-1 ]]; then
  echo "$0: sway did not start:" >&2
  cat "$compositor/sway.log" >&2
  exit 1
fi
# The socket also under the session's runtime folder, by its own name: the web
# engine's sandbox lets its processes reach the display only there.
ln "$compositor/wayland-1" "$XDG_RUNTIME_DIR/wayland-tavrine"
export WAYLAND_DISPLAY=wayland-tavrine
SWAYSOCK=$(compgen -G "$compositor/sway-ipc.*.sock")
export SWAYSOCK
export GDK_BACKEND=wayland
unset DISPLAY
# Services the session bus starts later (the desktop portal's) find the
# display as a desktop session tells them.
dbus-update-activation-environment WAYLAND_DISPLAY XDG_RUNTIME_DIR GDK_BACKEND 2>/dev/null || true

# A keyboard plugged in for the whole run: a seat without one makes GTK
# complain (it asks the seat for its keyboard), and the tests type on it.
wtype -s 2000000000 &
keyboard=$!
for _ in $(seq 50); do
  swaymsg -t get_inputs 2>/dev/null | grep -q '"type": "keyboard"' && break
  sleep 0.1
done
status=0
"$@" || status=$?
exit "$status"
