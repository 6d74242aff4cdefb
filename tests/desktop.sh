#!/bin/bash
# Runs a test program on a desktop of two monitors, as CTest's command for the monitor and DPI
# tests:
#
#   desktop.sh left|above DPI COMMAND...
#
# Starts Xorg with the dummy video driver on a free display, lays out two of its outputs with
# xrandr (DUMMY0, 1024x768, the primary; DUMMY1, 800x600, left of it or above it), starts a
# wineserver on a Wine prefix of its own at DPI dots per inch (LogPixels: 144 is 150%), runs
# COMMAND there and stops both, whatever COMMAND did. Xvfb would not do: it has one RandR output,
# so Wine sees one monitor whatever the layout.
#
# MORVANEC_XORG_ROOT names the folder holding usr/lib/xorg/Xorg and the dummy driver (set by
# scripts/env/xorg-dummy.sh); the prefix is named after the pass's WINEPREFIX, with -desktop-DPI added.
set -euo pipefail

layout=$1 dpi=$2
shift 2
xorg_root=${MORVANEC_XORG_ROOT:?no Xorg with the dummy driver: run the tests through ./scripts/test.sh}
base=${WINEPREFIX:?no Wine prefix: run the tests through ./scripts/test.sh}
prefix=$base-desktop-$dpi
log=$prefix-$layout-xorg.log

xorg_pid=
stop() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    if [ -n "$xorg_pid" ]; then
        kill "$xorg_pid" 2>/dev/null || true
        wait "$xorg_pid" 2>/dev/null || true
    fi
}
trap stop EXIT

# The dummy driver's screen: room for both monitors in either layout.
conf=$prefix-xorg.conf
cat >"$conf" <<'EOF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2048 2048
    EndSubSection
EndSection
EOF

# A free display, taken atomically by Xorg itself, which writes its number once it accepts clients.
fifo=$(mktemp -u "$prefix-xorg.XXXXXX")
mkfifo "$fifo"
# No virtual terminal: the dummy driver draws nowhere, and a test machine may have no console.
LD_LIBRARY_PATH=$xorg_root/usr/lib/x86_64-linux-gnu "$xorg_root/usr/lib/xorg/Xorg" -displayfd 3 -config "$conf" \
    -modulepath "$xorg_root/usr/lib/xorg/modules" -logfile "$log" -nolisten tcp -noreset \
    -novtswitch -sharevts </dev/null 3>"$fifo" >/dev/null 2>&1 &
xorg_pid=$!
# The number, or nothing when Xorg exits without one.
n=
read -r n <"$fifo" || true
rm -f "$fifo"
[ -n "$n" ] || { echo "Xorg did not start; its log: $log" >&2; tail -n 20 "$log" >&2; exit 1; }
export DISPLAY=:$n

# NOTE: the dummy driver ignores --pos given in the same call as --mode, and without an explicit
# --primary the output at the X origin becomes the primary, so that nothing is negative.
# HACK: modes first, positions in a call of their own, the screen size last.
xrandr --addmode DUMMY1 800x600
xrandr --output DUMMY0 --mode 1024x768 --output DUMMY1 --mode 800x600
case $layout in
left)
    xrandr --output DUMMY0 --pos 800x0 --primary --output DUMMY1 --pos 0x0
    xrandr --fb 1824x768
    ;;
above)
    xrandr --output DUMMY0 --pos 0x600 --primary --output DUMMY1 --pos 0x0
    xrandr --fb 1024x1368
    ;;
*) echo "layout: left or above, not $layout" >&2; exit 2 ;;
esac
# NOTE: Wine reads the layout without asking the server to probe its outputs, and until a probe the
# dummy driver reports the one monitor it started with. HACK: a query that probes.
xrandr --query >/dev/null
# Keys held by a test must not repeat into the next one.
xset r off

# The prefix, made once: Windows 10, and the DPI, which Wine reads when a process starts.
export WINEPREFIX=$prefix
if [ ! -f "$prefix/.morvanec-dpi-$dpi" ]; then
    mkdir -p "$prefix"
    wineserver -p
    wine wineboot </dev/null >"$prefix-wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >>"$prefix-wineboot.log" 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >>"$prefix-wineboot.log" 2>&1
    wineserver -k
    wineserver -w
    touch "$prefix/.morvanec-dpi-$dpi"
fi
# A persistent wineserver, and Wine's services started with our pipes closed (see start_wine in
# scripts/env.sh).
wineserver -p
wine wineboot </dev/null >>"$prefix-wineboot.log" 2>&1

"$@"
