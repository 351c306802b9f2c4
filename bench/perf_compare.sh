#!/usr/bin/env bash
# Times tariff-report against plain tools on DAYS generated day files of 40,000 calls:
#   cat (the floor), mawk (only the four type counts and talk-time sums),
#   tariff-report (the whole report, read from the files twice, no record kept),
#   tariff-report --group module,type (records stored), LC_ALL=C sort -s on the same
#   two keys; medians of several runs (hyperfine), all in one run of this script. Then
#   peak memory (/usr/bin/time -v): the full report (in MiB: it should not grow with the
#   period) and the grouped report (bytes per record above the program's start), and the
#   window's memory after an update job (core and table model, bench_window_memory).
# What else ran on the machine (the load average, the busiest other processes) is
# printed with the figures.
#
# usage: bench/perf_compare.sh [BUILD_DIR] [RUNS] [DAYS]
#   BUILD_DIR  a Release build tree (default: build-perf); configured and built here
#   RUNS       timed runs per command (default 5)
#   DAYS       days from 2024-01-01 (default 30; 365 needs about 1.8 GB of disk and
#              3 GB of memory for the grouped report)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-perf}")
runs=${2:-5}
days=${3:-30}
calls=40000
from=2024-01-01
to=$(date -u -d "$from + $((days - 1)) days" +%Y-%m-%d)

for tool in hyperfine mawk python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "perf_compare: $tool is missing" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -DTARIFF_GUI=OFF -DTARIFF_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tariff-report tariff-gen bench_window_memory -j2 >/dev/null
report=$(find "$build" -name tariff-report -type f -perm -u+x | head -n1)
gen=$(find "$build" -name tariff-gen -type f -perm -u+x | head -n1)
window=$(find "$build" -name bench_window_memory -type f -perm -u+x | head -n1)

data="$build/perf-days-$days"
mkdir -p "$data"
"$gen" --dir "$data/" --from "$from" --to "$to" --calls "$calls" --seed 1 --keep-existing >/dev/null
files=("$data"/2024*.txt)
[ "${#files[@]}" -eq "$days" ] || { echo "perf_compare: expected $days day files" >&2; exit 1; }
bytes=$(cat "${files[@]}" | wc -c)
records=$(cat "${files[@]}" | wc -l)

# The four type counts and talk-time sums.
awk_script="$root/bench/stats.awk"

list="$data/files.txt"
printf '%s\n' "${files[@]}" >"$list"
common="--from $from --to $to --dir $data --quiet --at '2024-02-01 08:00:00'"
cmd_cat="cat \$(cat $list) > /dev/null"
cmd_awk="LC_ALL=C mawk -f $awk_script \$(cat $list) > /dev/null"
cmd_full="$report $common > /dev/null"
cmd_group="$report $common --group module,type > /dev/null"
# The whole line is sort's field 1: its separator is a byte that no record holds.
sep=$'\001'
cmd_sort="cat \$(cat $list) | LC_ALL=C sort -s -t '$sep' -k1.1,1.2 -k1.4,1.5 > /dev/null"

json="$data/times.json"
# BEFORE_REPORT=path: another tariff-report (an earlier build) timed in the same run.
before=()
if [ -n "${BEFORE_REPORT:-}" ]; then
  before=(-n "tariff-report (before)" "$BEFORE_REPORT $common > /dev/null")
fi
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$json" \
  -n cat "$cmd_cat" -n mawk "$cmd_awk" -n tariff-report "$cmd_full" "${before[@]}" \
  -n "tariff-report --group" "$cmd_group" -n sort "$cmd_sort" >&2

# Peak resident memory: the full report, the grouped report, and the same program over
# days without files (its start: libraries, the table model, no records).
# (The program's status is not looked at: over days without files it is 3.)
peak_kb() { { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | awk -F': ' '/Maximum resident set size/ {print $2}'; }
eval "full_kb=\$(peak_kb $report $common)"
eval "group_kb=\$(peak_kb $report $common --group module,type)"
eval "base_kb=\$(peak_kb $report --from 1990-01-01 --to 1990-01-30 --dir $data --quiet)"
window_line=$("$window" "$data" "$from" "$to")
load=$(cut -d' ' -f1-3 /proc/loadavg)
others=$(ps -eo pcpu=,comm= --sort=-pcpu | awk '$1 > 5 {printf "%s%s %s%%", sep, $2, $1; sep=", "}' | head -c 300)

python3 - "$json" "$bytes" "$records" "$full_kb" "$base_kb" "$runs" "$group_kb" "$days" "$window_line" "$load" "$others" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
size, records, full_kb, base_kb, runs, group_kb, days = (int(a) for a in sys.argv[2:9])
window_line, load, others = sys.argv[9:12]
t = {r["command"]: r["median"] for r in data["results"]}
cpu = {r["command"]: r["user"] + r["system"] for r in data["results"]}
print(f"{records:,} records, {size / 1e6:.0f} MB in {days} day files (page cache); median of {runs} runs")
print(f"Load average at the end: {load}; other busy processes: {others or 'none'}\n")
# On a shared machine the wall-clock medians wait for the processor; the CPU time
# (user + system, mean of the runs) is the steadier ratio.
print("| Command | Median, s | × cat | × mawk | CPU (user+sys), s | CPU × mawk |")
print("|---|---:|---:|---:|---:|---:|")
for name, label in [("cat", "`cat` of the files (floor)"),
                    ("mawk", "`mawk`: four type counts and talk-time sums"),
                    ("tariff-report", "`tariff-report` full report"),
                    ("tariff-report --group", "`tariff-report --group module,type`"),
                    ("sort", "`LC_ALL=C sort -s` on module, type"),
                    ("tariff-report (before)", "`tariff-report` full report, earlier build")]:
    if name not in t:
        continue
    print(f"| {label} | {t[name]:.3f} | {t[name] / t['cat']:.1f} | {t[name] / t['mawk']:.2f} | {cpu[name]:.3f} "
          f"| {cpu[name] / cpu['mawk']:.2f} |")
group_extra = (group_kb - base_kb) * 1024
window_bytes = float(window_line.split(",")[1].split()[0])
print(f"\nPeak memory of the full report: {full_kb / 1024:.1f} MiB ({base_kb / 1024:.1f} MiB at start).")
print(f"Peak memory of the grouped report: {group_kb / 1024:.0f} MiB, {group_extra / records:.0f} bytes per record above start.")
print(f"Window after an update job (core and table model): {window_line}.\n")
goals = [
    ("full report <= 1/2 mawk", t["tariff-report"] <= t["mawk"] / 2),
    ("full report <= 1/2 mawk in CPU time", cpu["tariff-report"] <= cpu["mawk"] / 2),
    ("full report <= 10x cat", t["tariff-report"] <= 10 * t["cat"]),
    ("grouped report faster than sort", t["tariff-report --group"] < t["sort"]),
    ("full report peak < 32 MB", full_kb * 1024 < 32e6),
    ("grouped report <= 150 bytes per record", group_extra / records <= 150),
    ("window <= 140 bytes per record", window_bytes <= 140),
]
print("Goals: " + "; ".join(f"{g}: {'met' if ok else 'NOT met'}" for g, ok in goals) + ".")
PY
