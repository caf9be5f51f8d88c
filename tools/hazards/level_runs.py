#!/usr/bin/env python3
"""The difficulty levels by measurement.

Explorer runs (the Wife's fairness and pace):
  python3 tools/hazards/level_runs.py explorer BUILD [--seeds 5] [--levels 0,1,2] [--minutes 20] [--jobs 3]
      [--row PATROL,CHASE,PAUSE,GIVEUP] [--sight D] [--quiet]
runs BUILD/tools/fd_wife_runs per level and seed and prints, per level, the medians of the time
from control to the first catch and from each wake-up to the next catch, the share of chases
escaped (sight lost for good, or hidden), catches she made unseen, her chase speed against the
player's walk, and the doors she opened off her way per hour, against the aims.

Route bot runs (the ways out):
  python3 tools/hazards/level_runs.py bots BUILD [--seeds 5] [--routes door,garage] [--minutes 20]
runs BUILD/src/app/fivedays --bot ROUTE per level and seed, the level stored as the menu stores
it, and prints escape rate, catches and minutes per level.

Every run gets its own --home folder (or the tool's own temporary one), never the real home.
"""
import argparse
import concurrent.futures
import json
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile

# Per level: first catch and respawn-to-catch medians at least (s), chases escaped at least.
AIMS = {0: (90, 0.60), 1: (60, 0.40), 2: (30, 0.20)}
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")


def settings_file(level):
    # The store's own file form: header, one line per key (a float as its bits), FNV-1a checksum.
    bits = struct.unpack("<I", struct.pack("<f", float(level)))[0]
    body = "fivedays-settings 1\nf Level %08x\n" % bits
    h = 0xcbf29ce484222325
    for c in body.encode():
        h ^= c
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return body + "checksum %016x\n" % h


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def explorer_run(tool, level, seed, minutes, extra):
    out = subprocess.run([tool, "--level", str(level), "--seed", str(seed), "--minutes", str(minutes)] + extra,
                         capture_output=True, text=True, env=ENV, timeout=7200)
    lines = [l for l in out.stdout.splitlines() if l.startswith("{")]
    if out.returncode != 0 or not lines:
        sys.exit("%s level %d seed %d failed: %s" % (tool, level, seed, out.stderr[-400:]))
    return json.loads(lines[-1])


def explorer(a):
    tool = os.path.join(a.build, "tools", "fd_wife_runs")
    levels = [int(l) for l in a.levels.split(",")]
    jobs = [(l, s) for l in levels for s in range(a.first_seed, a.first_seed + a.seeds)]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        extra = (["--row", a.row] if a.row else []) + (["--sight", str(a.sight)] if a.sight else [])
        results = list(pool.map(lambda j: explorer_run(tool, j[0], j[1], a.minutes, extra), jobs))
    for r in results if not a.quiet else []:
        print("level %(level)d seed %(seed)d: %(minutes).0f min, %(runs)d runs, %(catches)d catches, first %(firstCatch)s,"
              " respawn %(respawnCatch)s, chases %(chases)d escaped %(escaped)d (hidden %(hidden)d) caught %(caughtInChase)d,"
              " unseen catches %(unseenCatches)d, chase speed %(chaseSpeed).2f (fastest %(herFastest).2f), player"
              " %(playerWalk).2f, doors %(doorOpenings)d off route %(offRoute)d, traps %(traps)d" % r)
    ok = True
    for level in levels:
        rs = [r for r in results if r["level"] == level]
        hours = sum(r["minutes"] for r in rs) / 60
        # A stretch still open when time ran out counts at its length: a lower bound.
        first = [x for r in rs for x in r["firstCatch"]] + [r["firstOpen"] for r in rs if r["firstOpen"] > 0]
        respawn = [x for r in rs for x in r["respawnCatch"]] + [r["respawnOpen"] for r in rs if r["respawnOpen"] > 0]
        chases = sum(r["chases"] for r in rs)
        escaped = sum(r["escaped"] for r in rs)
        hidden = sum(r["hidden"] for r in rs)
        catches = sum(r["catches"] for r in rs)
        unseen = sum(r["unseenCatches"] for r in rs)
        speed = max(r["chaseSpeed"] for r in rs)
        walk = median([r["playerWalk"] for r in rs])
        doors = sum(r["doorOpenings"] for r in rs)
        off = sum(r["offRoute"] for r in rs)
        share = escaped / chases if chases else 1.0
        aim_t, aim_e = AIMS.get(level, (0, 0))
        good = median(first) >= aim_t and median(respawn) >= aim_t and share >= aim_e and (level != 0 or speed < walk)
        ok = ok and good
        print("LEVEL %d over %d seeds, %.2f h: first catch median %.1f s (n %d), respawn to catch median %.1f s (n %d),"
              " chases escaped %d/%d = %.0f %% (%d hidden), catches %d (%d unseen), chase speed %.2f vs player walk"
              " %.2f, doors opened %.0f/h, off her way %.1f/h, traps %s -> %s"
              % (level, len(rs), hours, median(first), len(first), median(respawn), len(respawn), escaped, chases,
                 100 * share, hidden, catches, unseen, speed, walk, doors / hours, off / hours,
                 "/".join(str(r["traps"]) for r in rs), "meets the aims" if good else "MISSES the aims"))
    return 0 if ok else 1


