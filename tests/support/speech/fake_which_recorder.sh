#!/bin/bash
# Test fake for "which", installed as "which" in a test's bin folder: records its arguments in
# ../speech-calls.log beside that folder, then answers like "which" for one name: exit code 0 when an
# executable file of that name is on PATH, else 1. Prints nothing. A file ../which-always-finds makes
# it answer 0 for anything. Uses shell builtins only, so PATH may hold nothing but the bin folder.
here="${0%/*}"
printf '%s\0' which "$@" $'\x1e' >> "$here/../speech-calls.log"
[ -e "$here/../which-always-finds" ] && exit 0
IFS=:
for dir in $PATH; do
  [ -n "$dir" ] && [ -f "$dir/$1" ] && [ -x "$dir/$1" ] && exit 0
done
exit 1
