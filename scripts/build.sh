#!/usr/bin/env bash
# Builds Morvanec2DLLx64.dll (and the programs that test it) under build/.
. "$(dirname "$0")/env.sh"
need_packages
build_all
echo "built: $BUILD/bin/Morvanec2DLLx64.dll"
