#!/usr/bin/env python3
"""Checks of the window's screenshots for what a broken renderer gets wrong.

Standard library only (zlib + struct decode the PNG). Rectangles come from the simulator's state
dump of the same frame count and screen size, so the window and the simulator must agree on the
layout for the checks to pass.

  check_png.py start    SHOT DUMP CONTENT_DIR   start screen: picture, sky, track, egg counter text
  check_png.py settings SHOT BASELINE DUMP      the settings panel is drawn (its button was clicked)
  check_png.py running  SHOT BASELINE DUMP      the run started: progress bar shown, scene moved
  check_png.py tap-point DUMP BUTTON            prints "x y": a point beside BUTTON on no UI target
  check_png.py fixture  SHOT                    the renderer's fixed scene (tests/window/fixture)
  check_png.py run-frames PREFIX DUMPS CONTENT  a bot's run shot every few frames (PREFIX-NNNNN.png)
                                                against the simulator's dumps of the same frames:
                                                the runner's head in every running frame, no flat
                                                slab of the pickup effect's colour
  check_png.py contrast SHOT DUMP WHAT          every uncovered text meets 4.5:1 against what is around
                                                its letters (a rim counts; WHAT names the screen)
  check_png.py cage     SHOT CONTENT_DIR        the girl finish of a castle left standing: the cage
                                                whole in the picture, hanging from a rope above it
  check_png.py greyed   SHOT DUMP               the shop with coins for some cards only: the cards the
                                                coins cannot buy are grey with a red price, the others
                                                keep their colour and a white price
  check_png.py hero-contrast SHOT MASK WHAT     the runner's silhouette against the track round it:
                                                3:1 at the median of its edge (MASK: the window's
                                                class picture of the frame, --shot-masks)
  check_png.py world    PREFIX MOST_COVERED     every class picture PREFIX-NNNNN.mask.ppm of a run: at
                                                most MOST_COVERED of the runner's outline is hidden
                                                by other things, and what shows through the holes
                                                in the track is water or land, never sky
"""
import glob
import json
import os
import struct
import sys
import zlib


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def px(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def pixels(self, rect, step=1):
        """Pixels of a rect [x, y, w, h] (clipped to the picture)."""
        x0, y0 = max(0, int(rect[0])), max(0, int(rect[1]))
        x1 = min(self.width, int(rect[0] + rect[2]))
        y1 = min(self.height, int(rect[1] + rect[3]))
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                yield self.px(x, y)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(f"{path}: no IHDR")
    width, height, depth, ctype, _, _, interlace = header
    if depth != 8 or ctype not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA, non-interlaced PNGs are read here")
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    prev = bytearray(stride)
    out = bytearray(width * height * 3)
    pos = 0
    for y in range(height):
        ftype = raw[pos]
        row = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if ftype == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 255
        elif ftype == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prev))
        elif ftype == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif ftype == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 255
        elif ftype != 0:
            raise ValueError(f"{path}: bad filter {ftype} in row {y}")
        if bpp == 3:
            out[y * width * 3:(y + 1) * width * 3] = row
        else:
            o = y * width * 3
            out[o:o + width * 3:3] = row[0::4]
            out[o + 1:o + width * 3:3] = row[1::4]
            out[o + 2:o + width * 3:3] = row[2::4]
        prev = row
    return Image(width, height, bytes(out))


def read_ppm(path):
    """A binary PPM (P6, 8 bits), as the window writes its class pictures."""
    with open(path, "rb") as f:
        data = f.read()
    magic, size, depth, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    if magic != b"P6" or depth != b"255" or len(pixels) != width * height * 3:
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    return Image(width, height, pixels)


# The class picture's blue channel (GlRenderer::SetMask): the runner where it shows, the world
# below and round the track (water, scenery), any other thing; 0 is the sky. Red 255: the runner's
# whole outline, in front of everything. Green 255: a hole in the track.
MASK_HERO, MASK_WORLD, MASK_THING, MASK_SKY = 255, 170, 85, 0


