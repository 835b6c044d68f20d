#!/usr/bin/env bash
# Unpacks the archives of scripts/package into a fresh folder whose name has Czech letters and
# a blank, as a technician would, and checks there that the Linux folder runs on its own: the
# program starts through its launcher (offscreen, in its own folder) with Debian's Qt plug-in,
# reaches its message loop and stays in it until it is ended, its main window is shown with
# its caption on a virtual X screen, ostrevan-cli --help runs, ostrevan-cli identify reaches
# the emulator of the folder over UDP 127.0.0.1, the manual page and the completion come from
# the tool. For both archives: their names carry the version of src/app/Version.h, SHA256SUMS
# names both and holds, and no file carries debugging information or refers to the build
# tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
package=$root/build/package
# shellcheck source=tests/package/checks.sh
source "$root/tests/package/checks.sh"

# The version as the program's version record has it, its first three numbers.
version=$(sed -nE 's/^#define OSTREVAN_VERSION_NUMBERS ([0-9]+), *([0-9]+), *([0-9]+),.*/\1.\2.\3/p' \
    "$root/src/app/Version.h")
[ -n "$version" ] || fail "no version in src/app/Version.h"
linux_name=ostrevan-$version-linux-x86_64
windows_name=Ostrevan-$version-win32
# SHA256SUMS names each archive of this version once, and every other file handed out too.
summed=$(awk '{ sub(/^\*/, "", $2); print $2 }' "$package/SHA256SUMS")
for archive in "$linux_name.tar.gz" "$windows_name.zip"; do
    [ -f "$package/$archive" ] || fail "no $archive (the version of src/app/Version.h) in build/package"
    [ "$(grep -cxF "$archive" <<<"$summed")" -eq 1 ] || fail "SHA256SUMS does not name $archive once"
done
for file in "$package"/*; do
    name=${file##*/}
    [ "$name" = SHA256SUMS ] || grep -qxF "$name" <<<"$summed" || fail "SHA256SUMS does not cover $name"
done
(cd "$package" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS"

here="$work/Zkouška balíčku"
mkdir -p "$here"
tar -xzf "$package/$linux_name.tar.gz" -C "$here"
linux=$here/$linux_name
unzip -q "$package/$windows_name.zip" -d "$here"
windows=$here/$windows_name
[ -d "$linux" ] || fail "the Linux archive does not unpack into $linux_name"
[ -d "$windows" ] || fail "the Windows archive does not unpack into $windows_name"

for file in Ostrevan ostrevan-cli ostrevan-emulator KXDCOM.DLL KXD204.DLL KXD310.DLL KXD320.DLL \
    KXD330.DLL KXDMCOM.DLL KXD340Q.DLL Ostrevan_Napoveda.pdf CTIMNE.TXT ostrevan.desktop \
    ostrevan.png nainstalovat-do-nabidky.sh ostrevan.sh ostrevan-cli.1 ostrevan-cli.bash-completion; do
    [ -f "$linux/$file" ] || fail "$file missing from the Linux archive"
done
[ -f "$windows/Ostrevan/Ostrevan.exe" ] || fail "Ostrevan/Ostrevan.exe missing from the zip"
[ -z "$(find "$windows/Ostrevan" -iname 'KXD*.DLL')" ] || fail "a stand-in library beside the program"
[ -f "$windows/demo/KXD330.DLL" ] || fail "demo/KXD330.DLL missing from the zip"

while IFS= read -r -d '' file; do
    name=${file#"$here"/}
    if readelf -S "$file" 2>/dev/null | grep -qE '\.(debug_|zdebug)'; then
        fail "$name carries debugging information"
    fi
    if grep -qaF "$root" "$file"; then
        fail "$name names the build tree $root"
    fi
    case $(file -b "$file") in
    ELF*)
        runpath=$(readelf -d "$file" | sed -nE 's/.*\((RUNPATH|RPATH)\).*\[(.*)\]/\2/p')
        [ -z "$runpath" ] || [ "$runpath" = '$ORIGIN' ] || fail "$name: RUNPATH $runpath"
        if ldd "$file" | grep -qE "not found|$root"; then
            fail "$name: $(ldd "$file" | grep -E "not found|$root")"
        fi
        ;;
    PE32*)
        if objdump -h "$file" | grep -qE '\.(debug_|zdebug)'; then
            fail "$name carries debugging information"
        fi
        if objdump -p "$file" | grep -F 'DLL Name' | grep -qvE 'DLL Name: [A-Za-z0-9_.-]+$'; then
            fail "$name imports by path"
        fi
        ;;
    esac
done < <(find "$here" -type f -print0)

# ostrevan-cli: help, the manual page and the completion made from it.
"$linux/ostrevan-cli" --help >"$work/help.txt" || fail "ostrevan-cli --help"
grep -q "^Použití: ostrevan-cli" "$work/help.txt" || fail "ostrevan-cli --help: $(head -3 "$work/help.txt")"
grep -q '^\.SH "PŘÍKAZY"' "$linux/ostrevan-cli.1" || fail "manual page without its commands"
grep -qF -- '\-\-udp\-timeout MS' "$linux/ostrevan-cli.1" || fail "manual page without the options"
grep -qF "\"Ostrevan $version\"" "$linux/ostrevan-cli.1" || fail "manual page without the version $version"
# Its files and environment are those the user documentation names: every KXD_ variable there
# is in the page's PROSTŘEDÍ, every one of the page in the documentation, and both files of
# SOUBORY are in the README.
man_section() {
    sed -n "/^\.SH \"$1\"/,/^\.SH/p" "$linux/ostrevan-cli.1"
}
documented=$(cat "$root/README.md" "$root"/docs/{cli,serial-linux,emulator}.md |
    grep -oE 'KXD_[A-Z_]+' | sed 's/^KXD_COM$/KXD_COMn/' | sort -u)
