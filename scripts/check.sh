#!/usr/bin/env bash
# The suite's 100,000 steps take 25 s per DLL under Wine: a tenth of them here.
QUICK_MODEL_STEPS=10000
USAGE="usage: scripts/check.sh [-h | --help]

The quick check of a change to the library: builds the DLLs and the test programs under build/
(or \$BUILD_DIR), then runs every test of the group behaviours, and the no-runtime behaviours,
under this machine's Wine (8.0), each program in one process: each GoogleTest program once with
its cases of the group (the model's random run shortened to \$MORVANEC_MODEL_STEPS steps,
$QUICK_MODEL_STEPS unless set), the no-runtime behaviours (tests/nocrt/) once for each x64 DLL
with --all, and the group's other tests (the linked and header hosts, safe loading, the failure
path) through CTest. Each program runs on an X display and in a Wine prefix of its own
(build/wineprefix-check-N), beside the others; what each printed follows, in turn. A case that
fails is named; the command fails if any did. Real input, the desktops, the release's hosts and
the other two passes are scripts/test.sh's.
Installs with apt-get what it lacks, as scripts/test.sh does."
. "$(dirname "$0")/env.sh"

# In a room of its own (on_display, below), one part of the check:
#   --in-room program FOLDER FILTER COMMAND...   a GoogleTest program with the cases FILTER
#   --in-room nocrt FOLDER                        every no-runtime behaviour against FOLDER's DLL
#   --in-room rest REGEX                          the tests CTest names match
if [ "${1:-}" = --in-room ]; then
    export MORVANEC_MODEL_STEPS=${MORVANEC_MODEL_STEPS:-$QUICK_MODEL_STEPS}
    case $2 in
    program)
        cd "$3"
        exec "${@:5}" "--gtest_filter=$4" --gtest_brief=1 --gtest_color=no </dev/null
        ;;
    nocrt)
        # One process, each behaviour between its own set-up and tear-down, each failed check named.
        cd "$3"
        exec wine morvanec_nocrt_tests.exe --all </dev/null
        ;;
    rest)
        cd "$BUILD"
        exec ctest --output-on-failure --timeout 120 -R "$3" </dev/null
        ;;
    esac
    exit 2
fi

no_arguments "$@"
need_packages windows xvfb xdotool msvc tests
# The build's output only when it fails: the check's own is what the reader is after.
work=$BUILD/check
mkdir -p "$work"
configure_tests >"$work/build.log" 2>&1 &&
    cmake --build "$BUILD" -j "$(nproc)" --target test_programs >>"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; echo "the build failed; its whole log is $work/build.log" >&2; exit 1; }

# The group as CTest lists it, its GoogleTest cases found in their programs.
list=$work/tests.json
(cd "$BUILD" && in_own_pids with_fixed_layout list_tests "$list" -L '^behaviours$')
# The cases of one program: a line each of its folder, its cases as a filter, then its command
# without the case's own filter. A case CTest runs with more than its command is left to CTest.
defs='def filter: select(startswith("--gtest_filter="));
    def lone: any(.properties[]?; .name == "ENVIRONMENT" or .name == "DISABLED");
    def case: any(.command[]?; startswith("--gtest_filter=")) and (lone | not);'
programs=$(jq -r "$defs"'[.tests[] | select(case)
        | {dir: ([.properties[]? | select(.name == "WORKING_DIRECTORY") | .value] | first // "."),
           command: [.command[] | select(startswith("--gtest_filter=") | not)],
           case: (.command[] | filter | ltrimstr("--gtest_filter="))}]
    | group_by([.dir, .command]) | .[]
    | [.[0].dir, (map(.case) | join(":"))] + .[0].command | @tsv' "$list")
# The rest of the group, by name, for CTest.
rest=$(jq -r "$defs"'[.tests[] | select(case | not) | .name
    | gsub("(?<c>[][.*+?^$(){}|\\\\])"; "\\\(.c)")] | join("|")' "$list")
[ -z "$rest" ] || rest="^($rest)\$"

# Each part in a room of its own, all at once: the rest in the first pass's prefix, each
# program in one of the check's.
pids=()
titles=()
logs=()
n=0
if [ -n "$rest" ]; then
    on_display "" bash "$ROOT/scripts/check.sh" --in-room rest "$rest" >"$work/part-0.log" 2>&1 &
    pids+=($!)
    logs+=("$work/part-0.log")
    titles+=("the group's other tests, through CTest")
fi
for dll in bin bin/msvc; do
    [ -f "$BUILD/$dll/morvanec_nocrt_tests.exe" ] || continue
    n=$((n + 1))
    on_display "check-$n" bash "$ROOT/scripts/check.sh" --in-room nocrt "$BUILD/$dll" >"$work/part-$n.log" 2>&1 &
    pids+=($!)
    logs+=("$work/part-$n.log")
    titles+=("$dll/morvanec_nocrt_tests.exe --all: the no-runtime behaviours in one process")
done
while IFS=$'\t' read -r -a fields; do
    [ ${#fields[@]} -gt 0 ] || continue
    n=$((n + 1))
    cases=$(tr ':' '\n' <<<"${fields[1]}" | wc -l)
    on_display "check-$n" bash "$ROOT/scripts/check.sh" --in-room program "${fields[@]}" >"$work/part-$n.log" 2>&1 &
    pids+=($!)
    logs+=("$work/part-$n.log")
    titles+=("${fields[3]#"$BUILD"/}: $cases cases in one process")
done <<<"$programs"

failed=()
for i in "${!pids[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    echo "== ${titles[$i]}"
    cat "${logs[$i]}"
    [ $status -eq 0 ] || failed+=("${titles[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
    printf 'quick check FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "quick check passed in $SECONDS s"
