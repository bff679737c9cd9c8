#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zv_install_dependencies
zv_build
exec ./build/zuvudever "$@"
