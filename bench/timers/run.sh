#!/usr/bin/env bash
# Timer precision and cost. A periodic 16 ms CTempovar over 1000 ticks against a bare
# clock_nanosleep loop and a periodic timerfd in a plain poll loop, in turn over several rounds
# (A B C A B C ...): the medians of CPU per 1000 ticks, context switches per tick and spacing,
# and tempovar's ratio to each floor, and each round's ratios. Then a 500 ms Quessel Timer over 20
# ticks (no drift).
set -euo pipefail
build="${1:?usage: run.sh <build-dir>}"
json=$(mktemp /tmp/zarvane-bench-timers.XXXXXX)
trap 'rm -f "$json"' EXIT
echo "timers: load average $(cut -d' ' -f1-3 /proc/loadavg)"
ZARVANE_BENCH_ROUNDS="${ZARVANE_BENCH_ROUNDS:-5}" "$build/bin/timers_bench" \
  --benchmark_counters_tabular=true --benchmark_out="$json" --benchmark_out_format=json
echo "timers: load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$json" <<'PY'
import json, statistics, sys
runs = {}
by_round = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = b["name"].split("/")[0]
    runs.setdefault(name, []).append(b)
    if "/round:" in b["name"]:
        by_round.setdefault(int(b["name"].split("/round:")[1].split("/")[0]), {})[name] = b
def med(name, key): return statistics.median(b[key] for b in runs[name])
keys = ("cpu_ms_per_1000_ticks", "switches_per_tick", "p50_ms", "p99_ms", "max_ms")
print(f"  {'16 ms, median of ' + str(len(runs['BM_TempovarPeriodic16ms'])) + ' rounds':26} {'CPU ms/1000':>11} {'switch/tick':>11} {'p50 ms':>7} {'p99 ms':>7} {'max ms':>7}")
for name, label in (("BM_BareSleep16ms", "clock_nanosleep loop"), ("BM_TimerfdPoll16ms", "timerfd poll loop"),
                    ("BM_TempovarPeriodic16ms", "tempovar")):
    c, s, p50, p99, mx = (med(name, k) for k in keys)
    print(f"  {label:26} {c:11.2f} {s:11.2f} {p50:7.3f} {p99:7.3f} {mx:7.3f}")
for r in sorted(by_round):
    b = by_round[r]
    c = lambda n: b[n]["cpu_ms_per_1000_ticks"]
    print(f"  round {r}: tempovar / clock_nanosleep {c('BM_TempovarPeriodic16ms') / c('BM_BareSleep16ms'):.2f}, "
          f"/ timerfd {c('BM_TempovarPeriodic16ms') / c('BM_TimerfdPoll16ms'):.2f}")
t = med("BM_TempovarPeriodic16ms", keys[0])
print(f"  tempovar CPU / clock_nanosleep loop: {t / med('BM_BareSleep16ms', keys[0]):.2f} (target <= 1.5)")
print(f"  tempovar CPU / timerfd poll loop:    {t / med('BM_TimerfdPoll16ms', keys[0]):.2f}")
print(f"  tempovar switches per tick:          {med('BM_TempovarPeriodic16ms', keys[1]):.2f} (target 1)")
print(f"  tempovar spacing p99 - 16 ms:        {med('BM_TempovarPeriodic16ms', 'p99_ms') - 16:.3f} ms (target <= 0.2 on a quiet machine)")
print(f"  tempovar spacing max - 16 ms:        {med('BM_TempovarPeriodic16ms', 'max_ms') - 16:.3f} ms (target <= 1 on a quiet machine)")
PY
