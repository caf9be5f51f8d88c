#!/usr/bin/env python3
"""Random type and value edits of the real assets, each run through the game.

Every trial copies assets/ to a scratch folder, changes one value somewhere in one JSON
asset (a scene, a prefab, a timeline, a controller, a clip, a sound recipe) to a value of
another type or an extreme value, and runs the game headless on the house with
FIVEDAYS_ASSETS pointing at the copy, under a timeout. A refusal with a message (exit 0 or 1)
is fine; a signal, a sanitizer report or a timeout is a fault. Use an AddressSanitizer build:

  tools/mutate/mutate_assets.py --game build/asan/src/app/fivedays --trials 1000 --jobs 2

Prints one line per fault and a summary: trials, aborts, sanitizer reports, hangs.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

EXTREMES = [None, True, False, 0, -1, 1, 2**31, -2**31 - 1, 2**63, 1e308, -1e308, 1e-300, 0.5,
            "", "x", "\u0000", "../../etc/passwd", "/dev/zero", "a" * 5000, [], [1], [1, 2, 3],
            [[]], {}, {"a": 1}, [None] * 40]


def paths_of(value, prefix=()):
    """Every JSON path in value, leaves and containers alike."""
    yield prefix
    if isinstance(value, dict):
        for k, v in value.items():
            yield from paths_of(v, prefix + (k,))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from paths_of(v, prefix + (i,))


def get(doc, path):
    for p in path:
        doc = doc[p]
    return doc


def mutate(doc, rng):
    """Changes one value of doc in place; returns a description."""
    all_paths = [p for p in paths_of(doc) if p]
    path = rng.choice(all_paths)
    parent = get(doc, path[:-1])
    old = parent[path[-1]]
    kind = rng.random()
    if kind < 0.55:
        new = rng.choice(EXTREMES)
    elif kind < 0.75 and isinstance(old, (int, float)) and not isinstance(old, bool):
        new = old * rng.choice([-1, 0, 10, 1000, 1e6, 1e30])
    elif kind < 0.85 and isinstance(parent, dict):
        # Drop the member.
        del parent[path[-1]]
        return "/" + "/".join(map(str, path)) + " removed"
    elif kind < 0.95 and isinstance(old, (list, dict)):
        new = {"wrapped": old} if isinstance(old, list) else [old]
    else:
        new = str(old)
    parent[path[-1]] = new
    text = json.dumps(new)
    return "/" + "/".join(map(str, path)) + " = " + (text if len(text) < 60 else text[:60] + "...")


def json_assets(assets):
    out = []
    for dirpath, _, files in os.walk(assets):
        for f in files:
            if f.endswith(".json"):
                out.append(os.path.relpath(os.path.join(dirpath, f), assets))
    return sorted(out)


def trial(args, index, files, assets):
    rng = random.Random(args.seed * 1000003 + index)
    work = tempfile.mkdtemp(prefix="fivedays-mutate-")
    try:
        copy = os.path.join(work, "assets")
        shutil.copytree(assets, copy, symlinks=True)
        rel = rng.choice(files)
        with open(os.path.join(copy, rel), "rb") as f:
            doc = json.loads(f.read())
        what = rel + ": " + mutate(doc, rng)
        with open(os.path.join(copy, rel), "w") as f:
            json.dump(doc, f)
        env = dict(os.environ, FIVEDAYS_ASSETS=copy, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   ALSOFT_DRIVERS="null",
                   ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
        cmd = [args.game, "--headless", "--scene", "1", "--frames", str(args.frames), "--home", os.path.join(work, "home")]
        try:
            p = subprocess.run(cmd, env=env, capture_output=True, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            return "hang", what, ""
        err = p.stderr.decode("utf-8", "replace")
        if "AddressSanitizer" in err or "runtime error:" in err or "LeakSanitizer" in err:
            return "sanitizer", what, err[-2000:]
        if p.returncode < 0 or p.returncode > 1:
            return "abort", what, err[-2000:]
        return "ok", what, ""
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True, help="the fivedays binary (an ASan build)")
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--trials", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--frames", type=int, default=90)
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    files = json_assets(args.assets)
    counts = {"ok": 0, "abort": 0, "sanitizer": 0, "hang": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(trial, args, i, files, args.assets) for i in range(args.trials)]
        for fut in concurrent.futures.as_completed(futures):
            result, what, err = fut.result()
            counts[result] += 1
            if result != "ok":
                print(f"{result}: {what}\n{err}", flush=True)
    print(f"trials {args.trials}, aborts {counts['abort']}, sanitizer reports {counts['sanitizer']}, "
          f"hangs {counts['hang']}")
    return 0 if counts["ok"] == args.trials else 1


if __name__ == "__main__":
    sys.exit(main())
