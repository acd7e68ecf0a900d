#!/usr/bin/env bash
# Builds the Debian packages of the app, tavrine and tavrine-demo (debian/),
# with their source package, from the source tree as git sees it: tracked
# files as they are in the working tree, and new files git does not ignore.
# The build runs in a copy of that tree in build/package/, where the packages,
# the .changes and the build's log land, so neither the working tree nor its
# other build folders take part. Then it shows that the hardening flags
# reached every program (hardening-check), that AppStream's catalogue takes
# the launchers with their icon, and checks the .changes with lintian: an
# error or a warning fails, the info and pedantic tags are listed.
#
# With --check, the packages are then tried on a fresh Debian root
# (scripts/package-check.sh: install, the installed demo's walkthrough,
# purge), as the test command does.
#
# DEB_BUILD_OPTIONS is passed on (nocheck skips the tests of the build).
# usage: scripts/package.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  "") check=false ;;
  --check) check=true ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
tree=$(pwd)
out=$tree/build/package
jobs=$(nproc)

bash scripts/install-deps.sh

version=$(dpkg-parsechangelog -S Version)
# A native package's version is the app's: the one CMake builds must match.
cmake_version=$(sed -nE 's/^project\(Tavrine VERSION ([^ )]+).*/\1/p' CMakeLists.txt)
[[ $version == "$cmake_version" ]] || {
  echo "$0: debian/changelog says $version, CMakeLists.txt says $cmake_version" >&2
  exit 1
}
source_dir=$out/tavrine-$version

rm -rf "$out"
mkdir -p "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files deleted from the working tree are left out with it.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [[ -e $file || -L $file ]] && printf '%s\0' "$file"
    done |
    tar --null --no-recursion -T - -cf - | tar -xf - -C "$source_dir"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$source_dir"
fi

echo "Building the packages of Tavrine $version in $out (log: $out/build.log)"
start=$SECONDS
(
  cd "$source_dir"
  # Niced: the test command runs tests beside it.
  DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" nice dpkg-buildpackage -us -uc
) >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  echo "$0: the package build failed; its log: $out/build.log" >&2
  exit 1
}
tail -n 5 "$out/build.log"
echo "The package build took $((SECONDS - start)) s"

arch=$(dpkg --print-architecture)
changes=$out/tavrine_${version}_$arch.changes

# Every program and the extension, as installed from the packages.
unpacked=$out/unpacked
for deb in "$out"/tavrine_"${version}"_"$arch".deb "$out"/tavrine-demo_"${version}"_"$arch".deb; do
  dpkg-deb -x "$deb" "$unpacked"
done
# hardening-check takes control flow integrity from the IBT and SHSTK marks
# of x86 programs, which the linker gives a program only when every object
# in it has them: Debian 12's C library start files have none, so there the
# mark is missing however the app was compiled, and the check is left out.
# The compiler's protection still shows as the endbr64 that starts each
# function, where without it only the start files bring two or three.
cfi=()
if [[ $arch != amd64 ]]; then
  cfi=(--nocfprotection)
elif ! readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT'; then
  cfi=(--nocfprotection)
  for binary in "$unpacked"/usr/bin/* "$unpacked"/usr/lib/tavrine/*.so; do
    marks=$(objdump -d "$binary" | grep -c endbr64 || true)
    ((marks > 10)) || { echo "$0: $binary has $marks endbr64: built without -fcf-protection" >&2; exit 1; }
    echo "$(basename "$binary"): $marks endbr64 (the C library's start files here carry no IBT/SHSTK mark)"
  done
fi
hardening-check "${cfi[@]}" "$unpacked"/usr/bin/* "$unpacked"/usr/lib/tavrine/*.so

# What a software centre's catalogue makes of the two packages installed
# together (the demo's launcher shows the app's icon): a compose run fails
# when a launcher's icon is not found in a size it can use.
appstreamcli compose --no-net --no-color --origin=tavrine --result-root="$out/appstream" "$unpacked" >"$out/appstream.log" 2>&1 ||
  { cat "$out/appstream.log" >&2; echo "$0: AppStream does not take the packages' metadata" >&2; exit 1; }
for id in example.tavrine.Tavrine example.tavrine.Tavrine.Demo; do
  [[ -s $out/appstream/usr/share/swcatalog/icons/tavrine/64x64/$id.png ]] ||
    { echo "$0: AppStream made no 64x64 icon for $id" >&2; exit 1; }
done
echo "AppStream composes both components with their icons ($out/appstream)"

echo "lintian on $(basename "$changes"):"
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$changes" | tee "$out/lintian.txt"
echo "lintian: no error, no warning ($(grep -c '^[IP]:' "$out/lintian.txt" || true) info and pedantic tags, in $out/lintian.txt)"
ls -1 "$out"/*.deb "$out"/*.changes "$out"/*.dsc "$out"/*.tar.*

if $check; then
  bash scripts/package-check.sh
fi
