#!/usr/bin/env bash
# Every option a program's --help lists has an entry of its own in its man page
# (a .B, .BI or .BR line that names it), and every option entry of the man
# page is one --help lists: the page and the program agree.
# Usage: test_man_pages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
status=0
for app in presenter kiosk; do
  page=$source/packaging/velandor-$app.1
  # "  --name ..." lines of the usage; the man page escapes each '-' as '\-'.
  mapfile -t listed < <("$build/apps/$app" --help | sed -nE 's/^  --([a-z0-9-]+).*/\1/p')
  [ ${#listed[@]} -ge 1 ] || { echo "$app --help lists no option" >&2; exit 1; }
  mapfile -t entries < <(grep -E '^\.B[IR]? ' "$page" | grep -oE '\\-\\-[a-z0-9\\-]*[a-z0-9]' |
    sed 's/\\-/-/g; s/^--//' | sort -u)
  for name in "${listed[@]}"; do
    printf '%s\n' "${entries[@]}" | grep -qxF -- "$name" ||
      { echo "velandor-$app.1 has no entry for --$name" >&2; status=1; }
  done
  for name in "${entries[@]}"; do
    printf '%s\n' "${listed[@]}" | grep -qxF -- "$name" ||
      { echo "velandor-$app.1 names --$name, which $app --help does not list" >&2; status=1; }
  done
  echo "velandor-$app.1: ${#listed[@]} options of --help, each with its entry"
done
exit $status
