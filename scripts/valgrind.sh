#!/usr/bin/env bash
# Runs the laboratory under valgrind's memcheck: the core through the
# random-input and failure-path tests (in-process labsim sessions), and the
# Qt program's host through its scripted tests on the offscreen platform
# (the real window, menus, drags, pours, sounds, message boxes). Fails on an
# invalid access or a definite leak; Qt's own leaks are kept out by
# scripts/valgrind-qt.supp. Not part of CI: it takes several minutes.
#
#   scripts/valgrind.sh [BUILD_DIR]     (default build/; logs in BUILD_DIR/valgrind/)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/deps.sh
scripts/deps.sh valgrind
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target labsim_tests frontend_tests -j"$(nproc)"
mkdir -p "$dir/valgrind"
memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
          --errors-for-leak-kinds=definite --track-origins=yes --num-callers=40
          --suppressions=scripts/valgrind-qt.supp)
status=0
# The virtual clock and labsim need no display; x87 arithmetic under
# valgrind is only 64 bits wide, so only tests that check invariants run here.
ORVENTILA_RANDOM_ACTIONS=${ORVENTILA_RANDOM_ACTIONS:-20000} \
  "${memcheck[@]}" --log-file="$dir/valgrind/lab.log" \
  "$dir/tests/labsim/labsim_tests" --gtest_filter='RandomInputTest.*:FailurePathTest.*' || status=$?
QT_QPA_PLATFORM=offscreen "${memcheck[@]}" --log-file="$dir/valgrind/qt.log" \
  "$dir/frontend_tests" --gtest_filter='-ProgramStart.*' || status=$?
for log in "$dir"/valgrind/lab.log "$dir"/valgrind/qt.log; do
  echo "$log: $(grep -E 'ERROR SUMMARY|definitely lost' "$log" | tr -s ' ' | cut -d' ' -f2- | paste -sd';')"
done
exit $status
