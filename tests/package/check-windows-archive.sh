#!/usr/bin/env bash
# The Windows archive of scripts/package as a technician uses it, under 32-bit Wine:
#   check-windows-archive.sh <Ostrevan-<version>-win32.zip>
# Unpacks it into a fresh folder whose name has Czech letters and a blank, puts the stand-in
# libraries of its demo/ folder beside the program (where the maker's libraries go), then:
# ostrevan-cli.exe --help runs, ostrevan-cli.exe identify reaches the Linux emulator over UDP
# 127.0.0.1, and Ostrevan.exe starts there, shows its main window and ends with "&Konec".
# Run by scripts/test-win32-abi, which has made the 32-bit prefixes, the check program and
# the emulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
archive=$(realpath "$1")
wine_scripts=$root/scripts/lib
prefix=$root/build/wine32-prefix
gui_prefix=$root/build/win32-abi/wine32-gui-prefix
check_program=$root/build/win32-abi/bin/archive_program_check.exe
emulator=$root/build/default/bin/ostrevan-emulator
# Wine takes the host's paths and arguments in the locale's encoding.
export LC_ALL=C.UTF-8

# shellcheck source=tests/package/checks.sh
source "$root/tests/package/checks.sh"

here="$work/Zkouška balíčku"
mkdir -p "$here"
unzip -q "$archive" -d "$here"
program_folder=$(echo "$here"/Ostrevan-*-win32/Ostrevan)
cp "$program_folder"/../demo/*.DLL "$program_folder/"

ostrevan_cli_exe() {
    (cd "$work" && "$wine_scripts/wine-run" "$prefix" "$program_folder/ostrevan-cli.exe" "$@")
}

ostrevan_cli_exe --help >"$work/help.txt" 2>&1 || fail "ostrevan-cli.exe --help: $(head -5 "$work/help.txt")"
grep -q "^Použití: ostrevan-cli" "$work/help.txt" ||
    fail "ostrevan-cli.exe --help is not the Czech help in UTF-8: $(head -3 "$work/help.txt")"

check_identify "$emulator" ostrevan_cli_exe

"$wine_scripts/wine-gui-run" "$gui_prefix" "$check_program" "$program_folder/Ostrevan.exe" \
    >"$work/program.txt" 2>&1 || fail "Ostrevan.exe: $(tail -5 "$work/program.txt")"
[ -f "$program_folder/Ostrevan.ini" ] || fail "Ostrevan.exe wrote no settings beside itself"

[ "$failures" -eq 0 ] && echo "The Windows archive runs where it is unpacked." || exit 1
