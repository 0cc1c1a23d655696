#!/bin/sh
# onecopy.sh LIBRARY... -- IMAGE...
# The images of one process (a program and the modules it loads) against the shared libraries they
# link. Fails when an image defines a function or object of its own that a shared library defines
# too, or that another of the images defines: a second copy of that code in the process, with its
# own static data and meta-objects. Inline functions, which every image may keep, are weak symbols
# and are left aside, and so are names of internal linkage (static, anonymous namespaces), which each
# file has its own of.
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
# An image's own C++ definitions: functions, data, read-only data (vtables, type information).
definitions() {
  nm --defined-only "$1" | awk '$2 !~ /^[WwVvUu]$/ && $3 ~ /^_Z/ && $3 !~ /^_ZL|_GLOBAL__N_/ {print $3}' | sort -u
}
for library in $libraries; do
  definitions "$library"
done | sort -u >"$tmp/shared"
[ -s "$tmp/shared" ] || { echo "onecopy.sh: no definitions found in$libraries" >&2; exit 2; }

status=0
twice() { # what: the two lists' common lines
  comm -12 "$2" "$3" >"$tmp/both"
  if [ -s "$tmp/both" ]; then
    echo "FAIL: $1: $(wc -l <"$tmp/both") definitions, such as:"
    head -n 5 "$tmp/both" | c++filt | sed 's/^/    /'
    status=1
  fi
}
n=0
for image in "$@"; do
  n=$((n + 1))
  definitions "$image" >"$tmp/image$n"
  twice "$image has its own copy of the shared libraries' code" "$tmp/shared" "$tmp/image$n"
  m=1
  while [ "$m" -lt "$n" ]; do
    twice "$image and image $m of the process both have a copy of the same code" "$tmp/image$m" "$tmp/image$n"
    m=$((m + 1))
  done
  echo "checked: $image ($(wc -l <"$tmp/image$n") definitions of its own)"
done
exit "$status"
