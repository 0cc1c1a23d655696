#!/bin/sh
# onecopy.sh LIBRARY... -- IMAGE...
# Fails when an image (a program or the record window's module) defines a function or object of its
# own that one of the shared libraries defines too: a second copy of that library's code in the
# process, with its own static data and meta-objects. Inline functions, which every image may keep,
# are weak symbols and are left aside.
set -eu
libraries=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  libraries="$libraries $1"
  shift
done
[ $# -gt 1 ] || { echo "usage: onecopy.sh LIBRARY... -- IMAGE..." >&2; exit 2; }
shift

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The libraries' own definitions: functions, data, read-only data (vtables, type information).
for library in $libraries; do
  nm --defined-only "$library" | awk '$2 ~ /^[TDBR]$/ {print $3}'
done | sort -u >"$tmp/shared"
[ -s "$tmp/shared" ] || { echo "onecopy.sh: no definitions found in$libraries" >&2; exit 2; }

status=0
for image in "$@"; do
  nm --defined-only "$image" | awk '$2 !~ /^[WwVvUu]$/ {print $3}' | sort -u >"$tmp/image"
  comm -12 "$tmp/shared" "$tmp/image" >"$tmp/both"
  if [ -s "$tmp/both" ]; then
    echo "FAIL: $image has its own copy of $(wc -l <"$tmp/both") definitions of the shared libraries, such as:"
    head -n 5 "$tmp/both" | c++filt | sed 's/^/    /'
    status=1
  else
    echo "PASS: $image uses the shared libraries' one copy ($(wc -l <"$tmp/image") definitions of its own)"
  fi
done
exit "$status"
