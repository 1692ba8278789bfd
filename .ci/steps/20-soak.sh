#!/usr/bin/env bash
# A short soak in the sanitizer build: random games over many seeds with the
# invariants checked after every tick, runs starting on every level from 1 to
# 12 so that the enemies' extra steps of the later levels are played too, and
# a summary of the ticks per level and of the game's mended rules that fired.
# Six soaks over disjoint seed ranges run side by side, so that a few hundred
# thousand ticks take well under two minutes even with the sanitizers'
# slowdown.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-sanitize
cmake --build "$build" -j "$(nproc)" --target nuv-soak
out="$build/soak"  # the reports, and the scripts of failed runs
rm -rf "$out"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
mkdir -p "$out"
for first_seed in 1 100001 200001 300001 400001 500001; do
  "$build/tools/soak/nuv-soak" --first-seed "$first_seed" --ticks 50000 --seconds 100 --out "$out" \
    >"$out/report-$first_seed.txt" &
  pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
cat "$out"/report-*.txt
cat "$out"/report-*.txt | awk '$1 == "nuv-soak:" { runs += $2; for (i = 2; i <= NF; ++i) if ($i == "ticks") { ticks += $(i - 1); break } }
  END { printf "soak: %d runs, %d ticks in all\n", runs, ticks }'
[ "$status" -eq 0 ] || { echo "soak failed; the replay commands are above, the scripts in $out" >&2; exit 1; }
