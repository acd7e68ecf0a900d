#!/usr/bin/env bash
# The installation stands on its own: install the build into a fresh prefix,
# move that prefix elsewhere (so no path of the build tree or of the first
# prefix can serve), check the desktop data there, and walk through the demo
# with the installed program.
# usage: installed_demo_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-installed-XXXXXX")
fail() { echo "FAILED: $*" >&2; echo "kept for a look: $work" >&2; exit 1; }

DESTDIR="" cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
prefix=$work/moved

id=example.tavrine.Tavrine
for file in bin/tavrine bin/tavrine-demo lib/tavrine/libtavrine-web-process-extension.so \
            share/tavrine/site/app/app/index.html share/tavrine/site/app/api/app/ipa \
            share/tavrine/site/media/posters/moon-blade.svg \
            share/applications/$id.desktop share/applications/$id.Demo.desktop \
            share/metainfo/$id.metainfo.xml share/metainfo/$id.Demo.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg; do
  [[ -e $prefix/$file ]] || fail "the installation has no $file"
done
# A program whose code or data carried a path of the build tree would lean on
# it (debugging information names it too, harmlessly: it is stripped first).
for program in "$prefix"/bin/* "$prefix"/lib/tavrine/*; do
  objcopy --strip-debug "$program" "$work/stripped"
  ! grep -qF "$build" "$work/stripped" || fail "$program names the build tree $build"
done
rm -f "$work/stripped"

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "a desktop file is not valid"
for desktop in "$prefix"/share/applications/*.desktop; do
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [[ -x $prefix/bin/$exec_name ]] || fail "$desktop starts $exec_name, which is not installed"
done
if command -v appstreamcli >/dev/null; then
  for metainfo in "$prefix"/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo" || fail "the AppStream metainfo $metainfo is not valid"
  done
fi

bash "$source/scripts/walkthrough.sh" "$prefix/bin/tavrine-demo" "$work/walkthrough" ||
  fail "the installed demo's walkthrough"
for shot in 1-update-alert 2-demo-page 3-save-toast 4-immersive 5-offline-alert; do
  [[ -s $work/walkthrough/$shot.png ]] || fail "no screenshot $shot.png"
done
rm -rf "$work"
