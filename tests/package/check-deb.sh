#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the built program package (and its debug symbols) into a
# throw-away root and checks them there as a desktop and a software centre
# would read them; removes everything again. Installs nothing on the
# machine.
#
#   check-deb.sh PACKAGE_FOLDER VERSION
set -euo pipefail
folder=$(cd "$1" && pwd)
version=$2
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb=$folder/quorvel_${version}_${arch}.deb
dbgsym=$folder/quorvel-dbgsym_${version}_${arch}.deb
for f in "$deb" "$dbgsym"; do
    if [ ! -f "$f" ]; then
        echo "FAIL: no $(basename "$f"); the folder holds: $(cd "$folder" && ls)" >&2
        exit 1
    fi
done
echo "checking $(basename "$deb") and $(basename "$dbgsym")"
root=$work/root
dpkg-deb -x "$deb" "$root"

# What the package holds.
app=usr/share/applications/org.quorvel.Quorvel.desktop
meta=usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml
for f in usr/bin/quorvel "$app" "$meta" usr/share/man/man1/quorvel.1.gz \
         usr/share/icons/hicolor/scalable/apps/quorvel.svg; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
[ -x "$root/usr/bin/quorvel" ] || fail "/usr/bin/quorvel is not executable"
for size in 16 32 48 64 128; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png
    file -b "$icon" 2>&1 | grep -q "^PNG image data, $size x $size," \
        || fail "hicolor ${size}x${size} icon: $(file -b "$icon" 2>&1)"
done

# The dependencies are those of the program's libraries (dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6; do
    grep -Fqx "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = quorvel ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"

# The program keeps no compiler notes (.comment) and no debug information;
# that is in the -dbgsym package, found by the program's build ID.
sections=$(readelf -SW "$root/usr/bin/quorvel")
if grep -Eq '[[:space:]]\.(comment|debug_[a-z]*)[[:space:]]' <<<"$sections"; then
    fail "/usr/bin/quorvel keeps $(grep -Eo '[[:space:]]\.(comment|debug_[a-z]*)[[:space:]]' <<<"$sections" | tr -d ' ' | tr '\n' ' ')"
fi
buildid=$(readelf -nW "$root/usr/bin/quorvel" | sed -n 's/.*Build ID:[[:space:]]*//p')
[ -n "$buildid" ] || fail "/usr/bin/quorvel has no build ID"
[ "$(dpkg-deb -f "$dbgsym" Build-Ids)" = "$buildid" ] \
    || fail "the -dbgsym package is for build ID $(dpkg-deb -f "$dbgsym" Build-Ids), the program's is $buildid"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "quorvel (= $version)" ] \
    || fail "the -dbgsym package depends on $(dpkg-deb -f "$dbgsym" Depends)"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
debugfile=$work/dbgsym/usr/lib/debug/.build-id/${buildid:0:2}/${buildid:2}.debug
if [ -f "$debugfile" ]; then
    readelf -SW "$debugfile" 2>/dev/null | grep -q '[[:space:]]\.debug_info[[:space:]]' \
        || fail "the -dbgsym package's ${buildid:2}.debug has no .debug_info"
else
    fail "the -dbgsym package has no /usr/lib/debug/.build-id/${buildid:0:2}/${buildid:2}.debug"
fi

# The desktop entry and the AppStream description validate; the entry
# starts the installed program and shows the installed icon.
out=$(desktop-file-validate "$root/$app" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=quorvel' "$root/$app" || fail "the desktop entry does not start quorvel"
grep -qx 'Icon=quorvel' "$root/$app" || fail "the desktop entry does not name the icon quorvel"
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q "<release version=\"$version\"" "$root/$meta" || fail "the AppStream description has no release $version"

# What Debian asks of every package: the copyright file, machine-readable,
# with the licence (its text is the system's own copy), and the package's
# changelog.
doc=usr/share/doc/quorvel
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/$doc/copyright" \
    || fail "no machine-readable /$doc/copyright"
grep -qx 'License: GPL-3+' "$root/$doc/copyright" || fail "/$doc/copyright names no GPL-3+"
grep -q '/usr/share/common-licenses/GPL-3' "$root/$doc/copyright" \
    || fail "/$doc/copyright does not point to /usr/share/common-licenses/GPL-3"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/$meta" \
    || fail "the AppStream description's project_license is not GPL-3.0-or-later"
grep -q '<metadata_license>FSFAP</metadata_license>' "$root/$meta" \
    || fail "the AppStream description's metadata_license is not FSFAP"
grep -q '<developer_name>.' "$root/$meta" || fail "the AppStream description names no developer"
zcat "$root/$doc/changelog.gz" 2>/dev/null | head -1 | grep -q "^quorvel ($version) " \
    || fail "/$doc/changelog.gz has no entry for $version"
# Desktops find the program by words in both languages.
grep -q '^Keywords=.' "$root/$app" || fail "the desktop entry has no Keywords"
grep -q '^Keywords\[de\]=.' "$root/$app" || fail "the desktop entry has no German Keywords"

# The program is built with Debian's hardening flags: PIE, stack protector,
# _FORTIFY_SOURCE, read-only relocations and immediate binding. Control
# flow protection is not among the flags Debian 12 builds with.
if command -v hardening-check >/dev/null; then
    out=$(hardening-check --nocfprotection "$root/usr/bin/quorvel" 2>&1) || fail "hardening-check: $out"
    echo "$out"
else
    fail "hardening-check is not installed (package devscripts; scripts/install-deps.sh test)"
fi

# The manual page renders without a warning, and mandoc's checker finds
# nothing in it either (its date among others).
out=$(zcat "$root/usr/share/man/man1/quorvel.1.gz" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff: $out"
[ -z "$out" ] || fail "the manual page: $out"
if command -v mandoc >/dev/null; then
    out=$(zcat "$root/usr/share/man/man1/quorvel.1.gz" | mandoc -T lint -W all 2>&1) || fail "mandoc -T lint: $out"
else
    fail "mandoc is not installed (scripts/install-deps.sh test)"
fi
zcat "$root/usr/share/man/man1/quorvel.1.gz" | grep -q "Quorvel $version" || fail "the manual page is not of version $version"

# The package's own test (debian/tests/open-save) on the unpacked
# package: the program started as its entry says, its window's class the
# entry's StartupWMClass, an address file opened and saved byte for byte.
# autopkgtest runs it once more on the installed package, in a testbed.
mkdir -p "$work/open-save"
if out=$(AUTOPKGTEST_TMP=$work/open-save QUORVEL_ROOT=$root "$(dirname "$0")/../../debian/tests/open-save" 2>&1); then
    echo "open-save on the unpacked package: ${out##*$'\n'}"
else
    fail "open-save on the unpacked package: $out"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of $(basename "$deb") failed" >&2
    exit 1
fi
echo "$(basename "$deb"): contents, dependencies, debug symbols, licence, copyright, changelog, hardening, desktop entry, AppStream and manual page checked"
