#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private desktop as a blind user of a Linux desktop has
# it: an X server of its own (Xvfb), a D-Bus session with the accessibility
# bus, the openbox window manager and, where they are installed, the Orca
# screen reader speaking through speech-dispatcher into a file. Some faults
# show only with a window manager and a screen reader running together (a
# window the screen reader takes for inactive, so it says nothing).
#
#   tests/screen-reader/world.sh [--no-orca] [--screen WxH] COMMAND [ARGS...]
#
# The command gets DISPLAY, the session bus and, with Orca, SPOKEN: the file
# that receives every utterance, one a line. Orca runs once per user; where
# another one of this user runs, the command runs without. Ends everything
# it started, by its process id; QUORVEL_KEEP_WORLD=1 keeps its folder of
# logs (the path is printed) for a look afterwards.
set -u
orca=1 screen=1280x1024
while [ $# -gt 0 ]; do
  case "$1" in
    --orca) orca=1; shift ;;
    --no-orca) orca=0; shift ;;
    --screen) screen=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ -z "${QUORVEL_IN_SESSION:-}" ]; then
  for tool in Xvfb openbox dbus-run-session xdotool; do
    command -v "$tool" >/dev/null || { echo "world.sh: $tool is needed (scripts/install-deps.sh test)" >&2; exit 1; }
  done
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "world.sh: at-spi2-core is needed" >&2; exit 1; }
  export QUORVEL_IN_SESSION=1
  exec dbus-run-session -- "$0" "$([ $orca = 1 ] && echo --orca || echo --no-orca)" --screen "$screen" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-world.XXXXXX")
pids=()
stop() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for p in "${pids[@]}"; do
    # Asked to end, each goes at once; one that hangs is ended by force.
    within 30 "! kill -0 $p 2>/dev/null" || kill -9 "$p" 2>/dev/null
  done
  if [ -n "${QUORVEL_KEEP_WORLD:-}" ]; then echo "world.sh: logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap stop EXIT
# Whether a condition came to hold within LIMIT seconds of the clock; the
# wait ends as soon as it holds. A loaded machine may take long to start an
# X server or a window manager, so the bounds are generous.
within() {  # LIMIT CONDITION
  local end=$((SECONDS + $1))
  until eval "$2"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}
await() { within 90 "$1" || { echo "world.sh: no $2" >&2; exit 1; }; }

# A display number of its own: an X server started for a number another
# one holds (its lock file) ends at once, and the next number is tried; one
# that got it writes the number once it takes clients.
for try in $(seq 20); do
  n=$((200 + (RANDOM % 700)))
  : >"$work/display"
  Xvfb ":$n" -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 & xvfb=$!
  within 90 '[ -s "$work/display" ] || ! kill -0 $xvfb 2>/dev/null' || true
  if [ -s "$work/display" ] && kill -0 $xvfb 2>/dev/null; then pids+=($xvfb); break; fi
  kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
  [ "$try" = 20 ] && { echo "world.sh: no X server could be started" >&2; exit 1; }
done
export DISPLAY=:$n
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Asking for the bus's address starts it (D-Bus activation), as a desktop's
# session does; it ends with this session.
await 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1' "accessibility bus"
openbox >"$work/openbox.log" 2>&1 & pids+=($!)
await 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' "window manager"

if [ $orca = 1 ] && command -v orca >/dev/null && command -v speech-dispatcher >/dev/null; then
  if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "world.sh: another Orca of this user runs; running without a screen reader" >&2
  else
    export SPOKEN=$work/spoken.txt
    : >"$SPOKEN"
    # One speech module that appends each utterance to the file (the audio
    # output named is never opened by it).
    mkdir -p "$work/speech/modules" "$work/orca"
    cat >"$work/speech/speechd.conf" <<CONF
LogLevel 3
AudioOutputMethod "libao"
DefaultLanguage "de"
LogDir "$work"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
CONF
    cat >"$work/speech/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >>$SPOKEN"
GenericLanguage "de" "de" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "de" "MALE1" "de"
AddVoice "en" "MALE1" "en"
DefaultVoice "de"
CONF
    speech-dispatcher -s -t 0 -C "$work/speech" >"$work/speechd.log" 2>&1 & pids+=($!)
    await '[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]' "speech-dispatcher"
    orca -u "$work/orca" >"$work/orca.log" 2>&1 & pids+=($!)
    await '[ -s "$SPOKEN" ]' "greeting of Orca"   # it speaks once it is ready
  fi
fi
QT_QPA_PLATFORM=xcb QUORVEL_WINDOW_MANAGER=1 "$@"
rc=$?
if [ $rc -ne 0 ]; then
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }; done >&2
fi
exit $rc
