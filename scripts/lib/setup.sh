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

# The binfmt_misc entry through which qemu runs i386 ELF programs. While it is enabled it takes
# every 32-bit program, even where the kernel would run it itself.
I386_HANDLER=/proc/sys/fs/binfmt_misc/qemu-i386

# True when 32-bit programs run through qemu here.
i386_through_qemu() {
    [ "$(head -n1 "$I386_HANDLER" 2>/dev/null)" = enabled ]
}

# Lets this machine run 32-bit (i386) Linux programs, which its kernel refuses ("Exec format
# error"), through qemu's user-mode emulation: mounts binfmt_misc and registers
# qemu-i386-static for i386 ELF programs. With OSTREVAN_I386_QEMU=1 it does so where the
# kernel runs them itself too, so that they take the path of the machines without. The F flag
# has the kernel open the interpreter at registration, so that it works in every mount
# namespace and chroot. Idempotent; the set-up needs root. When 32-bit programs still do not
# run, or run through qemu without what 32-bit Wine needs there, prints why and fails.
ensure_i386_execution() {
    local probe=/usr/lib/wine/wine qemu=/usr/bin/qemu-i386-static binfmt=/proc/sys/fs/binfmt_misc
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    if [ ! -x "$probe" ]; then
        echo "32-bit Wine is not installed (wine32:i386)"
        return 1
    fi
    if [ "${OSTREVAN_I386_QEMU:-}" != 1 ] && "$probe" --version >/dev/null 2>&1; then
        i386_has_preloader
        return
    fi
    if [ "$(id -u)" -ne 0 ]; then
        if [ "${OSTREVAN_I386_QEMU:-}" = 1 ] && ! i386_through_qemu; then
            echo "OSTREVAN_I386_QEMU=1: registering qemu for 32-bit programs needs root"
        else
            echo "32-bit Linux programs do not run here, and making them run through qemu needs root"
        fi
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
    if [ -e "$I386_HANDLER" ]; then
        echo 1 >"$I386_HANDLER" 2>/dev/null
    else
        printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register" 2>/dev/null
    fi
    if ! i386_through_qemu || ! "$probe" --version >/dev/null 2>&1; then
        echo "32-bit Linux programs do not run even through $qemu"
        return 1
    fi
    i386_has_preloader
}

# Under qemu, 32-bit Wine cannot reserve its fixed addresses without its preloader (it hangs in
# its first start); the kernel's own 32-bit execution does without.
i386_has_preloader() {
    if i386_through_qemu && [ ! -e /usr/lib/wine/wine-preloader ]; then
        echo "32-bit Wine runs through qemu here and needs its preloader (wine32-preloader:i386)"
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
