#!/usr/bin/env bash
# check-package.sh <build-dir>: installs the built tree into a scratch folder and checks what a
# desktop installs (desktop-file-validate, appstreamcli validate), then makes the .deb with CPack and
# runs lintian on it; any error fails.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
id=io.kevra.desktop.quorvellin
for f in usr/bin/kevra-desktop-shell usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/32x32/apps/$id.png usr/share/icons/hicolor/128x128/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png usr/share/icons/hicolor/512x512/apps/$id.png; do
  [ -f "$scratch/root/$f" ] || { echo "not installed: /$f"; exit 1; }
done
desktop-file-validate "$scratch/root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --explain "$scratch/root/usr/share/metainfo/$id.metainfo.xml"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/packages/*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends
# lintian as root needs its own permission; errors fail, warnings are printed.
lintian --allow-root --fail-on error --tag-display-limit 0 "$deb"
echo "package checks: 1 passed, 0 failed"
