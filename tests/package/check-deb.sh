#!/usr/bin/env bash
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

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of $(basename "$deb") failed" >&2
    exit 1
fi
echo "$(basename "$deb"): contents, dependencies, desktop entry, AppStream, manual page and start-up checked"
