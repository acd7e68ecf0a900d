#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt for this
# machine's release (VERSION_ID in /etc/os-release) that are not yet
# installed, and generates the ru_RU.UTF-8 locale the app's users run (the
# tests run in it) when the system lacks it. Needs root (or sudo) only when
# something is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
# Each line: a name, then the releases it is for when it is not for all.
lists=$(grep -vE '^\s*(#|$)' "$here/packages.txt")
if ! awk -v release="$release" 'NF > 1 { for (i = 2; i <= NF; i++) if ($i == release) found = 1 } END { exit !found }' <<<"$lists"; then
  echo "$0: scripts/packages.txt names no packages for Debian ${release:-of unknown release}; it knows $(awk 'NF > 1 { for (i = 2; i <= NF; i++) print $i }' <<<"$lists" | sort -un | tr '\n' ' ')" >&2
  exit 1
fi
mapfile -t wanted < <(awk -v release="$release" 'NF == 1 { print $1; next } { for (i = 2; i <= NF; i++) if ($i == release) print $1 }' <<<"$lists")

sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian builds the locales listed in /etc/locale.gen; locale-gen rebuilds them
# all, so the wanted one is listed there, not made on the side.
locale_name=ru_RU.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "Generating the $locale_name locale"
  if grep -qE "^#? *$locale_name UTF-8" /etc/locale.gen; then
    "${sudo[@]}" sed -i -E "s/^# *($locale_name UTF-8)/\1/" /etc/locale.gen
  else
    echo "$locale_name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
fi
