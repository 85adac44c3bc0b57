#!/usr/bin/env bash
# Ticker figures: engine tick time and allocations, widget CPU under the test desktop.
set -euo pipefail
build="$1"
"$build/bin/ticker_engine_bench" --benchmark_counters_tabular=true
"$build/bin/ticker_widget_cpu" "${ZARVANE_TICKER_SECONDS:-30}"
