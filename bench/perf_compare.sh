#!/usr/bin/env bash
# Times tariff-report against plain tools on one month of generated day files:
#   cat (the floor), mawk (only the four type counts and talk-time sums),
#   tariff-report (the whole report), tariff-report --group module,type,
#   LC_ALL=C sort -s on the same two keys;
# medians of several runs (hyperfine), and the peak memory of tariff-report above its
# start, per record (/usr/bin/time -v).
#
# usage: bench/perf_compare.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build tree (default: build-perf); configured and built here
#   RUNS       timed runs per command (default 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-perf}")
runs=${2:-5}
days=30
calls=40000
from=2024-01-01
to=2024-01-30

for tool in hyperfine mawk python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "perf_compare: $tool is missing" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tariff-report tariff-gen -j2 >/dev/null
report=$(find "$build" -name tariff-report -type f -perm -u+x | head -n1)
gen=$(find "$build" -name tariff-gen -type f -perm -u+x | head -n1)

data="$build/perf-days"
mkdir -p "$data"
"$gen" --dir "$data/" --from "$from" --to "$to" --calls "$calls" --seed 1 --keep-existing >/dev/null
files=("$data"/202401*.txt)
[ "${#files[@]}" -eq "$days" ] || { echo "perf_compare: expected $days day files" >&2; exit 1; }
bytes=$(cat "${files[@]}" | wc -c)
records=$(cat "${files[@]}" | wc -l)

# The four call types in Windows-1251: "вн" internal, "ис" outgoing, "вх" incoming,
# "тр" transit. Type at characters 4-5, talk duration DD:HH:MM:SS at 63-73.
cat >"$data/stats.awk" <<'AWK'
{
  t = substr($0, 4, 2); d = substr($0, 63, 11)
  s = substr(d, 1, 2) * 86400 + substr(d, 4, 2) * 3600 + substr(d, 7, 2) * 60 + substr(d, 10, 2)
  if (t == "\342\355") { n1++; s1 += s }
  else if (t == "\350\361") { n2++; s2 += s }
  else if (t == "\342\365") { n3++; s3 += s }
  else if (t == "\362\360") { n4++; s4 += s }
}
END { printf "%d %d %d %d %d %d %d %d\n", n1, s1, n2, s2, n3, s3, n4, s4 }
AWK

list="$data/files.txt"
printf '%s\n' "${files[@]}" >"$list"
common="--from $from --to $to --dir $data --quiet --at '2024-02-01 08:00:00'"
cmd_cat="cat \$(cat $list) > /dev/null"
cmd_awk="LC_ALL=C mawk -f $data/stats.awk \$(cat $list) > /dev/null"
cmd_full="$report $common > /dev/null"
cmd_group="$report $common --group module,type > /dev/null"
# The whole line is sort's field 1: its separator is a byte that no record holds.
sep=$'\001'
cmd_sort="cat \$(cat $list) | LC_ALL=C sort -s -t '$sep' -k1.1,1.2 -k1.4,1.5 > /dev/null"

json="$data/times.json"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$json" \
  -n cat "$cmd_cat" -n mawk "$cmd_awk" -n tariff-report "$cmd_full" \
  -n "tariff-report --group" "$cmd_group" -n sort "$cmd_sort" >&2

# Peak resident memory: the full report, and the same program over days without files
# (its start: libraries, the table model, no records).
peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'; }
eval "full_kb=\$(peak_kb $report $common)"
eval "base_kb=\$(peak_kb $report --from 1990-01-01 --to 1990-01-30 --dir $data --quiet)"

python3 - "$json" "$bytes" "$records" "$full_kb" "$base_kb" "$runs" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
size, records, full_kb, base_kb, runs = (int(a) for a in sys.argv[2:7])
t = {r["command"]: r["median"] for r in data["results"]}
cpu = {r["command"]: r["user"] + r["system"] for r in data["results"]}
print(f"{records:,} records, {size / 1e6:.0f} MB in 30 day files (page cache); median of {runs} runs\n")
print("| Command | Median, s | × cat | × mawk | CPU (user+sys), s |")
print("|---|---:|---:|---:|---:|")
for name, label in [("cat", "`cat` of the files (floor)"),
                    ("mawk", "`mawk`: four type counts and talk-time sums"),
                    ("tariff-report", "`tariff-report` full report"),
                    ("tariff-report --group", "`tariff-report --group module,type`"),
                    ("sort", "`LC_ALL=C sort -s` on module, type")]:
    print(f"| {label} | {t[name]:.3f} | {t[name] / t['cat']:.1f} | {t[name] / t['mawk']:.2f} | {cpu[name]:.3f} |")
extra = (full_kb - base_kb) * 1024
print(f"\nPeak memory of the full report: {full_kb / 1024:.0f} MiB, {base_kb / 1024:.1f} MiB at start; "
      f"{extra / records:.0f} bytes per record above start.\n")
goals = [
    ("full report <= 1/2 mawk", t["tariff-report"] <= t["mawk"] / 2),
    ("full report <= 10x cat", t["tariff-report"] <= 10 * t["cat"]),
    ("grouped report faster than sort", t["tariff-report --group"] < t["sort"]),
    ("<= 200 bytes per record above start", extra / records <= 200),
]
print("Goals: " + "; ".join(f"{g}: {'met' if ok else 'NOT met'}" for g, ok in goals) + ".")
PY
