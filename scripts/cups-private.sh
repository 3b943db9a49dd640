#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# A private CUPS scheduler for the test run, so the print tests reach a real
# print system without touching the machine's own printers or settings.
#
#   eval "$(scripts/cups-private.sh start)"   # starts it once, prints exports
#   scripts/cups-private.sh stop
#   scripts/cups-private.sh halt              # stops it, keeps its folder
#
# Everything lives in one folder of its own (configuration, spool, cache,
# logs, the socket and the printed files), by default
# /tmp/quorvel-cups-<uid>-<key of this checkout>, or $QUORVEL_CUPS_DIR;
# stop removes it.
# Clients reach it through CUPS_SERVER=<its socket>; it listens on no port.
#
# The queue "Quorvel-PDF" is the default destination, A4 at 300 dpi;
# "Quorvel-Letter" is the same printer with US Letter at 150 dpi as its
# defaults, "Quorvel-Landscape" with A4 landscape at 300 dpi. All write every
# job as a PDF file into $QUORVEL_PRINT_OUT, in one of two forms (the raw
# queue "Quorvel-Null", A4 at 300 dpi, throws every job away, for the
# benchmark of the whole job):
# - cups-pdf (printer-driver-cups-pdf), used as root. cups-pdf reads its
#   settings only from /etc/cups, so the scheduler runs in a mount namespace
#   of its own in which our settings file is mounted over the system one;
#   the system file itself is never changed. The queue turns the
#   application's PDF into PostScript with pdftocairo, which keeps the text
#   of the printed PDF readable.
# - file: a small backend of our own that stores each job's document, the
#   PDF the application sent, as it arrives. Used where cups-pdf cannot run:
#   without root (cups-pdf refuses to run without it, and so does the mount
#   namespace), where no mount namespace can be made, or where a first test
#   job through cups-pdf produces no file (for example when a security
#   policy keeps it from writing into our folder).
# start prints QUORVEL_PRINT_FORM=cups-pdf or =file to say which it is;
# QUORVEL_CUPS_FORM=file asks for the second form even as root.
set -euo pipefail
# The scheduler and its administration tool are in /usr/sbin, which a
# normal user's PATH lacks.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin

QUEUE=Quorvel-PDF
LETTER_QUEUE=Quorvel-Letter
LANDSCAPE_QUEUE=Quorvel-Landscape
NULL_QUEUE=Quorvel-Null
ROOT_DIR=$(cd "$(dirname "$0")/.." && pwd -P)
KEY=$(printf '%s' "$ROOT_DIR" | cksum | cut -d' ' -f1)
DIR=${QUORVEL_CUPS_DIR:-/tmp/quorvel-cups-$(id -u)-$KEY}
SOCK=$DIR/run/cups.sock
OUT=$DIR/out
PIDFILE=$DIR/run/cupsd.pid
FORMFILE=$DIR/run/form

die() { echo "cups-private: $*" >&2; exit 1; }

# Client commands against our scheduler, with untranslated answers.
lpc() { CUPS_SERVER=$SOCK LC_ALL=C "$@"; }

# Whether the process in the pid file is our scheduler (a pid left from an
# earlier boot may belong to anything by now).
ours() {
    [ -f "$PIDFILE" ] || return 1
    local pid
    pid=$(cat "$PIDFILE")
    kill -0 "$pid" 2>/dev/null || return 1
    [ -d /proc/self ] || return 0
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$DIR/conf/cupsd.conf"
}

running() {
    ours && lpc lpstat -r 2>/dev/null | grep -q 'is running'
}

