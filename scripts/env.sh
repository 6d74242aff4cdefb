# Set-up shared by build.sh, demo.sh, test.sh, bench.sh and verify-release.sh: their usage and
# arguments, Debian packages, the build folder (BUILD_DIR, else build/), the cache and its locks,
# and the rooms Windows programs run in: a PID namespace, an X display and a Wine prefix of their
# own, and the test passes. What is made once into the cache (the Debian 13 roots, qemu-user, the
# ARM64 C runtime, the frameworks, the Windows Node.js, Xorg's dummy driver) is made by a file of
# its own in scripts/env/, which this one sources. Source it after setting USAGE (the script's
# usage text); sourcing it builds, installs and starts nothing.
set -euo pipefail
# The one exit trap: whatever start_windows and start_wine started ends with the shell.
trap stop_windows EXIT

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(realpath -m "${BUILD_DIR:-$ROOT/build}")  # absolute: Wine wants an absolute prefix
# Kept outside the build folder: made once, reused by every build and every clone.
CACHE=${MORVANEC_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvanec}

# The cached environments, a file each, which says at its top what it makes, where, under which
# lock and from what.
for env in node-win debian13 xorg-dummy qemu-user debian13-arm64 arm64-runtime frameworks dotnet luajit; do
    . "$ROOT/scripts/env/$env.sh"
done
unset env

# Prints the script's usage.
usage() {
    printf '%s\n' "$USAGE"
}

# Says what is wrong with the command line, then the usage, and exits 2.
usage_error() {
    echo "$(basename "$0"): $1" >&2
    usage >&2
    exit 2
}

# For a script that takes no arguments: -h or --help prints the usage and exits 0; anything else
# is an error.
no_arguments() {
    case "${1:-}" in
    -h | --help) usage; exit 0 ;;
    '') ;;
    *) usage_error "unknown argument: $1" ;;
    esac
}

# Installs with apt-get what one command needs and the machine lacks. Each word names a need:
#   windows  cross-build and run Windows programs: mingw-w64, Wine, CMake, bubblewrap (the PID
#            namespace every run of Wine gets)
#   xvfb     a private X display
#   xdotool  real input through the X server
#   msvc     LLVM 16, for the MSVC-ABI DLL (cmake/toolchains/llvm16.cmake checks its tools)
#   tests    GoogleTest, debootstrap (the Debian 13 root of the Wine 10 pass), npm (the Windows
#            Node.js of the scripting-host test), osslsigncode and openssl (the signing test),
#            xrandr (the monitor tests), jq (the groups of the tests a run selects)
#   release  zip (the release zip's packing), osslsigncode (a signed DLL's signature taken off)
#   runtime  what the ARM64 C runtime's build takes besides LLVM 16 (need_arm64_runtime)
#   languages  Go and Rust (Debian's rustc, with Rust's standard library for Windows x64): the Go
#            and Rust hosts (tests/languages/)
#   luajit   what LuaJIT's cross-build takes besides mingw-w64 (need_luajit)
need_packages() {
    local missing=() need tool
    for need in "$@"; do
        case $need in
        windows)
            command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64)
            command -v wine >/dev/null && command -v wineserver >/dev/null || missing+=(wine wine64)
            command -v cmake >/dev/null || missing+=(cmake)
            command -v bwrap >/dev/null || missing+=(bubblewrap)
            ;;
        xvfb) command -v Xvfb >/dev/null || missing+=(xvfb) ;;
        xdotool) command -v xdotool >/dev/null || missing+=(xdotool) ;;
        msvc)
            { command -v cmake >/dev/null && cmake -P "$ROOT/cmake/toolchains/llvm16.cmake" >/dev/null 2>&1; } ||
                missing+=(clang-16 lld-16 llvm-16)
            ;;
        tests)
            [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
            command -v debootstrap >/dev/null || missing+=(debootstrap)
            command -v npm >/dev/null || missing+=(npm)
            # The signing test: osslsigncode signs and verifies, openssl makes its certificate.
            { command -v osslsigncode && command -v openssl; } >/dev/null || missing+=(osslsigncode openssl)
            # The monitor and DPI tests lay out their monitors with xrandr.
            command -v xrandr >/dev/null || missing+=(x11-xserver-utils)
            # A run of some tests reads their groups from CTest's list of them (build_for_tests).
            command -v jq >/dev/null || missing+=(jq)
            ;;
        release)
            command -v zip >/dev/null || missing+=(zip)
            command -v osslsigncode >/dev/null || missing+=(osslsigncode)
            ;;
        runtime)
            for tool in curl xz bzip2 make; do
                command -v $tool >/dev/null || missing+=("$([ $tool = xz ] && echo xz-utils || echo $tool)")
            done
            ;;
        languages)
            [ -x /usr/bin/go ] || missing+=(golang-go)
            [ -x /usr/bin/rustc ] || missing+=(rustc)
            [ -d /usr/lib/rustlib/x86_64-pc-windows-gnu ] || missing+=(libstd-rust-dev-windows)
            ;;
        luajit)
            for tool in curl make gcc; do
                command -v $tool >/dev/null || missing+=($tool)
            done
            ;;
        *) echo "need_packages: no such need: $need" >&2; exit 2 ;;
        esac
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        with_apt_lock sh -c 'apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$@" >/dev/null' \
            sh "${missing[@]}"
    fi
}

