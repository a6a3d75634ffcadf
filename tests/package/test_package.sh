#!/usr/bin/env bash
# Builds the Debian package from the build tree, lists it, runs lintian on it
# (no error, no warning), unpacks it, runs both programs' --version from it and
# verifies the kiosk's user unit.
# Usage: test_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/velandor_*.deb)
dpkg-deb -c "$deb" | tee "$work/contents"
for path in ./usr/bin/velandor-presenter ./usr/bin/velandor-kiosk \
  ./usr/share/man/man1/velandor-presenter.1.gz ./usr/share/man/man1/velandor-kiosk.1.gz \
  ./usr/share/doc/velandor/copyright ./usr/share/doc/velandor/changelog.gz \
  ./usr/share/applications/velandor-presenter.desktop ./usr/lib/systemd/user/velandor-kiosk.service \
  ./usr/lib/systemd/user/velandor-kiosk-session.target ./usr/bin/velandor-kiosk-session \
  ./usr/share/man/man1/velandor-kiosk-session.1.gz \
  ./usr/share/man/de/man1/velandor-presenter.1.gz ./usr/share/man/de/man1/velandor-kiosk.1.gz \
  ./usr/share/man/de/man1/velandor-kiosk-session.1.gz \
  ./usr/share/locale/de/LC_MESSAGES/velandor.mo ./usr/share/locale/en/LC_MESSAGES/velandor.mo \
  ./etc/xdg/autostart/velandor-kiosk-session.desktop; do
  grep -q " $path\$" "$work/contents" || { echo "missing from the package: $path"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q libmpv || { echo "no library dependencies found"; exit 1; }
# What a Debian maintainer would be told to fix: any error or warning fails.
lintian_ok=1
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || lintian_ok=0
grep -v 'root privileges' "$work/lintian.log" || true
[ "$lintian_ok" = 1 ] || { echo "lintian: errors or warnings above"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
file "$work/root/usr/bin/velandor-presenter" "$work/root/usr/bin/velandor-kiosk" | tee "$work/file.log"
[ "$(grep -c ', stripped$' "$work/file.log")" = 2 ] || { echo "the programs are not stripped"; exit 1; }
for app in presenter kiosk; do
  out=$(DISPLAY=:4711 "$work/root/usr/bin/velandor-$app" --version)
  [ "$out" = "velandor-$app $(dpkg-deb -f "$deb" Version)" ] || { echo "--version: $out"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/velandor-presenter.desktop" \
    "$work/root/etc/xdg/autostart/velandor-kiosk-session.desktop"
fi
if command -v systemd-analyze >/dev/null; then
  # The unit names /usr/bin/velandor-kiosk: verify it against the unpacked tree.
  # Verified as a system unit: the user manager needs a session's runtime folder.
  sed "s|/usr/bin/velandor-kiosk|$work/root/usr/bin/velandor-kiosk|" \
    "$work/root/usr/lib/systemd/user/velandor-kiosk.service" >"$work/velandor-kiosk.service"
  MANPATH=$work/root/usr/share/man systemd-analyze verify "$work/velandor-kiosk.service"
fi
echo "package ok: $(basename "$deb")"
