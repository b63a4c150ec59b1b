#!/usr/bin/env python3
"""Real key presses and mouse clicks into the X server of $DISPLAY through the XTest extension
(ctypes, standard library only), for the window test: they go through SDL's events like a player's.

  xinput.py LOG STEP...  waits for "first frame presented" in LOG, then plays the steps in order:
                         down:KEYSYM, up:KEYSYM (X key names: space, Return, Right, a, ...),
                         click:X:Y (the left button pressed for 0.1 s at X, Y, root pixels),
                         sleep:SECONDS,
                         frame:FILE:N (waits until the window's recording FILE has reached
                         frame N, a multiple of 60: the window's own clock, however slow it runs)
Exits 3 when libX11/libXtst cannot be loaded (the caller skips the check).
"""
import ctypes
import sys
import time


def wait_for_frame(path, n, timeout=180):
    deadline = time.time() + timeout
    marker = f"# frame {n}\n"
    while time.time() < deadline:
        try:
            with open(path) as f:
                if marker in f.read():
                    return True
        except OSError:
            pass
        time.sleep(0.05)
    return False


def main(log, steps):
    try:
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
    except OSError as e:
        print(f"SKIP: no XTest ({e})")
        return 3
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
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
    for step in steps:
        what, _, arg = step.partition(":")
        if what == "sleep":
            time.sleep(float(arg))
            continue
        if what == "click":
            x, _, y = arg.partition(":")
            xtst.XTestFakeMotionEvent(d, -1, int(x), int(y), 0)
            x11.XFlush(d)
            time.sleep(0.05)
            xtst.XTestFakeButtonEvent(d, 1, 1, 0)
            x11.XFlush(d)
            time.sleep(0.1)  # a finger's press: the window sees the release in a later frame
            xtst.XTestFakeButtonEvent(d, 1, 0, 0)
            x11.XFlush(d)
            continue
        if what == "frame":
            path, _, n = arg.rpartition(":")
            if not wait_for_frame(path, int(n)):
                print(f"FAIL: the window's recording never reached frame {n}")
                return 1
            continue
        code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(arg.encode()))
        if code == 0:
            print(f"FAIL: no key code for {arg}")
            return 1
        xtst.XTestFakeKeyEvent(d, code, 1 if what == "down" else 0, 0)
        x11.XFlush(d)
    x11.XCloseDisplay(d)
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