# Runs a command that uses this machine's apt-get holding $APT_LOCK: two runs that install at the
# same moment take turns, the second finding the packages there.
# NOTE: DPkg::Lock::Timeout makes apt-get wait for dpkg's lock only; `apt-get update` fails at once
# on the package lists' lock that another run's update holds (seen: "Could not get lock
# /var/lib/apt/lists/lock"). HACK: this lock, for the whole machine like the packages, not the cache.
# The timeout still covers an apt-get that is none of ours.
APT_LOCK=/run/lock/morvanec-apt.lock
with_apt_lock() {
    with_lock "$APT_LOCK" "installing packages" "$@"
}

# Runs a command holding the lock of the cached environment NAME ($CACHE/NAME.lock): two runs on
# one cache never make the same environment at once; the second waits, then finds it made. Locks
# nest in one order only (an environment takes those of the ones it is made from after its own).
with_cache_lock() {
    local name=$1
    shift
    mkdir -p "$CACHE"
    with_lock "$CACHE/$name.lock" "making $name, or finding it made" "$@"
}

# Runs a command holding flock's lock on FILE, saying what it waits for (WHAT) if another run
# holds it.
with_lock() {
    local file=$1 what=$2
    shift 2
    (
        exec 9>>"$file"
        if ! flock -n 9; then
            echo "waiting for another run that holds $file ($what)"
            flock 9
        fi
        "$@"
    )
}

