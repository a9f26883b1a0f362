#!/bin/sh
# Installs the build into a fresh prefix and checks what lands there: exactly the program, its
# desktop entry, metainfo, icons and compressed man page, each one valid; no test program, no
# backend.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/quorvane
share/applications/quorvane.desktop
share/doc/quorvane/changelog.gz
share/doc/quorvane/copyright
share/icons/hicolor/128x128/apps/quorvane.png
share/icons/hicolor/16x16/apps/quorvane.png
share/icons/hicolor/22x22/apps/quorvane.png
share/icons/hicolor/24x24/apps/quorvane.png
share/icons/hicolor/256x256/apps/quorvane.png
share/icons/hicolor/32x32/apps/quorvane.png
share/icons/hicolor/48x48/apps/quorvane.png
share/icons/hicolor/512x512/apps/quorvane.png
share/icons/hicolor/64x64/apps/quorvane.png
share/icons/hicolor/scalable/apps/quorvane.svg
share/man/man1/quorvane.1.gz
share/metainfo/org.quorvane.Quorvane.metainfo.xml"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  echo "installed files differ from the expected ones:" >&2
  printf '%s\n' "$expected" >"$prefix.expected"
  printf '%s\n' "$installed" | diff "$prefix.expected" - >&2 || true
  rm -f "$prefix.expected"
  exit 1
fi
[ -x "$prefix/bin/quorvane" ] || { echo "the program is not executable" >&2; exit 1; }

entry="$prefix/share/applications/quorvane.desktop"
"$(dirname "$0")/validate-desktop-entry" "$entry"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/org.quorvane.Quorvane.metainfo.xml"
# The entry starts the installed program by name with the link, and names the icons installed.
for line in "Exec=quorvane %u" "Icon=quorvane" "MimeType=x-scheme-handler/ozmira;" "StartupWMClass=quorvane" \
  "SingleMainWindow=true"; do
  grep -qxF "$line" "$entry" || { echo "the desktop entry lacks \"$line\"" >&2; exit 1; }
done
[ "$(grep -c '^\[Desktop Entry\]' "$entry")" -eq 1 ] || { echo "more than one main entry" >&2; exit 1; }

# Each picture is as large as its folder says, with an alpha channel.
/usr/bin/python3 - "$prefix/share/icons/hicolor" <<'PY'
import os, sys
from PIL import Image
root = sys.argv[1]
for folder in sorted(os.listdir(root)):
    if folder == "scalable":
        continue
    side = int(folder.split("x")[0])
    im = Image.open(os.path.join(root, folder, "apps", "quorvane.png"))
    assert im.size == (side, side) and im.mode == "RGBA", (folder, im.size, im.mode)
    assert im.getpixel((0, 0))[3] == 0, (folder, "the corner is not transparent")
PY
# The man page as Debian's package checker reads it: gzip at its most compression with neither
# name nor time in the header (1f 8b, deflate, no flags, time 0, "max compression"), so the same
# page makes the same bytes; not executable; a whatis line the man database takes; nothing for
# man to warn about.
page="$prefix/share/man/man1/quorvane.1.gz"
header=$(od -An -tx1 -N9 "$page" | tr -d ' \n')
[ "$header" = 1f8b08000000000002 ] || { echo "the man page's gzip header is $header" >&2; exit 1; }
[ ! -x "$page" ] || { echo "the man page is executable" >&2; exit 1; }
LC_ALL=C.UTF-8 lexgrog "$page" >/dev/null
warnings=$(cd "$prefix/share/man" && LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=120 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man warns about the man page: $warnings" >&2; exit 1; }
# The changelog made from NEWS, compressed the same way, reads as Debian's tools read one, and its
# newest entry is the version the program says.
changelog="$prefix/share/doc/quorvane/changelog.gz"
header=$(od -An -tx1 -N9 "$changelog" | tr -d ' \n')
[ "$header" = 1f8b08000000000002 ] || { echo "the changelog's gzip header is $header" >&2; exit 1; }
gzip -dc "$changelog" >"$prefix/changelog.txt"
newest=$(dpkg-parsechangelog -l "$prefix/changelog.txt" -S Version)
said=$("$prefix/bin/quorvane" --version)
[ "$said" = "Quorvane $newest" ] || { echo "the changelog's newest entry is $newest, the program says \"$said\"" >&2; exit 1; }
echo "installed tree OK"
