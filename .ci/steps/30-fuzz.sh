#!/usr/bin/env bash
# A short libFuzzer run of each reader of outside input, side by side, from the
# seed corpus in tests/fuzz/corpus/. Any crash, hang (a run over 10 s) or
# memory blow-up fails the step and leaves the input in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install clang libclang-rt-dev

build=build-fuzz
seconds="${NUV_FUZZ_SECONDS:-60}"
targets=(vt_input_decoder key_script)

CXX=clang++ cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_FUZZERS=ON
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz-$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  # New inputs go to the scratch corpus; the committed one is only read.
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "tests/fuzz/corpus/$target" \
    >"$work/log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-$target/log" | awk '{print $2}') executions, no crash"
  else
    status=1
    echo "$target: FAILED; the input is in $build/fuzz-$target/, the log follows" >&2
    tail -n 60 "$build/fuzz-$target/log" >&2
  fi
done
exit "$status"
