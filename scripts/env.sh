# Sourced by the build scripts: shared settings for every build folder.
VANDREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VANDREL_CACHE="${VANDREL_CACHE:-$HOME/.cache/vandrel}"
export CCACHE_DIR="${CCACHE_DIR:-$VANDREL_CACHE/ccache}"
export CCACHE_BASEDIR="$VANDREL_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
VANDREL_JOBS="${VANDREL_JOBS:-$(nproc)}"

# configure <build folder> [cmake options...]
vandrel_configure()
{
    local dir="$1"; shift
    cmake -S "$VANDREL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}
