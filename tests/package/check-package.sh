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
#   - the package's own test (debian/tests) passes under autopkgtest
#     against the packages just built, in a bare Debian 12 of its own
#     (autopkgtest's unshare testbed; tests/package/testbed.sh makes it
#     once into the cache folder): nothing is installed on this machine;
#   - a second build from the source package alone (the .dsc unpacked in
#     FOLDER/second, no git), with a clock three days ahead, gives the same
#     packages byte for byte; diffoscope shows what differs where they do
#     not.
#
#   check-package.sh SOURCE_TREE FOLDER VERSION
#
# The testbed's cache folder is $QUORVEL_TESTBED_CACHE, by default
# ${XDG_CACHE_HOME:-~/.cache}/quorvel-testbed. QUORVEL_AUTOPKGTEST=null runs
# the package's test on this machine itself instead (autopkgtest's null
# runner: the package is installed here, as root or through sudo, and
# purged afterwards), for a throw-away machine only.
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
start=$(date +%s)
runner=${QUORVEL_AUTOPKGTEST:-unshare}
case "$runner" in unshare|null) ;; *) echo "QUORVEL_AUTOPKGTEST is unshare (the default) or null" >&2; exit 2 ;; esac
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
for dep in $(tr ',' '\n' <<<"$builddeps" | sed 's/[[:space:]]*[(<].*//; s/^[[:space:]]*//' | grep .); do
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

# The unshare testbed needs a user namespace with the caller's subordinate
# ids. The kernel makes none inside a chroot, and there unshare's
# --map-auto does not even return (its id-mapping helper waits for a
# namespace that never comes), so a plain namespace is tried first.
why=
if [ "$runner" = unshare ]; then
    if ! out=$(unshare --user --map-root-user true 2>&1); then
        why="the kernel makes no user namespace here, as in a chroot ($out)"
    elif ! grep -q "^$(id -un):" /etc/subuid 2>/dev/null; then
        why="$(id -un) has no subordinate ids in /etc/subuid (as root run: ./scripts/install-deps.sh test)"
    elif ! out=$(unshare --map-auto --map-root-user true 2>&1); then
        why="no user namespace with $(id -un)'s subordinate ids can be made here ($out)"
    fi
fi
if [ -n "$why" ]; then
    step "autopkgtest in a Debian 12 testbed (unshare)"
    # The package's test ran on the unpacked package above all the same.
    echo "SKIPPED: autopkgtest in a testbed: $why"
elif [ "$runner" = unshare ]; then
    # A bare Debian 12 with what the test and the package need in it
    # already, so the run needs no package mirror; autopkgtest installs the
    # package there (a test that failed to install fails here) and throws
    # the testbed away after.
    step "autopkgtest in a Debian 12 testbed (unshare)"
    needs=$(sed -n 's/^Depends://p' "$tree/debian/tests/control" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -vx '@')
    needs+=$'\n'$(dpkg-deb -f "$first/quorvel_${version}_${arch}.deb" Depends | tr ',' '\n' |
        sed 's/|.*//; s/(.*//; s/^ *//; s/ *$//')
    # autopkgtest unpacks the source package in the testbed (dpkg-source)
    # and hands it the packages as an archive of their own (apt-utils).
    needs+=$'\n'dpkg-dev$'\n'apt-utils
    cache=${QUORVEL_TESTBED_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-testbed}
    # shellcheck disable=SC2086 # one package a word
    if ! tarball=$("$here/testbed.sh" "$cache" $(grep . <<<"$needs" | sort -u)); then
        fail "no testbed (tests/package/testbed.sh)"
    else
        rm -rf "$folder/autopkgtest"
        set +e
        autopkgtest --output-dir "$folder/autopkgtest" "$changes" -- \
            unshare --tarball "$tarball" --arch "$arch" --prefix "$TMPDIR/testbed." >"$folder/autopkgtest.log" 2>&1
        rc=$?
        set -e
        sed -n '/^open-save/p' "$folder/autopkgtest.log"
        [ "$rc" -eq 0 ] || fail "autopkgtest (exit $rc): $(tail -n 30 "$folder/autopkgtest.log")"
        grep -Eq '^open-save +PASS' "$folder/autopkgtest.log" || fail "the autopkgtest open-save did not pass"
    fi
else
    # The null runner installs the package built here on this machine, so a
    # quorvel installed already would be replaced: then the test refuses. Two
    # runs on one machine take turns.
    step "autopkgtest on this machine (null)"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo -n"; fi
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
fi
tested=$(date +%s)

# A rebuild as another builder would make it: from the source package
# alone, unpacked in another folder where no git is (its files' times are
# the source package's), with modes normalised as package.sh does, and a
# clock three days ahead for everything the build asks the time. The
# data tests ran in the first build; under a faked clock their forked
# savers and lock waits can stall for good, and they build nothing.
step "building the packages again from $(basename "$first")/quorvel_$version.dsc alone in $second, three days later"
rm -rf "$second"
mkdir -p "$second"
dpkg-source --no-check -x "$first/quorvel_$version.dsc" "$second/quorvel-$version" >"$second/build.log" 2>&1
chmod -R u=rwX,go=rX "$second/quorvel-$version"
if ! (cd "$second/quorvel-$version" && unset SOURCE_DATE_EPOCH &&
      GIT_CEILING_DIRECTORIES=$second DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
      faketime -f '+3d' dpkg-buildpackage -us -uc -jauto) >>"$second/build.log" 2>&1; then
    tail -n 40 "$second/build.log" >&2
    fail "the build from the .dsc failed (log: $second/build.log)"
fi
rm -rf "$second/quorvel-$version"
for f in quorvel_"$version".dsc quorvel_"$version".tar.xz quorvel_"$version"_"$arch".deb quorvel-dbgsym_"$version"_"$arch".deb; do
    if cmp -s "$first/$f" "$second/$f"; then
        echo "same: $f"
    else
        fail "the two builds differ in $f"
        diffoscope --text - "$first/$f" "$second/$f" 2>&1 | head -n 300 >&2 || true
    fi
done
rebuilt=$(date +%s)

echo "seconds: build $((built - start)), checks and lintian $((linted - built)), autopkgtest ($runner) $((tested - linted)), second build from the .dsc and comparison $((rebuilt - tested)); in all $((rebuilt - start))"
if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "packages of $version: complete, lintian clean, autopkgtest ${why:+skipped ($why)}${why:-passed ($runner)}, the same from the .dsc alone"
