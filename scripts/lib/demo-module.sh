# The emulated modules of a demonstration, for scripts/run: sourced, not run.
#
# start_demo_modules starts two emulators in the background and stops them when the calling
# script ends:
#   - a QV-815A speaking Torlink-2 on the pty that COM port 1 is pointed at (KXD_COM1) and on
#     UDP 127.0.0.1:$OSTREVAN_DEMO_UDP_PORT, for the standard COM port and the LAN converter;
#   - one speaking Modbus RTU on the pty of COM port 2 (KXD_COM2).
# Both answer at address 1 and 9600 Bd (even parity) on every start, whatever an earlier
# demonstration wrote into them, so the program's default settings connect at once. The card
# interfaces find their module inside the stand-in libraries.
#
# prepare_demo_settings gives the program a settings file whose LAN converter keys point at
# the emulator, so that choosing the LAN converter never sends beyond this machine.

OSTREVAN_DEMO_UDP_PORT=${OSTREVAN_DEMO_UDP_PORT:-5000}
# The folder of the built program, its libraries and the emulator.
OSTREVAN_BIN=${OSTREVAN_BIN:-$OSTREVAN_ROOT/build/default/bin}

demo_dir=""
demo_pids=()

stop_demo_modules() {
    local pid
    for pid in "${demo_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${demo_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    demo_pids=()
    [ -n "$demo_dir" ] && rm -rf "$demo_dir"
    demo_dir=""
}

# start_one_module <log> <emulator options...>; waits for its READY line.
start_one_module() {
    local log=$1
    shift
    # Its input is not the terminal: the operator types for the program, not for the module.
    "$OSTREVAN_BIN/ostrevan-emulator" --quiet "$@" </dev/null >"$log" 2>&1 &
    demo_pids+=("$!")
    local _
    for _ in $(seq 100); do
        grep -q '^READY' "$log" && return 0
        kill -0 "${demo_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    echo "The emulated module did not start:" >&2
    cat "$log" >&2
    return 1
}

start_demo_modules() {
    demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/ostrevan-demo-XXXXXX")
    trap stop_demo_modules EXIT
    local settings=(--address 1 --rate 9600 --parity even)
    start_one_module "$demo_dir/com1.log" --name demo --protocol torlink2 "${settings[@]}" \
        --pty-link "$demo_dir/com1" --udp-port "$OSTREVAN_DEMO_UDP_PORT" || return 1
    start_one_module "$demo_dir/com2.log" --name demo-modbus --protocol modbus "${settings[@]}" \
        --pty-link "$demo_dir/com2" --no-udp || return 1
    export KXD_COM1="$demo_dir/com1" KXD_COM2="$demo_dir/com2"
    echo "Emulated modules: Torlink-2 on COM1 and on UDP 127.0.0.1:$OSTREVAN_DEMO_UDP_PORT" \
        "(LAN converter), Modbus RTU on COM2; address 1, 9600 Bd."
}

# One INI line in Windows-1250, the settings file's encoding, ended by CR LF.
ini_line() {
    printf '%s\r\n' "$1" | iconv -f UTF-8 -t CP1250
}

lan_section() {
    ini_line "[KX-330]"
    ini_line "IP adresa=127.0.0.1"
    ini_line "UDP port=$OSTREVAN_DEMO_UDP_PORT"
    ini_line "UDP timeout=2000"
}

# prepare_demo_settings <settings file>
prepare_demo_settings() {
    local file=$1
    if [ ! -e "$file" ]; then
        {
            ini_line "[Připojení]"
            ini_line "Rozhraní=COMx"
            ini_line "Adresa=1"
            ini_line "Rychlost=9600"
            ini_line "[COMx]"
            ini_line "Číslo portu=1"
            lan_section
        } >"$file"
        echo "Settings file written with the LAN converter at the emulator: $file"
    elif ! grep -q '^\[KX-330\]' "$file"; then
        # An older file without LAN converter keys would leave the program's own default
        # address in force, which is not on this machine.
        lan_section >>"$file"
        echo "LAN converter keys pointing at the emulator added to $file"
    fi
}
