#!/usr/bin/env bash
# The command line's work against its peers, each pair side by side in one hyperfine
# run with both sides pinned to the same processors (taskset -c), files in the page
# cache, medians:
#   --charges with a plan of three rates against the full text report,
#   the full text report against cat of the files and against mawk (the four type
#   counts and talk-time sums of stats.awk),
#   --format csv against the full text report,
# for this build's tariff-report and, with BEFORE=path, an earlier one in the same run.
# What else ran (the load average, the busiest other processes) is printed with them.
#
# usage: bench/speed_compare.sh REPORT DATA_DIR [CPUS] [RUNS]
#   REPORT    a tariff-report (a Release build)
#   DATA_DIR  day files 2024-03-01 to 2024-03-30 (tariff-gen --calls 40000)
#   CPUS      the processors for taskset (default 0,1); run again with four for 4 cores
#   RUNS      timed runs per command (default 10)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
report=$(realpath "$1")
data=$(realpath "$2")
cpus=${3:-0,1}
runs=${4:-10}
for tool in hyperfine mawk taskset python3; do
  command -v "$tool" >/dev/null || { echo "speed_compare: $tool is missing" >&2; exit 1; }
done

files=("$data"/202403*.txt)
plan="$data/plan3.csv"
printf '%s\n' 'Префикс;Направление;Цена;Шаг;Бесплатно;Соединение' '8;Межгород;3,00;60;3;0,25' \
  '8495;Москва;2,5;30;0;0,10' '2;Город 2;0,50;60;5;0' >"$plan"
common="--from 2024-03-01 --to 2024-03-30 --dir $data --quiet --output /dev/null"
pin="taskset -c $cpus"
cat "${files[@]}" >/dev/null  # into the page cache

commands=(-n cat "$pin sh -c 'cat $data/202403*.txt > /dev/null'"
          -n mawk "$pin sh -c 'LC_ALL=C mawk -f $root/bench/stats.awk $data/202403*.txt > /dev/null'"
          -n report "$pin $report $common"
          -n charges "$pin $report $common --charges $plan"
          -n csv "$pin $report $common --format csv")
if [ -n "${BEFORE:-}" ]; then
  commands+=(-n "report (before)" "$pin $BEFORE $common"
             -n "charges (before)" "$pin $BEFORE $common --charges $plan"
             -n "csv (before)" "$pin $BEFORE $common --format csv")
fi
json=$(mktemp)
hyperfine --style basic -N --warmup 2 --runs "$runs" --export-json "$json" "${commands[@]}" >&2

load=$(cut -d' ' -f1-3 /proc/loadavg)
others=$(ps -eo pcpu=,comm= --sort=-pcpu | awk '$1 > 5 {printf "%s%s %s%%", sep, $2, $1; sep=", "}' | head -c 300)
python3 - "$json" "$cpus" "$load" "$others" <<'PY'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"Pinned to processors {sys.argv[2]}; load average {sys.argv[3]}; other busy processes: {sys.argv[4] or 'none'}")
print("Medians, ms: " + ", ".join(f"{name} {seconds * 1e3:.1f}" for name, seconds in t.items()))
print("| Build | report ÷ cat | report ÷ mawk | charges ÷ report | csv ÷ report | report, s |")
print("|---|---:|---:|---:|---:|---:|")
for label, suffix in [("this", ""), ("before", " (before)")]:
    if "report" + suffix not in t:
        continue
    r = t["report" + suffix]
    print(f"| {label} | {r / t['cat']:.2f} | {r / t['mawk']:.2f} | {t['charges' + suffix] / r:.2f} "
          f"| {t['csv' + suffix] / r:.2f} | {r:.3f} |")
PY
rm -f "$json"
