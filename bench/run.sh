#!/usr/bin/env bash
# run.sh - builds the benchmarks optimised into build-bench/ and prints their results as one table.
# Extra arguments go to the benchmark program (e.g. --benchmark_min_time=1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVALDORIN_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target valdorin_bench >/dev/null

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
# The CSV reporter wants one set of counters per run, so each group of benchmarks runs on its own.
for group in '^sicon/' '^(show_stars|redraw|headless_run)/'; do
  "$build/bench/valdorin_bench" --benchmark_format=csv --benchmark_filter="$group" "$@" 2>/dev/null
done | awk -F, '
  # The CSV header names the user counters after the fixed columns; find them by name.
  /^name,/ { delete col; for (i = 1; i <= NF; i++) col[$i] = i; next }
  col["name"] {
    name = $col["name"]; gsub(/"/, "", name)
    unit = $col["time_unit"]
    t = $col["real_time"]
    if (unit == "ms") t *= 1e6; else if (unit == "us") t *= 1e3
    ratio = col["\"memcpy/sicon\""] ? $col["\"memcpy/sicon\""] : ""
    fps = col["\"frames/s\""] ? $col["\"frames/s\""] : ""
    mbs = $col["bytes_per_second"] != "" ? $col["bytes_per_second"] / 1e6 : ""
    err = $col["error_occurred"] == "true" ? "  ERROR " $col["error_message"] : ""
    if (!header++)
      printf "%-32s %14s %12s %14s %14s\n", "benchmark", "time (ns)", "memcpy/sicon", "frames/s",
             "MB/s"
    printf "%-32s %14.1f %12s %14s %14s%s\n", name, t,
           ratio == "" ? "" : sprintf("%.2f", ratio), fps == "" ? "" : sprintf("%.0f", fps),
           mbs == "" ? "" : sprintf("%.0f", mbs), err
  }'
