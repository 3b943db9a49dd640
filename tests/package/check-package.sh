#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a distribution would take them, built from this
# tree by scripts/package.sh into FOLDER/first:
#   - the source and binary packages are all there, the source with every
#     file of the checkout and no build folder, and the unpacked program
#     package passes check-deb.sh;
#   - lintian on the .changes (source, program and debug symbols) shows no
#     error and no warning, with every kind of remark on;
#   - the package's own test (debian/tests) passes under autopkgtest on
#     this machine against the packages just built; the package is purged
#     afterwards and nothing it or the test installed is left;
#   - a second build from another folder (FOLDER/second), with a clock
#     three days ahead, gives the same packages byte for byte; diffoscope
#     shows what differs where they do not.
#
#   check-package.sh SOURCE_TREE FOLDER VERSION
set -euo pipefail
tree=$(cd "$1" && pwd)
mkdir -p "$2"
folder=$(cd "$2" && pwd)
version=$3
arch=$(dpkg --print-architecture)
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $* ($(date +%T))"; }
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
start=$(date +%s)
# Temporary files of every tool go into a folder of the test's own, which
# goes at the end (lintian leaves some of its caches behind).
export TMPDIR=$folder/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT

# The source package's build dependencies are what the project's own
# set-up installs for building a package, no more (debhelper-compat comes
# with debhelper).
changelogVersion=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
[ "$changelogVersion" = "$version" ] || fail "debian/changelog is of version $changelogVersion, CMakeLists.txt of $version"
building=$("$tree/scripts/install-deps.sh" --list package)
builddeps=$(sed -n '/^Build-Depends:/,/^[A-Z]/{/^#/d;s/^Build-Depends://;/^[A-Z]/d;p}' "$tree/debian/control")
for dep in $(tr ',' '\n' <<<"$builddeps" | sed 's/[[:space:]]*(.*//; s/^[[:space:]]*//' | grep .); do
    [ "$dep" = debhelper-compat ] && dep=debhelper
    grep -Fxq "$dep" <<<"$building" || fail "the build dependency $dep is not among install-deps.sh's packages for building"
done

first=$folder/first
second=$folder/second
step "building the packages into $first"
"$tree/scripts/package.sh" "$first"
built=$(date +%s)
files=(quorvel_"$version".dsc quorvel_"$version".tar.xz quorvel_"$version"_"$arch".deb
       quorvel-dbgsym_"$version"_"$arch".deb quorvel_"$version"_"$arch".buildinfo
       quorvel_"$version"_"$arch".changes)
for f in "${files[@]}"; do
    [ -f "$first/$f" ] || fail "package.sh made no $f"
done
changes=$first/quorvel_${version}_${arch}.changes
[ -f "$changes" ] || exit 1
# Nothing but the results in the folder: the copy of the source is gone.
left=$(cd "$first" && ls -A | grep -Fvx -f <(printf '%s\n' "${files[@]}" build.log) || true)
[ -z "$left" ] || fail "package.sh left in $first: $left"

# The source holds the tree without its build folders.
sources=$(tar -tJf "$first/quorvel_$version.tar.xz")
grep -q "^quorvel-$version/debian/rules$" <<<"$sources" || fail "the source has no debian/rules"
grep -q "^quorvel-$version/data/AddressFile.cpp$" <<<"$sources" || fail "the source has no data/AddressFile.cpp"
# Every file of the checkout is in it (.gitignore aside, which dpkg-source
# always leaves out).
if git -C "$tree" rev-parse --git-dir >/dev/null 2>&1; then
    missing=$(comm -23 <(git -C "$tree" ls-files | grep -vx .gitignore | sort) \
                       <(sed -n "s,^quorvel-$version/,,p" <<<"$sources" | grep -v '/$' | sort))
    [ -z "$missing" ] || fail "the source lacks: $(tr '\n' ' ' <<<"$missing")"
