#!/bin/sh
# onecopy.sh LIBRARY... -- IMAGE...
# The images of one process (a program and the modules it loads) against the shared libraries they
# link. Fails when an image defines a function or object of its own that a shared library defines
# too, or that another of the images defines: a second copy of that code in the process, with its
# own static data and meta-objects. A copy is found by name: a definition of global binding in one
# image, defined in the other too, as a global or a local symbol (a module built with hidden
# visibility keeps a static library's code as local symbols). Inline functions, which every image may
# keep, are weak symbols and are left aside, and so are names of internal linkage (static, anonymous
# namespaces), which are never global.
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
# An image's C++ definitions (functions, data, read-only data such as vtables and type information)
# whose nm type matches the pattern: all of them, or those of global binding.
all='^[TtDdBbRr]$'
global='^[TDBR]$'
definitions() {
  nm --defined-only "$1" | awk -v types="$2" '$2 ~ types && $3 ~ /^_Z/ {print $3}' | sort -u
}
for library in $libraries; do
  definitions "$library" "$global"
done | sort -u >"$tmp/shared"
[ -s "$tmp/shared" ] || { echo "onecopy.sh: no definitions found in$libraries" >&2; exit 2; }

status=0
# report WHAT FILE: fails with a few of the names in FILE, if it has any.
report() {
  if [ -s "$2" ]; then
    echo "FAIL: $1: $(wc -l <"$2") definitions, such as:"
    head -n 5 "$2" | c++filt | sed 's/^/    /'
    status=1
  fi
}
n=0
for image in "$@"; do
  n=$((n + 1))
  definitions "$image" "$all" >"$tmp/all$n"
  definitions "$image" "$global" >"$tmp/global$n"
  comm -12 "$tmp/shared" "$tmp/all$n" >"$tmp/both"
  report "$image has its own copy of the shared libraries' code" "$tmp/both"
  m=1
  while [ "$m" -lt "$n" ]; do
    { comm -12 "$tmp/global$m" "$tmp/all$n"; comm -12 "$tmp/all$m" "$tmp/global$n"; } | sort -u >"$tmp/both"
    report "$image and $(sed -n "${m}p" "$tmp/images") both have a copy of the same code" "$tmp/both"
    m=$((m + 1))
  done
  echo "$image" >>"$tmp/images"
  echo "checked: $image ($(wc -l <"$tmp/all$n") definitions of its own)"
done
exit "$status"
