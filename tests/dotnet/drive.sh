#!/usr/bin/env bash
# Drives a sample host that prints what the .NET hosts print (sample/dotnet/; the LuaJIT, Go and
# Rust hosts, tests/languages/) with real input through the X server, as a person would: the
# pointer into its window, A down, six moves, A up, Esc. It reads what the host prints as it goes
# (the host waits for nothing: each step is awaited here), then compares the host's last line with
# what the run expects and prints both.
#
#   drive.sh WINE HOST.exe NAME [--win81-under-wine8] [-- ARGUMENT...]
# NAME: the name the host's last line starts with; the arguments go to HOST.exe (a script for it).
#
# NOTE: Wine 8's USER32 lacks GetThreadDpiHostingBehavior, which WinForms calls to make a Form
# unless Windows is older than 10. HACK: --win81-under-wine8 has Wine 8 tell the host it runs on
# Windows 8.1 (Wine's per-program setting, taken back at the end).
#
# Runs under a test pass (DISPLAY and WINEPREFIX set, xdotool on PATH).
set -u
wine=$1 host=$2 name=$3
shift 3
win81=
if [ "${1:-}" = --win81-under-wine8 ] && shift && "$wine" --version 2>/dev/null | grep -q '^wine-8\.'; then
    win81="HKCU\\Software\\Wine\\AppDefaults\\$(basename "$host")"
    "$wine" reg add "$win81" /v Version /d win81 /f >/dev/null 2>&1
fi
[ "${1:-}" != -- ] || shift

# The hold's start and its moves, in the window's client coordinates: all inside its middle half
# (a 640 x 480 client area), so the host never puts the pointer back.
held=(250 220)
moves=("262 228" "280 240" "300 252" "320 262" "336 274" "350 290")

log=$(mktemp)
# NOTE: Wine imports mscoree.dll for every .NET assembly, and the passes turn it off (no Wine Mono
# in their prefixes): a .NET program with mscoree= in WINEDLLOVERRIDES stops before its first line.
# HACK: on for the host alone.
WINEDLLOVERRIDES="mshtml=;winedbg.exe=d" "$wine" "$host" "$@" >"$log" 2>&1 &
pid=$!
key_down=
# A key left down would auto-repeat into whatever runs next on the display; a host left running
# would hold the display.
cleanup() {
    [ -z "$key_down" ] || xdotool keyup a
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -z "$win81" ] || "$wine" reg delete "$win81" /f >/dev/null 2>&1
    rm -f "$log"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "-- the host printed:"
    cat "$log"
    exit 1
}

# The host's first line matching the extended regex $1, in $line; its lines end in CR LF.
find_line() {
    line=$(tr -d '\r' <"$log" | grep -E -m1 -- "$1")
}

# Waits for a line of the host's matching the extended regex $1, at most $2 seconds; sets $line.
await() {
    local deadline=$((SECONDS + $2))
    while :; do
        find_line "$1" && return 0
        kill -0 "$pid" 2>/dev/null || { find_line "$1" && return 0; fail "the host ended before a line matching '$1'"; }
        [ $SECONDS -lt $deadline ] || fail "no line matching '$1' within $2 s"
        sleep 0.05
    done
}

# .NET starts slowly under Wine, and for ARM64 under qemu more slowly still.
await '^ready: .*client at screen \((-?[0-9]+), (-?[0-9]+)\)' 120
[[ $line =~ client\ at\ screen\ \((-?[0-9]+),\ (-?[0-9]+)\) ]]
ox=${BASH_REMATCH[1]} oy=${BASH_REMATCH[2]}
echo "$line"

xdotool mousemove $((ox + held[0])) $((oy + held[1]))
key_down=1
xdotool keydown a
await '^hold: at client \(' 20
echo "$line"
[[ $line == "hold: at client (${held[0]}, ${held[1]})"* ]] || fail "the hold did not start at client (${held[0]}, ${held[1]})"
step=0
for move in "${moves[@]}"; do
    read -r x y <<<"$move"
    xdotool mousemove $((ox + x)) $((oy + y))
    step=$((step + 1))
    await "^step $step\$" 20
done
xdotool keyup a
key_down=
await '^end: ' 20
echo "$line"
[[ $line == *"cursor back at screen ($((ox + held[0])), $((oy + held[1])))"* ]] ||
    fail "the cursor is not back at the held point, screen ($((ox + held[0])), $((oy + held[1])))"
xdotool key Escape
await "^$name: " 60
wait "$pid"
rc=$?
# NOTE: under qemu-user (the ARM64 pass), a .NET program for ARM64 sometimes faults in its exit,
# after its last line: an empty console program did in 2 to 4 runs of 16 with the processors busy,
# whatever its runtime's background threads (tiered compilation and concurrent GC off alike); Wine
# for arm64 on Windows-on-Arm hardware has no qemu. HACK: that fault, qemu's own line last, counts
# as the exit it interrupted; any other exit status fails.
if [ $rc -eq 139 ] && [ "$(tr -d '\r' <"$log" | grep -v '^$' | tail -n 1)" = "qemu: uncaught target signal 11 (Segmentation fault) - core dumped" ]; then
    echo "NOTE: qemu faulted in the host's exit, after its last line (see drive.sh)"
    rc=0
fi
got=$line
# The cursor display counter: the same after the hold as before it, and the cursor shown.
[[ $got =~ cursor_counter=(-?[0-9]+),(-?[0-9]+) ]] || fail "no cursor_counter in the host's last line"
counter=${BASH_REMATCH[1]}
expected="$name: holds=1 steps=${#moves[@]} moves_at_held=${#moves[@]} moves_elsewhere=0 ended_by_key=1 ended_by_focus=0 hot_key=1.0,0.0 cursor_counter=$counter,$counter"
echo "host:     $got"
echo "expected: $expected"
[ "$got" = "$expected" ] || fail "the host's last line is not the one expected"
[ "$counter" -ge 0 ] || fail "the cursor is hidden (display counter $counter)"
[ $rc -eq 0 ] || fail "the host exited with $rc"
echo PASS