exports() {
    printf 'export CUPS_SERVER=%q\n' "$SOCK"
    printf 'export QUORVEL_PRINT_OUT=%q\n' "$OUT"
    printf 'export QUORVEL_PRINT_QUEUE=%q\n' "$QUEUE"
    printf 'export QUORVEL_PRINT_LETTER_QUEUE=%q\n' "$LETTER_QUEUE"
    printf 'export QUORVEL_PRINT_LANDSCAPE_QUEUE=%q\n' "$LANDSCAPE_QUEUE"
    printf 'export QUORVEL_PRINT_NULL_QUEUE=%q\n' "$NULL_QUEUE"
    printf 'export QUORVEL_PRINT_FORM=%q\n' "$(cat "$FORMFILE")"
    # A destination named in the environment would override the default.
    printf 'unset PRINTER LPDEST\n'
}

halt() {
    if ours; then
        local pid
        pid=$(cat "$PIDFILE")
        kill "$pid"
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$PIDFILE"
}

# The scheduler stopped, and its folder gone with all the run left there.
stop() {
    halt
    rm -rf "$DIR"
}

# Whether a mount namespace with a private view of /etc/cups can be made.
can_use_namespace() {
    [ "$(id -u)" -eq 0 ] || return 1
    [ -x /usr/lib/cups/backend/cups-pdf ] && [ -f /etc/cups/cups-pdf.conf ] || return 1
    [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ] || return 1
    command -v unshare >/dev/null || return 1
    unshare --mount --propagation private \
        sh -c 'mount --bind "$1" /etc/cups/cups-pdf.conf' sh "$DIR/conf/cups-pdf.conf" 2>/dev/null
}

