#!/bin/bash
# Test fake for "spd-say", installed as "spd-say" in a test's bin folder: records its arguments in
# ../speech-calls.log beside that folder and speaks nothing. One record is written with one write:
# the program name and each argument ended by a NUL byte, then a record separator (0x1e) and a NUL.
here="${0%/*}"
printf '%s\0' spd-say "$@" $'\x1e' >> "$here/../speech-calls.log"
exit 0
