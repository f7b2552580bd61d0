#!/usr/bin/env bash
# Runs the benchmarks of one or more build folders in turn, round after
# round, so that they are measured side by side under the same load, and
# prints a table of medians: each frame against a fill and copy of the same
# size, each action in microseconds, and how the actions grow with the bench
# and with a pile; then the whole processes (benchmarks/process_bench.py):
# labsim on long scripts, the Qt program against a bare Qt window.
#
#   scripts/bench.sh [-r ROUNDS] [-p PROCESS_ROUNDS] [-f REGEX] [BUILD_DIR ...]   (default: build)
#
# -p 0 leaves the processes out.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=5
filter=.
process_rounds=1
while getopts r:p:f: option; do
  case $option in
    r) rounds=$OPTARG ;;
    p) process_rounds=$OPTARG ;;
    f) filter=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-p PROCESS_ROUNDS] [-f REGEX] [BUILD_DIR ...]" >&2; exit 2 ;;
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
