#!/bin/sh
# searchpath.sh PROGRAM -- IMAGE...
# The installed files as built: each image's run-time search path names only folders relative to the
# image itself ($ORIGIN), with no empty entry (which the loader takes for the working folder), and
# PROGRAM started from a folder that holds a library of the same name as one it needs loads the right
# one, not that.
set -eu
[ $# -gt 2 ] && [ "$2" = "--" ] || { echo "usage: searchpath.sh PROGRAM -- IMAGE..." >&2; exit 2; }
program=$(readlink -f "$1")
shift 2

failed=0
for image in "$@"; do
  path=$(readelf -d "$image" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]$/\1/p')
  case ":$path:" in
    *::*)
      echo "FAIL: $image: the search path \"$path\" has an empty entry (the working folder)"
      failed=1 ;;
  esac
  for entry in $(echo "$path" | tr ':' ' '); do
    case "$entry" in
      '$ORIGIN'*) ;;
      *) echo "FAIL: $image: the search path names $entry, not a folder relative to the file"; failed=1 ;;
    esac
  done
done

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
  echo "not a library" >"$planted/$library"
done
if ! (cd "$planted" && "$program" --version >/dev/null 2>"$planted/errors"); then
  echo "FAIL: $program started in a folder of planted libraries: $(cat "$planted/errors")"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "PASS: $# images, $program started among planted libraries"
exit "$failed"
