#!/usr/bin/env bash
# Builds everything and runs every test twice, each time on a private X display: under this
# machine's Wine (Debian 12: 8.0), then under Wine 10 from a Debian 13 root made once in a cache
# folder. `--wine 8` or `--wine 10` runs one pass alone; any other arguments go to CTest.
. "$(dirname "$0")/env.sh"

passes=(8 10)
if [ "${1:-}" = --wine ]; then
    case "${2:-}" in
    8 | 10) passes=("$2") ;;
    *) echo "usage: $0 [--wine 8|10] [ctest arguments]" >&2; exit 2 ;;
    esac
    shift 2
fi

need_packages
need_node_win
build_all
if [[ " ${passes[*]} " == *" 8 "* ]]; then need_xorg_dummy; fi
if [[ " ${passes[*]} " == *" 10 "* ]]; then need_debian13; need_debian13_packages; fi

# Every pass runs even when one fails, so the output says how each version did; the command
# fails if any did, and its last lines stay those of the last CTest run.
status=0
for pass in "${passes[@]}"; do
    if [ "$pass" = 8 ]; then
        ctest_pass_debian12 "$@" || status=1
    else
        ctest_pass_debian13 "$@" || status=1
    fi
done
exit $status