in_page=$(man_section "PROSTŘEDÍ" | grep -oE 'KXD_[A-Z_]+' | sed 's/^KXD_COM$/KXD_COMn/' | sort -u)
[ -n "$in_page" ] && [ "$documented" = "$in_page" ] ||
    fail "manual page PROSTŘEDÍ ($(echo $in_page)) and the documentation ($(echo $documented)) differ"
for file in Ostrevan.ini KXDPORTS.INI; do
    man_section "SOUBORY" | grep -q "^  $file " || fail "manual page SOUBORY without $file"
    grep -qF "$file" "$root/README.md" || fail "README without $file"
done
man_section "PŘÍKLADY" | grep -q '^  ostrevan\\-cli ' || fail "manual page without PŘÍKLADY"
complete_words() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ostrevan_cli
             echo "${COMPREPLY[*]}"' _ "$linux/ostrevan-cli.bash-completion" "$@"
}
[ "$(complete_words ostrevan-cli --json ide)" = identify ] || fail "completion of a command"
[ "$(complete_words ostrevan-cli --settings x.ini config w)" = write ] || fail "completion of a subcommand"
[ "$(complete_words ostrevan-cli status --wa)" = --watch ] || fail "completion of an option"

# The desktop entry, installed for a user whose data folder is in the work folder.
XDG_DATA_HOME="$work/data" "$linux/nainstalovat-do-nabidky.sh" >/dev/null || fail "nainstalovat-do-nabidky.sh"
entry=$work/data/applications/ostrevan.desktop
grep -qxF "Exec=\"$linux/Ostrevan\"" "$entry" || fail "desktop entry: $(grep '^Exec=' "$entry")"
grep -qxF "Path=$linux" "$entry" || fail "desktop entry: $(grep '^Path=' "$entry")"
cmp -s "$linux/ostrevan.png" "$work/data/icons/hicolor/256x256/apps/ostrevan.png" || fail "icon not installed"
desktop-file-validate "$entry" >"$work/desktop.txt" 2>&1 && [ ! -s "$work/desktop.txt" ] ||
    fail "desktop-file-validate: $(cat "$work/desktop.txt")"

# identify against the folder's own emulator, over UDP on 127.0.0.1.
check_identify "$linux/ostrevan-emulator" "$linux/ostrevan-cli"

# The program through its launcher, from another folder, with Debian's offscreen plug-in. It
# keeps running in its main window until it is ended: once its main thread waits in the
# message loop (poll or ppoll, system calls 7 and 271 of x86-64), which it enters only after
# the main window has been made, it is ended, and it must end by that signal. The launcher
# leaves it in its own folder.
(cd "$work" && QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 exec "$linux/ostrevan.sh" \
    >"$work/program.txt" 2>&1) &
program_pid=$!
background_pids+=("$program_pid")
waits_for_messages() {
    local call
    read -r call _ <"/proc/$1/syscall" 2>/dev/null && { [ "$call" = 7 ] || [ "$call" = 271 ]; }
}
for _ in $(seq 1200); do
    kill -0 "$program_pid" 2>/dev/null || break
    waits_for_messages "$program_pid" && break
    sleep 0.1
done
if ! waits_for_messages "$program_pid"; then
    fail "the program never waited in its message loop: $(tail -20 "$work/program.txt")"
else
    [ "$(readlink "/proc/$program_pid/cwd")" = "$linux" ] ||
        fail "ostrevan.sh left the program in $(readlink "/proc/$program_pid/cwd")"
    kill -TERM "$program_pid"
    program_end=0
    wait "$program_pid" || program_end=$?
    [ "$program_end" -eq $((128 + 15)) ] ||
        fail "the program ended with $program_end, not by the signal that ended it: $(tail -20 "$work/program.txt")"
fi
grep -q '"/usr/lib/.*/qt6/plugins/platforms/libqoffscreen.so" loaded library' "$work/program.txt" ||
    fail "the offscreen plug-in did not come from Debian's Qt: $(tail -20 "$work/program.txt")"

# The main window on a virtual X screen, as the window system sees it: mapped, with its caption.
main_window_shown() {
    local id
    "$1" &
    local pid=$!
    for _ in $(seq 600); do
        id=$(xwininfo -root -tree | awk '/" QV-815A, QV-817A  -  nastavení modulu":/ { print $1; exit }')
        if [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
            kill "$pid"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    kill "$pid"
    return 1
}
# xvfb-run passes no exported function on (its shell drops them): the body goes along.
(cd "$work" && QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c "$(declare -f main_window_shown); main_window_shown \"\$1\"" _ "$linux/Ostrevan" \
    >"$work/window.txt" 2>&1) ||
    fail "no main window on a virtual X screen: $(tail -20 "$work/window.txt")"

[ "$failures" -eq 0 ] && echo "Archives checked." || exit 1