def mask_counts(mask):
    """(outline pixels, of them hidden by another thing, hole pixels, of them sky)."""
    r, g, b = mask.rgb[0::3], mask.rgb[1::3], mask.rgb[2::3]
    outline = hidden = holes = sky = 0
    for i in range(len(r)):
        if r[i] == 255:
            outline += 1
            if b[i] != MASK_HERO:
                hidden += 1
        if g[i] == 255:
            holes += 1
            if b[i] == MASK_SKY:
                sky += 1
    return outline, hidden, holes, sky


def cmd_hero_contrast(shot, mask_path, what):
    img, mask = read_png(shot), read_ppm(mask_path)
    check((img.width, img.height) == (mask.width, mask.height), f"{what}: the class picture has the shot's size")
    blue = mask.rgb[2::3]
    w, h = mask.width, mask.height
    pairs = []
    for y in range(4, h - 4):
        row = y * w
        for x in range(4, w - 4):
            if blue[row + x] != MASK_HERO:
                continue
            # An edge of the runner: a neighbour is the track (or another thing); compare the
            # runner one pixel inside with what lies three pixels outside.
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if blue[row + x + dx + dy * w] == MASK_THING and blue[row + x + 3 * (dx + dy * w)] == MASK_THING:
                    inner = img.px(x - dx, y - dy)
                    outer = img.px(x + 3 * dx, y + 3 * dy)
                    pairs.append(contrast(luminance(inner), luminance(outer)))
    check(len(pairs) >= 40, f"{what}: the runner stands on the track in the picture ({len(pairs)} edge pixels)")
    if pairs:
        m = median(pairs)
        check(m >= 3.0, f"{what}: the runner's edge contrasts {m:.2f}:1 with the track round it (3:1 at least)")


def cmd_world(prefix, most_covered):
    most = float(most_covered)
    masks = sorted(glob.glob(prefix + "-*.mask.ppm"))
    seen, worst, worst_name, holes_total, sky_total, sky_frames = 0, 0.0, "", 0, 0, []
    for path in masks:
        outline, hidden, holes, sky = mask_counts(read_ppm(path))
        if outline >= 300:  # the runner in view
            seen += 1
            share_hidden = hidden / outline
            if share_hidden > worst:
                worst, worst_name = share_hidden, os.path.basename(path)
        holes_total += holes
        sky_total += sky
        if holes and sky > 0.01 * holes:
            sky_frames.append(f"{os.path.basename(path)} ({100 * sky / holes:.0f} %)")
    check(seen >= 10, f"{seen} class pictures show the runner (of {len(masks)})")
    check(worst <= most, f"at most {100 * most:.0f} % of the runner is hidden by other things "
          f"(the worst: {100 * worst:.1f} %{' in ' + worst_name if worst_name else ''})")
    check(holes_total >= 2000, f"holes in the track are in view ({holes_total} pixels over the run)")
    check(not sky_frames, f"the holes show water or land, not sky ({sky_total} sky pixels of {holes_total})" +
          (f"; sky in {', '.join(sky_frames[:8])}" if sky_frames else ""))


# --- colour tests ---

def near(p, c, tol):
    return all(abs(a - b) <= tol for a, b in zip(p, c))


def same_hue(p, c, lo=0.45, hi=1.15, tol=0.06):
    """p looks like colour c lit more or less brightly: same channel ratios, brightness lo..hi."""
    sp, sc = sum(p), sum(c)
    if sp == 0 or sc == 0:
        return False
    k = sp / sc
    if not lo <= k <= hi:
        return False
    return all(abs(a / sp - b / sc) <= tol for a, b in zip(p, c))


def bright(p):
    return min(p) >= 200


def dark_panel(p):
    # The game's panels are (30, 30, 50) at 84 % over the scene: every channel stays low.
    return max(p) <= 95


# --- content and dumps ---

