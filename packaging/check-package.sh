#!/usr/bin/env bash
# check-package.sh <build-dir> <trusted keyring path> <check tool>: installs the built tree into a
# scratch folder and checks what a desktop installs (desktop-file-validate, appstreamcli validate),
# then makes the .deb with CPack, with a throwaway signer key as the trusted keyring, and checks it:
# lintian (errors and warnings fail), its fields, the keyring's place, owner and mode; signed by that
# key with sign-deb.sh it is accepted by Debian's debsig-verify and, with the package's own files
# bound over the system's in a mount namespace of this script, by the shell's check, which refuses a
# copy signed by another key. Nothing is installed on the machine.
set -euo pipefail
build=$(cd "$1" && pwd)
trusted_path=$2
check_tool=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
cleanup() {
  for home in "$scratch"/gnupg-*; do [ -d "$home" ] && GNUPGHOME="$home" gpgconf --kill all 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
id=io.kevra.desktop.quorvellin
for f in usr/bin/kevra-desktop-shell usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/32x32/apps/$id.png usr/share/icons/hicolor/128x128/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png usr/share/icons/hicolor/512x512/apps/$id.png \
         usr/share/man/man1/kevra-desktop-shell.1.gz; do
  [ -f "$scratch/root/$f" ] || { echo "not installed: /$f"; exit 1; }
done
# A build without a signer key installs no keyring (and so refuses every installer).
if ! grep -q '^KEVRA_INSTALLER_SIGNER_KEY:FILEPATH=.' "$build/CMakeCache.txt" && [ -e "$scratch/root$trusted_path" ]; then
  echo "a keyring was installed without a signer key"; exit 1
fi
desktop-file-validate "$scratch/root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --explain "$scratch/root/usr/share/metainfo/$id.metainfo.xml"

# Two throwaway keys: the signer whose public key the package carries, and another one.
new_key() {  # new_key <name>: a GnuPG home "$scratch/gnupg-<name>" with one signing key; prints its id
  local home="$scratch/gnupg-$1"
  mkdir -m 700 "$home"
  GNUPGHOME="$home" gpg --batch --quiet --pinentry-mode loopback --passphrase '' \
    --quick-gen-key "Kevra package check $1 <$1@example.invalid>" ed25519 sign never 2>/dev/null
  GNUPGHOME="$home" gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "sec" { print $5; exit }'
}
signer=$(new_key signer)
other=$(new_key other)
GNUPGHOME="$scratch/gnupg-signer" gpg --batch --armor --export "$signer" > "$scratch/signer.asc"
GNUPGHOME="$scratch/gnupg-signer" gpg --batch --export "$signer" > "$scratch/signer.gpg"

# The keyring part of the build made from the signer's key, armored and binary: the same keyring.
make_keyring() {  # make_keyring <key file> <build folder>
  cmake -S "$here/keyring" -B "$2" "-DKEVRA_INSTALLER_KEYRING=$trusted_path" "-DKEVRA_INSTALLER_SIGNER_KEY=$1" >/dev/null
  cmake --build "$2" >/dev/null
}
make_keyring "$scratch/signer.asc" "$scratch/keyring-armored"
make_keyring "$scratch/signer.gpg" "$scratch/keyring-binary"
cmp "$scratch/keyring-armored/installer-keyring.gpg" "$scratch/signer.gpg"
cmp "$scratch/keyring-binary/installer-keyring.gpg" "$scratch/signer.gpg"

# The package: the build's own files (its keyring component left out, should it have a key of its
# own) and the keyring made from the signer's key.
(cd "$build" && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX="$scratch/package" \
  -D CPACK_PACKAGE_DIRECTORY="$scratch/cpack" \
  -D "CPACK_INSTALL_CMAKE_PROJECTS=$build;kevra_desktop_shell;Unspecified;/;$scratch/keyring-armored;kevra_installer_keyring;keyring;/" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends
for recommended in xdg-utils speech-dispatcher fonts-noto-color-emoji; do
  dpkg-deb --field "$deb" Recommends | tr -d ' ' | tr ',' '\n' | grep -qx "$recommended" ||
    { echo "not recommended: $recommended"; exit 1; }
done
# lintian as root needs its own permission.
lintian --allow-root --fail-on error,warning --tag-display-limit 0 "$deb"

listed=$(dpkg-deb --contents "$deb" | awk -v p=".$trusted_path" '$6 == p { print $1, $2 }')
[ "$listed" = "-rw-r--r-- root/root" ] || { echo "keyring in the package: '$listed'"; exit 1; }
dpkg-deb -x "$deb" "$scratch/installed"
installed_keyring="$scratch/installed$trusted_path"
[ "$(stat -c '%u:%g %a' "$installed_keyring")" = "0:0 644" ] ||
  { echo "keyring unpacked as $(stat -c '%u:%g %a' "$installed_keyring")"; exit 1; }
cmp "$installed_keyring" "$scratch/signer.gpg"

cp "$deb" "$scratch/signed.deb"
"$here/sign-deb.sh" "$scratch/signed.deb" "$signer" "$scratch/gnupg-signer"
cp "$deb" "$scratch/signed-by-other.deb"
"$here/sign-deb.sh" "$scratch/signed-by-other.deb" "$other" "$scratch/gnupg-other"

mkdir -p "$scratch/debsig/policies/$signer" "$scratch/debsig/keyrings/$signer"
cp "$installed_keyring" "$scratch/debsig/keyrings/$signer/trusted.gpg"
rule="<Required Type=\"origin\" File=\"trusted.gpg\" id=\"$signer\"/>"
cat > "$scratch/debsig/policies/$signer/kevra.pol" <<POLICY
<?xml version="1.0"?>
<!DOCTYPE Policy SYSTEM "https://www.debian.org/debsig/1.0/policy.dtd">
<Policy xmlns="https://www.debian.org/debsig/1.0/">
  <Origin Name="Kevra package check" id="$signer" Description="throwaway key"/>
  <Selection>$rule</Selection>
  <Verification MinOptional="0">$rule</Verification>
</Policy>
POLICY
debsig-verify --policies-dir "$scratch/debsig/policies" --keyrings-dir "$scratch/debsig/keyrings" "$scratch/signed.deb"

# The shell's check where the unpacked package's keyring folder stands over the system's, in a mount
# namespace of its own (unshare makes its mounts private).
folder=$(dirname "$trusted_path")
answers=$(unshare --mount -- sh -c '
  mount --bind "$1" "$2" || exit 1; "$3" "$4"; "$3" "$5"; true' check \
  "$scratch/installed$folder" "$folder" "$check_tool" "$scratch/signed.deb" "$scratch/signed-by-other.deb")
expected="accepted
installer signature check failed: no trusted signature"
[ "$answers" = "$expected" ] || { printf 'the check answered:\n%s\nexpected:\n%s\n' "$answers" "$expected"; exit 1; }
echo "package checks passed"
