# Shared by scripts/run, scripts/test and scripts/bench: install what is missing, then configure.
# Sourced, not run.

LUMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

lumora_install_packages() {
    local wanted status missing=()
    wanted=$(grep -v -E '^\s*(#|$)' "$LUMORA_ROOT/scripts/packages.txt")
    for pkg in $wanted; do
        # the status read whole, then compared: a reader that stops early would fail a pipeline
        # under pipefail and count an installed package as missing
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# lumora_configure <build dir> <build type> [extra cmake arguments...]
lumora_configure() {
    local dir="$1" type="$2"
    shift 2
    export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    # paths relative to the checkout, so another clone of the same sources hits the same cache
    export CCACHE_BASEDIR="$LUMORA_ROOT"
    cmake -S "$LUMORA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
}

# Parallel jobs: LUMORA_JOBS when set (on a shared machine), else every core this process may use.
lumora_jobs() {
    echo "${LUMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
