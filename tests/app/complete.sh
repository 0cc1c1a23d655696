#!/bin/sh
# complete.sh SOURCE_DIR
# The English catalogue is complete: brought up to date with the texts of the code (on a copy, as
# scripts/update-translations does it), it has no text without a translation, and no translation
# that is empty.
set -eu
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$root/translations/vt28c71_en.ts" "$tmp/vt28c71_en.ts"
"$root/scripts/update-translations" "$tmp/vt28c71_en.ts"
status=0
# lupdate marks a new or changed text unfinished; the messages are listed with their context.
if grep -q 'type="unfinished"' "$tmp/vt28c71_en.ts"; then
  echo "FAIL: texts without an English translation (fill them in translations/vt28c71_en.ts):"
  awk '/<name>/ {gsub(/ *<\/?name>/, ""); context = $0}
       /<source>/ {source = $0}
       /type="unfinished"/ {gsub(/ *<\/?source>/, "", source); print "    " context ": " source}' \
    "$tmp/vt28c71_en.ts"
  status=1
fi
if grep -Eq '<translation>\s*</translation>|<numerusform>\s*</numerusform>' "$tmp/vt28c71_en.ts"; then
  echo "FAIL: empty translations in translations/vt28c71_en.ts"
  status=1
fi
if ! cmp -s "$root/translations/vt28c71_en.ts" "$tmp/vt28c71_en.ts"; then
  echo "FAIL: translations/vt28c71_en.ts is not up to date with the code: run scripts/update-translations"
  diff -u "$root/translations/vt28c71_en.ts" "$tmp/vt28c71_en.ts" | head -n 40
  status=1
fi
[ $status -ne 0 ] || echo "PASS: every text of the windows has its English"
exit $status
