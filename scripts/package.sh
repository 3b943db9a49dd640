#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and from it the binary packages with
# dpkg-buildpackage into build-package/ (or the folder given): the source
# (quorvel_<version>.dsc, quorvel_<version>.tar.xz), the program
# (quorvel_<version>_<arch>.deb), its debug symbols
# (quorvel-dbgsym_<version>_<arch>.deb), and the .buildinfo and .changes
# that describe the build. Installs what is missing first.
#
#   ./scripts/package.sh [FOLDER]
#   sudo apt-get install ./build-package/quorvel_*_amd64.deb     # to install it
#
# dpkg-buildpackage builds in a source folder and writes beside it, so the
# source is copied to FOLDER/quorvel-<version>/ first (the files git knows
# and those it would take, or without git everything but the build
# folders), built there, and the copy removed: nothing is written outside
# FOLDER. The copy's files are new, as in a fresh checkout, and their
# modes are normalised (folders and programs 755, other files 644), so the
# source package is the same whatever the builder's umask. The build log
# is FOLDER/build.log; the build runs the data tests (DEB_BUILD_OPTIONS=
# nocheck leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD
./scripts/install-deps.sh package
out=${1:-build-package}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg --print-architecture)

# The time stamps a build writes (the resources' times in the program, the
# files' times in the packages) are the last changelog entry's, as
# dpkg-buildpackage takes them where it is built from the source package
# alone: a build from this checkout and one from the .dsc unpacked
# anywhere else, without git, give the same bytes.
ingit=false
if git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then ingit=true; fi
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}
export SOURCE_DATE_EPOCH
# A distribution builds without a compiler cache, and so does this.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

src=$out/quorvel-$version
rm -rf "$src" "$out"/quorvel_"$version"* "$out"/quorvel-dbgsym_"$version"_* "$out/build.log"
mkdir "$src"
if $ingit; then
    git -C "$tree" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do
            if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
        done | tar -c --null --no-recursion -T - -f - | tar -x -m -C "$src" -f -
else
    tar -c --exclude=./.git --exclude='./build*' --exclude=./debian/.debhelper -f - . | tar -x -m -C "$src" -f -
fi
chmod -R u=rwX,go=rX "$src"

echo "Building the packages in $src (log: $out/build.log)"
if ! (cd "$src" && dpkg-buildpackage -us -uc -jauto) >"$out/build.log" 2>&1; then
    tail -n 60 "$out/build.log" >&2
    echo "package.sh: dpkg-buildpackage failed, the whole log is $out/build.log" >&2
    exit 1
fi
rm -rf "$src"
cd "$out"
ls -l quorvel_"$version".dsc quorvel_"$version".tar.* quorvel_"$version"_"$arch".deb \
    quorvel-dbgsym_"$version"_"$arch".deb quorvel_"$version"_"$arch".buildinfo quorvel_"$version"_"$arch".changes
