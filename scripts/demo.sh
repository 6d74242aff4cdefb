#!/usr/bin/env bash
# Builds the DLL and the demo host (as build.sh does), then opens the demo under Wine on this
# machine's own display, $DISPLAY: press and hold A, move the mouse, let go of A; close the window
# to end. Its Wine prefix is build/wineprefix-demo (or under $BUILD_DIR).
. "$(dirname "$0")/env.sh"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run this in a graphical session, or set DISPLAY" >&2; exit 1; }
need_packages
build_demo
in_own_pids bash -c '. "$0/scripts/env.sh"; start_wine demo; wine "$BUILD/bin/morvanec_demo.exe"' "$ROOT"
