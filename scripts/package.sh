#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package quorvel_<version>_<architecture>.deb into
# build-package/ (installs what is missing first). Only the program and its
# manual page are built; the tests are not.
#
#   ./scripts/package.sh
#   sudo apt-get install ./build-package/quorvel_*.deb     # to install it
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh package
# Installing (and so cpack) builds only what the package holds.
cmake -S . -B build-package --no-warn-unused-cli -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package -j2 --target quorvel quorvel_manpage quorvel_changelog
cd build-package
cpack -G DEB
ls -l "$PWD"/quorvel_*.deb
