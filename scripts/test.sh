#!/usr/bin/env bash
USAGE="usage: scripts/test.sh [-h | --help] [--wine 8|10|arm64] [CTest options] [-- CTest arguments]

Builds under build/ (or \$BUILD_DIR) what the tests it runs need (everything, given no --wine, -R, -E,
-L, -LE, -I or --rerun-failed, or given CTest arguments after --) and runs them with CTest in three passes,
each on a private X display with a Wine prefix of its own: under this machine's Wine (Debian 12:
8.0), then under Wine 10 from a Debian 13 root made once in ~/.cache/morvanec/debian13, then the
ARM64 build's tests under Wine 10 for arm64 from a Debian 13 arm64 root made once in
~/.cache/morvanec/debian13-arm64, run by qemu-user (Debian 13's, unpacked into the cache), with
hosts built by a C runtime for Windows on ARM64 made once from Debian's sources in
~/.cache/morvanec/arm64-runtime-*. The x64 passes also run hosts on GLFW, SDL2 and SDL3, which the
build fetches (Debian's sources) and builds once into the cache by the release zip's own commands,
hosts in LuaJIT (built once into ~/.cache/morvanec/luajit-* from Debian's source), Go and Rust,
and, with the machine's .NET SDK (dotnet), .NET hosts published from the release's NuGet package
(NuGet keeps what it fetches in its own cache); without dotnet those tests are listed as not run.
  --wine 8|10|arm64   run that pass alone
  CTest options passed on: -R REGEX, -E REGEX, -L LABEL, -LE LABEL, -I RANGE, -jN or -j N,
                --repeat MODE:N, --timeout SECONDS, -V, -VV, -N, --output-on-failure,
                --rerun-failed, --stop-on-failure; anything after -- goes to CTest as it is
Installs with apt-get what it lacks: mingw-w64, Wine, Xvfb, xdotool, CMake, bubblewrap, LLVM 16,
GoogleTest, debootstrap, npm, osslsigncode, openssl, x11-xserver-utils, zip, golang-go, rustc,
libstd-rust-dev-windows; for LuaJIT's build curl, make, gcc."
. "$(dirname "$0")/env.sh"

passes=(8 10 arm64)
ctest_args=()
# What selects tests, which decides what is built (build_for_tests); empty, with all three passes
# and nothing after --, everything is built.
selection=()
selected=
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --wine)
        case "${2:-}" in
        8 | 10 | arm64) passes=("$2") ;;
        *) usage_error "--wine takes 8, 10 or arm64" ;;
        esac
        selected=1
        shift 2
        ;;
    -R | -E | -L | -LE | -I)
        [ $# -ge 2 ] || usage_error "$1 needs a value"
        ctest_args+=("$1" "$2")
        selection+=("$1" "$2")
        selected=1
        shift 2
        ;;
    -j | --repeat | --timeout)
        [ $# -ge 2 ] || usage_error "$1 needs a value"
        ctest_args+=("$1" "$2")
        shift 2
        ;;
    --rerun-failed)
        ctest_args+=("$1")
        selection+=("$1")
        selected=1
        shift
        ;;
    -j[0-9]* | -V | -VV | -N | --output-on-failure | --stop-on-failure)
        ctest_args+=("$1")
        shift
        ;;
    # CTest's own words, which may select tests in ways not read here: everything is built.
    --) shift; ctest_args+=("$@"); [ $# -eq 0 ] || selected=; break ;;
    *) usage_error "unknown argument: $1" ;;
    esac
done

need_packages windows xvfb xdotool msvc tests release languages
need_node_win
need_luajit
# The Debian 13 arm64 root and the ARM64 C runtime are minutes of work (the root emulated by qemu,
# from the Debian 13 root; the runtime compiled from Debian's sources): when one is missing, they
# are made in the background at the lowest priority while the build and the x64 passes run, which
# leave the processors idle most of the time. What needs the runtime is built after that, before
# the ARM64 pass (build_arm64_runtime_hosts).
arm64_env=
if [[ " ${passes[*]} " == *" arm64 "* ]]; then
    need_binfmt_aarch64
    if [ ! -d "$DEBIAN13_ARM64" ] || [ ! -d "$ARM64_RUNTIME" ]; then
        nice -n 19 bash -c '. "$0/scripts/env.sh"; need_debian13_arm64; need_arm64_runtime' "$ROOT" &
        arm64_env=$!
    fi
fi
if [[ " ${passes[*]} " == *" 10 "* ]]; then need_debian13; fi
if [ -n "$selected" ]; then
    build_for_tests "${passes[@]}" -- "${selection[@]}"
else
    build_all
fi
if [[ " ${passes[*]} " == *" 8 "* ]]; then need_xorg_dummy; fi
if [[ " ${passes[*]} " == *" 10 "* ]]; then need_debian13_packages; fi

# Every pass runs even when one fails, so the output says how each version did; the command
# fails if any did, and its last lines stay those of the last CTest run.
status=0
for pass in "${passes[@]}"; do
    case $pass in
    8) ctest_pass_debian12 "${ctest_args[@]}" || status=1 ;;
    10) ctest_pass_debian13 "${ctest_args[@]}" || status=1 ;;
    arm64)
        if [ -n "$arm64_env" ] && ! wait "$arm64_env"; then
            echo "no Debian 13 arm64 root or no ARM64 runtime: the ARM64 pass cannot run" >&2
            status=1
            continue
        fi
        if ! build_arm64_runtime_hosts; then
            echo "the ARM64 hosts that need the runtime did not build: the ARM64 pass cannot run" >&2
            status=1
            continue
        fi
        if [ -n "$selected" ] && ! build_for_arm64_tests "${selection[@]}"; then
            echo "what the ARM64 pass's tests need of the x64 build did not build: the ARM64 pass cannot run" >&2
            status=1
            continue
        fi
        ctest_pass_arm64 "${ctest_args[@]}" || status=1
        ;;
    esac
done
exit $status
