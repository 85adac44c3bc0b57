#!/usr/bin/env bash
# Scraper throughput on a 2 MiB, 500-item listing page; one whole news cycle against a local
# server with a 200 KB page or feed, from the tick to the last headline given to the ticker; watch
# and hide words over 100 headlines, 20,000 of them beside 20 and beside a word-by-word search.
set -euo pipefail
build="$1"
"$build/bin/scraper_bench" --benchmark_counters_tabular=true
QT_QPA_PLATFORM=offscreen "$build/bin/news_cycle_bench" --benchmark_counters_tabular=true
"$build/bin/headline_words_bench" --benchmark_counters_tabular=true
