#!/usr/bin/env bash
# run-fuzzers.sh [SECONDS] - builds the libFuzzer targets with clang++ into build-fuzz/ and runs
# each for SECONDS (60 unless given) from its seed corpus; prints executions and crashes and fails
# when a target found one. Crashing inputs are kept in build-fuzz/artifacts/.
set -euo pipefail
seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
"$top/tools/setup.sh" intro tests
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVALDORIN_SANITIZE=ON -DVALDORIN_FUZZ=ON -DVALDORIN_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target resource_fuzzer sicon_fuzzer >/dev/null

# The working corpora grow in build-fuzz/; the committed seeds are only read.
corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts"
for target in resource sicon; do
  mkdir -p "$corpus/$target"
  cp "$top/fuzz/corpus/$target/"* "$corpus/$target/"
done
# The shipped resource file, and cuts of it that end inside the artwork, from a g++ build (the
# clang tree cannot link the DOS program in it).
for b in build build-asan build-bench; do
  shipped="$top/$b/VALDORIN.EXE"
  if [ -f "$shipped" ]; then
    cp "$shipped" "$corpus/resource/shipped"
    for n in 15762 20000 30976 31000; do
      head -c "$n" "$shipped" >"$corpus/resource/shipped-$n"
    done
    break
  fi
done
[ -f "$corpus/resource/shipped" ] || echo "run-fuzzers: no VALDORIN.EXE built yet; fuzzing without it"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
# Each target is one process on one core: they run side by side.
for target in resource sicon; do
  case $target in
    resource) max_len=65536 ;;
    sicon) max_len=16 ;;
  esac
  rm -f "$build/artifacts/$target-"*
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus/$target" \
    >"$build/$target.log" 2>&1 &
done
wait
status=0
printf '%-18s %12s %10s %8s\n' target executions "exec/s" crashes
for target in resource sicon; do
  log="$build/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  crashes=$(find "$build/artifacts" -name "$target-*" | wc -l)
  printf '%-18s %12s %10s %8s\n' "${target}_fuzzer" "${runs:-?}" "${rate:-?}" "$crashes"
  if [ "$crashes" -ne 0 ] || [ -z "$runs" ]; then
    status=1
    grep -E 'ERROR|SUMMARY|_fuzzer:' "$log" | head -5 || true
    find "$build/artifacts" -name "$target-*"
  fi
done
exit $status
