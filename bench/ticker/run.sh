#!/usr/bin/env bash
# Ticker figures: engine tick time and allocations, widget CPU under the test desktop (also
# with Qt's shared-memory image transport switched off, which saves a server round trip a frame).
set -euo pipefail
build="$1"
seconds="${ZARVANE_TICKER_SECONDS:-30}"
"$build/bin/ticker_engine_bench" --benchmark_counters_tabular=true
echo "-- Qt defaults"
"$build/bin/ticker_widget_cpu" "$seconds"
echo "-- QT_XCB_NO_MITSHM=1"
QT_XCB_NO_MITSHM=1 "$build/bin/ticker_widget_cpu" "$seconds"