# Configures $BUILD with the mingw-w64 toolchain when it has no cache yet, and again when one of
# the given -DNAME=VALUE settings differs from the cache.
configure() {
    local cache=$BUILD/CMakeCache.txt setting name stale=
    [ -f "$cache" ] || stale=1
    for setting in "$@"; do
        name=${setting#-D}
        name=${name%%=*}
        [ -n "$stale" ] || [ "$(sed -n "s|^$name:[A-Z]*=||p" "$cache")" = "${setting#*=}" ] || stale=1
    done
    if [ -n "$stale" ]; then
        cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" "$@"
    fi
}

# Configures $BUILD for the tests: the DLL with both toolchains, the demo, the benchmark and the
# tests. Tells the build where the Windows Node.js builds are (x64, and ARM64 for the ARM64
# build) once need_node_win has fetched them, and where LuaJIT is once need_luajit has built it
# (the LuaJIT, Go and Rust hosts, tests/languages/), and where the frameworks are made.
configure_tests() {
    local node=()
    [ -d "$NODE_WIN" ] && node=(-DMORVANEC_NODE_WIN="$NODE_WIN")
    [ -d "$NODE_WIN_ARM64" ] && node+=(-DMORVANEC_NODE_WIN_ARM64="$NODE_WIN_ARM64")
    [ -d "$LUAJIT" ] && node+=(-DMORVANEC_LUAJIT="$LUAJIT")
    configure -DBUILD_TESTING=ON -DMORVANEC_MSVC=ON "${node[@]}" -DMORVANEC_FRAMEWORKS="$FRAMEWORKS" \
        -DMORVANEC_DEBIAN_MIRROR="$(apt_mirror)"
    # NOTE: make stops at a target its rules do not have yet, before it regenerates them from a
    # changed CMakeLists.txt. HACK: a build folder configured before the group targets were added
    # is configured again.
    [ -f "$BUILD/test_group_targets.txt" ] || cmake -S "$ROOT" -B "$BUILD" >/dev/null
}

# Builds everything under $BUILD (configure_tests). Last, it builds the framework hosts from the
# release zip (tests/frameworks/), which the zip needs everything else built for, with GLFW, SDL2
# and SDL3 made in $FRAMEWORKS by the zip's own commands the first time
# (scripts/env/frameworks.sh); then, with the .NET SDK, the release's NuGet package and the .NET
# hosts published from it (tests/dotnet/).
build_all() {
    configure_tests
    cmake --build "$BUILD" -j "$(nproc)"
    cmake --build "$BUILD" --target framework_hosts
    if have_dotnet; then
        cmake --build "$BUILD" --target dotnet_hosts
    fi
}

# Builds what the tests that the given passes (8, 10, arm64) run with the given CTest selection
# (-R, -E, -L, -LE, -I, --rerun-failed) need, under $BUILD (configure_tests): for an x64 pass the
# test programs (target test_programs) first, as listing the tests needs them (GoogleTest's tests
# are found by running their program), then what the groups of its selected tests need
# (build_for_groups); for the ARM64 pass, the ARM64 build, and build_for_arm64_tests does the rest
# once that pass's runtime hosts are built.
#   build_for_tests PASS... -- [CTEST SELECTION]
build_for_tests() {
    local passes=()
    while [ "$1" != -- ]; do passes+=("$1"); shift; done
    shift
    configure_tests
    if [[ " ${passes[*]} " == *" 8 "* ]]; then
        cmake --build "$BUILD" -j "$(nproc)" --target test_programs
        build_for_groups $(selected_groups "$BUILD" "$@")
    elif [[ " ${passes[*]} " == *" 10 "* ]]; then
        cmake --build "$BUILD" -j "$(nproc)" --target test_programs
        build_for_groups $(selected_groups "$BUILD" -LE "$WINE10_LEAVES_OUT" "$@")
    fi
    if [[ " ${passes[*]} " == *" arm64 "* ]]; then
        cmake --build "$BUILD" -j "$(nproc)" --target arm64_build
    fi
}

# What the ARM64 pass's tests that the given CTest selection picks need of the x64 build (the .NET
# host it publishes for ARM64): after build_arm64_runtime_hosts, whose tests that pass lists too.
build_for_arm64_tests() {
    build_for_groups $(selected_groups "$BUILD/arm64/build" "$@")
}

# Builds the target tests_GROUP of each given group that has one (test_group_targets.txt, top
# CMakeLists.txt), one at a time, as build_all builds the framework and .NET hosts: each packs from
# the same build folder.
build_for_groups() {
    local group
    while read -r group; do
        if [[ " $* " == *" $group "* ]]; then
            [ "$group" != dotnet ] || have_dotnet || continue
            cmake --build "$BUILD" -j "$(nproc)" --target "tests_$group" || return 1
        fi
    done <"$BUILD/test_group_targets.txt"
}

# Prints the labels of the tests that CTest selects with the given arguments in build folder $1,
# one a line; all the groups that have a target, if CTest cannot list them (a test program that
# fails to list its tests fails its tests in the pass). GoogleTest's tests are listed by running
# their programs under this machine's Wine, when one is newer than its list: with the first
# pass's prefix, in a PID namespace of its own, whose end ends the wineserver that starts.
selected_groups() {
    local dir=$1 list=$1/selected-tests.json
    shift
    # NOTE: with -V and the like CTest prints more than the list; only the selection is given here.
    if ! (cd "$dir" && in_own_pids with_fixed_layout list_tests "$list" "$@") ||
        ! jq -r '[.tests[].properties[]? | select(.name == "LABELS") | .value[]] | unique | .[]' "$list" 2>/dev/null; then
        echo "CTest could not list the tests in $dir: building what every group needs" >&2
        cat "$BUILD/test_group_targets.txt"
    fi
}

# ctest -N's list of the tests the given arguments select, as JSON, into file $1.
list_tests() {
    local list=$1
    shift
    wine_environment ""
    ctest -N --show-only=json-v1 "$@" >"$list" </dev/null
}

# Builds the given targets and what they need under $BUILD. A new build folder gets neither the
# tests (GoogleTest) nor the MSVC-ABI DLL (LLVM) unless --msvc comes first; one that test.sh made
# keeps them.
build_targets() {
    local msvc=OFF
    if [ "$1" = --msvc ]; then
        msvc=ON
        shift
    fi
    if [ -f "$BUILD/CMakeCache.txt" ]; then
        [ $msvc = OFF ] || configure -DMORVANEC_MSVC=ON
    else
        configure -DBUILD_TESTING=OFF -DMORVANEC_MSVC=$msvc
    fi
    # One at a time: make reads its rules before a changed CMakeLists.txt regenerates them.
    local target
    for target in "$@"; do
        cmake --build "$BUILD" -j "$(nproc)" --target "$target"
    done
}

# Runs a command (a function of this file, or a program) in a shell that has sourced this file,
# as the first process of a PID namespace of its own (bubblewrap): when it ends, whatever it
# started and left running ends with it. wineserver -k finds its server through the prefix
# folder, so a wineserver and Wine's services would outlive a build folder deleted mid-run; here
# they cannot. bwrap options (each starting with --) may come first, ended by --; without them
# the command sees this machine's file system as it is. The current folder stays the same.
in_own_pids() {
    local opts=(--dev-bind / / --proc /proc)
    if [[ $1 == --* ]]; then
        opts=()
        while [ "$1" != -- ]; do opts+=("$1"); shift; done
        shift
    fi
    bwrap "${opts[@]}" --unshare-pid --die-with-parent /bin/bash -c '. "$0/scripts/env.sh"; "$@"' "$ROOT" "$@"
}

# Runs a command with Wine on a private X display (see start_windows; $1 tags the prefix), in a
# PID namespace and an X room of its own (in_own_x_room).
on_display() {
    in_own_x_room start_windows_and_run "$@"
}

# start_windows, then the command.
start_windows_and_run() {
    start_windows "$1"
    shift
    "$@"
}

# in_own_pids with this machine's file system, in a network namespace of its own and over a folder
# of X sockets of its own: an X server started there is reached by no client from outside, and
# none of its clients reaches a server from outside, whatever else runs on the machine.
# NOTE: an X client connects by the display's abstract socket first and its file in /tmp/.X11-unix
# after; abstract sockets belong to the network namespace, and a server of another run that has a
# /tmp of its own but this machine's network would take our display's abstract name. HACK: both
# made ours.
in_own_x_room() {
    in_own_pids --dev-bind / / --proc /proc --unshare-net --perms 1777 --tmpfs /tmp/.X11-unix -- \
        with_fixed_layout "$@"
}

# Runs a command (as in_own_pids) with address-space layout randomization off, for this machine's
# Wine and everything it starts.
# NOTE: Debian 12's Wine 8 loader (/usr/lib/wine/wine64) is not position-independent: it sits at
# 0x7d000000, and the kernel starts its heap at a random point of the gigabyte above it. About one
# start in a thousand the heap lies where Wine then maps the shared user data (0x7ffe0000), and
# the program never starts: exit code 1 ("failed to map the shared user data: c0000018", an err
# message, which WINEDEBUG=-all silences). Wine's preloader, which reserves that range before
# anything else is mapped, is not in Debian's package; Wine 10's loader is position-independent.
# HACK: no randomization, so the heap starts right after the loader.
with_fixed_layout() {
    setarch "$(uname -m)" -R /bin/bash -c '. "$0/scripts/env.sh"; "$@"' "$ROOT" "$@"
}

# Runs a command with Wine on the display in $DISPLAY (see start_wine; $1 tags the prefix).
on_this_display() {
    start_wine "$1"
    shift
    "$@"
}

# Starts Xvfb on a free display and a persistent wineserver on our prefix; stop_windows undoes it.
# $1, if given, names a prefix of its own (wineprefix-$1) and its logs, for another Wine version.
# Run it in a room of its own (in_own_x_room, or a root of its own with --unshare-net).
start_windows() {
    local tag=${1:+-$1} fifo n=
    # Xvfb takes the first display whose lock it can make, which is atomic, and writes its number
    # once it accepts clients: no display is taken for ours that another server started meanwhile.
    fifo=$(mktemp -u "$BUILD/xvfb$tag.XXXXXX")
    mkfifo "$fifo"
    # NOTE: an X server resets when its last client leaves, and a client that connects while it
    # does is dropped: Wine's first XOpenDisplay in a process then fails, and CreateWindowEx
    # returns NULL with error 0. Wine's desktop process leaves a second after the last program of
    # a test, so the clients of a pass fall to none between tests, while xdotool and the next
    # test's programs connect. HACK: -noreset; the server lives as long as the pass.
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$BUILD/xvfb$tag.log" 2>&1 &
    XVFB_PID=$!
    # Ends with the number, or empty when Xvfb exits without one.
    read -r n <"$fifo" || true
    rm -f "$fifo"
    [ -n "$n" ] || { echo "Xvfb did not start" >&2; cat "$BUILD/xvfb$tag.log" >&2; exit 1; }
    export DISPLAY=":$n"
    start_wine "${1:-}"
}

# Wine's settings for our prefix (wineprefix-$1 if $1 is given), which it makes if need be.
wine_environment() {
    local tag=${1:+-$1}
    export WINEPREFIX="$BUILD/wineprefix$tag" WINEDEBUG=-all WINEARCH=win64
    # No Mono or Gecko install prompts: nothing here needs them. No debugger either: a program
    # that faults ends at once and fails its test instead of waiting for CTest's timeout.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    mkdir -p "$WINEPREFIX"
}

# Starts a persistent wineserver on our prefix (wineprefix-$1 if $1 is given), for the display in
# $DISPLAY; stop_windows undoes it.
start_wine() {
    local tag=${1:+-$1}
    WINE_STARTED=1
    wine_environment "${1:-}"
    wineserver -p
    # Redirected, or Wine's service processes keep our pipes open and CTest waits forever.
    wine wineboot </dev/null >"$BUILD/wineboot$tag.log" 2>&1
    # Report Windows 10, as hosts run on (Wine 8 reports Windows 7 in a new 64-bit prefix).
    wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >>"$BUILD/wineboot$tag.log" 2>&1
}

stop_windows() {
    [ -n "${WINE_STARTED:-}" ] && wineserver -k 2>/dev/null || true
    WINE_STARTED=
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
}

# One test pass with the Wine found on PATH: its own display and prefix, the Wine version (and
# PASS_ARCH, the architecture, when set), then CTest with the given arguments. $1 tags the prefix
# (see start_windows); the rest go to CTest.
# It stops its display and wineserver when its shell exits: run it in a shell of its own.
ctest_pass() {
    start_windows "$1"
    shift
    echo "== $(wine --version 2>/dev/null)${PASS_ARCH:+ $PASS_ARCH}"
    cd "$BUILD"
    local status=0 xunit=dotnet/binding-tests.log
    rm -f "$xunit"
    ctest --output-on-failure --timeout 120 "$@" || status=$?
    # The .NET binding's xUnit summary, which CTest shows only when its test fails, from the log
    # that test writes when this pass runs it.
    [ ! -f "$xunit" ] || awk '/^Total tests: / { line = $0; on = 1; next }
         on && /^ +(Passed|Failed|Skipped): / { sub(/^ +/, ""); line = line ", " $0; next }
         on { print "the .NET binding'"'"'s xUnit tests: " line; on = 0 }' "$xunit"
    return $status
}

# The Debian mirror this machine's apt already uses (its main archive, not the security one).
apt_mirror() {
    local uri=
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(awk '$1 == "URIs:" { for (i = 2; i <= NF; i++) if ($i !~ /-security/) { print $i; exit } }' \
            /etc/apt/sources.list.d/debian.sources)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(sed -e 's/\[[^]]*\]//' /etc/apt/sources.list |
            awk '$1 == "deb" && $2 !~ /-security/ { print $2; exit }')
    fi
    [ -n "$uri" ] || { echo "no Debian mirror found in the apt sources" >&2; exit 1; }
    echo "$uri"
}

# The Wine 8 pass: this machine's Wine, in a shell, a PID namespace and an X room of its own.
ctest_pass_debian12() {
    in_own_x_room ctest_pass "" "$@"
}
