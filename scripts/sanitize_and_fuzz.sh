#!/usr/bin/env bash
# The checks test.sh runs after the normal build and tests (see
# fuzz/README.md): the whole test suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), then each libFuzzer target for a
# bounded time (build-fuzz/). Sourced after scripts/setup.sh; every function
# returns non-zero on any finding.

ZV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZV_FUZZ_TARGETS=(user_data workbook formula document)
# Seconds of fuzzing per target; raise it for a long run.
: "${ZV_FUZZ_SECONDS:=30}"

# Finding reports that fail the program, with readable stacks. Leak
# detection stays on in full: the suite leaks nothing, not even inside Qt.
zv_sanitizer_environment() {
  local symbolizer
  symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
  [ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
  export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

# Optimised a little (the sanitizers' advice) and with line tables only, which
# is all a stack needs: this build compiles in well under half the time of a
# full RelWithDebInfo one. It builds what CTest runs, not the benchmarks.
zv_sanitizer_run() {
  zv_build_in "$ZV_ROOT/build-asan" -DZV_SANITIZE=ON -DZV_BENCHMARKS=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" || return
  (
    zv_sanitizer_environment
    export QT_QPA_PLATFORM=offscreen
    # The undo property test runs its full 1,000 sequences in the ordinary
    # run; under the sanitizers a sample of them keeps the run short.
    export ZV_UNDO_SEQUENCES=60
    ctest --test-dir "$ZV_ROOT/build-asan" --output-on-failure --no-tests=error -j "$(nproc)"
  )
}

# Longest input per target: a user data file, a workbook, a field value.
zv_fuzz_max_len() {
  case $1 in
    user_data) echo 16384 ;;
    workbook) echo 32768 ;;
    formula) echo 512 ;;
    document) echo 65536 ;;
  esac
}

zv_fuzz_build() {
  local targets=()
  for target in "${ZV_FUZZ_TARGETS[@]}"; do targets+=("${target}_fuzz"); done
  # Assertions stay on (no NDEBUG): a failed one is a finding too.
  zv_build_in "$ZV_ROOT/build-fuzz" -DCMAKE_CXX_COMPILER=clang++-14 -DZV_FUZZ=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1" \
    -- "${targets[@]}"
}

# zv_fuzz_one TARGET SECONDS: fuzzes from a scratch copy of the seeds, so the
# committed corpus does not grow; the inputs that once crashed are among the
# starting inputs.
zv_fuzz_one() {
  local target=$1 seconds=$2
  local work="$ZV_ROOT/build-fuzz/fuzz-runs/$target"
  local inputs=("$work/corpus") options=()
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  cp -R "$ZV_ROOT/fuzz/corpus/$target/." "$work/corpus/"
  [ -d "$ZV_ROOT/fuzz/regressions/$target" ] && inputs+=("$ZV_ROOT/fuzz/regressions/$target")
  [ -f "$ZV_ROOT/fuzz/dictionaries/$target.dict" ] && options+=("-dict=$ZV_ROOT/fuzz/dictionaries/$target.dict")
  # The workbook reader stays far below these whatever an input inflates to, so
  # an amplification is a finding; they come after the general limit and win.
  [ "$target" = workbook ] && options+=(-rss_limit_mb=512 -malloc_limit_mb=256)
  if ! (zv_sanitizer_environment
        "$ZV_ROOT/build-fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$(zv_fuzz_max_len "$target")" \
          -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/findings/" \
          "${options[@]}" "${inputs[@]}" </dev/null >"$work/log" 2>&1); then
    tail -n 80 "$work/log"
    echo "fuzz $target: FINDING, input saved as:" "$work"/findings/*
    echo "  Keep it as a regression case: copy it to fuzz/regressions/$target/ (see fuzz/README.md)."
    return 1
  fi
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  echo "fuzz $target: $runs inputs in $seconds s ($rate/s), no finding"
}

zv_fuzz_run() {
  local failed=0
  zv_fuzz_build || return
  for target in "${ZV_FUZZ_TARGETS[@]}"; do
    zv_fuzz_one "$target" "$ZV_FUZZ_SECONDS" || failed=1
  done
  return $failed
}
