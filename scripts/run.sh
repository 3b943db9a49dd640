#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and starts Quorvel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh --program
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Quorvel needs a graphical display, and none is available here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run -a ./scripts/run.sh" >&2
  exit 1
fi
exec ./build-program/app/quorvel