fi
if grep -Eq "^quorvel-$version/(build[^/]*|obj-[^/]*|\.git)/" <<<"$sources"; then
    fail "the source holds build folders: $(grep -Eo "^quorvel-$version/(build[^/]*|obj-[^/]*|\.git)/" <<<"$sources" | sort -u | tr '\n' ' ')"
fi

step "checking the unpacked program package"
"$here/check-deb.sh" "$first" "$version" || fail "check-deb.sh"

step "lintian -EvIL +pedantic $(basename "$changes")"
out=$(lintian -EvIL +pedantic "$changes" 2>&1 | grep -v '^running with root privileges' || true)
echo "lintian: ${out:-no remarks}"
if grep -Eq '^[EW]: ' <<<"$out"; then fail "lintian: $(grep -E '^[EW]: ' <<<"$out")"; fi
linted=$(date +%s)

# The package's test installs the package built here on this machine, so a
# quorvel installed already would be replaced: then the test refuses. Two
# runs on one machine take turns.
step "autopkgtest on this machine (null)"
lock=/run/lock/quorvel-autopkgtest.lock
[ -w /run/lock ] || lock=${TMPDIR:-/tmp}/quorvel-autopkgtest.lock
exec 9>"$lock"
flock 9
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' | grep -v '^[up]n' | sort; }
if dpkg-query -W -f='${db:Status-Abbrev}' quorvel 2>/dev/null | grep -qv '^[up]n'; then
    fail "quorvel is installed on this machine; the autopkgtest would replace it (remove it first)"
else
    installed >"$folder/installed-before"
    rm -rf "$folder/autopkgtest"
    # Purged however the run ends, an interrupted one too.
    trap '$SUDO apt-get purge -y -qq quorvel >/dev/null 2>&1 || true; rm -rf "$TMPDIR"' EXIT
    set +e
    $SUDO autopkgtest --output-dir "$folder/autopkgtest" "$changes" -- null >"$folder/autopkgtest.log" 2>&1
    rc=$?
    set -e
    $SUDO apt-get purge -y -qq quorvel >>"$folder/autopkgtest.log" 2>&1 || true
    trap 'rm -rf "$TMPDIR"' EXIT
    sed -n '/^open-save/p' "$folder/autopkgtest.log"
    [ "$rc" -eq 0 ] || fail "autopkgtest (exit $rc): $(tail -n 30 "$folder/autopkgtest.log")"
    grep -Eq '^open-save +PASS' "$folder/autopkgtest.log" || fail "the autopkgtest open-save did not pass"
    # Purged and gone, with nothing else the test brought.
    installed >"$folder/installed-after"
    added=$(comm -13 "$folder/installed-before" "$folder/installed-after")
    [ -z "$added" ] || fail "the autopkgtest left installed: $added"
    for f in /usr/bin/quorvel /usr/share/applications/org.quorvel.Quorvel.desktop /usr/share/doc/quorvel; do
        [ ! -e "$f" ] || fail "$f is still there after the purge"
    done
fi
flock -u 9
tested=$(date +%s)

# A rebuild as another builder would make it: the same commit in another
# folder, copied afresh (so its files are newer than the first copy's), and
# a clock three days ahead for everything the build asks the time.
step "building the packages again into $second, three days later"
faketime -f '+3d' "$tree/scripts/package.sh" "$second" >/dev/null
for f in quorvel_"$version".dsc quorvel_"$version".tar.xz quorvel_"$version"_"$arch".deb quorvel-dbgsym_"$version"_"$arch".deb; do
    if cmp -s "$first/$f" "$second/$f"; then
        echo "same: $f"
    else
        fail "the two builds differ in $f"
        diffoscope --text - "$first/$f" "$second/$f" 2>&1 | head -n 300 >&2 || true
    fi
done
rebuilt=$(date +%s)

echo "seconds: build $((built - start)), checks and lintian $((linted - built)), autopkgtest $((tested - linted)), second build and comparison $((rebuilt - tested)); in all $((rebuilt - start))"
if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "packages of $version: complete, lintian clean, autopkgtest passed and purged, reproducible"
