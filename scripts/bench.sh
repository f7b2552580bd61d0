#!/usr/bin/env bash
# Runs the benchmarks of one or more build folders in turn, round after
# round, so that they are measured side by side under the same load, and
# prints a table of medians: each frame against a fill and copy of the same
# size, each action in microseconds, and how the actions grow with the bench
# and with a pile; then the whole processes (benchmarks/process_bench.py):
# labsim on long scripts, the Qt program against a bare Qt window.
#
#   scripts/bench.sh [-r ROUNDS] [-p PROCESS_ROUNDS] [-f REGEX] [-w] [BUILD_DIR ...]   (default: build)
#
# -p 0 leaves the processes out. -w adds the web page's processor time while
# it pours against a bare page in Chromium (web/tests/pours.bench.js), as many
# rounds as the processes (at least three); it needs builds configured with
# -DORVENTILA_WEB=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=5
filter=.
process_rounds=1
web=0
while getopts r:p:f:w option; do
  case $option in
    r) rounds=$OPTARG ;;
    p) process_rounds=$OPTARG ;;
    f) filter=$OPTARG ;;
    w) web=1 ;;
    *) echo "usage: $0 [-r ROUNDS] [-p PROCESS_ROUNDS] [-f REGEX] [-w] [BUILD_DIR ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
scripts/deps.sh python3 libbenchmark-dev
for b in "${builds[@]}"; do
  [ -f "$b/CMakeCache.txt" ] || cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  targets=(orventila_benchmarks)
  [ "$process_rounds" -eq 0 ] || targets+=(labsim orventila orventila_bench_driver orventila_bare_window)
  if [ "$web" -eq 1 ]; then
    grep -q '^ORVENTILA_WEB:BOOL=ON' "$b/CMakeCache.txt" ||
      { echo "$b: the web page needs a build configured with -DORVENTILA_WEB=ON" >&2; exit 2; }
    targets+=(web_page web_test_modules)
  fi
  cmake --build "$b" --target "${targets[@]}" -j"$(nproc)" >/dev/null
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for i in "${!builds[@]}"; do
    echo "round $round/$rounds: ${builds[$i]}" >&2
    QT_QPA_PLATFORM=offscreen "${builds[$i]}/orventila_benchmarks" --benchmark_filter="$filter" \
      --benchmark_min_time=0.05 --benchmark_format=json >"$out/$i.$round.json"
  done
done
python3 scripts/bench_table.py "$out" "${builds[@]}"
if [ "$process_rounds" -gt 0 ]; then
  echo
  python3 benchmarks/process_bench.py -r "$process_rounds" "${builds[@]}"
fi
if [ "$web" -eq 1 ]; then
  echo
  pages=()
  for b in "${builds[@]}"; do pages+=("$b/web/page"); done
  NODE_PATH="${builds[0]}/web-tests/node_modules" \
    node web/tests/pours.bench.js --rounds "$((process_rounds > 3 ? process_rounds : 3))" "${pages[@]}"
fi
