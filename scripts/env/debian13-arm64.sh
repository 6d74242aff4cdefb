# The Debian 13 arm64 root that the ARM64 pass runs in: Wine for arm64, Xvfb, xdotool and CTest,
# every program run by qemu-user (qemu-user.sh). Made once by debootstrap, emulated, into
# $DEBIAN13_ARM64, under the lock debian13-arm64; nothing of it is installed on this machine.
# Sourced by scripts/env.sh.

DEBIAN13_ARM64=$CACHE/debian13-arm64
DEBIAN13_ARM64_PACKAGES=wine,wine64,xvfb,xdotool,cmake

# The Debian 13 arm64 root of the ARM64 pass, every program in it run by qemu while it is made.
need_debian13_arm64() {
    with_cache_lock debian13-arm64 make_debian13_arm64
}

make_debian13_arm64() {
    [ -d "$DEBIAN13_ARM64" ] && return
    need_binfmt_aarch64
    make_debian13_root "$DEBIAN13_ARM64" "$DEBIAN13_ARM64_PACKAGES" \
        "the Debian 13 arm64 root for the ARM64 pass (about ten minutes)" --arch=arm64
}

# Runs a command (as in_own_pids) inside the Debian 13 arm64 root by qemu, with $BUILD, the
# source and the Windows ARM64 Node.js at the same paths, as does the Wine 10 pass in its root,
# and the CMake module folder of the ARM64 build's CMake, which its CTest files include.
# NOTE: with qemu's default CPU model Wine for arm64 loops on illegal instructions and overflows
# its stack; with an ARMv8.0 CPU (QEMU_CPU=cortex-a72) it runs. A program start costs seconds.
in_arm64_root() {
    local cmake_root
    cmake_root=$(sed -n 's/^CMAKE_ROOT:INTERNAL=//p' "$BUILD/arm64/build/CMakeCache.txt")
    QEMU_CPU=cortex-a72 in_own_pids --bind "$DEBIAN13_ARM64" / --proc /proc --dev /dev --tmpfs /dev/shm --tmpfs /tmp \
        --ro-bind "$cmake_root" "$cmake_root" --ro-bind "$ROOT" "$ROOT" --bind "$BUILD" "$BUILD" \
        --ro-bind-try "$NODE_WIN_ARM64" "$NODE_WIN_ARM64" --unshare-net -- "$@"
}

# The ARM64 pass: the ARM64 build's tests (arm64/build: tests/nocrt/, and the hosts that need a C
# runtime, arm64/runtime: tests/arm64-runtime/), run inside the Debian 13 arm64 root, as the Wine
# 10 pass runs its own: its CTest, Xvfb, xdotool and Wine for arm64, with a prefix of its own
# (arm64/build/wineprefix-arm64) and the same persistent wineserver.
ctest_pass_arm64() {
    PASS_ARCH=arm64 BUILD_DIR=$BUILD/arm64/build in_arm64_root ctest_pass arm64 "$@"
}
