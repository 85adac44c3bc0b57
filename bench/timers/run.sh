#!/usr/bin/env bash
# Timer precision and cost: spacing of a periodic 16 ms CTempovar over 2000 ticks (mean, p50, p99,
# max; targets p99 within 0.2 ms of 16, max within 1 ms, at most 2 ms CPU per 1000 ticks) and of a
# 500 ms Quessel Timer over 20 ticks (no drift).
set -euo pipefail
build="${1:?usage: run.sh <build-dir>}"
exec "$build/bin/timers_bench" --benchmark_counters_tabular=true
