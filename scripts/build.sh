#!/usr/bin/env bash
USAGE="usage: scripts/build.sh [-h | --help]

Builds Morvanec2DLLx64.dll and the demo host alone under build/ (or \$BUILD_DIR), then shows the
library at work: the demo's scripted run, under Wine on a private X display, drives its window with
real input, prints what the host saw, ends with PASS or FAIL and saves a picture of the window
during a hold, build/demo/demo-hold.png.
Installs with apt-get what it lacks: mingw-w64, Wine, Xvfb, xdotool, CMake, bubblewrap."
. "$(dirname "$0")/env.sh"
no_arguments "$@"
need_packages windows xvfb xdotool
build_targets morvanec_demo morvanec_demo_script
echo "built: $BUILD/bin/Morvanec2DLLx64.dll"
# Where the demo's test leaves its picture too: one name for it.
mkdir -p "$BUILD/demo"
rm -f "$BUILD/demo/demo-hold.png"
cd "$BUILD/demo"
on_display "" wine ../bin/morvanec_demo_script.exe --shot demo-hold.png
echo "picture of the demo window during the hold: $BUILD/demo/demo-hold.png"
