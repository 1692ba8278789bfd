#!/bin/sh
# Builds the game with its benchmarks and runs all of them: the hot paths under
# Google Benchmark, the scripted game's terminal output against the two
# baselines, and the whole-process figures of the real game (start-up, idle CPU,
# key latency, CPU in play, peak memory), the game's peak memory beside a
# minimal iostreams program, nuv --verify-scores over long sessions, seeking
# in nuv --replay over recordings of one and ten hours, and the
# score server's figures: its replays and memory, and its latency under load
# with the page's bytes on the wire.
# Needs libbenchmark-dev and libncurses-dev, and the server's libraries.
# Exits non-zero when a goal is missed.
#
#   bench/run-all.sh [--quick]     (BUILD_DIR, default build-bench; JOBS, default 4)
#
# --quick runs everything briefly, as a smoke test: its timings are rough and
# only fail it when the game did not run through; the byte counts are exact.
set -eu

cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-bench}"
quick=no
[ "${1:-}" = "--quick" ] && quick=yes

# The server is required: without its libraries configure names them.
cmake -S . -B "$build" -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_BENCHMARKS=ON -DNUV_BUILD_SERVER=ON >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target nuv nuv_benchmarks nuv_terminal_output nuv_measure nuv_memory nuv_server_benchmark \
    nuv_verify_benchmark nuv_seek_benchmark nuv_server_load_benchmark nuv_http_load

status=0
echo "== hot paths (Google Benchmark)"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_benchmarks" --benchmark_min_time=0.01 || status=1
else
    "$build/bench/nuv_benchmarks" || status=1
fi
echo
echo "== terminal output of the scripted game"
"$build/bench/nuv_terminal_output" || status=1
echo
echo "== the real game on a pseudo-terminal"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_measure" --idle-seconds 1 --starts 3 --report-only || status=1
else
    "$build/bench/nuv_measure" || status=1
fi
echo
echo "== the game's peak memory beside the floor"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_memory" --runs 1 --report-only || status=1
else
    "$build/bench/nuv_memory" || status=1
fi
echo
echo "== nuv --verify-scores over 50 entries of five long sessions"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_verify_benchmark" --games 100 || status=1
else
    "$build/bench/nuv_verify_benchmark" || status=1
fi
echo
echo "== seeking in nuv --replay over recordings of one and ten hours"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_seek_benchmark" --runs 1 --report-only || status=1
else
    "$build/bench/nuv_seek_benchmark" || status=1
fi
echo
echo "== the score server over 127.0.0.1"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_server_benchmark" --quick || status=1
else
    "$build/bench/nuv_server_benchmark" || status=1
fi
echo
echo "== the score server under load over 127.0.0.1"
if [ "$quick" = yes ]; then
    "$build/bench/nuv_server_load_benchmark" --quick || status=1
else
    "$build/bench/nuv_server_load_benchmark" || status=1
fi
exit $status
