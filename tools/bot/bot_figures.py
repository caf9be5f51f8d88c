#!/usr/bin/env python3
"""Plays the route bots headless over many seeds and levels and prints their figures: escape
rate, median simulated minutes to escape, catches per run, and how many runs the soak checks
found a fault in (the Wife standing while she walks, say), with the escape rate of the others.

    tools/bot/bot_figures.py GAME [--routes door,garage] [--levels 0,1,2] [--seeds 20,5,5]
                             [--first-seed 1] [--minutes 30] [--jobs 4]

--seeds gives the seed count per level, in the order of --levels (one number: every level).
Every run has a fresh home folder under a temporary directory, removed afterwards.
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile

FAULT = re.compile(r"bot: fault at [^\n]*")
SUMMARY = re.compile(r"^bot: route=(\S+) result=(\S+) level=(\d+) minutes=([\d.]+) catches=(\d+) seed=(\d+)$", re.M)


def play(game, route, level, seed, minutes, root):
    home = os.path.join(root, f"{route}-{level}-{seed}")
    args = [game, "--headless", "--bot", route, "--bot-level", str(level), "--seed", str(seed),
            "--bot-minutes", str(minutes), "--home", home]
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    faults = FAULT.findall(done.stderr)
    m = SUMMARY.search(done.stdout)
    if not m:
        return dict(route=route, level=level, seed=seed, result=f"no summary (exit {done.returncode})",
                    minutes=0.0, catches=0, faults=faults)
    return dict(route=route, level=int(m.group(3)), seed=seed, result=m.group(2), minutes=float(m.group(4)),
                catches=int(m.group(5)), faults=faults)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("--routes", default="door,garage")
    ap.add_argument("--levels", default="0,1,2")
    ap.add_argument("--seeds", default="20,5,5")
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--minutes", type=int, default=30)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--verbose", action="store_true", help="one line per run too")
    a = ap.parse_args()
    routes = a.routes.split(",")
    levels = [int(x) for x in a.levels.split(",")]
    counts = [int(x) for x in a.seeds.split(",")]
    counts = counts if len(counts) == len(levels) else [counts[0]] * len(levels)
    jobs = [(r, lv, a.first_seed + k) for r in routes for lv, n in zip(levels, counts) for k in range(n)]
    with tempfile.TemporaryDirectory(prefix="fd-bot-figures-") as root, \
            concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        runs = list(pool.map(lambda j: play(a.game, j[0], j[1], j[2], a.minutes, root), jobs))
    if a.verbose:
        for r in runs:
            print(f"  {r['route']:6} level {r['level']} seed {r['seed']:4}: {r['result']:10} "
                  f"{r['minutes']:6.2f} min, {r['catches']} catches" + (f"; {r['faults'][0]}" if r["faults"] else ""))
    print(f"{'route':6} {'level':5} {'escaped':>9} {'median min to escape':>21} {'catches/run (mean)':>19} "
          f"{'faulty runs':>12} {'escaped of the rest':>20}  catches per run")
    for route in routes:
        for level in levels:
            rs = [r for r in runs if r["route"] == route and r["level"] == level]
            if not rs:
                continue
            won = [r for r in rs if r["result"] == "escaped"]
            median = f"{statistics.median(r['minutes'] for r in won):.2f}" if won else "-"
            catches = [r["catches"] for r in rs]
            clean = [r for r in rs if not r["faults"]]
            rest = f"{sum(r['result'] == 'escaped' for r in clean)}/{len(clean)}"
            print(f"{route:6} {level:5} {len(won):>4}/{len(rs):<4} {median:>21} {statistics.mean(catches):>19.2f} "
                  f"{len(rs) - len(clean):>12} {rest:>20}  " + " ".join(str(c) for c in catches))
    failed = [r for r in runs if r["result"].startswith("no summary")]
    for r in failed:
        print(f"run without a summary: {r}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
