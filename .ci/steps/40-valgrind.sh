#!/usr/bin/env bash
# A scripted game under Valgrind in a build without sanitizers: no invalid
# read or write, no use of uninitialised memory, no leak. The long game runs
# from three seeds, and a bad script takes the error path once.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install valgrind

build=build-valgrind
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target nuv-headless

memcheck=(valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible)
for seed in 133 1 2; do
  "${memcheck[@]}" "$build/nuv-headless" --seed "$seed" --max-ms 420000 --trace tools/soak/valgrind_game.keys \
    >"$build/valgrind-game-$seed.out"
  echo "seed $seed: $(tail -n 1 "$build/valgrind-game-$seed.out" | grep -o '"end":"[a-z]*","exitCode":[0-9]*,"clock":[0-9]*,"ticks":[0-9]*'), Valgrind clean"
done

# A bad line ends the run with code 2; Valgrind's own code 1 would mean an error.
set +e
printf '10 Up\n20 Upp\n' | "${memcheck[@]}" "$build/nuv-headless" - 2>"$build/valgrind-bad-script.err"
code=$?
set -e
cat "$build/valgrind-bad-script.err"
[ "$code" -eq 2 ] || { echo "bad script under Valgrind: exit code $code, expected 2" >&2; exit 1; }
echo "bad script: exit code 2, Valgrind clean"
