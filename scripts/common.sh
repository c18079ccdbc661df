# Sourced by scripts/build, scripts/run, scripts/test and scripts/tidy.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

# Builds use every core, up to 8. BRELLOW_JOBS overrides.
JOBS=${BRELLOW_JOBS:-$(nproc)}
if ((JOBS > 8)); then JOBS=8; fi

export CCACHE_DIR=${CCACHE_DIR:-$ROOT/.cache/ccache}
# Paths below the tree are hashed relative to it, so clones of the tree share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}

# Installs whatever scripts/packages.txt lists and dpkg does not have yet.
install_packages() {
    local wanted missing=()
    wanted=$(sed 's/#.*//' "$ROOT/scripts/packages.txt" | tr -s ' \t' '\n\n' | sed '/^$/d')
    local installed
    installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' $wanted 2>/dev/null |
        awk '$2 == "installed" { print $1 }' || true)
    for p in $wanted; do
        if ! grep -qx "$p" <<<"$installed"; then missing+=("$p"); fi
    done
    if ((${#missing[@]} == 0)); then return; fi

    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if (($(id -u) != 0)); then sudo=(sudo); fi
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# Configures (when needed) and builds one preset.
build_preset() {
    local preset=$1
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$JOBS"
}

# Runs clang-tidy with the checks of .clang-tidy over the asan build's files whose paths match one of
# the given patterns (all of them without any), JOBS at once, below the build's priority. Prints only
# the findings, each once, with headers under their src/ paths; fails if there are any.
run_tidy() {
    local log
    log=$(mktemp)
    local status=0
    nice -n 10 run-clang-tidy-16 -p "$ROOT/build/asan" -j "$JOBS" -quiet "$@" >"$log" 2>&1 || status=$?
    # Dropped: each file's command line and its count of (suppressed) warnings in headers outside the
    # tree. A header's finding comes once from every file that includes it: only the first is kept.
    grep -Ev '^(clang-tidy-16 |[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|Suppressed [0-9]+ warnings|Use -header-filter|Use -system-headers)' "$log" |
        sed -E 's|[^ :]*/build/[^/]+/layer-include/[^/]+/|'"$ROOT"'/src/|' |
        awk 'BEGIN { keep = 1 } /^[^ ]+:[0-9]+:[0-9]+: (error|warning):/ { keep = !seen[$0]++ } keep' || true
    rm -f "$log"
    return "$status"
}
