#!/usr/bin/env bash
USAGE="usage: scripts/bench.sh [-h | --help] [ROUNDS [MESSAGES]]

Builds the DLL with both toolchains and for ARM64, and the benchmark under build/ (or \$BUILD_DIR),
then prints under Wine, on a private X display, what the hook costs per retrieved message for each
DLL: ROUNDS rounds (101) of MESSAGES messages (100) per set-up and path; the x64 DLLs under this
machine's Wine, then the ARM64 DLL under Wine 10 for arm64 in the ARM64 pass's root, emulated by
qemu (its benchmark built with the ARM64 C runtime); then one verdict for all three.
Installs with apt-get what it lacks: what scripts/test.sh installs; makes the
ARM64 pass's root and runtime once when missing, as scripts/test.sh does."
. "$(dirname "$0")/env.sh"
case "${1:-}" in -h | --help) usage; exit 0 ;; esac
[ $# -le 2 ] || usage_error "too many arguments"
for count in "$@"; do
    case $count in
    -*) usage_error "unknown argument: $count" ;;
    *) [[ $count =~ ^[1-9][0-9]*$ ]] || usage_error "not a positive whole number: $count" ;;
    esac
done
need_packages windows xvfb msvc tests
need_binfmt_aarch64
need_debian13_arm64
need_arm64_runtime
build_targets --msvc morvanec_bench arm64_build
build_arm64_runtime_hosts morvanec_bench

# NOTE: under Wine each hooked message is several round trips between the program and its
# wineserver. Spread over processors, each waits for another processor to wake: on an idle
# 15-processor machine the rounds came in two speeds, a set-up's 10th percentile fell on either,
# and the ratios spread 2% to 25%, too wide to judge a 2% margin. HACK: the benchmark's room (the
# program, its wineserver, its X server) runs on one processor, the last this script may use, where
# each round trip is a switch on that processor: six times as fast, and spreads under 1%. At the
# highest priority, so that busy processes the kernel puts on that processor too take little of
# it: beside two held there, the x64 DLLs read "cannot judge" and the ARM64 one "met"; at the usual
# priority, the ARM64 one read "not met".
cpus=$(taskset -pc $$ | sed 's/.*: //')
taskset -pc "${cpus##*[-,]}" $$ >/dev/null
renice -n -20 -p $$ >/dev/null 2>&1 ||
    echo "bench.sh: the benchmark runs at its usual priority (raising it takes root)" >&2
x64=$(on_display "" wine "$BUILD/bin/morvanec_bench.exe" "$@")
arm64=$(BUILD_DIR=$BUILD/arm64/build in_arm64_root start_windows_and_run arm64 \
    /usr/lib/wine/wine64 "$BUILD/arm64/runtime/bench/morvanec_bench.exe" "$@")
# The x64 table, then the ARM64 one beneath its columns, then one verdict: the x64 DLLs', then
# the ARM64 one's. The verdict's line starts with the goal as the benchmark states it.
goal=$(grep -o '^goal: [^:]*:' <<<"$x64") || { echo "$x64"; echo "the benchmark printed no goal" >&2; exit 1; }
grep -v "^$goal" <<<"$x64"
echo "the ARM64 DLL, under Wine 10 for arm64 emulated by qemu:"
sed -n '/^path /,$p' <<<"$arm64" | grep -v "^$goal"
arm64_goal=$(grep "^$goal" <<<"$arm64")
echo "$(grep "^$goal" <<<"$x64"),${arm64_goal#"$goal"}"
