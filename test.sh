#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then runs the whole
# test suite again under AddressSanitizer and UndefinedBehaviorSanitizer and
# each fuzz target for ZV_FUZZ_SECONDS (30) seconds (scripts/sanitize_and_fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
source scripts/sanitize_and_fuzz.sh

# zv_step NAME COMMAND...: runs one step and says how long it took; a failed
# step ends the script with its status.
zv_step() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "=== $name"
  "$@" || status=$?
  if [ $status -ne 0 ]; then
    echo "=== $name: FAILED after $((SECONDS - start)) s"
    exit $status
  fi
  echo "=== $name: $((SECONDS - start)) s"
}

zv_install_dependencies "${ZV_CHECK_PACKAGES[@]}"
zv_step "build" zv_build
export QT_QPA_PLATFORM=offscreen
zv_step "tests" ctest --test-dir build --output-on-failure -j "$(nproc)"
zv_step "tests under AddressSanitizer and UndefinedBehaviorSanitizer" zv_sanitizer_run
zv_step "fuzzing" zv_fuzz_run
