#!/usr/bin/env bash
# Plays the same long random labsim scripts (benchmarks/labsim_script.py,
# cleanings and snapshots included) with two labsim programs and compares
# what they print, every picture they write and the notebook's CSV at the
# end, byte for byte. For a change that must keep every output as it was:
# build the old state's labsim, then
#
#   scripts/labsim_compare.sh OLD_LABSIM NEW_LABSIM [SCRIPTS [LINES]]
#
# (defaults: 20 scripts of 3,000 lines). Exit 0 when all are identical.
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
new=$(realpath "$2")
scripts=${3:-20}
lines=${4:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0
for ((seed = 1; seed <= scripts; ++seed)); do
  for side in old new; do
    mkdir -p "$work/$side"
    rm -f "$work/$side"/*
  done
  # The same file names in both runs: the pictures are written into the
  # folder the script names, so each run gets it in turn.
  python3 benchmarks/labsim_script.py --seed "$seed" --lines "$lines" --clean --snapshots "$work/shots" >"$work/script.txt"
  # The notebook's lines at the end, as its CSV export.
  echo "notebook $work/shots/notebook.csv" >>"$work/script.txt"
  for side in old new; do
    rm -rf "$work/shots"
    mkdir "$work/shots"
    program=$old
    [ "$side" = new ] && program=$new
    "$program" "$work/script.txt" >"$work/$side/output.jsonl" || true
    cp "$work/shots/"* "$work/$side/" 2>/dev/null || true
  done
  count=$(find "$work/old" -name '*.png' | wc -l)
  if diff -r -q "$work/old" "$work/new" >/dev/null; then
    echo "seed $seed: identical ($lines lines, $count pictures)"
  else
    echo "seed $seed: DIFFERENT"
    diff -r -q "$work/old" "$work/new" | head -5
    differ=1
  fi
done
exit $differ
