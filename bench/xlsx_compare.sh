#!/usr/bin/env bash
# The call table's workbook against its peers, side by side in one hyperfine run with
# every command pinned to the same processors (taskset -c), files in the page cache:
#   --format xlsx against --format csv of the same rows,
#   --format xlsx against Python's xlsxwriter writing the same rows in its
#   constant-memory mode (bench/xlsx_peer.py, Debian's python3-xlsxwriter), which reads
#   them from the CSV written once before the runs; its run with --parse-only (the
#   CSV read and converted, nothing written) shows what of its time is not writing,
# for this build's tariff-report and, with BEFORE=path, an earlier one in the same run.
# The load average and the busiest other processes are printed with the figures.
#
# usage: bench/xlsx_compare.sh REPORT DATA_DIR [CPUS] [RUNS]
#   REPORT    a tariff-report (a Release build)
#   DATA_DIR  day files 2024-03-01 to 2024-03-30 (tariff-gen --calls 40000)
#   CPUS      the processors for taskset (default 0,1)
#   RUNS      timed runs per command (default 3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
report=$(realpath "$1")
data=$(realpath "$2")
cpus=${3:-0,1}
runs=${4:-3}
for tool in hyperfine taskset /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "xlsx_compare: $tool is missing" >&2; exit 1; }
done
/usr/bin/python3 -c 'import xlsxwriter' 2>/dev/null ||
  { echo "xlsx_compare: Python's xlsxwriter is missing (apt-get install python3-xlsxwriter)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tariff-xlsx-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
common="--from 2024-03-01 --to 2024-03-30 --dir $data --quiet"
pin="taskset -c $cpus"
cat "$data"/202403*.txt >/dev/null  # into the page cache
"$report" $common --format csv --output "$work/rows.csv"

commands=(-n csv "$pin $report $common --format csv --output $work/o.csv"
          -n xlsx "$pin $report $common --format xlsx --output $work/o.xlsx"
          -n peer "$pin /usr/bin/python3 $root/bench/xlsx_peer.py $work/rows.csv $work/p.xlsx"
          -n peer-parse "$pin /usr/bin/python3 $root/bench/xlsx_peer.py $work/rows.csv $work/p.xlsx --parse-only")
if [[ -n ${BEFORE:-} ]]; then
  before=$(realpath "$BEFORE")
  commands+=(-n before-csv "$pin $before $common --format csv --output $work/b.csv"
             -n before-xlsx "$pin $before $common --format xlsx --output $work/b.xlsx")
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N -w 1 -r "$runs" --export-json "$work/times.json" "${commands[@]}" >&2
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
ps -eo pcpu,comm --sort=-pcpu | head -n 6 | tail -n 5 | sed 's/^/busy: /'
ls -l "$work"/o.xlsx "$work"/p.xlsx | awk '{print "size:", $5, $NF}'

/usr/bin/python3 - "$work/times.json" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
m = {k: v["median"] for k, v in r.items()}
for k, v in m.items():
    print(f"{k:12} median {v:8.3f} s  (min {r[k]['min']:.3f}, max {r[k]['max']:.3f})")
def ratio(a, b, what):
    if a in m and b in m:
        print(f"{what:40} {m[a] / m[b]:6.2f}")
ratio("xlsx", "csv", "xlsx / csv")
ratio("xlsx", "peer", "xlsx / Python xlsxwriter")
ratio("before-xlsx", "before-csv", "before: xlsx / csv")
ratio("before-xlsx", "peer", "before: xlsx / Python xlsxwriter")
EOF
