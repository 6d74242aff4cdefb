#!/usr/bin/env bash
# Builds Morvanec2DLLx64.dll and the demo host alone under build/ (or $BUILD_DIR), then shows the
# library at work: the demo's scripted run, under Wine on a private X display, drives its window
# with real input, prints what the host saw and saves a picture of the window during a hold.
. "$(dirname "$0")/env.sh"
need_packages
build_demo
echo "built: $BUILD/bin/Morvanec2DLLx64.dll"
rm -f "$BUILD/demo-hold.png"
in_own_pids bash -c '. "$0/scripts/env.sh"; start_windows; cd "$BUILD"; wine bin/morvanec_demo.exe --script --shot demo-hold.png' "$ROOT"
echo "picture of the demo window during the hold: $BUILD/demo-hold.png"
