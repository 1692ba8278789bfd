#!/usr/bin/env bash
# A quick run of every benchmark, so that they keep building and the scripted
# game keeps playing through; the terminal-output goals (fewer bytes than
# ncurses, within 1.25 times the floor, one write per layer operation) are
# exact counts and fail the step.
# The timings of a quick run on a shared machine are only shown.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install libbenchmark-dev libncurses-dev

BUILD_DIR=build-bench JOBS="${JOBS:-$(nproc)}" bench/run-all.sh --quick
