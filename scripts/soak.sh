#!/usr/bin/env bash
# The long mode of the random-input test: a million actions (or ACTIONS)
# with a new seed (or SEED), in the optimised build. A fault prints the seed,
# the action and a short labsim script that shows it.
#
#   scripts/soak.sh [ACTIONS [SEED]]
#
# ORVENTILA_BUILD_DIR names another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${ORVENTILA_BUILD_DIR:-build}
scripts/deps.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target labsim_tests -j"$(nproc)"
export ORVENTILA_RANDOM_ACTIONS=${1:-1000000}
if [ $# -ge 2 ]; then export ORVENTILA_RANDOM_SEED=$2; fi
exec "$dir/tests/labsim/labsim_tests" --gtest_filter='RandomInputTest.*'
