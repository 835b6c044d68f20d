#!/usr/bin/env bash
# Runs the Windows GUI test program under Wine on a virtual screen of its own, against the
# Linux emulator:
#   run-with-display.sh <emulator> <wine-gui-run> <prefix> <program.exe>
# scripts/lib/wine-gui-run gives the program its screen (Xvfb, 1024 x 768) and a Wine server
# that lives as long as that screen; run-against-emulator.sh starts the emulator on UDP
# 127.0.0.1 and on the ptys that the prefix's COM1 and COM2 lead to. The emulator comes from the
# default preset, which is built before this one; without it the run fails.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=$1 wine_gui_run=$2 prefix=$3
shift 3
wine_run=$(dirname "$wine_gui_run")/wine-run

"$wine_run" "$prefix" --prepare || exit 1
if [ -x "$emulator" ]; then
    exec "$here/../run-against-emulator.sh" "$emulator" "$wine_gui_run" "$prefix" "$@"
fi
echo "no emulator at $emulator: build the default preset first"
exit 1
