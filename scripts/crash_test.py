#!/usr/bin/env python3
"""Kills `fendrix sim --autoplay --prefs FILE` with SIGKILL at random moments, again and again on
the same store, and checks after every kill that the store opens, keeps every key it had, never
moves progress backwards and never holds a torn level end.

    python3 scripts/crash_test.py [--kills N] [--seconds S] [--binary PATH] [--seed N]

Stops after N kills or S seconds, whichever comes first, and exits non-zero on the first store
that fails a check (the store is kept and its path printed). A level end writes baseLevel,
castleLevel and level together; from an empty store every consistent state has
baseLevel == 4 * (level - 1) + castleLevel + 1, so any state off that line is a torn one.
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

PROGRESS = ("level", "castleLevel", "baseLevel")


def read_store(path):
    """The store's rows {key: (kind, value)}; raises when it is not a valid prefs store. Opened for
    writing, as the game opens it: a transaction cut short by the kill left a hot journal, which
    only a writing connection rolls back (the game's next start does the same)."""
    db = sqlite3.connect(path)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        if check != "ok":
            raise RuntimeError(f"integrity check: {check}")
        cols = [(r[1], r[5]) for r in db.execute("PRAGMA table_info('prefs')")]
        if not cols and db.execute("SELECT count(*) FROM sqlite_master").fetchone()[0] == 0:
            # Killed after SQLite made the file and before the game's first statement: an empty
            # database, which the next start opens as an empty store (a key lost with it is
            # caught by the caller's check of the keys seen before).
            return {}
        if cols != [("key", 1), ("kind", 0), ("value", 0)]:
            raise RuntimeError(f"not the prefs table: {cols}")
        return {k: (kind, v) for k, kind, v in db.execute("SELECT key, kind, value FROM prefs")}
    finally:
        db.close()


def progress(rows):
    """(level, castleLevel, baseLevel) as the game reads them (absent keys at their defaults)."""
    level = rows.get("level", ("int", 1))[1] or 1
    castle = rows.get("castleLevel", ("int", 0))[1]
    base = rows.get("baseLevel", ("int", 1))[1]
    return level, castle, base


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--seconds", type=float, default=1800)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "ci", "app", "fendrix"))
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("--max-wait", type=float, default=3.0, help="longest run before a kill, in seconds")
    args = ap.parse_args()
    rnd = random.Random(args.seed)

    work = tempfile.mkdtemp(prefix="fendrix_crash_")
    store = os.path.join(work, "prefs.sqlite")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    start = time.monotonic()
    kills = 0
    finished = 0
    seen_keys = set()
    last = (1, 0, 1)
    failure = None
    while kills < args.kills and time.monotonic() - start < args.seconds:
        wait = rnd.uniform(0.02, args.max_wait)
        proc = subprocess.Popen(
            [args.binary, "sim", "--autoplay", "--quiet", "--prefs", store, "--frames", "1000000",
             "--seed", str(rnd.randrange(1, 1 << 30))],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        try:
            code = proc.wait(timeout=wait)
            finished += 1  # ended on its own before the kill (it should not: a million frames)
            if code != 0:
                failure = f"the game ended by itself with exit code {code} (run it on {store} to see why)"
                break
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            kills += 1
        if not os.path.exists(store):
            continue  # killed before the store was made
        try:
            rows = read_store(store)
        except (sqlite3.Error, RuntimeError) as e:
            failure = f"the store does not open: {e}"
            break
        keys = set(rows)
        if not seen_keys <= keys:
            failure = f"keys lost: {sorted(seen_keys - keys)}"
            break
        seen_keys = keys
        level, castle, base = progress(rows)
        if base != 4 * (level - 1) + castle + 1:
            failure = f"a torn level end: level {level}, castleLevel {castle}, baseLevel {base}"
            break
        if (base, level, castle) < (last[2], last[0], last[1]):
            failure = f"progress moved back from {last} to {(level, castle, base)}"
            break
        last = (level, castle, base)

    took = time.monotonic() - start
    print(f"crash test: {kills} kills in {took:.0f} s (seed {args.seed}); the store reached level {last[0]}, "
          f"castleLevel {last[1]}, castle {last[2]} with {len(seen_keys)} keys")
    if finished:
        print(f"crash test: {finished} runs ended before their kill", file=sys.stderr)
    if failure:
        print(f"crash test: FAILED after {kills} kills: {failure}; the store is {store}", file=sys.stderr)
        return 1
    if last[2] == 1:
        print("crash test: FAILED: no castle was ever won, so no level end was tested", file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
