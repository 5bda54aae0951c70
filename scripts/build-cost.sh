#!/usr/bin/env bash
# Measures what the test command costs a new machine: a fresh clone of this repository's committed
# HEAD in a temporary folder, the README's test command run there with the compiler cache off, under
# /usr/bin/time. Prints the CPU-seconds (user + system) and wall seconds of the whole run and the
# number of tests ctest ran. Pin it to fewer cores with taskset; the build and ctest follow nproc.
#
#   bash scripts/build-cost.sh [--keep]    (--keep leaves the clone and its log in place)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keep=0
[[ "${1:-}" == "--keep" ]] && keep=1

work=$(mktemp -d "${TMPDIR:-/tmp}/cv-build-cost.XXXXXX")
if ((!keep)); then
    trap 'rm -rf "$work"' EXIT
fi

head=$(git -C "$root" rev-parse HEAD)
git clone --quiet --no-checkout "$root" "$work/src"
git -C "$work/src" checkout --quiet --detach "$head"

log=$work/test-run.log
status=0
(
    cd "$work/src"
    export CCACHE_DISABLE=1
    /usr/bin/time -f '%U %S %e' -o "$work/time" bash scripts/run-tests.sh
) >"$log" 2>&1 || status=$?

read -r user sys wall < <(tail -n 1 "$work/time") || true
tests=$(sed -nE 's/.*tests passed, [0-9]+ tests? failed out of ([0-9]+).*/\1/p' "$log" | tail -n 1)

if ((status != 0)); then
    echo "The test run failed (exit $status); the end of its log:" >&2
    tail -n 40 "$log" >&2
fi
((keep)) && echo "clone and log: $work" >&2

awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN { printf "cold_build_and_test_cpu_s: %.0f s\n", u + s }'
awk -v w="${wall:-0}" 'BEGIN { printf "cold_build_and_test_wall_s: %.0f s\n", w }'
echo "tests_run: ${tests:-0}"
exit "$status"
