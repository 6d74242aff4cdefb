#!/usr/bin/env bash
# Holds one sample host (a row of tests/samples/table.cmake) to the rules of a good host, with
# real input through the X server, as a person would use it, and from outside: what the host
# prints for its user, where the X server's pointer is, the host's exit code. The host prints
#   ready: ..., client W x H at screen (X, Y), ...   once its window is up and the hook in place
#   hold: at client (X, Y)...                         when a hold starts
#   step N...                                         for each of the library's keystrokes for a move
#   end: WHY; cursor back at screen (X, Y), cursor counter C    when a hold ends
# and nothing is awaited of it but these lines. Three holds, then Esc:
#   1. A down at a point, six moves inside the window's middle half (each step awaited), A up;
#   2. A down, the host stopped in its loop while a move into the outer quarter, a wheel click and
#      a move to a point inside (not the middle) are queued, then let go on: the move it retrieves
#      first went out, so the pointer goes back to the middle, although the cursor is inside by
#      then (a host that asks GetCursorPos leaves it there); A up;
#   3. A down, another program's window takes the focus (Wine's winver, started then), A up; Esc
#      closes that window, and the host's window is active again.
# Each rule gets one line, PASS or FAIL with what was expected and what was seen; the script fails
# when any rule does.
#
#   rules.sh WINE NAME [--win81-under-wine8] [--key-up-only] -- PROGRAM [ARGUMENT...]
# NAME: the row's name, for the messages; PROGRAM runs under WINE with the arguments.
# --key-up-only: the first hold alone, for a test's host that shows something else (a framework's
# view of the keystrokes) and keeps neither the focus rule nor the pointer inside.
#
# NOTE: Wine 8's USER32 lacks GetThreadDpiHostingBehavior, which WinForms calls to make a Form
# unless Windows is older than 10; SDL 3.2.10 looks up dark-mode exports that Wine 8's uxtheme
# lacks on Windows 10 (tests/frameworks/run.cmake). HACK: --win81-under-wine8 has Wine 8 tell the
# host it runs on Windows 8.1 (Wine's per-program setting, taken back at the end).
#
# Runs under a test pass (DISPLAY and WINEPREFIX set, xdotool on PATH).
set -u
wine=$1 name=$2
shift 2
win81= key_up_only=
while :; do
    case ${1:-} in
    --win81-under-wine8) shift; if "$wine" --version 2>/dev/null | grep -q '^wine-8\.'; then win81=1; fi ;;
    --key-up-only) shift; key_up_only=1 ;;
    *) break ;;
    esac
done
[ "${1:-}" = -- ] && shift
[ $# -ge 1 ] || { echo "usage: rules.sh WINE NAME [--win81-under-wine8] -- PROGRAM [ARGUMENT...]" >&2; exit 2; }
host=$1
if [ -n "$win81" ]; then
    win81="HKCU\\Software\\Wine\\AppDefaults\\$(basename "$host")"
    "$wine" reg add "$win81" /v Version /d win81 /f >/dev/null 2>&1
fi

# Under qemu-user (the ARM64 pass) every program starts and runs many times slower.
slow=1
[ "$(uname -m)" != aarch64 ] || slow=4

log=$(mktemp)
# NOTE: Wine imports mscoree.dll for every .NET assembly, and the passes turn it off (no Wine Mono
# in their prefixes): a .NET program with mscoree= in WINEDLLOVERRIDES stops before its first line.
# HACK: on for the host alone (and for the window that takes the focus).
overrides="mshtml=;winedbg.exe=d"
WINEDLLOVERRIDES=$overrides "$wine" "$@" >"$log" 2>&1 &
pid=$!
key_down= other= other_process= stopped=
# A key left down would auto-repeat into whatever runs next on the display; a host or a window
# left running would hold the display; a host left stopped would never end.
cleanup() {
    [ -z "$stopped" ] || kill -CONT "$pid" 2>/dev/null
    [ -z "$key_down" ] || xdotool keyup a
    [ -z "$other_process" ] || kill "$other_process" 2>/dev/null
    [ -z "$other" ] || { kill "$other" 2>/dev/null; wait "$other" 2>/dev/null; }
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -z "$win81" ] || "$wine" reg delete "$win81" /f >/dev/null 2>&1
    rm -f "$log"
}
trap cleanup EXIT

