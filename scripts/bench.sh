#!/usr/bin/env bash
USAGE="usage: scripts/bench.sh [-h | --help] [ROUNDS [MESSAGES]]

Builds the DLL with both toolchains and the benchmark under build/ (or \$BUILD_DIR), then prints
under Wine, on a private X display, what the hook costs per retrieved message for each DLL:
ROUNDS rounds (101) of MESSAGES messages (100) per set-up and path.
Installs with apt-get what it lacks: mingw-w64, Wine, Xvfb, CMake, bubblewrap, LLVM 16."
. "$(dirname "$0")/env.sh"
case "${1:-}" in -h | --help) usage; exit 0 ;; esac
[ $# -le 2 ] || usage_error "too many arguments"
for count in "$@"; do
    case $count in
    -*) usage_error "unknown argument: $count" ;;
    *) [[ $count =~ ^[1-9][0-9]*$ ]] || usage_error "not a positive whole number: $count" ;;
    esac
done
need_packages windows xvfb msvc
build_targets --msvc morvanec_bench
on_display "" wine "$BUILD/bin/morvanec_bench.exe" "$@"
