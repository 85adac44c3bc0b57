#!/usr/bin/env bash
# Ticker figures: engine tick time and allocations, widget CPU under the test desktop with Qt's
# defaults and with its shared-memory image transport switched off (which saves a server round
# trip a frame), in turn round after round (A B A B ...) so that the machine's load moves both.
set -euo pipefail
build="$1"
seconds="${ZARVANE_TICKER_SECONDS:-10}"
rounds="${ZARVANE_BENCH_ROUNDS:-5}"
"$build/bin/ticker_engine_bench" --benchmark_counters_tabular=true
for round in $(seq 1 "$rounds"); do
  echo "-- round $round, load average $(cut -d' ' -f1-3 /proc/loadavg): Qt defaults"
  "$build/bin/ticker_widget_cpu" "$seconds"
  echo "-- round $round, load average $(cut -d' ' -f1-3 /proc/loadavg): QT_XCB_NO_MITSHM=1"
  QT_XCB_NO_MITSHM=1 "$build/bin/ticker_widget_cpu" "$seconds"
done
