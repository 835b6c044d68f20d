# Shared set-up of scripts/test and scripts/run: Debian packages, configure, build.
# Sourced, not run.

OSTREVAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# missing_packages [<list file>]: the packages of the list (scripts/packages.txt) not installed.
missing_packages() {
    local pkg
    grep -vE '^\s*(#|$)' "${1:-$OSTREVAN_ROOT/scripts/packages.txt}" | while read -r pkg; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$pkg"
    done
}

# Installs what is missing when running as root; otherwise says what to run and stops.
#   ensure_packages [<list file> [apt-get install options...]]
# A package of another architecture (wine32:i386) gets that architecture added to dpkg first.
ensure_packages() {
    local list=${1:-$OSTREVAN_ROOT/scripts/packages.txt} missing architecture
    missing=$(missing_packages "$list" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Run as root:" >&2
        echo "  apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    for architecture in $(tr ' ' '\n' <<<"$missing" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
        dpkg --print-foreign-architectures | grep -qx "$architecture" ||
            dpkg --add-architecture "$architecture"
    done
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq "${@:2}" $missing
}

# Lets this machine run 32-bit (i386) Linux programs, which its kernel refuses ("Exec format
# error"), through qemu's user-mode emulation: mounts binfmt_misc and registers
# qemu-i386-static for i386 ELF programs. The F flag has the kernel open the interpreter at
# registration, so that it works in every mount namespace and chroot. Idempotent; the set-up
# needs root. When 32-bit programs still do not run, prints why and fails.
ensure_i386_execution() {
    local probe=/usr/lib/wine/wine qemu=/usr/bin/qemu-i386-static binfmt=/proc/sys/fs/binfmt_misc
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    if [ ! -x "$probe" ]; then
        echo "32-bit Wine is not installed (wine32:i386)"
        return 1
    fi
    "$probe" --version >/dev/null 2>&1 && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "32-bit Linux programs do not run here, and making them run through qemu needs root"
        return 1
    fi
    if [ ! -x "$qemu" ]; then
        echo "no $qemu (qemu-user-static)"
        return 1
    fi
    if [ ! -e "$binfmt/register" ] && ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
        echo "binfmt_misc cannot be mounted on $binfmt"
        return 1
    fi
    if [ -e "$binfmt/qemu-i386" ]; then
        echo 1 >"$binfmt/qemu-i386" 2>/dev/null
    else
        printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register" 2>/dev/null
    fi
    if ! "$probe" --version >/dev/null 2>&1; then
        echo "32-bit Linux programs do not run even through $qemu"
        return 1
    fi
}

# Configures and builds one preset.
build_preset() {
    local preset=$1
    (cd "$OSTREVAN_ROOT" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset")
}

# Configures one preset and builds only the targets named: build_targets <preset> <target...>
build_targets() {
    local preset=$1
    shift
    (cd "$OSTREVAN_ROOT" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" --target "$@")
}
