# shellcheck shell=bash
# What the archive checks share (sourced): a work folder that goes at the end together with
# every process started in the background (background_pids), failures counted by fail, and
# identify against the emulator.
work=$(mktemp -d)
background_pids=()
failures=0
finish_checks() {
    local pid
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait
    rm -rf "$work"
}
trap finish_checks EXIT
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check_identify <emulator> <tool...>: starts the emulator on UDP 127.0.0.1 (a free port)
# and requires that the tool, run in the work folder with the LAN options and identify,
# names the module it reached.
check_identify() {
    local emulator=$1 pid port
    shift
    "$emulator" --plain --quiet --state-dir "$work" >"$work/emulator.txt" 2>&1 &
    pid=$!
    background_pids+=("$pid")
    for _ in $(seq 1200); do
        grep -q '^READY' "$work/emulator.txt" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    port=$(sed -nE 's/^UDP 127\.0\.0\.1:([0-9]+)$/\1/p' "$work/emulator.txt")
    if [ -z "$port" ]; then
        fail "the emulator did not start: $(cat "$work/emulator.txt")"
    elif ! (cd "$work" && "$@" --interface lan --ip 127.0.0.1 --port "$port" identify \
        >"$work/identify.txt" 2>&1) || ! grep -q 'QV-815A' "$work/identify.txt"; then
        fail "$(basename "$1") identify: $(cat "$work/identify.txt")"
    fi
}
