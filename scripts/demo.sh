#!/usr/bin/env bash
USAGE="usage: scripts/demo.sh [-h | --help]

Builds the DLL and the demo host (as build.sh does), then opens the demo under Wine on this
machine's own display, \$DISPLAY: press and hold A, move the mouse, let go of A; close the window
to end. Its Wine prefix is build/wineprefix-demo (or under \$BUILD_DIR).
Installs with apt-get what it lacks: mingw-w64, Wine, CMake, bubblewrap."
. "$(dirname "$0")/env.sh"
no_arguments "$@"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run this in a graphical session, or set DISPLAY" >&2; exit 1; }
need_packages windows
build_targets morvanec_demo
in_own_pids with_fixed_layout on_this_display demo wine "$BUILD/bin/morvanec_demo.exe"
