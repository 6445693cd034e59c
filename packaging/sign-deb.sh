#!/usr/bin/env bash
# sign-deb.sh <package.deb> <key id or fingerprint> [gnupg home]: adds a debsigs origin signature
# ("_gpgorigin", a detached OpenPGP signature over debian-binary, control.tar.* and data.tar.*) made
# with the given secret key. The GnuPG home is the user's own unless one is given.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <package.deb> <key id or fingerprint> [gnupg home]" >&2
  exit 2
fi
deb=$1
key=$2
if [ $# -eq 3 ]; then export GNUPGHOME=$3; fi
if ar t "$deb" | grep -q '^_gpgorigin$'; then
  debsigs --delete=origin "$deb"   # a new signature replaces the old one: only one may be there
fi
debsigs --sign=origin --default-key="$key" "$deb"
ar t "$deb" | grep -q '^_gpgorigin$'