# The rules, in the order they are reported; each one's verdict, and what failed.
rules=(
    "the hold starts on a real key-down of A, at the pointer's point"
    "one step per retrieved move"
    "the hold ends on the key-up of A"
    "the hold ends on focus loss"
    "the hidden pointer is kept inside by the retrieved move"
    "at the end, the cursor is back at the held point and shown"
    "Esc ends the host, with exit code 0")
declare -A failed=()
# fail RULE EXPECTED SEEN: the rule (its index in rules) fails, with both.
fail() {
    failed[$1]+="${failed[$1]:+; }expected $2, saw $3"
}

# The host's lines so far, CR LF ended under Wine, without the CRs.
lines() { tr -d '\r' <"$log"; }
# The host's lines after the first $1, matching the extended regex $2.
new_lines() { lines | tail -n +$(($1 + 1)) | grep -E -- "$2"; }
count() { lines | wc -l; }

# Waits at most $3 seconds (times the slowdown) for a line after the first $1 that matches $2,
# and sets $line to it; fails when none comes.
await() {
    local deadline=$((SECONDS + $3 * slow))
    while :; do
        line=$(new_lines "$1" "$2" | head -n 1) && [ -n "$line" ] && return 0
        kill -0 "$pid" 2>/dev/null || { line=$(new_lines "$1" "$2" | head -n 1); [ -n "$line" ]; return; }
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# Where the X server's pointer is, as "X Y".
pointer() {
    xdotool getmouselocation | sed -E 's/^x:(-?[0-9]+) y:(-?[0-9]+) .*/\1 \2/'
}

# Prints the verdicts and the host's lines, and ends with the status they make.
report() {
    local i status=0
    [ "${1:-}" = "" ] || echo "stopped early: $1"
    for i in "${!rules[@]}"; do
        if [ -n "$key_up_only" ] && { [ "$i" = 3 ] || [ "$i" = 4 ]; }; then
            echo "NOT HELD: $name: ${rules[$i]} (--key-up-only)"
        elif [ -n "${failed[$i]:-}" ]; then
            echo "FAIL: $name: ${rules[$i]}: ${failed[$i]}"
            status=1
        else
            echo "PASS: $name: ${rules[$i]}"
        fi
    done
    if [ $status -ne 0 ]; then
        echo "-- the host printed:"
        lines
    fi
    exit $status
}

# Every rule that no check has reached: the run stopped before them.
fail_rest() {
    local i
    for i in "${!rules[@]}"; do
        [ -n "${checked[$i]:-}" ] || fail "$i" "the run to reach this rule" "$1"
    done
    report "$1"
}
declare -A checked=()

# .NET starts slowly under Wine, and for ARM64 under qemu more slowly still.
if ! await 0 '^ready: .*client -?[0-9]+ x -?[0-9]+ at screen \((-?[0-9]+), (-?[0-9]+)\)' $((120 / slow)); then
    kill -0 "$pid" 2>/dev/null && why="within 120 s" || why="before the host ended"
    fail_rest "no line 'ready: ... client W x H at screen (X, Y)' $why"
fi
echo "$line"
[[ $line =~ client\ ([0-9]+)\ x\ ([0-9]+)\ at\ screen\ \((-?[0-9]+),\ (-?[0-9]+)\) ]]
w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} ox=${BASH_REMATCH[3]} oy=${BASH_REMATCH[4]}

# The hold's start and its moves, in client coordinates: all inside the middle half, so that the
# host never puts the pointer back; the points of the stopped host's moves; the middle, where the
# host puts the pointer back (its own rounding).
held=(250 220)
moves=("262 228" "280 240" "300 252" "320 262" "336 274" "350 290")
outer=($((w - w / 8)) 220)
inner=(250 $((h - h / 4 - h / 16)))
middle=($((w / 2)) $((h / 2)))
hx=$((ox + held[0])) hy=$((oy + held[1]))

# Starts a hold at the held point; sets $mark to the line count before the key-down. Fails rule 0
# and returns non-zero when no hold starts at the pointer's point.
start_hold() {
    xdotool mousemove $hx $hy
    mark=$(count)
    key_down=1
    xdotool keydown a
    checked[0]=1
    if ! await "$mark" '^hold: ' 20; then
        fail 0 "a line 'hold: at client (${held[0]}, ${held[1]})' after A down" "none within $((20 * slow)) s"
        return 1
    fi
    echo "$line"
    [[ $line == "hold: at client (${held[0]}, ${held[1]})"* ]] ||
        fail 0 "the hold at the pointer's point, client (${held[0]}, ${held[1]})" "'$line'"
}

