#!/usr/bin/env python3
"""Real mouse clicks into the X server of $DISPLAY through the XTest extension (ctypes, standard
library only), for the window test: the click goes through SDL's events like a player's.

  xclick.py LOG X Y    waits for "first frame presented" in LOG, then clicks at X, Y (root pixels)
Exits 3 when libX11/libXtst cannot be loaded (the caller skips the check).
"""
import ctypes
import sys
import time


def main(log, x, y):
    try:
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
    except OSError as e:
        print(f"SKIP: no XTest ({e})")
        return 3
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = x11.XOpenDisplay(None)
    if not display:
        print("FAIL: cannot open the X display")
        return 1
    d = ctypes.c_void_p(display)
    deadline = time.time() + 60
    while time.time() < deadline:
        try:
            with open(log) as f:
                if "first frame presented" in f.read():
                    break
        except OSError:
            pass
        time.sleep(0.05)
    else:
        print("FAIL: the window never presented a frame")
        return 1
    time.sleep(0.3)
    xtst.XTestFakeMotionEvent(d, -1, int(x), int(y), 0)
    x11.XFlush(d)
    time.sleep(0.05)
    xtst.XTestFakeButtonEvent(d, 1, 1, 0)
    x11.XFlush(d)
    time.sleep(0.1)  # a finger's press: the window sees the release in a later frame
    xtst.XTestFakeButtonEvent(d, 1, 0, 0)
    x11.XFlush(d)
    x11.XCloseDisplay(d)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
