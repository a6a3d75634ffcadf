#!/usr/bin/env bash
# Every option a program's --help lists has an entry of its own in its man page
# (a .B, .BI or .BR line that names it), and every option entry of the man
# page is one --help lists: the page and the program agree, in English and in German.
# Usage: test_man_pages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
status=0
# The English page against the English --help, the German page (de/) against the German one.
for language in en de; do
for app in presenter kiosk; do
  page=$source/packaging/velandor-$app.1
  locale=en_US.UTF-8
  if [ "$language" = de ]; then
    page=$source/packaging/de/velandor-$app.1
    locale=de_DE.UTF-8
  fi
  # "  --name ..." lines of the usage; the man page escapes each '-' as '\-'.
  mapfile -t listed < <(LC_ALL= LC_MESSAGES= LANGUAGE= LANG=$locale "$build/apps/$app" --help |
    sed -nE 's/^  --([a-z0-9-]+).*/\1/p')
  [ ${#listed[@]} -ge 1 ] || { echo "$app --help lists no option" >&2; exit 1; }
  mapfile -t entries < <(grep -E '^\.B[IR]? ' "$page" | grep -oE '\\-\\-[a-z0-9\\-]*[a-z0-9]' |
    sed 's/\\-/-/g; s/^--//' | sort -u)
  for name in "${listed[@]}"; do
    printf '%s\n' "${entries[@]}" | grep -qxF -- "$name" ||
      { echo "$page has no entry for --$name" >&2; status=1; }
  done
  for name in "${entries[@]}"; do
    printf '%s\n' "${listed[@]}" | grep -qxF -- "$name" ||
      { echo "$page names --$name, which $app --help ($language) does not list" >&2; status=1; }
  done
  echo "${page#"$source"/packaging/}: ${#listed[@]} options of --help ($language), each with its entry"
done
done
exit $status
