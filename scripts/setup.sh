#!/usr/bin/env bash
# Installs what is missing on Debian 12 and configures and builds the project.
# Sourced by run.sh and test.sh; installs nothing on a machine that has it all.
set -euo pipefail

ZV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n libgl-dev ghostscript
  libzip-dev libxlsxwriter-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-open-sans fonts-material-design-icons-iconfont fonts-dejavu-core
  fonts-noto-color-emoji fonts-wqy-zenhei
  xvfb xauth
)

# What test.sh needs on top: the fuzz build (libFuzzer is in the clang runtime
# package), readable sanitizer stacks (llvm-symbolizer), and the independent
# readers the export tests check the written files with, and the desktop entry's
# validator.
ZV_CHECK_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14 poppler-utils librsvg2-bin python3-openpyxl desktop-file-utils)

# zv_missing_packages [PACKAGE...]: those of ZV_PACKAGES and the ones given
# that are not installed.
zv_missing_packages() {
  local missing=()
  for p in "${ZV_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# zv_install_dependencies [PACKAGE...]: installs ZV_PACKAGES and the ones given.
zv_install_dependencies() {
  local missing
  missing=$(zv_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing the missing packages: $missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# zv_build_in FOLDER [CMAKE_OPTION...] [-- TARGET...]: configures the folder
# (RelWithDebInfo unless an option says otherwise) and builds the targets
# given, or everything.
zv_build_in() {
  local root folder options=() targets=()
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  folder=$1
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  echo "Configuring $folder"
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null || return
  if [ ${#targets[@]} -gt 0 ]; then
    echo "Building ${targets[*]} in $folder on $(nproc) cores"
    cmake --build "$folder" -j "$(nproc)" --target "${targets[@]}"
  else
    echo "Building everything in $folder on $(nproc) cores"
    cmake --build "$folder" -j "$(nproc)"
  fi
}

# Everything: the program, its resource folder, the tests, the benchmarks.
zv_build() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  zv_build_in "$root/build"
}

# The program and what it reads at run time (the resource folder with the
# language workbook, icons, symbols, manual figures and PDFs), nothing else.
zv_build_program() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  zv_build_in "$root/build" -- zuvudever
}
