#!/usr/bin/env bash
# Measures what a one-line change in a header costs a developer whose build is up to date: appends
# an unused inline constant to the header, builds every target under /usr/bin/time, prints the wall
# and CPU seconds and where the steps' time went (from .ninja_log), then puts the header back and
# rebuilds quietly. The constant's name is new on every run, so the compiler cache cannot answer
# the changed units. Pin it to fewer cores with taskset; the build follows nproc.
#
#   bash scripts/incremental-cost.sh BUILD_DIR HEADER...   (HEADER from the project's root)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if (($# < 2)); then
    echo "usage: $0 BUILD_DIR HEADER..." >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
shift
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=$(nproc)

backup=$(mktemp "${TMPDIR:-/tmp}/cv-incremental.XXXXXX")
changed=""
restore() {
    if [[ -n "$changed" ]]; then
        cp "$backup" "$changed"
        changed=""
        cmake --build "$build_dir" --parallel "$jobs" >/dev/null
    fi
    rm -f "$backup"
}
trap restore EXIT

# Sums the steps that .ninja_log recorded after its line $1: wall seconds of compile and link steps
# per top folder (src, tests, bench), as the steps ran side by side.
step_summary() {
    tail -n +"$(($1 + 1))" "$build_dir/.ninja_log" | awk -F '\t' '
        !seen[$1 FS $2 FS $5]++ {
            out = $4; sub("^" dir "/", "", out)
            split(out, part, "/"); top = part[1]
            kind = out ~ /\.o$/ ? "compile" : (out ~ /(autogen|timestamp|\.cpp)$/ ? "generate" : "link")
            key = top " " kind; sec[key] += ($2 - $1) / 1000; n[key]++
        }
        END { for (k in sec) printf "  %-20s %4d steps %8.1f s\n", k, n[k], sec[k] }' dir="$build_dir" |
        sort
}

cmake --build "$build_dir" --parallel "$jobs" >/dev/null
for header in "$@"; do
    file=$root/$header
    cp "$file" "$backup"
    changed=$file
    printf '\ninline constexpr int cvIncrementalProbe%s = 1;\n' "$(date +%s%N)" >>"$file"

    # A compacted log keeps this build's steps at its end.
    ninja -C "$build_dir" -t recompact >/dev/null
    log_lines=$(wc -l <"$build_dir/.ninja_log")
    /usr/bin/time -f '%e %U %S' -o "$backup.time" cmake --build "$build_dir" --parallel "$jobs" >/dev/null
    read -r wall user sys <"$backup.time"
    rm -f "$backup.time"

    steps=$(($(wc -l <"$build_dir/.ninja_log") - log_lines))
    echo "header: $header (${jobs} jobs, ${steps} outputs rebuilt)"
    echo "incremental_build_wall_s: $wall"
    awk -v u="$user" -v s="$sys" 'BEGIN { printf "incremental_build_cpu_s: %.0f (user %.0f, sys %.0f)\n", u + s, u, s }'
    step_summary "$log_lines"
    restore
    backup=$(mktemp "${TMPDIR:-/tmp}/cv-incremental.XXXXXX")
done
