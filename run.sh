#!/usr/bin/env bash
# Installs what is missing, builds the editor with its resource folder (not
# the tests and benchmarks: ./test.sh builds those) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
echo "Checking the packages the build needs"
zv_install_dependencies
zv_build_program
echo "Starting build/zuvudever"
exec ./build/zuvudever "$@"
