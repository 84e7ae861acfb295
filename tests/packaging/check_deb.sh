#!/usr/bin/env bash
# Makes the Debian package of the build folder $1 with cpack and checks it as dpkg sees it:
# its control fields, its dependencies (libraries found by dpkg-shlibdeps, Qt's platform
# plugins) and its files, which must be the two programs, the menu entry and its icons, and
# nothing else.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb="$(compgen -G "$out/korvane_*.deb")"
status=0
fail() {
    echo "✕ $*"
    status=1
}

info="$(dpkg-deb --info "$deb")"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = korvane ] || fail "Package : $(field Package)"
[ "$(field Version)" = 0.1.0 ] || fail "Version : $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture : $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "pas de Maintainer"
depends="$(field Depends)"
depends_names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins; do
    grep -qxF "$package" <<<"$depends_names" || fail "dépendance manquante : $package (Depends: $depends)"
done

contents="$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
expected="$(sort <<'LIST'
./usr/bin/korvane
./usr/bin/korvane-merge
./usr/share/applications/ca.korvane.Korvane.desktop
./usr/share/icons/hicolor/256x256/apps/ca.korvane.Korvane.png
./usr/share/icons/hicolor/32x32/apps/ca.korvane.Korvane.png
./usr/share/icons/hicolor/scalable/apps/ca.korvane.Korvane.svg
LIST
)"
if [ "$contents" != "$expected" ]; then
    fail "fichiers du paquet :"
    diff <(echo "$expected") <(echo "$contents") || true
fi

# The programs are stripped, and the menu entry starts the installed window.
dpkg-deb -x "$deb" "$out/root"
for program in korvane korvane-merge; do
    file "$out/root/usr/bin/$program" | grep -q ", stripped" || fail "$program n'est pas dépouillé de ses symboles"
done
desktop="$out/root/usr/share/applications/ca.korvane.Korvane.desktop"
grep -qx "Exec=korvane" "$desktop" || fail "Exec de l'entrée de menu"
grep -qx "Icon=ca.korvane.Korvane" "$desktop" || fail "Icon de l'entrée de menu"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "entrée de menu invalide"
fi

[ $status = 0 ] && echo "$info" | sed -n '/Package:/,$p'
exit $status
