#!/usr/bin/env bash
# Runs a Windows test program under Wine against the Linux emulator program:
#   run-against-emulator.sh <emulator> <wine-run> <prefix> <program.exe>
# The emulator listens on UDP 127.0.0.1 (any free port, passed on in OSTREVAN_E2E_UDP_PORT)
# and on a pty, to which the prefix's COM1 (dosdevices/com1) points for the run. Exit code
# 77 (skipped) when the emulator has not been built (the default preset builds it).
set -uo pipefail
emulator=$1 wine_run=$2 prefix=$3
shift 3
if [ ! -x "$emulator" ]; then
    echo "no emulator at $emulator: build the default preset first"
    exit 77
fi
"$wine_run" "$prefix" --prepare || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrevan-wine-e2e-XXXXXX")
emulator_pid=""
# COM1 of the prefix leads to one fixed path, where each run's emulator puts the link to its
# pty: Wine's device manager keeps what the link named when it started.
com1_link="$prefix-com1"
ln -sfn "$com1_link" "$prefix/dosdevices/com1"
finish() {
    [ -n "$emulator_pid" ] && kill -TERM "$emulator_pid" 2>/dev/null && wait "$emulator_pid"
    rm -rf "$work"
}
trap finish EXIT

"$emulator" --plain --state-dir "$work" --address 1 --pty-link "$com1_link" \
    </dev/null >"$work/emulator.log" 2>&1 &
emulator_pid=$!
for _ in $(seq 100); do
    grep -q '^READY' "$work/emulator.log" && break
    sleep 0.1
done
port=$(sed -n 's/^UDP 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/emulator.log")
if [ -z "$port" ]; then
    echo "the emulator did not start:"
    cat "$work/emulator.log"
    exit 1
fi

OSTREVAN_E2E_UDP_PORT=$port "$wine_run" "$prefix" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- emulator output"
    cat "$work/emulator.log"
fi
exit "$status"
