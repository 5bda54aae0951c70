#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

BUILD_DIR=$build_dir bash "$root/scripts/build.sh"
exec "$build_dir/src/app/comic-vardex" "$@"
