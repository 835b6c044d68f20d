#!/usr/bin/env bash
# The Debian package of scripts/package, installed for everyone as apt installs it and used by
# an ordinary user: lintian finds no error in it and desktop-file-validate none in its menu
# entry; installed with apt-get; as the user, ostrevan-cli --help, man ostrevan-cli,
# ostrevan-cli identify against the build's emulator on a pty named in the user's own
# KXDPORTS.INI, and ports naming that file; the program on a virtual X screen shows its main
# window started in its own folder, saves its settings on "Konec" into the user's folder (the
# program's folder is read-only to the user) and ends. Then the package is purged, and nothing
# of it may be left outside the user's folder. Needs root (it installs and makes a user).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
package=$root/build/package
# shellcheck source=tests/package/checks.sh
source "$root/tests/package/checks.sh"

[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh installs a package and makes a user: run it as root" >&2; exit 1; }
deb=$(echo "$package"/ostrevan_*_amd64.deb)
[ -f "$deb" ] || { echo "no ostrevan_*_amd64.deb in $package: run scripts/package" >&2; exit 1; }
emulator=$root/build/release/bin/ostrevan-emulator
[ -x "$emulator" ] || { echo "no $emulator: run scripts/package" >&2; exit 1; }

echo "Package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
echo "lintian:"
sed 's/^/  /' "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then
    fail "lintian reports errors"
fi
dpkg-deb -x "$deb" "$work/contents"
desktop-file-validate "$work/contents/usr/share/applications/ostrevan.desktop" >"$work/desktop.txt" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/desktop.txt")"
[ ! -s "$work/desktop.txt" ] || fail "desktop-file-validate: $(cat "$work/desktop.txt")"
# What the package puts on the system, the folders it shares with others left out.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -vxE '/|/usr|/usr/(bin|lib|share)|/usr/share/(doc|applications|icons|icons/hicolor|icons/hicolor/256x256|icons/hicolor/256x256/apps|man|man/man1|bash-completion|bash-completion/completions)' \
    >"$work/paths.txt"

export DEBIAN_FRONTEND=noninteractive
installed() {
    dpkg-query -W -f='${Status}' ostrevan 2>/dev/null | grep -q 'install ok installed'
}
if installed; then
    apt-get purge -y -qq ostrevan >/dev/null
fi
(cd "$package" && apt-get install -y -qq "./$(basename "$deb")" >"$work/install.txt" 2>&1) ||
    fail "apt-get install: $(tail -20 "$work/install.txt")"

# An ordinary user of our own, with nothing of an earlier run.
user=ostrevan-zkouska
if id -u "$user" >/dev/null 2>&1; then
    # What an interrupted earlier run of this check left running as that user.
    for pid in $(ps -u "$user" -o pid=); do
        kill "$pid" 2>/dev/null || true
    done
    sleep 1
    userdel -r "$user" 2>/dev/null || true
fi
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
finish_deb_checks() {
    finish_checks
    userdel -r "$user" 2>/dev/null || true
}
trap finish_deb_checks EXIT
# setpriv and env replace themselves with the command, so a background one's $! is the
# command's own process, which the end of the checks stops.
as_user() {
    setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups -- \
        env -i HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin "$@"
}
as_user_in_background() {
    setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups -- \
        env -i HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin "$@" &
    background_pids+=("$!")
}

as_user ostrevan-cli --help >"$work/help.txt" 2>&1 || fail "ostrevan-cli --help: $(cat "$work/help.txt")"
grep -q "^Použití: ostrevan-cli" "$work/help.txt" || fail "ostrevan-cli --help: $(head -3 "$work/help.txt")"
as_user man -P cat ostrevan-cli >"$work/man.txt" 2>&1 || fail "man ostrevan-cli: $(head -5 "$work/man.txt")"
for section in "PŘÍKAZY" "SOUBORY" "PROSTŘEDÍ" "PŘÍKLADY"; do
    grep -q "^$section" "$work/man.txt" || fail "man ostrevan-cli has no section $section"
done

# The emulator on a pty, reached through a link as /dev/serial/by-id names an adapter, and the
# link named in the user's own mapping file.
as_user_in_background "$emulator" --plain --quiet --no-udp --state-dir "$home" \
    --pty-link "$home/adapter" >"$work/emulator.txt" 2>&1
for _ in $(seq 1200); do
    grep -q '^READY' "$work/emulator.txt" && break
    sleep 0.1
done
grep -q '^READY' "$work/emulator.txt" || fail "the emulator did not start: $(cat "$work/emulator.txt")"
as_user mkdir -p "$home/.config/ostrevan"
as_user sh -c 'echo "COM1=$1" >"$2"' _ "$home/adapter" "$home/.config/ostrevan/KXDPORTS.INI"
as_user ostrevan-cli --com 1 identify >"$work/identify.txt" 2>&1 ||
    fail "ostrevan-cli identify: $(cat "$work/identify.txt")"
grep -q 'QV-815A' "$work/identify.txt" || fail "ostrevan-cli identify: $(cat "$work/identify.txt")"
as_user ostrevan-cli ports >"$work/ports.txt" 2>&1 || fail "ostrevan-cli ports: $(cat "$work/ports.txt")"
grep -qF "COM1      $home/adapter -> /dev/pts/" "$work/ports.txt" &&
    grep -qF "($home/.config/ostrevan/KXDPORTS.INI)" "$work/ports.txt" &&
    grep -qF "Mapovací soubor /usr/lib/ostrevan/KXDPORTS.INI neexistuje." "$work/ports.txt" ||
    fail "ostrevan-cli ports: $(cat "$work/ports.txt")"

# The program through its command, from the user's home, on a virtual X screen: its main window
# with its caption, its current folder its own, then "Konec" (Alt+K) and its end.
cat >"$home/screen.sh" <<'EOF'
set -u
ostrevan &
pid=$!
for _ in $(seq 600); do
    id=$(xwininfo -root -tree | awk '/" QV-815A, QV-817A  -  nastavení modulu":/ { print $1; exit }')
    [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable' && break
    id=
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window showed"; exit 1; }
    sleep 0.1
done
[ -n "$id" ] || { echo "no main window"; kill "$pid"; exit 1; }
echo "current folder: $(readlink "/proc/$pid/cwd")"
xdotool windowfocus --sync "$id" key alt+k
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "still running after Konec"
    kill "$pid"
    exit 1
fi
wait "$pid"
echo "exit code: $?"
EOF
(cd "$home" && as_user xvfb-run -a -s "-screen 0 1024x768x24" bash "$home/screen.sh" \
    >"$work/screen.txt" 2>&1) || fail "the program on a virtual X screen: $(tail -20 "$work/screen.txt")"
grep -qx "current folder: /usr/lib/ostrevan" "$work/screen.txt" ||
    fail "the program did not start in its own folder: $(cat "$work/screen.txt")"
grep -qx "exit code: 0" "$work/screen.txt" || fail "the program's end: $(cat "$work/screen.txt")"
settings=$home/.config/ostrevan/Ostrevan.ini
[ -f "$settings" ] && grep -qa '^Rychlost=9600' "$settings" ||
    fail "no settings in the user's folder: $(ls -la "$home/.config/ostrevan")"
[ "$(stat -c %U "$settings")" = "$user" ] || fail "$settings belongs to $(stat -c %U "$settings")"
[ ! -e /usr/lib/ostrevan/Ostrevan.ini ] || fail "settings written into the program's folder"

apt-get purge -y -qq ostrevan >"$work/purge.txt" 2>&1 || fail "apt-get purge: $(tail -20 "$work/purge.txt")"
! installed || fail "still installed after purge"
while IFS= read -r path; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "left after purge: $path"
done <"$work/paths.txt"
left=$(find /usr /etc /opt /var/lib /var/cache \( -iname '*ostrevan*' -o -iname 'KXD*.DLL' \) \
    -print 2>/dev/null || true)
[ -z "$left" ] || fail "left after purge: $left"
[ -f "$settings" ] || fail "the purge took the user's settings"

[ "$failures" -eq 0 ] && echo "Debian package checked." || exit 1
