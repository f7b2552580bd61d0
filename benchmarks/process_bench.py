#!/usr/bin/env python3
"""Measures whole processes of one or more build folders, side by side, and
prints a table of medians, a column per build:

- labsim on a long script that never cleans the bench, at 1,250 to 20,000
  lines: lines per second, and how much slower the longest runs;
- the Qt program's start-up (processor time, resident memory) against a bare
  Qt window of the same size;
- its processor time while it pours 1, 5 and 20 times, against the bare
  window repainting the area the bench repainted, ten times a second, as long;
- its resident memory over 1,000 openings of the materials menu and over
  100 cycles of five pours and a cleaning.

  process_bench.py [-r ROUNDS] [--quick] BUILD_DIR ...
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LENGTHS = (1250, 5000, 20000)
POURS = (1, 5, 20)
POUR_MS = 500


def children_cpu():
    use = resource.getrusage(resource.RUSAGE_CHILDREN)
    return use.ru_utime + use.ru_stime


def labsim_rate(build, script, lines):
    before = children_cpu()
    with open(script) as f:
        subprocess.run([os.path.join(build, "labsim/labsim")], stdin=f, stdout=subprocess.DEVNULL, check=False)
    spent = children_cpu() - before
    return lines / spent if spent > 0 else 0.0


def qt_run(build, program, mode, env_extra=None):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ORV_BENCH=mode,
               LD_PRELOAD=os.path.join(build, "liborventila_bench_driver.so"))
    env.update(env_extra or {})
    # The lab starts with a fresh autosave folder, so that no earlier bench comes back.
    with tempfile.TemporaryDirectory() as home:
        env["XDG_DATA_HOME"] = home
        env["HOME"] = home
        result = subprocess.run([program], env=env, cwd=build, capture_output=True, text=True, timeout=900)
    for line in result.stdout.splitlines():
        if line.startswith("{"):
            return json.loads(line)
    raise RuntimeError(f"{program} {mode}: {result.returncode} {result.stderr.strip()[-400:]}")


def measure(build, scripts, quick):
    build = os.path.abspath(build)
    rows = {}
    for lines, script in scripts.items():
        rows[f"labsim lines/s, {lines} lines"] = labsim_rate(build, script, lines)
    lab = os.path.join(build, "orventila")
    bare = os.path.join(build, "orventila_bare_window")
    a = qt_run(build, lab, "start")
    size = {"ORV_BARE_SIZE": a["size"]}
    b = qt_run(build, bare, "start", size)
    rows["start-up cpu ms: lab"] = a["cpu_ms"]
    rows["start-up cpu ms: bare"] = b["cpu_ms"]
    rows["start-up rss KB: lab"] = a["rss_kb"]
    rows["start-up rss KB: bare"] = b["rss_kb"]
    for n in POURS if not quick else POURS[:1]:
        p = qt_run(build, lab, f"pours:{n}:{POUR_MS}")
        x, y, w, h = p["area"]
        r = qt_run(build, bare, f"idle:{n * POUR_MS}", dict(size, ORV_BARE_AREA=f"{x},{y},{w},{h}"))
        rows[f"{n} pours cpu ms: lab"] = p["cpu_ms"]
        rows[f"{n} pours cpu ms: bare"] = r["cpu_ms"]
    m = qt_run(build, lab, "menu:" + ("100" if quick else "1000"))
    rows["menu openings: growth KB"] = m["rss_after_kb"] - m["rss_before_kb"]
    c = qt_run(build, lab, "cycles:" + ("10" if quick else "100"))
    rows["pour cycles: growth KB"] = c["rss_after_kb"] - c["rss_before_kb"]
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-r", "--rounds", type=int, default=1)
    parser.add_argument("--quick", action="store_true", help="shorter runs, to try the measurements")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        scripts = {}
        for lines in LENGTHS if not args.quick else LENGTHS[:2]:
            path = os.path.join(folder, f"long-{lines}.txt")
            with open(path, "w") as f:
                subprocess.run([sys.executable, os.path.join(HERE, "labsim_script.py"), "--seed", "7", "--lines",
                                str(lines)], stdout=f, check=True)
            scripts[lines] = path
        runs = [[] for _ in args.builds]
        for round_ in range(args.rounds):
            for i, build in enumerate(args.builds):
                print(f"processes, round {round_ + 1}/{args.rounds}: {build}", file=sys.stderr)
                runs[i].append(measure(build, scripts, args.quick))
    columns = [{k: statistics.median(r[k] for r in rs) for k in rs[0]} for rs in runs]
    names = list(columns[0])
    width = max(len(n) for n in names) + 2
    print(f"{'processes':<{width}}" + "".join(f"{b[-16:]:>18}" for b in args.builds))
    for name in names:
        print(f"{name:<{width}}" + "".join(f"{c[name]:>18.1f}" for c in columns))
    print()
    print("processes, as the goals are put")

    def row(label, value):
        cells = ""
        for c in columns:
            try:
                cells += f"{value(c):>18.2f}"
            except (KeyError, ZeroDivisionError):
                cells += f"{'-':>18}"
        print(f"{label:<{width}}{cells}")

    lengths = sorted(scripts)
    row(f"labsim: lines/s at {lengths[0]} over at {lengths[-1]}",
        lambda c: c[f"labsim lines/s, {lengths[0]} lines"] / c[f"labsim lines/s, {lengths[-1]} lines"])
    row("start-up cpu: lab over bare", lambda c: c["start-up cpu ms: lab"] / c["start-up cpu ms: bare"])
    row("start-up rss: lab less bare, MB", lambda c: (c["start-up rss KB: lab"] - c["start-up rss KB: bare"]) / 1024)
    for n in POURS:
        row(f"{n} pours cpu: lab over bare", lambda c, n=n: c[f"{n} pours cpu ms: lab"] / c[f"{n} pours cpu ms: bare"])
    row("memory growth, menu openings, MB", lambda c: c["menu openings: growth KB"] / 1024)
    row("memory growth, pour cycles, MB", lambda c: c["pour cycles: growth KB"] / 1024)


main()
