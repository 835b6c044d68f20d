# Shared set-up of scripts/test and scripts/run: Debian packages, configure, build.
# Sourced, not run.

OSTREVAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

missing_packages() {
    local pkg
    grep -vE '^\s*(#|$)' "$OSTREVAN_ROOT/scripts/packages.txt" | while read -r pkg; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$pkg"
    done
}

# Installs what is missing when running as root; otherwise says what to run and stops.
ensure_packages() {
    local missing
    missing=$(missing_packages | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Run as root:" >&2
        echo "  apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing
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
