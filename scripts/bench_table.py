#!/usr/bin/env python3
"""Prints the medians of scripts/bench.sh's rounds as one table, a column per build."""
import glob
import json
import os
import statistics
import sys


def load(folder, index):
    """name -> list of values over the rounds: the ratio where there is one, else the time."""
    values = {}
    for path in sorted(glob.glob(os.path.join(folder, f"{index}.*.json"))):
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if "ratio" in b:
                    value = b["ratio"]
                else:
                    # Processor time: the machine may be shared.
                    value = b["cpu_time"]
                values.setdefault(b["name"], []).append(value)
                for counter in ("recomposed_px", "changed_px"):
                    if counter in b:
                        values.setdefault(b["name"] + "." + counter, []).append(b[counter])
    return {name: statistics.median(v) for name, v in values.items()}


def main():
    folder, builds = sys.argv[1], sys.argv[2:]
    columns = [load(folder, i) for i in range(len(builds))]
    names = list(dict.fromkeys(n for c in columns for n in c))
    width = max(len(n) for n in names) + 2
    head = "".join(f"{b[-16:]:>18}" for b in builds)
    print(f"{'benchmark (frames: x fill+copy; actions: us; stack: s)':<{width}}{head}")
    for name in names:
        cells = "".join(f"{c[name]:>18.2f}" if name in c else f"{'-':>18}" for c in columns)
        print(f"{name:<{width}}{cells}")
    print()
    print("growth with the bench: 1,000 items against 10")
    for action in ("LeftMove", "DragOverBin", "Creation"):
        for stacked in (0, 1):
            many = f"{action}/items:1000/stacked:{stacked}"
            few = f"{action}/items:10/stacked:{stacked}"
            cells = "".join(
                f"{c[many] / c[few]:>18.2f}" if many in c and few in c and c[few] else f"{'-':>18}" for c in columns
            )
            print(f"{action + (' stacked' if stacked else ' spread'):<{width}}{cells}")
    piles = [("PileBoxMove", "a box moved over N tools"), ("PileRodMove", "the rod moved over N tools")]
    if any(n.startswith(p) for p, _ in piles for n in names):
        print()
        print("piles: one move over N transparent tools, us, and N = 200 against N = 1")
        for prefix, label in piles:
            for n in (1, 10, 50, 200):
                name = f"{prefix}/tools:{n}"
                cells = "".join(f"{c[name]:>18.2f}" if name in c else f"{'-':>18}" for c in columns)
                print(f"{label + f', N = {n}':<{width}}{cells}")
            many, one = f"{prefix}/tools:200", f"{prefix}/tools:1"
            cells = "".join(
                f"{c[many] / c[one]:>18.2f}" if many in c and one in c and c[one] else f"{'-':>18}" for c in columns
            )
            print(f"{label + ', 200 over 1':<{width}}{cells}")
    pour = next((n for n in names if n.startswith("PourTick") and "." not in n), None)
    if pour:
        print()
        print("a pour tick: pixels recomposed over pixels changed")
        for label, key in (("ratio", pour), ("  recomposed_px", pour + ".recomposed_px"), ("  changed_px", pour + ".changed_px")):
            cells = "".join(f"{c[key]:>18.1f}" if key in c else f"{'-':>18}" for c in columns)
            print(f"{label:<{width}}{cells}")
    frames = [n for n in names if n.startswith("Frame/")]
    if frames:
        print()
        print("frames, worst and median over every class and state")
        for prefix in ("Frame/", "FrameHost/"):
            rows = [n for n in names if n.startswith(prefix)]
            if not rows:
                continue
            worst = "".join(f"{max([c[n] for n in rows if n in c] or [0]):>18.2f}" for c in columns)
            middle = "".join(f"{statistics.median([c[n] for n in rows if n in c] or [0]):>18.2f}" for c in columns)
            print(f"{prefix + ' worst':<{width}}{worst}")
            print(f"{prefix + ' median':<{width}}{middle}")


main()
