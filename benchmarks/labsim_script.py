#!/usr/bin/env python3
"""Writes a random labsim script of a pupil's actions, the same for the same seed.

  labsim_script.py [--seed N] [--lines N] [--clean] [--snapshots FOLDER]

Without --clean the bench is never cleaned, so items pile up all along (the
long-script benchmark); with it a cleaning comes now and then, and with
--snapshots pictures of the bench are written into FOLDER as snap-K.png
(the before/after comparison of labsim builds).
"""
import argparse
import random

OPERATIONS = [
    "CMTubeClick", "CMCylinder10mlClick", "CMRodClick", "CMWaterClick", "CMEthanolClick",
    "CMNaClClick", "CMSugarClick", "CMIodineClick", "CMCuSO4Click", "CMChalcClick",
    "CMPaperClick", "CMPenClick", "CMMarkerClick",
]


def script(seed, lines, clean, snapshots):
    rnd = random.Random(seed)
    out = ["start"]
    created = 0
    snaps = 0

    def item():
        if rnd.random() < 0.05:
            return "bin"
        if created == 0:
            return "#1"
        # Mostly the newer items, which lie on top where the hand finds them.
        low = max(1, created - 40) if rnd.random() < 0.8 else 1
        return f"#{rnd.randint(low, created)}"

    while len(out) < lines:
        pick = rnd.randrange(1000)
        if pick < 120:
            created += 1
            out.append("call " + rnd.choice(OPERATIONS))
            out.append(f"leftmove #{created} {rnd.randint(20, 420)} {rnd.randint(20, 260)}")
        elif pick < 330:
            out.append(f"drag {item()} {item()}")
        elif pick < 480:
            out.append(f"leftmove {item()} {rnd.randint(-120, 120)} {rnd.randint(-120, 120)}")
        elif pick < 560:
            out.append(f"click {item()}")
        elif pick < 700:
            out.append(f"wait {rnd.randint(0, 400)}")
        elif pick < 760:
            out.append(f"item {item()}")
        elif pick < 800:
            out.append(f"pixel {item()} {rnd.randint(-5, 60)} {rnd.randint(-5, 120)}")
        elif pick < 830:
            out.append(f"scroll {rnd.randint(0, 300)} {rnd.randint(0, 200)}")
        elif pick < 840:
            out.append(f"resize {rnd.randint(200, 900)} {rnd.randint(150, 700)}")
        elif pick < 860 and clean:
            out.append("call CleanSBClick")
        elif pick < 870 and clean:
            out.append("state")
        elif pick < 875 and snapshots:
            snaps += 1
            out.append(f"snapshot {snapshots}/snap-{snaps}.png")
        else:
            out.append(f"drag {item()} {item()}")
    if snapshots:
        out.append(f"snapshot {snapshots}/snap-last.png")
    out.append("state")
    return "\n".join(out[: lines + 2]) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--lines", type=int, default=1000)
    parser.add_argument("--clean", action="store_true")
    parser.add_argument("--snapshots", default="")
    args = parser.parse_args()
    print(script(args.seed, args.lines, args.clean, args.snapshots), end="")


main()
