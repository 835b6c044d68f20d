#!/usr/bin/env bash
# Runs a Windows test program under Wine against the Linux emulator program:
#   run-against-emulator.sh <emulator> <wine-run> <prefix> <program.exe>
# One emulator speaks Torlink-2 on UDP 127.0.0.1 (any free port, passed on in
# OSTREVAN_E2E_UDP_PORT) and on a pty that the prefix's COM1 (dosdevices/com1) leads to; a
# second one speaks Modbus RTU (even parity) on the pty of COM2, a third Modbus RTU without
# parity (two stop bits) on COM3. Their logs (what each module did) lie in the folder
# OSTREVAN_E2E_LOG_DIR names, as torlink2.log, modbus.log and modbus-none.log. The run fails
# when the emulator has not been built (the default preset builds it, before this one).
set -uo pipefail
emulator=$1 wine_run=$2 prefix=$3
shift 3
if [ ! -x "$emulator" ]; then
    echo "no emulator at $emulator: build the default preset first"
    exit 1
fi
"$wine_run" "$prefix" --prepare "$1" || exit 1
# A Wine server started afresh (wine-gui-run starts one for every run) has its device manager
# make dosdevices/com1 to com3 anew from the registry's ports, or from the host's serial
# devices: the ports name the fixed paths where the emulators' ptys are linked below.
# The mark holds the prefix's own path and its ports: a prefix copied from another, or set
# up with fewer ports, must set its own.
mark="$prefix com1-com3"
if [ "$(cat "$prefix/.ostrevan-com-ports" 2>/dev/null)" != "$mark" ]; then
    if grep -qs '^#arch=win32' "$prefix/system.reg"; then
        wine=${OSTREVAN_WINE:-/usr/lib/wine/wine}
    else
        wine=${OSTREVAN_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
    fi
    port() {
        WINEPREFIX=$prefix "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$1" /d "$2" /f \
            >/dev/null 2>&1
    }
    port COM1 "$prefix-com1" && port COM2 "$prefix-com2" && port COM3 "$prefix-com3" &&
        echo "$mark" >"$prefix/.ostrevan-com-ports"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrevan-wine-e2e-XXXXXX")
emulator_pids=()
finish() {
    local pid
    for pid in "${emulator_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null && wait "$pid"
    done
    rm -rf "$work"
}
trap finish EXIT

# start_emulator <name> <options...>; COM ports of the prefix lead to one fixed path each,
# where each run's emulator puts the link to its pty: Wine's device manager keeps what the
# link named when it started.
start_emulator() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    "$emulator" --plain --state-dir "$work/$name" --address 1 "$@" \
        </dev/null >"$work/$name.log" 2>&1 &
    emulator_pids+=("$!")
    for _ in $(seq 100); do
        grep -q '^READY' "$work/$name.log" && return 0
        sleep 0.1
    done
    echo "the emulator did not start:"
    cat "$work/$name.log"
    exit 1
}
ln -sfn "$prefix-com1" "$prefix/dosdevices/com1"
ln -sfn "$prefix-com2" "$prefix/dosdevices/com2"
ln -sfn "$prefix-com3" "$prefix/dosdevices/com3"
start_emulator torlink2 --pty-link "$prefix-com1"
start_emulator modbus --protocol modbus --no-udp --pty-link "$prefix-com2"
start_emulator modbus-none --protocol modbus --parity none --no-udp --pty-link "$prefix-com3"
port=$(sed -n 's/^UDP 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/torlink2.log")

OSTREVAN_E2E_UDP_PORT=$port OSTREVAN_E2E_LOG_DIR=$work "$wine_run" "$prefix" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- emulator output"
    cat "$work/torlink2.log" "$work/modbus.log" "$work/modbus-none.log"
fi
exit "$status"
