#!/usr/bin/env bash
# A long period in the window's jobs against mawk over the same day files: bench_year
# drives the core as the 20 ms timer does (update, sort by module and type, filter) and
# reports the longest tick of each job; the update job's time on the timer's pace is set
# against mawk's time for the four type counts and talk-time sums (as in perf_compare.sh).
# Medians of RUNS runs; the machine's load is printed with them.
#
# usage: bench/year_compare.sh [BUILD_DIR] [DAYS] [CALLS] [RUNS] [DATA_DIR]
#   BUILD_DIR  a build tree with bench_year and tariff-gen (default: build-perf)
#   DAYS       days from 2024-01-01 (default 365); CALLS per day (default 40000)
#   DATA_DIR   where the day files are written (default: BUILD_DIR/year-days-DAYS-CALLS)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-perf}")
days=${2:-365}
calls=${3:-40000}
runs=${4:-3}
data=$(realpath -m "${5:-$build/year-days-$days-$calls}")

for tool in mawk python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "year_compare: $tool is missing" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF >/dev/null
fi
cmake --build "$build" --target bench_year tariff-gen -j2 >/dev/null
bench=$(find "$build" -name bench_year -type f -perm -u+x | head -n1)
gen=$(find "$build" -name tariff-gen -type f -perm -u+x | head -n1)

from=2024-01-01
to=$(date -u -d "$from + $((days - 1)) days" +%F)
mkdir -p "$data"
"$gen" --dir "$data/" --from "$from" --to "$to" --calls "$calls" --seed 1 --keep-existing >/dev/null
files=()
for ((i = 0; i < days; i++)); do files+=("$data/$(date -u -d "$from + $i days" +%Y%m%d).txt"); done
bytes=$(cat "${files[@]}" | wc -c)

awk_script="$root/bench/stats.awk"

out="$data/runs.txt"
: >"$out"
cat "${files[@]}" >/dev/null  # into the page cache
for ((r = 1; r <= runs; r++)); do
  echo "load before run $r: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  LC_ALL=C /usr/bin/time -f "mawk %e %U %S" -a -o "$out" mawk -f "$awk_script" "${files[@]}" >/dev/null
  "$bench" --dir "$data" --from "$from" --to "$to" | tee -a "$out" >&2
done

python3 - "$out" "$days" "$calls" "$bytes" <<'PY'
import re, statistics, sys
lines = open(sys.argv[1]).read().splitlines()
days, calls, size = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
mawk = [float(l.split()[1]) * 1000 for l in lines if l.startswith("mawk ")]
mawk_cpu = [(float(l.split()[2]) + float(l.split()[3])) * 1000 for l in lines if l.startswith("mawk ")]
def job(name, field):
    pat = re.compile(rf"^{name}\s.*?\b{field}\s+([\d.]+) ms")
    return [float(m.group(1)) for l in lines if (m := pat.search(l))]
med = statistics.median
print(f"{days} days x {calls:,} calls, {size / 1e9:.2f} GB of day files; medians of {len(mawk)} runs\n")
print("| Job | longest tick, ms | its CPU, ms | most CPU in a tick, ms | finishing tick, ms | Job_Start, ms | ticks | on the timer's pace, s |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for name in ("update", "sort", "filter"):
    row = [med(job(name, "longest tick")), med(job(name, "cpu")), med(job(name, "most cpu")),
           med(job(name, "finishing tick")), med(job(name, "start"))]
    ticks = med([float(m.group(1)) for l in lines if l.startswith(name) and (m := re.search(r"ticks\s+(\d+)", l))])
    print(f"| {name} | {row[0]:.1f} | {row[1]:.1f} | {row[2]:.1f} | {row[3]:.1f} | {row[4]:.0f} | {ticks:.0f} | "
          f"{med(job(name, 'pace')) / 1000:.2f} |")
update = med(job("update", "pace"))
update_cpu = med(job("update", "work cpu"))
print(f"\nmawk (type counts, talk sums): {med(mawk) / 1000:.2f} s, CPU {med(mawk_cpu) / 1000:.2f} s; "
      f"update job on the timer's pace / mawk = {update / med(mawk):.2f}; "
      f"update job's CPU / mawk's CPU = {update_cpu / med(mawk_cpu):.2f}")
worst = max(med(job(n, "longest tick")) for n in ("update", "sort", "filter"))
fin = max(med(job(n, "finishing tick")) for n in ("update", "sort", "filter"))
print(f"Goals: ticks <= 50 ms: {'met' if max(worst, fin) <= 50 else 'NOT met'} "
      f"(longest {worst:.1f} ms, finishing {fin:.1f} ms); update <= 2 x mawk: "
      f"{'met' if update <= 2 * med(mawk) else 'NOT met'}.")
PY
