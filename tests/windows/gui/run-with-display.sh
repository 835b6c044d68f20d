#!/usr/bin/env bash
# Runs a Windows GUI test program under Wine on a display of its own:
#   run-with-display.sh <emulator> <wine-run> <prefix> <program.exe>
# Xvfb (1024 x 768) for the run; the prefix shows every window inside one Wine desktop of the
# display's size, so that Wine itself draws frames, captions and menu bars (there is no window
# manager) and a screen capture sees them. The program runs through run-against-emulator.sh,
# which starts the emulator; without the emulator it runs alone and the tests that need a
# module are skipped. The prefix's Wine server ends with the run, before its display goes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
emulator=$1 wine_run=$2 prefix=$3
shift 3

if [ -z "${OSTREVAN_GUI_DISPLAY_UP:-}" ]; then
    OSTREVAN_GUI_DISPLAY_UP=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
        "$0" "$emulator" "$wine_run" "$prefix" "$@"
fi

export OSTREVAN_WINE_DISPLAY=keep
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
wine=${OSTREVAN_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
finish() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
}
trap finish EXIT

"$wine_run" "$prefix" --prepare || exit 1
if [ ! -f "$prefix/.ostrevan-desktop" ]; then
    "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
        "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
            >/dev/null 2>&1 &&
        touch "$prefix/.ostrevan-desktop"
    # The desktop already up was made without these settings.
    finish
fi

if [ -x "$emulator" ]; then
    "$here/../run-against-emulator.sh" "$emulator" "$wine_run" "$prefix" "$@"
else
    echo "no emulator at $emulator: the tests that need a module are skipped"
    "$wine_run" "$prefix" "$@"
fi
