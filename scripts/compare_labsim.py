#!/usr/bin/env python3
"""Plays the same long random labsim scripts with two labsim programs and
compares everything they print and write (states, items, pixels, PNG
snapshots, saved bench files) byte for byte. For changes that must keep the
laboratory's behaviour exactly: build the old labsim elsewhere, then

    scripts/compare_labsim.py OLD_LABSIM NEW_LABSIM [SCRIPTS [LINES [SEED]]]

The scripts are mostly sensible (pours, stirring, writing, strips in tubes,
long waits, saves and loads in the middle), so that every timer of the
laboratory runs, rests and comes back. Exit status 1 on the first
difference, naming the seed and the line.
"""
import filecmp
import os
import random
import subprocess
import sys
import tempfile

MAKE = ["CMTubeClick", "CMTubeClick", "CMTubeClick", "CMCylinder10mlClick", "CMRodClick", "CMWaterClick",
        "CMEthanolClick", "CMNaClClick", "CMSugarClick", "CMIodineClick", "CMCuSO4Click", "CMChalcClick",
        "CMPaperClick", "CMPenClick", "CMMarkerClick"]


SOURCES = {"CMCylinder10mlClick", "CMWaterClick", "CMEthanolClick", "CMNaClClick", "CMSugarClick", "CMIodineClick",
           "CMCuSO4Click", "CMChalcClick"}
# What a dragged item is meant for: sources and the rod into tubes, pens onto
# strips, strips into tubes, bottles into the cylinder, anything into the bin.
AIMS = {"CMRodClick": {"CMTubeClick"}, "CMPaperClick": {"CMTubeClick"}, "CMPenClick": {"CMPaperClick"},
        "CMMarkerClick": {"CMPaperClick"}, "CMWaterClick": {"CMTubeClick", "CMCylinder10mlClick"},
        "CMEthanolClick": {"CMTubeClick", "CMCylinder10mlClick"}}


def script(seed, lines):
    r = random.Random(seed)
    out = ["start"]
    kinds = {}  # name -> what made it, while it may be on the bench
    saved = []  # the kinds at each save, for a load to bring back
    shots = 0

    def pick(wanted=None):
        names = [n for n, k in kinds.items() if wanted is None or k in wanted]
        if not names or r.random() < 0.04:
            return "bin"
        return r.choice(names[-12:])

    while len(out) < lines:
        p = r.random()
        if p < 0.12 or len(kinds) < 4:
            what = r.choice(MAKE)
            name = "#%d" % (max([int(n[1:]) for n in kinds] + [made_total[0]]) + 1)
            made_total[0] = int(name[1:])
            kinds[name] = what
            out.append("call " + what)
            out.append("leftmove %s %d %d" % (name, r.randint(10, 440), r.randint(10, 230)))
        elif p < 0.40:
            source = pick()
            kind = kinds.get(source)
            aims = AIMS.get(kind, {"CMTubeClick"} if kind in SOURCES else None)
            target = pick(aims) if aims and r.random() < 0.85 else pick()
            out.append("drag %s %s" % (source, target))
            if target == "bin":
                kinds.pop(source, None)
        elif p < 0.50:
            out.append("click " + pick())
        elif p < 0.68:
            out.append("wait %d" % r.choice([50, 100, 150, 333, 1000, 2500, 8000, r.randint(1, 20000)]))
        elif p < 0.74:
            out.append("state")
        elif p < 0.80:
            out.append("item " + pick())
        elif p < 0.84:
            out.append("pixel %s %d %d" % (pick(), r.randint(0, 40), r.randint(0, 100)))
        elif p < 0.88:
            saved.append(dict(kinds))
            out.append("save s%d.orventila" % len(saved))
        elif p < 0.89 and saved:
            n = r.randint(1, len(saved))
            kinds = dict(saved[n - 1])
            out.append("load s%d.orventila" % n)
        elif p < 0.95:
            shots += 1
            out.append("snapshot p%d.png" % shots)
        elif p < 0.953:
            out.append("call CleanSBClick")
            kinds.clear()
        else:
            out.append("leftmove %s %d %d" % (pick(), r.randint(-60, 60), r.randint(-60, 60)))
    out.append("state")
    return "\n".join(out) + "\n"


made_total = [0]


def run(labsim, folder, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "script.txt"), "w") as f:
        f.write(text)
    done = subprocess.run([labsim, "script.txt"], cwd=folder, capture_output=True, timeout=600)
    with open(os.path.join(folder, "stdout"), "wb") as f:
        f.write(done.stdout + b"\nexit %d\n" % done.returncode)


def main():
    old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    lines = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    first = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    files = 0
    with tempfile.TemporaryDirectory() as tmp:
        for seed in range(first, first + count):
            made_total[0] = 0
            text = script(seed, lines)
            a, b = os.path.join(tmp, "old%d" % seed), os.path.join(tmp, "new%d" % seed)
            run(old, a, text)
            run(new, b, text)
            names = sorted(set(os.listdir(a)) | set(os.listdir(b)))
            _, mismatch, errors = filecmp.cmpfiles(a, b, names, shallow=False)
            if mismatch or errors:
                print("seed %d: %s differ" % (seed, ", ".join(mismatch + errors)))
                if "stdout" in mismatch:
                    with open(os.path.join(a, "stdout")) as fa, open(os.path.join(b, "stdout")) as fb:
                        for n, (x, y) in enumerate(zip(fa, fb), 1):
                            if x != y:
                                print("first differing output line %d:\n- %s+ %s" % (n, x[:300], y[:300]))
                                break
                return 1
            files += len(names)
            print("seed %d: %d lines, %d files identical" % (seed, lines, len(names)), flush=True)
    print("all identical: %d scripts, %d files" % (count, files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
