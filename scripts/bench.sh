#!/usr/bin/env bash
# Builds everything and prints the hook's cost per message under Wine; arguments go to the
# benchmark: [rounds] [messages per round].
. "$(dirname "$0")/env.sh"
need_packages
build_all
in_own_pids bash -c '. "$0/scripts/env.sh"; start_windows; wine "$BUILD/bin/morvanec_bench.exe" "$@"' "$ROOT" "$@"
