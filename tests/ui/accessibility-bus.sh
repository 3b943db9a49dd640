#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window test program where assistive tools can listen: a D-Bus
# session of its own with the desktop's accessibility bus started in it
# (Qt only talks to that bus once it is there, and only tells its events
# while it does), on an X server of its own (xvfb-run) of the designed
# screen size, 1024 x 768. As a screen reader is running, Qt says so:
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
#
#   tests/ui/accessibility-bus.sh ui_tests --gtest_filter=...
set -eu
for tool in dbus-run-session dbus-send xvfb-run; do
  command -v "$tool" >/dev/null || { echo "accessibility-bus.sh: $tool is needed (scripts/install-deps.sh test)" >&2; exit 1; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "accessibility-bus.sh: at-spi2-core is needed" >&2; exit 1; }
# The X keyboard library hands strndup a name without its NUL, which
# strndup allows and the sanitizer's strict string check does not.
if [ -n "${ASAN_OPTIONS:-}" ]; then ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; export ASAN_OPTIONS; fi
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QUORVEL_ACCESSIBILITY_BUS=1
exec dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"' sh "$@"