def bot_run(game, route, level, seed, minutes, root, level_flag):
    home = os.path.join(root, "%s-%d-%d" % (route, level, seed))
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    cmd = [game, "--headless", "--home", home, "--bot", route, "--seed", str(seed), "--bot-minutes", str(int(round(minutes)))]
    if level_flag:
        cmd += ["--bot-level", str(level)]
    else:
        with open(os.path.join(home, "config", "settings.txt"), "w") as f:
            f.write(settings_file(level))
    out = subprocess.run(cmd, capture_output=True, text=True, env=ENV, timeout=7200)
    m = re.search(r"bot: route=(\S+) result=(\S+) level=(\d+) minutes=([\d.]+) catches=(\d+)", out.stdout + out.stderr)
    if not m:
        return route, level, seed, "error", 0.0, 0
    return route, int(m.group(3)), seed, m.group(2), float(m.group(4)), int(m.group(5))


def bots(a):
    game = os.path.join(a.build, "src", "app", "fivedays")
    level_flag = "--bot-level" in subprocess.run([game, "--help"], capture_output=True, text=True, env=ENV).stdout
    levels = [int(l) for l in a.levels.split(",")]
    routes = a.routes.split(",")
    jobs = [(r, l, s) for r in routes for l in levels for s in range(a.first_seed, a.first_seed + a.seeds)]
    with tempfile.TemporaryDirectory(prefix="fivedays-levels-") as root:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            results = list(pool.map(lambda j: bot_run(game, j[0], j[1], j[2], a.minutes, root, level_flag), jobs))
    for route, level, seed, result, minutes, catches in results:
        print("%s level %d seed %d: %s, %d catches, %.1f min" % (route, level, seed, result, catches, minutes))
    for route in routes:
        for level in levels:
            rs = [r for r in results if r[0] == route and r[1] == level]
            if not rs:
                continue
            esc = sum(r[3] == "escaped" for r in rs)
            print("%s LEVEL %d: escaped %d/%d, catches median %s (total %d), minutes median %.1f"
                  % (route, level, esc, len(rs), median([r[5] for r in rs]), sum(r[5] for r in rs),
                     median([r[4] for r in rs])))
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["explorer", "bots"])
    ap.add_argument("build", help="the build tree, e.g. build/test")
    ap.add_argument("--seeds", type=int, default=5)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--routes", default="door,garage")
    ap.add_argument("--levels", default="0,1,2")
    ap.add_argument("--minutes", type=float, default=20)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--row", help="explorer: try PATROL,CHASE,PAUSE,GIVEUP over the level's row")
    ap.add_argument("--sight", type=float, help="explorer: try this sight range")
    ap.add_argument("--quiet", action="store_true", help="only the per-level lines")
    a = ap.parse_args()
    return explorer(a) if a.what == "explorer" else bots(a)


if __name__ == "__main__":
    sys.exit(main())
