#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build folder with cpack, unpacks it into
# a throw-away root and checks it there as a desktop and a software centre
# would read it; removes everything again. Installs nothing on the machine.
#
#   check-deb.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
deb=$work/out/quorvel_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
    echo "FAIL: no quorvel_${version}_${arch}.deb; cpack made: $(cd "$work/out" && ls ./*.deb 2>/dev/null)" >&2
    exit 1
fi
echo "built $(basename "$deb")"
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

# The desktop entry and the AppStream description validate; the entry
# starts the installed program and shows the installed icon.
out=$(desktop-file-validate "$root/$app" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=quorvel' "$root/$app" || fail "the desktop entry does not start quorvel"
grep -qx 'Icon=quorvel' "$root/$app" || fail "the desktop entry does not name the icon quorvel"
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q "<release version=\"$version\"" "$root/$meta" || fail "the AppStream description has no release $version"

# What Debian asks of every package: the copyright file, machine-readable,
# and the package's changelog.
doc=usr/share/doc/quorvel
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/$doc/copyright" \
    || fail "no machine-readable /$doc/copyright"
zcat "$root/$doc/changelog.gz" 2>/dev/null | head -1 | grep -q "^quorvel ($version) " \
    || fail "/$doc/changelog.gz has no entry for $version"
# Desktops find the program by words in both languages.
grep -q '^Keywords=.' "$root/$app" || fail "the desktop entry has no Keywords"
grep -q '^Keywords\[de\]=.' "$root/$app" || fail "the desktop entry has no German Keywords"

# lintian, Debian's package checker, finds no error and no warning (its
# remarks of lower kinds are shown). Checked as an unprivileged user would
# install it: lintian is run on the .deb as it is.
if command -v lintian >/dev/null; then
    out=$(lintian --display-info "$deb" 2>&1) || true
    echo "lintian: ${out:-no remarks}"
    if grep -Eq '^[EW]: ' <<<"$out"; then fail "lintian: $(grep -E '^[EW]: ' <<<"$out")"; fi
else
    fail "lintian is not installed (scripts/install-deps.sh test)"
fi

# The program is built with Debian's hardening flags: PIE, stack protector,
# _FORTIFY_SOURCE, read-only relocations and immediate binding. Control
# flow protection is not among the flags Debian 12 builds with.
if command -v hardening-check >/dev/null; then
    out=$(hardening-check --nocfprotection "$root/usr/bin/quorvel" 2>&1) || fail "hardening-check: $out"
    echo "$out"
else
    fail "hardening-check is not installed (package devscripts; scripts/install-deps.sh test)"
fi

# The manual page renders without a warning.
out=$(zcat "$root/usr/share/man/man1/quorvel.1.gz" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff: $out"
[ -z "$out" ] || fail "the manual page: $out"
zcat "$root/usr/share/man/man1/quorvel.1.gz" | grep -q "Quorvel $version" || fail "the manual page is not of version $version"

# The unpacked program starts and runs until it is stopped.
set +e
QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/quorvel" >"$work/run.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 124 ] || fail "the unpacked program ended by itself (exit $rc): $(cat "$work/run.log")"

# On X11 the running window's class (WM_CLASS) is the entry's
# StartupWMClass, so docks and task bars link the window to its entry and
# icon; the window is looked for by its caption on a virtual X server.
if command -v xvfb-run >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null; then
    wmclass=$(sed -n 's/^StartupWMClass=//p' "$root/$app")
    [ -n "$wmclass" ] || fail "the desktop entry has no StartupWMClass"
    classes=$(QT_QPA_PLATFORM=xcb xvfb-run -a sh -c '
        "$1" & pid=$!
        for i in $(seq 1 100); do
            id=$(xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"Quorvel\": .*/\1/p" | head -1)
            [ -n "$id" ] && break
            sleep 0.1
        done
        [ -n "$id" ] && xprop -id "$id" WM_CLASS
        kill $pid; wait $pid 2>/dev/null
        exit 0' sh "$root/usr/bin/quorvel" 2>"$work/xvfb.log")
    echo "window: ${classes:-not found}"
    # WM_CLASS(STRING) = "instance", "class"
    class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$classes")
    [ "$class" = "$wmclass" ] || fail "the window's class \"$class\" is not StartupWMClass=$wmclass ($(cat "$work/xvfb.log"))"
else
    fail "xvfb-run, xprop and xwininfo are needed (scripts/install-deps.sh test)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of $(basename "$deb") failed" >&2
    exit 1
fi
echo "$(basename "$deb"): contents, dependencies, copyright, changelog, lintian, hardening, desktop entry, AppStream, manual page, start-up and window class checked"
