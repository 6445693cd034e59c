#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Non-interactive and idempotent:
# packages already present are skipped, so a second run costs one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev glib-networking
  libicu-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libsimdjson-dev libsecret-1-dev
  libbrotli-dev brotli libgpgme-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox wmctrl dbus dbus-x11 gnome-keyring libsecret-tools
  openssl ca-certificates iproute2 util-linux procps psmisc
  python3 e2fsprogs
  gnupg gpg-agent debsigs debsig-verify dpkg-dev binutils file
  lintian desktop-file-utils appstream
  fonts-dejavu-core fonts-noto-color-emoji
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
