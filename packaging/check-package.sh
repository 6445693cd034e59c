#!/usr/bin/env bash
# check-package.sh <build-dir>: installs the built tree into a scratch folder and checks what a
# desktop installs (desktop-file-validate, appstreamcli validate), then makes the .deb with CPack,
# runs lintian on it (errors fail), signs a copy with sign-deb.sh and a throwaway key and has Debian's
# debsig-verify accept it under a policy for that key.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'GNUPGHOME="$scratch/gnupg" gpgconf --kill all 2>/dev/null || true; rm -rf "$scratch"' EXIT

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

export GNUPGHOME="$scratch/gnupg"
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --pinentry-mode loopback --passphrase '' \
  --quick-gen-key "Kevra package check <check@example.invalid>" ed25519 sign never 2>/dev/null
keyid=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "sec" { print $5; exit }')
cp "$deb" "$scratch/signed.deb"
"$(dirname "$0")/sign-deb.sh" "$scratch/signed.deb" "$keyid"
mkdir -p "$scratch/debsig/policies/$keyid" "$scratch/debsig/keyrings/$keyid"
gpg --batch --export "$keyid" > "$scratch/debsig/keyrings/$keyid/trusted.gpg"
rule="<Required Type=\"origin\" File=\"trusted.gpg\" id=\"$keyid\"/>"
cat > "$scratch/debsig/policies/$keyid/kevra.pol" <<POLICY
<?xml version="1.0"?>
<!DOCTYPE Policy SYSTEM "https://www.debian.org/debsig/1.0/policy.dtd">
<Policy xmlns="https://www.debian.org/debsig/1.0/">
  <Origin Name="Kevra package check" id="$keyid" Description="throwaway key"/>
  <Selection>$rule</Selection>
  <Verification MinOptional="0">$rule</Verification>
</Policy>
POLICY
debsig-verify --policies-dir "$scratch/debsig/policies" --keyrings-dir "$scratch/debsig/keyrings" "$scratch/signed.deb"
gpgconf --kill all
echo "package checks passed"
