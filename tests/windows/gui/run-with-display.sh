#!/usr/bin/env bash
# Runs the Windows GUI test program under Wine on a virtual screen of its own, against the
# Linux emulator:
#   run-with-display.sh <emulator> <wine-gui-run> <prefix> <program.exe>
# scripts/lib/wine-gui-run gives the program its screen (Xvfb, 1024 x 768) and a Wine server
# that lives as long as that screen; run-against-emulator.sh starts the emulator on UDP
# 127.0.0.1 and on the ptys that the prefix's COM1 and COM2 lead to. Without the emulator the
# program runs alone and the tests that need a module are skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=$1 wine_gui_run=$2 prefix=$3
shift 3
wine_run=$(dirname "$wine_gui_run")/wine-run

"$wine_run" "$prefix" --prepare || exit 1
# wine-gui-run starts the prefix's Wine server afresh, and its device manager then makes
# dosdevices/com1 and com2 anew from the registry's ports, or from the host's serial devices:
# the ports name the fixed paths where run-against-emulator.sh links the emulators' ptys.
if [ ! -f "$prefix/.ostrevan-com-ports" ]; then
    wine=${OSTREVAN_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
    port() {
        WINEPREFIX=$prefix "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$1" /d "$2" /f \
            >/dev/null 2>&1
    }
    port COM1 "$prefix-com1" && port COM2 "$prefix-com2" && touch "$prefix/.ostrevan-com-ports"
fi

if [ -x "$emulator" ]; then
    exec "$here/../run-against-emulator.sh" "$emulator" "$wine_gui_run" "$prefix" "$@"
fi
echo "no emulator at $emulator: the tests that need a module are skipped"
exec "$wine_gui_run" "$prefix" "$@"
