#!/usr/bin/env bash
# cli_memory_test.sh TARIFF_REPORT TARIFF_GEN
# tariff-report under a ceiling of address space (ulimit -v), raised step by step from
# the least the program starts with until the whole run fits, for the grouped report
# (records stored and sorted), the traffic and the streamed report. Every run ends with
# status 0 and the complete report, or with status 1, a message about memory and no
# file at --output; never with a signal. The ceilings met on the way must include a
# failure to store the records, one to sort them and one after storing for the traffic.
set -uo pipefail
report=$1 gen=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tariff-memory-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$gen" --dir "$tmp/days" --from 2024-01-01 --to 2024-01-10 --calls 10000 >/dev/null || fail "tariff-gen"
period=(--from 2024-01-01 --to 2024-01-10 --dir "$tmp/days")

# under LIMIT_KIB ARGS...: the program under that ceiling; its status, standard error in
# $tmp/err. The stack of the sort job's thread takes 8 MiB of it (its own ceiling).
under() {
  local limit=$1
  shift
  sh -c 'ulimit -s 8192 2>/dev/null; ulimit -v "$1" || exit 99; shift; exec "$@"' sh "$limit" "$report" "$@" \
    2>"$tmp/err" >/dev/null
}

# The least ceiling at which the program starts at all (below it the loader fails).
low=1024 high=4194304
under "$high" --help || fail "tariff-report --help does not run under ulimit -v $high"
while ((high - low > 256)); do
  mid=$(((low + high) / 2))
  if under "$mid" --help; then high=$mid; else low=$mid; fi
done
start=$high
echo "the program starts with $start KiB"

# Up from the start until the run has fitted 24 times in a row (12 MiB: past the
# ceiling at which the sort job's thread can be had and its vectors then cannot).
step=512 enough=24
failures=""
for mode in group traffic streamed; do
  case $mode in
    group) args=(--group type --at "2024-06-01 14:30:05") ;;
    traffic) args=(--traffic) ;;
    streamed) args=(--at "2024-06-01 14:30:05") ;;
  esac
  "$report" "${period[@]}" "${args[@]}" --output "$tmp/expected" 2>"$tmp/err" || fail "$mode without a ceiling: $(cat "$tmp/err")"
  fitted=0 runs=0
  for ((limit = start; fitted < enough && limit < start + 131072; limit += step)); do
    rm -f "$tmp/out"
    under "$limit" "${period[@]}" "${args[@]}" --output "$tmp/out"
    status=$?
    runs=$((runs + 1))
    case $status in
      0)
        cmp -s "$tmp/out" "$tmp/expected" || fail "$mode at $limit KiB: status 0 with another report"
        fitted=$((fitted + 1)) ;;
      1)
        grep -qi "memory" "$tmp/err" || fail "$mode at $limit KiB: status 1 without a word of memory: $(cat "$tmp/err")"
        [[ ! -e $tmp/out ]] || fail "$mode at $limit KiB: status 1, yet a file at --output"
        fitted=0
        grep -q "not enough memory to read the day files" "$tmp/err" && failures+=" $mode:store"
        grep -q "not enough memory to group the calls" "$tmp/err" && failures+=" $mode:sort"
        grep -q "not enough memory; " "$tmp/err" && failures+=" $mode:after" ;;
      *) fail "$mode at $limit KiB: status $status: $(cat "$tmp/err")" ;;
    esac
  done
  ((fitted > 0)) || fail "$mode does not fit in $((limit - start)) KiB above the start"
  echo "$mode: $runs ceilings, fits from $((limit - fitted * step)) KiB"
done
for needed in group:store group:sort traffic:after; do
  [[ $failures == *" $needed"* ]] || fail "no ceiling met the failure $needed (met:$(tr ' ' '\n' <<<"$failures" | sort -u | tr '\n' ' '))"
done
echo "PASS"
