#!/usr/bin/env bash
# Builds Morvanec2DLLx64.dll and the demo host under build/, then shows the library at work:
# the demo, driven by SendInput under Wine on a private X display, prints what its window saw.
. "$(dirname "$0")/env.sh"
need_packages
build_all
echo "built: $BUILD/bin/Morvanec2DLLx64.dll"
start_windows
wine "$BUILD/bin/morvanec_demo.exe" --script
