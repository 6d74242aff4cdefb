#!/usr/bin/env bash
# Builds everything and runs every test under Wine on a private X display.
. "$(dirname "$0")/env.sh"
need_packages
build_all
start_windows
cd "$BUILD"
ctest --output-on-failure --timeout 120 "$@"