def content_sky(content_dir):
    """The sky material's "_Color" named by the scene files, read from the content files."""
    files = sorted(glob.glob(os.path.join(content_dir, "**", "*.json"), recursive=True))
    sky, materials = None, {}
    for f in files:
        with open(f) as fh:
            doc = json.load(fh)
        if not isinstance(doc, dict):
            continue
        if "sky" in doc and os.sep + "scene" + os.sep in f:
            sky = doc["sky"]
        materials.update(doc.get("materials", {}))
    if sky is None or sky not in materials:
        raise SystemExit(f"FAIL: no sky material in {content_dir}")
    return sky, tuple(materials[sky]["colors"]["_Color"][:3])


def load_dump(path):
    with open(path) as f:
        text = f.read().strip()
    # --dump-every writes JSON lines: the last one is the final state.
    return json.loads(text.splitlines()[-1]) if text.startswith("{") and "\n{" in text else json.loads(text)


def ui_rect(dump, name):
    e = dump["ui"].get(name)
    if e is None:
        raise SystemExit(f"FAIL: the dump has no UI element {name!r}")
    return e["rect"]


def inside(r, outer):
    return r[0] >= outer[0] - 1 and r[1] >= outer[1] - 1 and \
        r[0] + r[2] <= outer[0] + outer[2] + 1 and r[1] + r[3] <= outer[1] + outer[3] + 1


# --- checks ---

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def share(pixels, test):
    n = hits = 0
    for p in pixels:
        n += 1
        hits += bool(test(p))
    return hits / n if n else 0.0, hits


def check_picture(img):
    counts = {}
    for p in img.pixels((0, 0, img.width, img.height), step=3):
        counts[p] = counts.get(p, 0) + 1
    total = sum(counts.values())
    top = max(counts.values())
    check(len(counts) >= 200, f"picture has many colours ({len(counts)} distinct in a 1/9 sample)")
    # A flat-shaded track may fill much of a running frame; a blank picture fills all of it.
    check(top / total < 0.9, f"not a single-colour picture (top colour {100 * top / total:.0f} %)")


def check_sky(img, colour):
    frac, _ = share(img.pixels((0, 0, img.width, 6)), lambda p: near(p, colour, 8))
    check(frac >= 0.7, f"top rows show the sky colour {colour} ({100 * frac:.0f} % of them)")


def check_track(img, dump):
    colour = tuple(dump["materials"]["materialColor"]["_Color"][:3])
    region = (img.width * 0.3, img.height * 0.5, img.width * 0.4, img.height * 0.45)
    frac, hits = share(img.pixels(region, step=2), lambda p: same_hue(p, colour))
    check(frac >= 0.05, f"track colour {colour} in the lower middle, under the character ({100 * frac:.1f} %)")


def check_egg_counter(img, dump):
    counter = ui_rect(dump, "eggCounter")
    texts = [(k, e) for k, e in dump["ui"].items()
             if e.get("active") and e.get("text") and inside(e["rect"], counter)]
    check(bool(texts), f"the egg counter {counter} holds an active text")
    if not texts:
        return
    name, e = texts[0]
    _, hits = share(img.pixels(e["rect"]), bright)
    check(hits >= 12, f"egg counter text {e['text']!r} ({name}) is drawn: {hits} bright pixels in {e['rect']}")
    # The panel behind it is drawn too (a blank rectangle of text colour would pass the test above).
    frac, _ = share(img.pixels(counter), dark_panel)
    check(frac >= 0.3, f"egg counter panel drawn ({100 * frac:.0f} % dark)")


def cmd_start(shot, dump_path, content_dir):
    img, dump = read_png(shot), load_dump(dump_path)
    check((img.width, img.height) == (540, 960), f"screenshot is 540x960 ({img.width}x{img.height})")
    check_picture(img)
    name, sky = content_sky(content_dir)
    check(dump["materials"].get("sky") == name, f"the level's sky is {name} ({dump['materials'].get('sky')})")
    check_sky(img, sky)
    check_track(img, dump)
    check_egg_counter(img, dump)


def cmd_settings(shot, baseline, dump_path):
    img, base, dump = read_png(shot), read_png(baseline), load_dump(dump_path)
    panel = ui_rect(dump, "settingsPanel")
    frac, _ = share(img.pixels(panel, step=2), dark_panel)
    before, _ = share(base.pixels(panel, step=2), dark_panel)
    check(frac >= 0.5 and before < 0.3,
          f"settings panel {panel} drawn after the click ({100 * frac:.0f} % dark, {100 * before:.0f} % before)")
    _, hits = share(img.pixels(panel), bright)
    check(hits >= 300, f"settings panel texts drawn ({hits} bright pixels)")


