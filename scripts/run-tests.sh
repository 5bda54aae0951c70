#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the daemons of the integration tests and runs
# every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

BUILD_DIR=$build_dir bash "$root/scripts/build.sh"
source "$root/scripts/test-services.sh"
cv_start_test_services
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
