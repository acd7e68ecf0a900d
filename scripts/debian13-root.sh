#!/usr/bin/env bash
# Runs a command on Debian 13 from a Debian 12 machine: in a Debian 13 root
# made from Debian's own packages (debootstrap), with the project's packages
# installed by the project's own scripts/install-deps.sh, and the source tree
# at the same path as outside, so that a build made in there keeps its paths.
#
# The root is made once, into build/debian13-root (or $TAVRINE_DEBIAN13_ROOT),
# and reused after; each run installs what packages.txt gained since. Its
# packages come from the mirror this machine's own apt sources name, so the
# root reaches exactly what the machine does.
#
# The command runs as root in a mount namespace of its own, so nothing it
# mounts outlives it or shows outside: /proc, /sys, /dev (with /dev/pts and
# /dev/shm, which the web engine's processes share memory through), /tmp
# (the X servers' sockets and the tests' folders, shared with the machine so
# that displays picked side by side by both Debians never clash), a fresh
# /run, and the source tree. The tests start their own session bus, X server
# and Wayland compositor in there, as they do outside.
# usage: scripts/debian13-root.sh [COMMAND [ARGUMENT...]]   (default: a shell)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/.." && pwd)
root=${TAVRINE_DEBIAN13_ROOT:-$tree/build/debian13-root}
suite=trixie

((EUID == 0)) || exec sudo -- "$0" "$@"

# The archive this machine's apt uses for its own release, and its security
# archive: the first URI of the deb822 entry (or one-line entry) whose suites
# include the release's codename, or that codename with "-security".
. /etc/os-release
apt_uri() {
  local wanted=$1
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [[ -e $file ]] || continue
      awk -v wanted="$wanted" '
        function flush() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " wanted " ") && uri != "") print uri; types = suites = uri = "" }
        /^[[:space:]]*$/ { flush(); next }
        /^[[:space:]]*#/ { next }
        tolower($1) == "types:" { $1 = ""; types = $0 }
        tolower($1) == "suites:" { $1 = ""; suites = $0 }
        tolower($1) == "uris:" { uri = $2 }
        END { flush() }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -e $file ]] || continue
      # deb [options] URI SUITE COMPONENT...
      sed -E 's/\[[^]]*\]//' "$file" | awk -v wanted="$wanted" '$1 == "deb" && $3 == wanted { print $2 }'
    done
  } | head -n 1
}
mirror=$(apt_uri "$VERSION_CODENAME")
security=$(apt_uri "$VERSION_CODENAME-security")
[[ -n $mirror ]] || { echo "$0: no apt source for $VERSION_CODENAME on this machine to take the mirror from" >&2; exit 1; }

if [[ ! -e $root/.made ]]; then
  command -v debootstrap >/dev/null || {
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
  }
  echo "Making a Debian 13 root in $root"
  # What an interrupted debootstrap left mounted in a half-made root goes
  # first: removing the root must never reach into the machine's /proc or /dev.
  awk -v root="$root/" 'index($2 "/", root) == 1 { print $2 }' /proc/mounts | sort -r | xargs -r -n 1 umount -l
  rm -rf --one-file-system "$root"
  mkdir -p "$(dirname "$root")"
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
  {
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" "$suite" "$suite"
    [[ -z $security ]] || printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$security" "$suite"
  } >"$root/etc/apt/sources.list.d/debian.sources"
  rm -f "$root/etc/apt/sources.list"
  # No services start in a root: packages that would start one leave it be.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  touch "$root/.made"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Inside: the mounts, then the command in the root with a clean environment.
inside() {
  local root=$1 tree=$2
  shift 2
  # The root a mount of its own: WebKit's sandbox (bubblewrap) moves its
  # processes into a new root with pivot_root, which refuses a root that is
  # not a mount point, as a plain folder chrooted into is not.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --bind /tmp "$root/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  mkdir -p "$root$tree"
  mount --bind "$tree" "$root$tree"
  exec chroot "$root" env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd "$0" && exec "$@"' "$tree" "$@"
}
run() {
  unshare --mount --propagation private -- bash -c "$(declare -f inside); inside \"\$@\"" \
    inside "$root" "$tree" "$@"
}

# What packages.txt lists for Debian 13, and a machine id for the D-Bus
# library (a root made by debootstrap has none).
run bash scripts/install-deps.sh
run sh -c 'test -s /etc/machine-id || dbus-uuidgen --ensure=/etc/machine-id'

(($# > 0)) || set -- bash
run "$@"
