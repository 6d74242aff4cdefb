# Set-up shared by build.sh and test.sh: Debian packages, the build folder, and (for anything
# that runs Windows programs) an X display and a Wine prefix of our own. Source it.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}

# Installs with apt-get whatever the build and the tests need and the machine lacks.
need_packages() {
    local missing=()
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64)
    command -v wine >/dev/null && command -v wineserver >/dev/null || missing+=(wine wine64)
    command -v Xvfb >/dev/null || missing+=(xvfb)
    command -v cmake >/dev/null || missing+=(cmake)
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    # LLVM 16's clang-cl, lld-link and llvm-rc build the MSVC-ABI DLL (LLVM 14's lld-link misnumbers exports).
    { command -v clang-16 && command -v lld-link-16 && command -v llvm-rc-16; } >/dev/null || missing+=(clang-16 lld-16 llvm-16)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

# Configures (once) and builds everything under $BUILD with the mingw-w64 toolchain.
build_all() {
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" "$@"
    fi
    cmake --build "$BUILD" -j "$(nproc)"
}

# Starts Xvfb on a free display and a persistent wineserver on our prefix; stop_windows undoes it.
start_windows() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$BUILD/xvfb.log" 2>&1 &
    XVFB_PID=$!
    trap stop_windows EXIT
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    [ -e "/tmp/.X11-unix/X$n" ] || { echo "Xvfb did not start on :$n" >&2; cat "$BUILD/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$n"
    export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEARCH=win64
    # No Mono or Gecko install prompts: nothing here needs them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -p
    # Redirected, or Wine's service processes keep our pipes open and CTest waits forever.
    wine wineboot </dev/null >"$BUILD/wineboot.log" 2>&1
}

stop_windows() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
}