# Checks the end of a hold, after line $1: its line, and the cursor back at the held point, shown.
check_end() {
    checked[5]=1
    echo "$line"
    [[ $line =~ cursor\ back\ at\ screen\ \((-?[0-9]+),\ (-?[0-9]+)\),\ cursor\ counter\ (-?[0-9]+) ]] ||
        { fail 5 "'end: ...; cursor back at screen ($hx, $hy), cursor counter C'" "'$line'"; return; }
    [ "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" = "$hx $hy" ] ||
        fail 5 "the host to say the cursor is back at screen ($hx, $hy)" "'$line'"
    [ "${BASH_REMATCH[3]}" -ge 0 ] ||
        fail 5 "the cursor shown (display counter 0 or more)" "counter ${BASH_REMATCH[3]}"
    local at
    at=$(pointer)
    [ "$at" = "$hx $hy" ] || fail 5 "the X pointer at ($hx, $hy)" "($at)"
}

# Waits a moment, then checks that the host printed nothing of a hold after line $1.
quiet_after() {
    sleep $((slow))
    local extra
    extra=$(new_lines "$1" '^(hold|step|end)' | tr '\n' '|')
    [ -z "$extra" ] || fail "$2" "nothing more of a hold after $3" "'$extra'"
}

# Before any hold: the pointer over the window, no key: no hold.
mark=$(count)
xdotool mousemove $((ox + w / 2)) $((oy + h / 2))
sleep 0.2
xdotool mousemove $hx $hy
sleep $((slow / 2)).5
! new_lines "$mark" '^hold: ' >/dev/null || fail 0 "no hold before A goes down" "'$(new_lines "$mark" '^hold: ')'"

