#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and
# fetches the sources that the Windows build cross-compiles into their cache.
# Idempotent: apt-get runs only when something is missing, and `apt-get update`
# only right before such an install.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

PACKAGES=(
  build-essential cmake pkg-config make
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev libqt5svg5-dev
  libjsoncpp-dev libcjson-dev nettle-dev libbluetooth-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev clang-format
  fonts-wqy-microhei
  curl python3
  chromium chromium-driver python3-selenium python3-requests
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 zip
  dpkg-dev file lintian
  xvfb trayer xdotool x11-utils
)

install_packages setup "${PACKAGES[@]}"

# The sources that the Windows build cross-compiles, fetched into their cache once.
bash "$(dirname "${BASH_SOURCE[0]}")/windows-deps.sh" --fetch
