#!/bin/sh
# A fake xdg-open for tests: it opens nothing and only records what it was given, one line per call
# (its arguments separated by tabs), in xdg-open.log beside the link or copy on PATH that ran it.
log="$(dirname "$0")/xdg-open.log"
printf '%s' "$1" >> "$log"
shift
for argument in "$@"; do printf '\t%s' "$argument" >> "$log"; done
printf '\n' >> "$log"
