#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# a folder of its own (build-asan/, or the one named) and runs every test
# there. The first error of either sanitizer stops the test that made it.
# The web page is left out: Emscripten builds it with its own compiler, and
# the normal build's tests cover it; so are the benchmarks, which test nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" -DORVENTILA_WEB=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
# Full stacks on every allocation: Qt has no frame pointers, and a stack cut
# at its first frame could not be told apart from our own code's.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0:strict_init_order=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-qt.supp:print_suppressions=0
cd "$dir" && ctest --output-on-failure -j"$(nproc)"