# 1. Six moves, each awaited: one step for each, then A up ends the hold.
steps=0
if start_hold; then
    checked[1]=1
    for move in "${moves[@]}"; do
        read -r x y <<<"$move"
        xdotool mousemove $((ox + x)) $((oy + y))
        steps=$((steps + 1))
        if ! await "$mark" "^step $steps(\$|[^0-9])" 20; then
            fail 1 "'step $steps' for move $steps" "'$(new_lines "$mark" '^(step|end|hold)' | tail -n 1)'"
            break
        fi
    done
    # A held key repeats its key-down: none of those starts a hold again.
    [ "$(new_lines "$mark" '^hold: ' | wc -l)" -eq 1 ] ||
        fail 0 "one hold while A stays down" "$(new_lines "$mark" '^hold: ' | wc -l) 'hold:' lines"
    before_up=$(count)
    new_lines "$mark" '^end: ' >/dev/null && fail 2 "no end while A is down" "'$(new_lines "$mark" '^end: ')'"
    xdotool keyup a
    key_down=
    checked[2]=1
    if await "$before_up" '^end: ' 20; then
        check_end
        quiet_after "$(count)" 1 "the key-up's end"
        got=$(new_lines "$mark" '^step ' | wc -l)
        [ "$got" -eq ${#moves[@]} ] || fail 1 "${#moves[@]} steps for ${#moves[@]} moves" "$got"
    else
        fail 2 "a line 'end: ...' after A up" "none within $((20 * slow)) s"
    fi
fi

# 2. The host stopped in its loop while the pointer goes out, the wheel turns and the pointer
# comes back inside. NOTE: moves that reach the queue before the thread retrieves them merge
# into one WM_MOUSEMOVE (Wine 10 as Windows), and a host that is not stopped would retrieve each
# move before the next one comes. HACK: the wheel's message between the two keeps them apart.
if [ -z "$key_up_only" ] && start_hold; then
    checked[4]=1
    sleep $((slow / 2)).3
    # The Unix process that Wine (or qemu) runs the host in: stopped, it retrieves nothing.
    kill -STOP "$pid" && stopped=1
    before=$(count)
    xdotool mousemove $((ox + outer[0])) $((oy + outer[1]))
    xdotool click 4
    xdotool mousemove $((ox + inner[0])) $((oy + inner[1]))
    kill -CONT "$pid" && stopped=
    want="$((ox + middle[0])) $((oy + middle[1]))"
    deadline=$((SECONDS + 5 * slow))
    while at=$(pointer) && [ "$at" != "$want" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    await "$before" '^step ' 20 >/dev/null ||
        fail 1 "a step for the moves the stopped host retrieves" "none"
    [ "$at" = "$want" ] || fail 4 "the pointer put back at the window's middle, ($want), for the move out (the host stopped while it went out and came back in)" \
        "it at ($at); the last move left it at ($((ox + inner[0])) $((oy + inner[1])))"
    before_up=$(count)
    xdotool keyup a
    key_down=
    if await "$before_up" '^end: ' 20; then check_end; else fail 2 "a line 'end: ...' after A up" "none"; fi
fi

# Puts the pointer over the other program's window (winver's "About Wine"), and notes its process
# (Wine's own, not the wine command's, under Wine 10). NOTE: Xvfb has no window manager, and its
# keyboard focus follows the pointer: a key goes to the X window under the pointer, whose Wine
# process passes it on to the active window (Wine 8), or keeps it (Wine 10: seen, the Esc meant
# for the other window lost in the host's). HACK: each key over the window it is for.
over_other() {
    local window geometry X Y WIDTH HEIGHT
    local deadline=$((SECONDS + 10 * slow))
    # Active, it may not be mapped yet: the X server has its own order.
    until window=$(xdotool search --onlyvisible --name '^About Wine' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
        [ $SECONDS -lt $deadline ] || { echo "no window 'About Wine' within $((10 * slow)) s"; return 0; }
        sleep 0.1
    done
    other_process=$(xdotool getwindowpid "$window" 2>/dev/null)
    geometry=$(xdotool getwindowgeometry --shell "$window")
    eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=' <<<"$geometry")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

# 3. Another program's window takes the focus while A is down: the hold ends then; A's key-up,
# which goes to that window, ends nothing more. A new program's first window takes the foreground;
# closed on Esc, it hands the activation back to the host's window, before its process ends.
# NOTE: a program killed instead leaves no window active: the host's activation by a click then
# races with the key that follows it (seen: Esc lost).
if [ -z "$key_up_only" ] && start_hold; then
    checked[3]=1
    sleep $((slow / 2)).3
    before=$(count)
    WINEDLLOVERRIDES=$overrides "$wine" winver >/dev/null 2>&1 &
    other=$!
    if await "$before" '^end: ' 60; then
        check_end
        over_other
        before_up=$(count)
        xdotool keyup a
        key_down=
        quiet_after "$before_up" 3 "the focus went"
    else
        fail 3 "a line 'end: ...' once another window has the focus, A still down" "none within $((60 * slow)) s"
        over_other
        xdotool keyup a
        key_down=
    fi
    xdotool key Escape
    deadline=$((SECONDS + 30 * slow))
    while kill -0 "$other" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    kill -0 "$other" 2>/dev/null && fail 6 "the other window to close on Esc" "it open after $((30 * slow)) s"
    [ -z "$other_process" ] || kill "$other_process" 2>/dev/null
    kill "$other" 2>/dev/null
    wait "$other" 2>/dev/null
    other= other_process=
fi

# Esc, in the host's window, active again.
checked[6]=1
xdotool mousemove $hx $hy
xdotool key Escape
deadline=$((SECONDS + 60 * slow))
while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail 6 "the host to end after Esc" "it still running after $((60 * slow)) s"
else
    wait "$pid"
    rc=$?
    # NOTE: under qemu-user (the ARM64 pass), a .NET program for ARM64 sometimes faults in its
    # exit, after its last line: an empty console program did in 2 to 4 runs of 16 with the
    # processors busy, whatever its runtime's background threads (tiered compilation and
    # concurrent GC off alike); Wine for arm64 on Windows-on-Arm hardware has no qemu. HACK: that
    # fault, qemu's own line last, counts as the exit it interrupted; any other exit status fails.
    if [ $rc -eq 139 ] && [ "$(lines | grep -v '^$' | tail -n 1)" = "qemu: uncaught target signal 11 (Segmentation fault) - core dumped" ]; then
        echo "NOTE: qemu faulted in the host's exit, after its last line (see rules.sh)"
        rc=0
    fi
    [ $rc -eq 0 ] || fail 6 "exit code 0" "$rc"
fi
report
