#!/usr/bin/env bash
# make-deb.sh <folder> <version> <output folder>: makes ostrevan_<version>_amd64.deb with
# Debian's own tools from the folder of the Linux archive (its stripped programs and libraries,
# help document, read-me, desktop entry, icon, launcher, manual page and completion):
#   /usr/lib/ostrevan/          the programs, the seven libraries and the launcher, which the
#                               programs find beside themselves (RUNPATH $ORIGIN, the folder
#                               of the executable); the help document by its bare name too
#   /usr/bin/ostrevan           the launcher: the program started in its own folder
#   /usr/bin/ostrevan-cli
#   /usr/share/...              desktop entry, hicolor icon, manual page, bash completion,
#                               help document, CTIMNE.TXT, copyright and changelog
# dpkg-shlibdeps finds the packages the programs need. The settings are each user's own
# (~/.config/ostrevan/): the program's folder is read-only to the users.
set -euo pipefail
export LC_ALL=C.UTF-8
folder=$(cd "$1" && pwd)
version=$2
out=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
deb=$out/ostrevan_${version}_amd64.deb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
lib=$root/usr/lib/ostrevan
share=$root/usr/share
doc=$share/doc/ostrevan
umask 022
install -d "$root/DEBIAN" "$root/usr/bin" "$lib" "$doc" "$share/ostrevan" "$share/applications" \
    "$share/icons/hicolor/256x256/apps" "$share/man/man1" "$share/bash-completion/completions"

programs=(Ostrevan ostrevan-cli ostrevan-emulator)
libraries=(KXDCOM.DLL KXD204.DLL KXD310.DLL KXD320.DLL KXD330.DLL KXDMCOM.DLL KXD340Q.DLL)
for file in "${programs[@]}" ostrevan.sh; do
    install -m 755 "$folder/$file" "$lib/$file"
done
for file in "${libraries[@]}"; do
    install -m 644 "$folder/$file" "$lib/$file"
done
ln -s ../lib/ostrevan/ostrevan.sh "$root/usr/bin/ostrevan"
ln -s ../lib/ostrevan/ostrevan-cli "$root/usr/bin/ostrevan-cli"

# The help document is data the program opens, so it lies in /usr/share/ostrevan (a system
# may leave /usr/share/doc out); the program's folder and the documentation link to it.
install -m 644 "$folder/Ostrevan_Napoveda.pdf" "$share/ostrevan/Ostrevan_Napoveda.pdf"
ln -s ../../share/ostrevan/Ostrevan_Napoveda.pdf "$lib/Ostrevan_Napoveda.pdf"
ln -s ../../ostrevan/Ostrevan_Napoveda.pdf "$doc/Ostrevan_Napoveda.pdf"
install -m 644 "$folder/CTIMNE.TXT" "$doc/CTIMNE.TXT"

# The menu entry starts the command; Path gives the same start folder as the command does.
sed -e 's|^Exec=.*|Exec=ostrevan|' -e '/^Exec=/a Path=/usr/lib/ostrevan' \
    "$folder/ostrevan.desktop" >"$share/applications/ostrevan.desktop"
chmod 644 "$share/applications/ostrevan.desktop"
install -m 644 "$folder/ostrevan.png" "$share/icons/hicolor/256x256/apps/ostrevan.png"
gzip -9n <"$folder/ostrevan-cli.1" >"$share/man/man1/ostrevan-cli.1.gz"
{
    echo ".TH OSTREVAN 1 \"\" \"Ostrevan $version\" \"Ostrevan\""
    echo ".SH JMÉNO"
    echo "ostrevan \\- nastavení a zkoušení modulů QV-815A / QV-817A v oknech"
    echo ".SH POUŽITÍ"
    echo ".B ostrevan"
    echo ".SH POPIS"
    echo "Spustí program Ostrevan s jeho složkou /usr/lib/ostrevan jako aktuální složkou,"
    echo "jako to dělá položka nabídky aplikací, takže Nápověda najde svůj dokument."
    echo ".SH SOUBORY"
    echo "Nastavení ukládá program do ~/.config/ostrevan/Ostrevan.ini (nebo"
    echo '$XDG_CONFIG_HOME/ostrevan/); zařízení COM portů čte z KXDPORTS.INI tamtéž.'
    echo ".SH VIZ TÉŽ"
    echo ".BR ostrevan\\-cli (1),"
    echo "/usr/share/doc/ostrevan/CTIMNE.TXT"
} | gzip -9n >"$share/man/man1/ostrevan.1.gz"
install -m 644 "$folder/ostrevan-cli.bash-completion" \
    "$share/bash-completion/completions/ostrevan-cli"

# The copyright file: ours, then those of the libraries compiled into ostrevan-cli.
{
    cat "$here/copyright"
    for package in libcli11-dev nlohmann-json3-dev; do
        printf '\n%s\n\n' "-- $package --"
        cat "/usr/share/doc/$package/copyright"
    done
} >"$doc/copyright"
chmod 644 "$doc/copyright"
date=$(date -R -u -d "@${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}")
{
    echo "ostrevan ($version) stable; urgency=medium"
    echo
    echo "  * Ostrevan $version."
    echo
    echo " -- Ostrevan developers <ostrevan@example.com>  $date"
} | gzip -9n >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"

# dpkg-shlibdeps works in a source tree: it needs debian/control, and nothing else of one.
mkdir -p "$work/debian"
printf 'Source: ostrevan\n\nPackage: ostrevan\nArchitecture: amd64\n' >"$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O \
    "${programs[@]/#/root/usr/lib/ostrevan/}" "${libraries[@]/#/root/usr/lib/ostrevan/}" |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<EOF
Package: ostrevan
Version: $version
Architecture: amd64
Maintainer: Ostrevan developers <ostrevan@example.com>
Installed-Size: $installed_size
Depends: $shlibs, qt6-qpa-plugins
Section: electronics
Priority: optional
Homepage: https://example.com/ostrevan
Description: setting up and testing QV-815A / QV-817A modules
 Ostrevan connects to a QV-815A or QV-817A digital-output module through a
 serial port (Torlink-2 or Modbus RTU), reads and writes its communication
 settings and output configuration, restarts it, drives its 32 outputs and
 watches its status register, in windows (Ostrevan) or from a terminal
 (ostrevan-cli). A module emulator (ostrevan-emulator) allows trying it
 without hardware.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