def cmd_running(shot, baseline, dump_path):
    img, base, dump = read_png(shot), read_png(baseline), load_dump(dump_path)
    check_picture(img)
    bar = ui_rect(dump, "inGameProgress")
    frac, _ = share(img.pixels(bar), lambda p: dark_panel(p) or same_hue(p, (255, 204, 0), 0.6, 1.1))
    before, _ = share(base.pixels(bar), lambda p: dark_panel(p) or same_hue(p, (255, 204, 0), 0.6, 1.1))
    check(frac >= 0.6 and before < 0.4,
          f"in-game progress bar {bar} drawn ({100 * frac:.0f} %, {100 * before:.0f} % on the start screen)")
    check_track(img, dump)
    lower = (0, img.height // 2, img.width, img.height // 2)
    changed = sum(1 for a, b in zip(img.pixels(lower, 2), base.pixels(lower, 2)) if not near(a, b, 12))
    n = (img.width // 2) * (img.height // 4)
    check(changed / n >= 0.1, f"the scene moved since the start screen ({100 * changed / n:.0f} % of the lower half)")


def cmd_fixture(shot):
    """tests/window/fixture: camera at the origin looking along +z, 60 degrees, 540x960."""
    img = read_png(shot)
    check((img.width, img.height) == (540, 960), f"screenshot is 540x960 ({img.width}x{img.height})")
    # Where each object's centre lands: x = 270 (1 + X / (Z tan30 * 9/16)), y = 480 (1 - Y / (Z tan30)).
    spots = [("the sphere at -x shows on the left", (131, 480), (230, 40, 40)),
             ("the sphere at +x shows on the right", (409, 480), (40, 210, 60)),
             ("the box at +y shows above the middle", (270, 273), (40, 60, 230)),
             ("the near box hides the far one behind it", (270, 688), (240, 220, 20)),
             ("the far box shows around the near one", (160, 750), (200, 30, 200))]
    for what, (x, y), colour in spots:
        frac, _ = share(img.pixels((x - 4, y - 4, 9, 9)), lambda p: near(p, colour, 6))
        check(frac >= 0.9, f"{what}: {colour} at {x},{y} (got {img.px(x, y)})")
    sky = (250, 120, 200)
    frac, _ = share(img.pixels((0, 0, img.width, 6)), lambda p: near(p, sky, 3))
    check(frac >= 0.99, f"the sky colour {sky} fills the top rows ({100 * frac:.0f} %)")
    # Water lit from straight above by a white light: exactly a blend of its two colours.
    deep, shallow = (0, 60, 200), (0, 200, 200)
    greens = [p[1] for p in img.pixels((0, 940, img.width, 20)) if p[0] <= 4 and abs(p[2] - 200) <= 4]
    n = img.width * 20
    check(len(greens) >= 0.9 * n, f"the water shows blends of {deep} and {shallow} ({100 * len(greens) / n:.0f} %)")
    spread = max(greens) - min(greens) if greens else 0
    check(spread >= 80, f"both water colours show in its wave pattern (green {min(greens or [0])}..{max(greens or [0])})")
    # The UI picture: a 2:1 PNG fitted into the 120x120 image at 20..140 x 100..220, so drawn at
    # 20..140 x 130..190, halves side by side; the image's colour does not show around it. The
    # broken file's image at 400..520 x 100..220 draws its plain colour instead.
    for what, (x, y, w, h), colour in [("the picture's left half", (30, 140, 40, 40), (255, 128, 0)),
                                        ("the picture's right half", (90, 140, 40, 40), (0, 255, 255)),
                                        ("the sky above the fitted picture", (30, 104, 100, 20), sky),
                                        ("the sky below the fitted picture", (30, 196, 100, 20), sky),
                                        ("the broken picture's stand-in colour", (410, 110, 100, 100), (20, 20, 20))]:
        frac, _ = share(img.pixels((x, y, w, h)), lambda p: near(p, colour, 6))
        check(frac >= 0.95, f"{what}: {colour} in {x},{y} {w}x{h} ({100 * frac:.0f} %)")


def content_colour(content_dir, material):
    for f in sorted(glob.glob(os.path.join(content_dir, "**", "*.json"), recursive=True)):
        with open(f) as fh:
            doc = json.load(fh)
        m = doc.get("materials", {}).get(material) if isinstance(doc, dict) else None
        if m:
            return tuple(m["colors"]["_Color"][:3])
    raise ValueError(f"no material {material} in {content_dir}")


def cmd_run_frames(prefix, dumps_path, content_dir):
    skin = content_colour(content_dir, "skinMaterial")
    heal = content_colour(content_dir, "healMaterial")
    states = {}
    with open(dumps_path) as fh:
        for line in fh:
            d = json.loads(line)
            if "MyCharacterController" not in d:
                states[d["frame"]] = False  # the loader scene's frames: no run yet
                continue
            ch, gs = d["MyCharacterController"], d["GameSetup"]
            states[d["frame"]] = gs["gameStarted"] and not gs["gameDied"] and not (
                ch["force"] or ch["jump"] or ch["droppingDown"] or ch["saveTheGirl"])
    shots = sorted(glob.glob(prefix + "-*.png"))
    checked = 0
    no_head, slabs = [], []
    most_heal = 0
    for shot in shots:
        frame = int(shot[len(prefix) + 1:-4])
        # The shot of frame index k is taken after k + 1 frames; the dump after k frames is as good.
        if not states.get(frame) and not states.get(frame + 1):
            continue
        img = read_png(shot)
        checked += 1
        # The middle of the screen, where the runner runs (not the HUD bands).
        middle = (0, img.height // 5, img.width, img.height * 3 // 5)
        _, head = share(img.pixels(middle, step=2), lambda p: same_hue(p, skin, 0.5, 1.2, 0.03))
        if head < 40:
            no_head.append(f"{os.path.basename(shot)} ({head})")
        # The pickup effect: a ring (hollow: its pixels fill little of the box around them) or a few
        # sparks, never a slab.
        xs, ys = [], []
        for y in range(0, img.height, 2):
            for x in range(0, img.width, 2):
                if near(img.px(x, y), heal, 30):
                    xs.append(x)
                    ys.append(y)
        green = len(xs)
        if green >= 200:
            box = (max(xs) - min(xs) + 2) * (max(ys) - min(ys) + 2) / 4
            fill = green / box
            most_heal = max(most_heal, fill)
            if fill > 0.48:
                slabs.append(f"{os.path.basename(shot)} ({green * 4} px, {100 * fill:.0f} % of their box)")
    check(checked >= 10, f"{checked} running frames shot")
    check(not no_head, "the runner's head shows in every running frame" +
          (f"; not in {', '.join(no_head)}" if no_head else ""))
    check(not slabs, f"no flat slab of the pickup colour (it fills at most {100 * most_heal:.0f} % of its box)" +
          (f"; slabs in {', '.join(slabs)}" if slabs else ""))


def cmd_preview(png, content_dir):
    """The exported wardrobe preview: the render target read back, 512x512, the scene in it."""
    import os
    if not os.path.exists(png):
        check(False, f"the preview export wrote {png}")
        return
    img = read_png(png)
    check((img.width, img.height) == (512, 512), f"the preview is 512x512 ({img.width}x{img.height})")
    check_picture(img)
    _, sky = content_sky(content_dir)
    check_sky(img, sky)  # a cleared (transparent) target would read as one flat colour


def cmd_tap_point(dump_path, button):
    dump = load_dump(dump_path)
    r = ui_rect(dump, button)
    targets = [e["rect"] for e in dump["ui"].values() if e.get("active") and e.get("raycastTarget")]
    y = r[1] + r[3] / 2
    for dx in range(40, 400, 10):
        for x in (r[0] - dx, r[0] + r[2] + dx):
            if 0 <= x < 540 and not any(t[0] <= x <= t[0] + t[2] and t[1] <= y <= t[1] + t[3] for t in targets):
                print(f"{x:.0f} {y:.0f}")
                return
    raise SystemExit(f"FAIL: no free point beside {button}")


def luminance(p):
    """Relative luminance of an sRGB pixel (0 black .. 1 white)."""
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2])


def contrast(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def median(values):
    v = sorted(values)
    return v[len(v) // 2]


def overlap_area(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return w * h if w > 0 and h > 0 else 0


def text_contrast(img, rect, colour):
    """Contrast of a drawn text with what lies right around its letters, and its letter count.

    The letters are the pixels of the text's colour inside its box; what surrounds them is the ring
    of pixels two steps away from any letter pixel (past the anti-aliased edge): a rim or shadow
    there counts, a bare background shows its own contrast."""
    x0, y0 = max(0, int(rect[0]) - 3), max(0, int(rect[1]) - 3)
    x1 = min(img.width, int(rect[0] + rect[2]) + 3)
    y1 = min(img.height, int(rect[1] + rect[3]) + 3)
    inner = (int(rect[0]), int(rect[1]), int(rect[0] + rect[2]), int(rect[1] + rect[3]))
    letters = set()
    for y in range(max(y0, inner[1]), min(y1, inner[3])):
        for x in range(max(x0, inner[0]), min(x1, inner[2])):
            if near(img.px(x, y), colour, 40):
                letters.add((x, y))
    if not letters:
        return None, 0

    def grow(points):
        out = set(points)
        for (x, y) in points:
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    out.add((x + dx, y + dy))
        return out

    near1 = grow(letters)
    ring = [p for p in grow(near1) - near1 if x0 <= p[0] < x1 and y0 <= p[1] < y1]
    if not ring:
        return None, len(letters)
    lt = median(luminance(img.px(x, y)) for (x, y) in letters)
    bg = median(luminance(img.px(x, y)) for (x, y) in ring)
    return contrast(lt, bg), len(letters)


def cmd_contrast(shot, dump_path, what):
    """Every text on screen that nothing opaque covers meets 4.5:1 against what is around it."""
    img, dump = read_png(shot), load_dump(dump_path)
    ui = [(k, e) for k, e in dump["ui"].items() if e.get("active")]
    screen = (0, 0, img.width, img.height)
    checked = 0
    for name, e in ui:
        # A price the coins do not reach is drawn in the warning red (the window's kAlertRed).
        r, colour = e["rect"], ([255, 72, 60, 255] if e.get("alert") else e.get("textColor"))
        if not e.get("text") or not colour or colour[3] < 200 or r[2] < 4 or r[3] < 4:
            continue
        if not inside(r, screen):
            continue
        # A text that pops or is squashed (its own scale is not 1) is judged once it is at rest.
        if any(abs(v - 1) > 0.01 for v in e.get("scale", [1, 1, 1])[:2]):
            print(f"note {what}: {e['text']!r} ({name}) is scaled {e['scale'][:2]}: not judged")
            continue
        # Covered by something drawn later (a panel, a backdrop; not an outline): not meant to be read now.
        cover = sum(overlap_area(r, o["rect"]) for _, o in ui
                    if o["order"] > e["order"] and o.get("imageColor") and o["imageColor"][3] >= 100
                    and o.get("sprite") != "frame")
        if cover > 0.3 * r[2] * r[3]:
            continue
        ratio, n = text_contrast(img, r, tuple(colour[:3]))
        checked += 1
        label = f"{what}: {e['text']!r} ({name})"
        if ratio is None or n < 12:
            check(False, f"{label} is drawn in its colour {tuple(colour[:3])} ({n} pixels)")
            continue
        check(ratio >= 4.5, f"{label} contrasts {ratio:.1f}:1 with what surrounds its letters")
    check(checked >= 3, f"{what}: {checked} texts on screen were checked")


def cmd_cage(shot, content_dir):
    """The cage stands whole in the picture (its roof and floor in the middle, nothing of it at the
    side edges) and a rope rises from it to the top band: it hangs from something."""
    img = read_png(shot)
    w, h = img.width, img.height
    cage = content_colour(content_dir, "cageMaterial")
    rope = content_colour(content_dir, "ropeMaterial")
    brown = lambda p: same_hue(p, cage, 0.4, 1.3, 0.03)
    x0, x1 = w // 5, w * 4 // 5
    # Rows crossed by a wide run of the cage's wood in the middle fifths: the roof and the floor.
    wide = {}
    for y in range(0, h, 2):
        xs = [x for x in range(x0, x1, 2) if brown(img.px(x, y))]
        if len(xs) >= 40:
            wide[y] = xs
    check(len(wide) >= 4, f"the cage's roof and floor cross the middle of the picture ({len(wide)} rows)")
    if not wide:
        return
    top, bottom = min(wide), max(wide)
    edges = sum(1 for y in range(top, bottom + 1, 2) for x in list(range(0, 8)) + list(range(w - 8, w))
                if brown(img.px(x, y)))
    check(edges < 20, f"no part of the cage at the picture's side edges ({edges} pixels of its wood there)")
    # The rope: above the cage, within its width, from the top band (the HUD) down to the chains
    # over the roof.
    band = range(min(min(xs) for xs in wide.values()), max(max(xs) for xs in wide.values()) + 1)
    rows = list(range(h * 13 // 100, top - 120, 4))
    held = sum(1 for y in rows if any(same_hue(img.px(x, y), rope, 0.4, 1.3, 0.03) or brown(img.px(x, y))
                                      for x in band))
    check(rows and held >= 0.8 * len(rows),
          f"a rope rises from the cage to the top of the picture ({held} of {len(rows)} rows above it)")


def cmd_greyed(shot, dump_path):
    img, dump = read_png(shot), load_dump(dump_path)
    coins = int(dump["GameSetup"]["myCoin"])
    card = tuple(dump["ui"]["upgradeGunButton"]["imageColor"][:3])

    def grey(p):
        return max(p) - min(p) <= 40 and max(p) <= 150

    def red(p):
        return p[0] >= 200 and p[1] <= 120 and p[2] <= 110

    # What the coins buy, by the shop's prices: the power-ups need more than 500000.
    cards = [("upgradeGunButton", "upgradeGunPrice", coins > 500000),
             ("upgradeEggButton", "upgradeEggPrice", coins > 500000),
             ("attackSpeedButton", "attackSpeedPrice", 200 < coins)]
    for button, price, affordable in cards:
        body, _ = share(img.pixels(ui_rect(dump, button), step=2), lambda p: same_hue(p, card, 0.45, 1.2, 0.08))
        washed, _ = share(img.pixels(ui_rect(dump, button), step=2), grey)
        _, reds = share(img.pixels(ui_rect(dump, price)), red)
        if affordable:
            check(body >= 0.5, f"{button} (affordable with {coins}) keeps its colour ({body:.0%} of it)")
            check(reds < 5, f"{button}'s price is not red ({reds} red pixels)")
        else:
            check(body <= 0.05 and washed >= 0.5,
                  f"{button} (not affordable with {coins}) is drawn greyed ({washed:.0%} grey, {body:.0%} its colour)")
            check(reds >= 15, f"{button}'s price is drawn red ({reds} red pixels)")


def main(argv):
    cmds = {"start": (cmd_start, 3), "settings": (cmd_settings, 3), "running": (cmd_running, 3),
            "tap-point": (cmd_tap_point, 2), "fixture": (cmd_fixture, 1),
            "run-frames": (cmd_run_frames, 3), "contrast": (cmd_contrast, 3),
            "preview": (cmd_preview, 2), "cage": (cmd_cage, 2), "hero-contrast": (cmd_hero_contrast, 3),
            "world": (cmd_world, 2), "greyed": (cmd_greyed, 2)}
    if len(argv) < 2 or argv[1] not in cmds or len(argv) != 2 + cmds[argv[1]][1]:
        print(__doc__)
        return 2
    fn, _ = cmds[argv[1]]
    fn(*argv[2:])
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
