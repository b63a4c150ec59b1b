#!/usr/bin/env python3
"""Checks that a recorded window game and its replay in the simulator end in the same state.

  same_dump.py WINDOW.json REPLAY.json [--steered-right]
--steered-right also checks that the recorded game had started and steered the runner right.
"""
import json
import sys


def diff(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b)):
            yield from diff(a.get(k), b.get(k), path + "/" + k)
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (p, q) in enumerate(zip(a, b)):
            yield from diff(p, q, f"{path}/{i}")
    elif a != b:
        yield f"{path}: window {str(a)[:60]} | replay {str(b)[:60]}"


def main(argv):
    w, s = (json.load(open(p)) for p in argv[1:3])
    ok = True
    if "--steered-right" in argv:
        x = w["MyCharacterController"]["position"][0]
        started = w["GameSetup"]["gameStarted"]
        good = started and x > 0.5
        ok &= good
        print(("ok   " if good else "FAIL ") + f"keys: gameStarted={started}, steered to x={x:.2f}")
    d = list(diff(w, s))
    ok &= not d
    print(("ok   " if not d else "FAIL ") +
          f"the recording replays in the simulator to the same dump ({len(d)} differences)")
    for line in d[:10]:
        print("     " + line)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
