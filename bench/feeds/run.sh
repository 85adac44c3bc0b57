#!/usr/bin/env bash
# Feed reader throughput on a 2 MiB feed of 1,000 items (RSS and Atom), beside Qt's XML reader
# alone on the same bytes; then one cycle of a 100,000-item feed: its CPU time beside the same
# baselines and a 200-item cycle, and the resident memory before and after it. The 200 KB feed
# cycle runs with the scraper's cycle (bench/scraper).
set -euo pipefail
build="$1"
"$build/bin/feed_reader_bench" --benchmark_counters_tabular=true
QT_QPA_PLATFORM=offscreen "$build/bin/big_feed_bench"
