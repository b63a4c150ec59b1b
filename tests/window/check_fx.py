#!/usr/bin/env python3
"""Pixel checks of the payoff moments in window screenshots (standard library only).

  check_fx.py kill-frame DUMPS.jsonl           prints the first frame an explosion kills an enemy
  check_fx.py kill BEFORE.png KILL.png         the kill frame shows the flash colour, the one before not
  check_fx.py castle STANDING.png AFTER.png    castle-piece colour (magenta stone) above the ground
                                               line before the blast, none 2 s after it

The castle runs use a copy of the content whose stone is magenta, a colour nothing else has; the
ground line is the top of the grass (the castle's ground) in the standing frame.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_png import read_png  # noqa: E402

FLASH = (255, 255, 255)  # a killed enemy's first frames (FxLayer::kFlash)


def cmd_kill_frame(dumps):
    """The count of frames run (the dumps' "frame") up to the first frame at whose end an enemy is
    gone while the egg count stayed (an enemy that reaches the runner costs eggs; one an explosion
    kills does not): a window run of that many frames ends on the kill frame."""
    prev = None
    for line in open(dumps):
        d = json.loads(line)
        if "MyCharacterController" not in d:
            continue  # the loader scene
        enemies = sum(1 for o in d["objects"] if o["tag"] == "Enemy")
        eggs = d["MyCharacterController"]["fields"]["bombCount"]
        if prev and enemies < prev[0] and eggs >= prev[1] and d["GameSetup"]["gameStarted"]:
            print(d["frame"])
            return 0
        prev = (enemies, eggs)
    print("no kill", file=sys.stderr)
    return 1


def flash_pixels(img):
    # Below the counters and the castle line at the top; the whole width.
    top = img.height // 8
    return sum(1 for y in range(top, img.height) for x in range(img.width) if img.px(x, y) == FLASH)


def cmd_kill(before, kill):
    a, b = flash_pixels(read_png(before)), flash_pixels(read_png(kill))
    ok = a < 5 and b >= 20
    print(("ok   " if ok else "FAIL ") +
          f"a killed enemy flashes on its kill frame: {b} flash-coloured pixels (the frame before: {a})")
    return 0 if ok else 1


def magenta(p):
    r, g, b = p
    return r > 90 and b > 90 and g * 3 < min(r, b)


def grassy(p):
    r, g, b = p
    return g > 110 and g > r * 1.25 and g > b * 1.5


def cmd_castle(standing, after):
    s, a = read_png(standing), read_png(after)
    x0, x1 = s.width // 6, s.width * 5 // 6  # the castle's middle: not the girl's platform beside it
    # The ground line: the highest row where the grass shows in the middle band.
    line = next((y for y in range(s.height // 8, s.height)
                 if sum(grassy(s.px(x, y)) for x in range(x0, x1, 2)) > (x1 - x0) // 20), None)
    if line is None:
        print("FAIL the standing castle's ground (grass) is not in the picture")
        return 1

    def above(img):
        return sum(magenta(img.px(x, y)) for y in range(s.height // 8, line) for x in range(x0, x1))

    before, left = above(s), above(a)
    ok = before > 2000 and left <= 20
    print(("ok   " if ok else "FAIL ") +
          f"2 s after a clearing blast no castle piece stands: {left} castle-coloured pixels above the "
          f"ground line (row {line}), {before} while it stood")
    return 0 if ok else 1


def main(argv):
    if len(argv) == 3 and argv[1] == "kill-frame":
        return cmd_kill_frame(argv[2])
    if len(argv) == 4 and argv[1] == "kill":
        return cmd_kill(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "castle":
        return cmd_castle(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