write_config() {  # form
    local form=$1 serverbin=/usr/lib/cups group
    group=$(id -gn)
    mkdir -p "$DIR"/{conf/ppd,spool/tmp,cache,state,log,bin,run,out,cups-pdf}
    # As root the scheduler runs filters as "lp", which must reach the spool.
    chmod 755 "$DIR" "$DIR/spool" "$DIR/conf"
    chmod 1777 "$DIR/spool/tmp"
    chmod 700 "$DIR/run"
    chmod 777 "$OUT"
    rm -rf "$DIR"/conf/printers.conf* "$DIR"/conf/classes.conf* "$DIR"/conf/ppd/* "$DIR"/log/* \
        "$DIR"/spool/c* "$DIR"/spool/d* "${OUT:?}"/* "$OUT"/.job_*

    cat >"$DIR/conf/cups-pdf.conf" <<EOF
Out $OUT
AnonDirName $OUT
Spool $DIR/cups-pdf
Log $DIR/log
Grp $group
LogType 3
Label 2
EOF

    if [ "$form" = file ]; then
        serverbin=$DIR/bin
        # The system's filters and helpers, and one backend of our own.
        local d
        for d in cgi-bin daemon driver filter monitor notifier; do
            ln -sfn "/usr/lib/cups/$d" "$serverbin/$d"
        done
        mkdir -p "$serverbin/backend"
        cat >"$serverbin/backend/quorvel-file" <<EOF
#!/bin/sh
# Stores each job's document in $OUT/job_<id>.pdf, whole or not at all.
if [ \$# -eq 0 ]; then
    echo 'file quorvel-file "Unknown" "Quorvel test output"'
    exit 0
fi
part="$OUT/.job_\$1.part"
if [ -n "\$6" ]; then cat "\$6"; else cat; fi >"\$part" || exit 1
chmod 644 "\$part"
mv "\$part" "$OUT/job_\$1.pdf"
EOF
        chmod 700 "$serverbin/backend/quorvel-file"
    fi
    echo "$form" >"$FORMFILE"

    cat >"$DIR/conf/cups-files.conf" <<EOF
ServerRoot $DIR/conf
RequestRoot $DIR/spool
TempDir $DIR/spool/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ServerBin $serverbin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
ServerKeychain $DIR/state/ssl
AccessLog $DIR/log/access_log
ErrorLog $DIR/log/error_log
PageLog $DIR/log/page_log
Printcap $DIR/state/printcap
SystemGroup $group
EOF
    if [ "$(id -u)" -ne 0 ]; then
        printf 'User %s\nGroup %s\n' "$(id -un)" "$group" >>"$DIR/conf/cups-files.conf"
    fi

    cat >"$DIR/conf/cupsd.conf" <<EOF
LogLevel warn
Listen $SOCK
Browsing No
WebInterface No
DefaultAuthType None
IdleExitTimeout 0
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

launch() {  # form
    local form=$1
    local cmd=(cupsd -f -c "$DIR/conf/cupsd.conf" -s "$DIR/conf/cups-files.conf")
    if [ "$form" = cups-pdf ]; then
        setsid unshare --mount --propagation private sh -c \
            'mount --bind "$1" /etc/cups/cups-pdf.conf && shift && exec "$@"' \
            sh "$DIR/conf/cups-pdf.conf" "${cmd[@]}" \
            </dev/null >>"$DIR/log/cupsd.out" 2>&1 &
    else
        setsid "${cmd[@]}" </dev/null >>"$DIR/log/cupsd.out" 2>&1 &
    fi
    echo $! >"$PIDFILE"

    for _ in $(seq 100); do
        running && break
        kill -0 "$(cat "$PIDFILE")" 2>/dev/null || break
        sleep 0.1
    done
    running || return 1

    local queue
    for queue in "$QUEUE" "$LETTER_QUEUE" "$LANDSCAPE_QUEUE"; do
        if [ "$form" = cups-pdf ]; then
            lpc lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
                -o pdftops-renderer-default=pdftocairo 2>/dev/null || return 1
        else
            # A queue without a driver hands the document on as it is.
            lpc lpadmin -p "$queue" -E -v quorvel-file:/ 2>/dev/null || return 1
        fi
    done
    # The defaults the print tests expect, given in both forms alike (a
    # queue without a driver has none of its own).
    lpc lpadmin -p "$QUEUE" -o media-default=iso_a4_210x297mm -o printer-resolution-default=300dpi || return 1
    lpc lpadmin -p "$LETTER_QUEUE" -o media-default=na_letter_8.5x11in -o printer-resolution-default=150dpi ||
        return 1
    lpc lpadmin -p "$LANDSCAPE_QUEUE" -o media-default=iso_a4_210x297mm -o printer-resolution-default=300dpi \
        -o orientation-requested-default=4 || return 1
    lpc lpadmin -p "$NULL_QUEUE" -E -v file:/dev/null -o media-default=iso_a4_210x297mm \
        -o printer-resolution-default=300dpi || return 1
    lpc lpadmin -d "$QUEUE"
}

# Prints one empty page and waits for its file; leaves the folder empty.
probe() {
    printf '%%!PS\nshowpage\n' | lpc lp -d "$QUEUE" -t probe >/dev/null || return 1
    local ok=1
    for _ in $(seq 300); do
        if [ -n "$(lpc lpstat -o "$QUEUE")" ]; then sleep 0.1; continue; fi
        ls "$OUT"/*.pdf >/dev/null 2>&1 && ok=0
        break
    done
    rm -f "$OUT"/*.pdf
    return $ok
}

start() {
    command -v cupsd >/dev/null || die "cupsd is missing (Debian package cups)"
    command -v lpadmin >/dev/null || die "lpadmin is missing (Debian package cups-client)"
    if running; then exports; return; fi
    halt

    write_config cups-pdf
    if [ "${QUORVEL_CUPS_FORM:-}" != file ] && can_use_namespace; then
        if launch cups-pdf && probe; then exports; return; fi
        echo "cups-private: the cups-pdf queue printed no file (logs kept in $DIR/log.cups-pdf);" \
             "using a plain file queue instead" >&2
        halt
        rm -rf "$DIR/log.cups-pdf" && cp -r "$DIR/log" "$DIR/log.cups-pdf"
    fi
    write_config file
    launch file || die "the scheduler did not start; see $DIR/log"
    exports
}

case "${1:-start}" in
    start) start ;;
    stop) stop ;;
    halt) halt ;;
    status) if running; then exports; else echo "not running" >&2; exit 1; fi ;;
    *) die "usage: $0 [start|stop|halt|status]" ;;
esac
