#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
if [ "$(id -u)" -ne 0 ] && [ ${#missing[@]} -gt 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "run this command once as root (or install sudo) so they can be installed" >&2
    exit 1
  fi
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The tests run the programs in German and in English: those two locales,
# generated where the machine lacks them (a fresh Debian has only C.UTF-8).
for name in de_DE en_US; do
  locale -a | grep -qixE "$name\.utf-?8" && continue
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null || { echo "locale $name.UTF-8 missing: run this as root" >&2; exit 1; }
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "generating the locale $name.UTF-8"
  $sudo localedef -i "$name" -c -f UTF-8 "$name.UTF-8"
done
