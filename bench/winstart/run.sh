#!/usr/bin/env bash
# Start-up of the Windows program under Wine: time from start to its main window painted, and
# peak working set, of Ostrevan.exe (win64 build) against the minimal Win32 window program,
# alternating, on a virtual display (xvfb-run, through scripts/lib/wine-gui-run):
#   bench/winstart/run.sh [repetitions, default 15] [program in place of Ostrevan.exe]
# (the second argument checks the harness, e.g. with the minimal program against itself).
# Builds what it needs of the win64 preset first; prints the sizes of the Ostrevan.exe builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/setup.sh"
repetitions=${1:-15}

build_targets win64 distribution minimal-win32-window ostrevan-winstart >/dev/null
bin=$root/build/win64/bin
# The programs start from a folder of their own: Ostrevan.exe writes its settings file
# beside itself at every end. Ostrevan.exe as it ships (dist/, without debugging
# information, which Wine would read in at every start), the minimal program stripped alike.
work=$root/build/win64/winstart
mkdir -p "$work"
cp "$root/build/win64/dist/Ostrevan/Ostrevan.exe" "$work/"
x86_64-w64-mingw32-strip --strip-debug -o "$work/minimal-win32-window.exe" \
    "$bin/minimal-win32-window.exe"
program=${2:-$work/Ostrevan.exe}

for exe in "$root"/build/win{32,64}/{bin,dist/Ostrevan}/Ostrevan.exe; do
    if [ -f "$exe" ]; then
        echo "Size of ${exe#"$root"/}: $(stat -c %s "$exe") bytes"
    fi
done

# A prefix of its own (the tests' one runs without a display), on a virtual screen that
# wine-gui-run gives it with a Wine server that lives as long as that screen.
prefix=$root/build/wine64-bench-prefix
echo "Starting ${program##*/} and minimal-win32-window.exe $repetitions times each under Wine:"
"$root/scripts/lib/wine-gui-run" "$prefix" "$bin/ostrevan-winstart.exe" "$repetitions" \
    "$program" "$work/minimal-win32-window.exe"
