#!/usr/bin/env bash
# The real window under Xvfb: screenshots of the start screen, of a click on a UI button, of a
# running frame, of the power phase and of the end screen, checked by check_png.py against the
# simulator's layout of the same frames (what is drawn where, and that every text is legible).
# Usage: window_tests.sh PATH/TO/fendrix
set -euo pipefail

FENDRIX=${1:?usage: window_tests.sh PATH/TO/fendrix}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
CHECK="python3 $HERE/check_png.py"
# FENDRIX_CONTENT points the runs at another content folder (while trying content changes).
CONTENT=${FENDRIX_CONTENT:-$ROOT/content}

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is not installed (scripts/setup.sh installs it); the window tests did not run"
    exit 0
fi

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
# No sound card on a test machine: SDL's dummy driver pulls samples in real time.
export SDL_AUDIODRIVER=dummy
fails=0

# One window run on its own X server (RUN_CONTENT: another content folder for this run) (24-bit, big enough for a 540x960 window). SDL turns SIGTERM
# into a quit event, so a hung run is killed with SIGKILL.
window() {
    local name=$1
    shift
    echo "--- window: $name: fendrix $*"
    if ! timeout -s KILL 240 xvfb-run -a -s "-screen 0 1024x1280x24" \
        "$FENDRIX" --content "${RUN_CONTENT:-$CONTENT}" --data-dir "$T/data-$name" "$@" 2>"$T/$name.log"; then
        echo "FAIL: the window run '$name' failed:"
        cat "$T/$name.log"
        return 1
    fi
    grep -E "first frame presented|window:" "$T/$name.log" || true
}

sim() {
    local name=$1
    shift
    "$FENDRIX" sim --content "$CONTENT" --data-dir "$T/sim-$name" "$@" --dump "$T/$name.json" 2>"$T/$name-sim.log" || {
        echo "FAIL: the simulator run '$name' failed:"
        cat "$T/$name-sim.log"
        return 1
    }
}

verdict() {
    if "$@"; then :; else fails=$((fails + 1)); fi
}

# 0. The renderer on a fixed scene of its own: left/right, up/down, depth, water, sky.
RUN_CONTENT="$HERE/fixture" window fixture --screenshot "$T/fixture.png" --frames 3
verdict $CHECK fixture "$T/fixture.png"

# 1. The start screen after 30 frames.
sim start --frames 30
window start --screenshot "$T/start.png" --frames 30
verdict $CHECK start "$T/start.png" "$T/start.json" "$CONTENT"

# 2. A press and release on the settings button opens the settings panel (the button's handler ran
#    on the window's input, hit-tested by the scene like in the simulator).
read -r SX SY < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["ui"]["settingsButton"]["rect"]
print(round(r[0] + r[2] / 2), round(r[1] + r[3] / 2))' "$T/start.json")
cat >"$T/settings.jsonl" <<EOF
{"frame": 70, "pointer": "down", "x": $SX, "y": $SY}
{"frame": 74, "pointer": "up", "x": $SX, "y": $SY}
EOF
sim settings --frames 100 --script "$T/settings.jsonl"
window settings --screenshot "$T/settings.png" --frames 100 --script "$T/settings.jsonl"
verdict $CHECK settings "$T/settings.png" "$T/start.png" "$T/settings.json"

# 2b. The same click with the real mouse (XTest), through SDL's events and the window's mapping of
#     window points to the game's pixels. The X screen is the window's size, so the window sits at 0,0.
echo "--- window: mouse: a real click at $SX,$SY"
set +e
timeout -s KILL 240 xvfb-run -a -s "-screen 0 540x960x24" bash -c '
    "$1" --content "$2" --data-dir "$3/data-mouse" --screenshot "$3/mouse.png" --frames 600 2>"$3/mouse.log" &
    pid=$!
    python3 "$4/xinput.py" "$3/mouse.log" sleep:0.3 "click:$5:$6"
    c=$?
    wait $pid
    w=$?
    [ $c -ne 0 ] && exit $c
    exit $w' _ "$FENDRIX" "$CONTENT" "$T" "$HERE" "$SX" "$SY"
rc=$?
set -e
if [ $rc -eq 3 ]; then
    echo "SKIP: no XTest library; the real-mouse click was not tried"
elif [ $rc -ne 0 ]; then
    echo "FAIL: the real-mouse run failed ($rc):"
    cat "$T/mouse.log"
    fails=$((fails + 1))
else
    verdict $CHECK settings "$T/mouse.png" "$T/start.png" "$T/settings.json"
fi

# 3. A tap beside the settings button (on no UI target) starts the run; ~120 frames of running.
read -r BX BY < <($CHECK tap-point "$T/start.json" settingsButton)
cat >"$T/run.jsonl" <<EOF
{"frame": 72, "pointer": "down", "x": $BX, "y": $BY}
{"frame": 76, "pointer": "up", "x": $BX, "y": $BY}
EOF
sim running --frames 200 --script "$T/run.jsonl"
# Seed 1, the simulator's own: the picture is held against the simulator's run of the same script.
window running --screenshot "$T/running.png" --frames 200 --script "$T/run.jsonl" --seed 1 \
    --record "$T/running-rec.jsonl" --dump "$T/running-window.json"
verdict $CHECK running "$T/running.png" "$T/start.png" "$T/running.json"
# The screenshot run recorded its scripted input like real input: the recording replays to the
# window's own state.
sim running-replay --frames 200 --script "$T/running-rec.jsonl"
verdict python3 "$HERE/same_dump.py" "$T/running-window.json" "$T/running-replay.json"
# The simulator saw the same tap start the run and leave the settings closed.
verdict python3 - "$T/running.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
started = d["GameSetup"]["gameStarted"]
settings = d["ui"]["settings"]["active"]
print(("ok   " if started and not settings else "FAIL ") +
      f"the simulator agrees: gameStarted={started}, settings open={settings}")
sys.exit(0 if started and not settings else 1)
EOF

# Runs the window under Xvfb with its input recorded (NAME.jsonl, with NAME.json as its dump, its
# log in NAME.log and data folder data-NAME) while xinput.py presses real keys on it: `frame:N`
# waits for the recording's frame N, then down:KEY, up:KEY, sleep:S. KEYS_RC is 0, 3 when there is
# no XTest library, or the failing exit code.
keys_run() {
    local name=$1
    shift
    set +e
    timeout -s KILL 240 xvfb-run -a -s "-screen 0 540x960x24" bash -c '
        name=$1 fendrix=$2 content=$3 t=$4 here=$5
        shift 5
        "$fendrix" --content "$content" --data-dir "$t/data-$name" --frames 3000 --record "$t/$name.jsonl" \
            --dump "$t/$name.json" 2>"$t/$name.log" &
        pid=$!
        python3 "$here/xinput.py" "$t/$name.log" "${@/#frame:/frame:$t/$name.jsonl:}"
        c=$?
        wait $pid
        w=$?
        [ $c -ne 0 ] && exit $c
        exit $w' _ "$name" "$FENDRIX" "$CONTENT" "$T" "$HERE" "$@"
    KEYS_RC=$?
    set -e
}

# After keys_run NAME: true when the run went through; otherwise says why (no XTest: a skip; a
# failure: counted, with the run's log).
keys_ok() {
    case $KEYS_RC in
    0) return 0 ;;
    3) echo "SKIP: no XTest library; $2 was not tried" ;;
    *)
        echo "FAIL: the $1 run failed ($KEYS_RC):"
        cat "$T/$1.log"
        fails=$((fails + 1))
        ;;
    esac
    return 1
}

# 4. The keyboard (real keys through XTest): Space taps a free point and starts the run, Right
#    drags the finger and steers, Escape closes the window; the window records every input, and
#    the simulator replays the recording to the very same state. The keys wait for the window's
#    frames (the recording marks every 60th), not for seconds: a loaded machine draws slowly.
echo "--- window: keyboard: Space, then Right held, recorded"
keys_run keys frame:120 down:space sleep:0.05 up:space frame:180 down:Right frame:300 up:Right \
    frame:360 down:Escape up:Escape
if keys_ok keys "the keyboard"; then
    read -r SEED FRAMES < <(python3 -c '
import re, sys
t = open(sys.argv[1]).read()
print(re.search(r"seed (\d+)", t).group(1), re.search(r"# frames: (\d+)", t).group(1))' "$T/keys.jsonl")
    sim replay --seed "$SEED" --frames "$FRAMES" --script "$T/keys.jsonl"
    verdict python3 "$HERE/same_dump.py" "$T/keys.json" "$T/replay.json" --steered-right
fi

# 5. A gamepad (SDL's virtual joystick, through the game controller API like a real pad): A taps
#    and starts the run, the left stick steers left, B is the back key and closes the window.
cat >"$T/pad.jsonl" <<EOF
{"frame": 80, "button": "a", "down": true}
{"frame": 84, "button": "a", "down": false}
{"frame": 150, "axis": "leftx", "value": -1.0}
{"frame": 200, "axis": "leftx", "value": 0.0}
{"frame": 260, "button": "b", "down": true}
EOF
window pad --frames 400 --virtual-gamepad "$T/pad.jsonl" --dump "$T/pad.json"
verdict python3 - "$T/pad.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
x = d["MyCharacterController"]["position"][0]
ok = d["GameSetup"]["gameStarted"] and x < -0.5 and d["frame"] < 300
print(("ok   " if ok else "FAIL ") +
      f"gamepad: gameStarted={d['GameSetup']['gameStarted']}, steered to x={x:.2f}, closed by B at frame {d['frame']}")
sys.exit(0 if ok else 1)
EOF

# 6. The random source: each launch without --seed takes its seed from the clock and writes it to
#    the log, so two launches build different first tracks; --seed fixes it again.
#    (Nine frames: the game scene, which builds the track, starts after the loader scene's seven.)
window seedA --screenshot "$T/seedA.png" --frames 9 --dump "$T/seedA.json"
window seedB --screenshot "$T/seedB.png" --frames 9 --dump "$T/seedB.json"
window seedC --screenshot "$T/seedC.png" --frames 9 --dump "$T/seedC.json" --seed 424242
window seedD --screenshot "$T/seedD.png" --frames 9 --dump "$T/seedD.json" --seed 424242
verdict python3 - "$T" <<'EOF'
import json, re, sys
t = sys.argv[1]
def seed(name):
    m = re.search(r"random seed (\d+)", open(f"{t}/{name}.log").read())
    return int(m.group(1)) if m else None
def track(name):
    d = json.load(open(f"{t}/{name}.json"))
    return [o["name"] for o in d["objects"] if o.get("tag") == "Map"]
a, b, c, d = seed("seedA"), seed("seedB"), seed("seedC"), seed("seedD")
checks = [
    (a is not None and b is not None and a != b, f"two launches log two seeds from the clock: {a}, {b}"),
    (track("seedA") != track("seedB"), f"and build two first tracks: {track('seedA')[:3]} / {track('seedB')[:3]}"),
    (c == d == 424242, f"--seed 424242 is logged as given: {c}, {d}"),
    (track("seedC") == track("seedD"), "and the same seed builds the same track"),
]
for ok, what in checks:
    print(("ok   " if ok else "FAIL ") + what)
sys.exit(0 if all(ok for ok, _ in checks) else 1)
EOF

# 7. The bot plays the start of castle 1 in the window, shot every 25 frames: the runner's head shows
#    in every running frame (nothing in front of it hides it) and the egg pickups' effect is a ring at
#    its feet, not a flat slab; the simulator's dumps of the same frames say which frames are running.
sim botrun --frames 900 --autoplay --dump-every 5
window botrun --seed 1 --autoplay --screenshot "$T/bot.png" --shot-every 25 --frames 900
verdict $CHECK run-frames "$T/bot" "$T/botrun.json" "$CONTENT"

# 8. Legibility: every text that nothing covers, on the start screen, the settings panel, a running
#    frame, the power phase and the end screen, contrasts 4.5:1 with what lies around its letters.
#    The frames of the last two depend on the track, so the simulator finds them first.
verdict $CHECK contrast "$T/start.png" "$T/start.json" start
verdict $CHECK contrast "$T/settings.png" "$T/settings.json" settings
verdict $CHECK contrast "$T/running.png" "$T/running.json" running
# The wardrobe panel of a player with six-digit coins and two items, one worn (the coin counter
# and the shop's cards under it are drawn too, and judged for fit).
python3 - "$T/rich.sqlite" <<'EOF'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)")
c.executemany("INSERT INTO prefs VALUES(?, 'int', ?)", [("myCoin", 654321), ("clothIndex", 2), ("equipedCloth", 0)])
c.commit()
EOF
cp "$T/rich.sqlite" "$T/rich-window.sqlite"
echo '{"frame": 80, "press": "openClothGO"}' >"$T/wardrobe.jsonl"
sim wardrobe --frames 100 --script "$T/wardrobe.jsonl" --prefs "$T/rich.sqlite"
window wardrobe --screenshot "$T/wardrobe.png" --frames 100 --script "$T/wardrobe.jsonl" --prefs "$T/rich-window.sqlite" --seed 1
verdict $CHECK contrast "$T/wardrobe.png" "$T/wardrobe.json" wardrobe
# The power phase and the end screen come from a run that holds straight on with 8 eggs at the
# start (the cannons of the run-up take a few): a fresh copy of that store for every run, since a
# win writes the progress.
python3 - "$T/eggs.sqlite" <<'EOF'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)")
c.execute("INSERT INTO prefs VALUES('startBombCount', 'int', 8)")
c.commit()
EOF
eggs() { cp "$T/eggs.sqlite" "$T/eggs-$1.sqlite" && echo "$T/eggs-$1.sqlite"; }
sim scan --frames 2700 --script "$T/run.jsonl" --dump-every 10 --prefs "$(eggs scan)"
if read -r PF EF < <(python3 - "$T/scan.json" <<'EOF'
import json, sys
power = end = None
for line in open(sys.argv[1]):
    d = json.loads(line)
    ui = d["ui"]
    if power is None and ui["powerGO"]["active"]:
        power = d["frame"] + 20
    shown = lambda k: ui[k]["active"] and ui[k]["scale"][0] >= 1
    if end is None and (shown("failScreen") or (shown("gameFinishObj") and ui["claimNonVideoObj"]["scale"][0] >= 1)):
        end = d["frame"] + 10
if power is None or end is None:
    sys.exit(f"FAIL: a straight run with 8 eggs shows no power phase ({power}) or no end screen ({end}) in 2700 frames")
print(power, end)
EOF
); then
    sim power --frames "$PF" --script "$T/run.jsonl" --prefs "$(eggs power-sim)"
    window power --screenshot "$T/power.png" --frames "$PF" --script "$T/run.jsonl" --seed 1 --prefs "$(eggs power)"
    verdict $CHECK contrast "$T/power.png" "$T/power.json" "power phase"
    sim finish --frames "$EF" --script "$T/run.jsonl" --prefs "$(eggs finish-sim)"
    window finish --screenshot "$T/finish.png" --frames "$EF" --script "$T/run.jsonl" --seed 1 --prefs "$(eggs finish)"
    verdict $CHECK contrast "$T/finish.png" "$T/finish.json" "end screen"
    # 8b. Nothing goes through an advert: with the "4x the coins" advert up (its claim pressed on the
    #     end screen), a gamepad A tap (the keys' tap, put on a free point of the screen) must not
    #     press "CLAIM N" behind it. The window ends as the simulator does with no tap at all.
    cp "$T/run.jsonl" "$T/advert.jsonl"
    echo "{\"frame\": $EF, \"press\": \"claimButton\"}" >>"$T/advert.jsonl"
    cat >"$T/advert-pad.jsonl" <<EOF
{"frame": $((EF + 20)), "button": "a", "down": true}
{"frame": $((EF + 24)), "button": "a", "down": false}
EOF
    sim advert-sim --frames $((EF + 50)) --script "$T/advert.jsonl" --prefs "$(eggs advert-sim)"
    window advert --screenshot "$T/advert.png" --frames $((EF + 50)) --script "$T/advert.jsonl" --seed 1 \
        --virtual-gamepad "$T/advert-pad.jsonl" --prefs "$(eggs advert)" --dump "$T/advert.json"
    verdict python3 - "$T/advert.json" "$T/advert-sim.json" <<'EOF'
import json, sys
w, s = (json.load(open(p)) for p in sys.argv[1:3])
checks = [
    (w["adNetwork"].get("showing") == "RewardedQuadra", f"the advert is still up: {w['adNetwork'].get('showing')}"),
    (w["GameSetup"]["myCoin"] == s["GameSetup"]["myCoin"],
     f"the pad's tap claimed nothing: coins {w['GameSetup']['myCoin']} (with no tap {s['GameSetup']['myCoin']})"),
    (w["prefs"].get("myCoin") == s["prefs"].get("myCoin"),
     f"and saved nothing: stored coins {w['prefs'].get('myCoin')} ({s['prefs'].get('myCoin')})"),
    (w["ui"]["claimNonVideoObj"]["scale"][0] >= 1, "the plain claim is still on the end screen"),
]
for ok, what in checks:
    print(("ok   " if ok else "FAIL ") + what)
sys.exit(0 if all(ok for ok, _ in checks) else 1)
EOF
else
    fails=$((fails + 1))
fi
# 9. A castle left standing ("YOU FAILED \n N LEFT!"): in the girl finish the cage is whole in the
#    picture and hangs from the crane's rope. From a store at castle 25 (twelve-part castles) the
#    bot of the first seed from 4 on that leaves parts standing plays it in the window, shot 15
#    frames before the result panel pops.
python3 - "$T/castle25.sqlite" <<'EOF'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)")
c.executemany("INSERT INTO prefs VALUES(?, 'int', ?)",
              [("level", 3), ("baseLevel", 25), ("castleLevel", 0), ("degree", 3), ("startBombCount", 8)])
c.commit()
EOF
cage=""
for seed in 4 5 6 7 8 9; do
    cp "$T/castle25.sqlite" "$T/castle25-sim-$seed.sqlite"
    sim "cage-$seed" --frames 2400 --autoplay --seed "$seed" --dump-every 5 --prefs "$T/castle25-sim-$seed.sqlite" || break
    if frame=$(python3 - "$T/cage-$seed.json" <<'EOF'
import json, sys
for line in open(sys.argv[1]):
    d = json.loads(line)
    ui = d["ui"]
    if "GameSetup" in d and ui["gameFinishObj"]["active"]:
        if ui["resultText"]["text"].startswith("YOU FAILED"):
            print(d["frame"])
            sys.exit(0)
        break
sys.exit(1)
EOF
    ); then
        cage="$seed $((frame - 15))"
        break
    fi
done
if [ -n "$cage" ]; then
    read -r CS CF <<<"$cage"
    cp "$T/castle25.sqlite" "$T/castle25-window.sqlite"
    window cage --seed "$CS" --autoplay --screenshot "$T/cage.png" --frames "$CF" --prefs "$T/castle25-window.sqlite"
    verdict $CHECK cage "$T/cage.png" "$CONTENT"
else
    echo "FAIL: no bot run from castle 25 (seeds 4 to 9) left the castle standing"
    fails=$((fails + 1))
fi

# 9b. The runner reads on every track colour: on a running frame of each theme's track (orange,
#     yellow, pink, red, green: levels 1, 3, 4, 6, 8), the edge of its silhouette, found in the
#     renderer's class picture of the same frame, contrasts 3:1 with the track round it.
for lv in 1 3 4 6 8; do
    python3 - "$T/theme$lv.sqlite" "$lv" <<'EOF'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)")
lv = int(sys.argv[2])
c.executemany("INSERT INTO prefs VALUES(?, 'int', ?)", [("level", lv), ("baseLevel", 3 * lv - 2), ("startBombCount", 8)])
c.commit()
EOF
    window "theme$lv" --screenshot "$T/theme$lv.png" --frames 160 --script "$T/run.jsonl" --seed 1 \
        --prefs "$T/theme$lv.sqlite" --shot-masks
    verdict $CHECK hero-contrast "$T/theme$lv.png" "$T/theme$lv.mask.ppm" "level $lv"
done

# 9c. The bot plays castle 1 up to the castle, shot every 10 frames with the class pictures: the
#     things in front of the runner (the finish gate's beam above all) hide at most 20 % of it,
#     and the holes in the track show water or land, never the sky.
window world --seed 1 --autoplay --screenshot "$T/world.png" --shot-every 10 --frames 1400 --shot-masks
verdict $CHECK world "$T/world" 0.2

# 9d. --window opens the window (and the screenshot) at the size asked: a wide one shows the
#     portrait picture between bars filled with the sky and the water, not black ones.
window wide --screenshot "$T/wide.png" --frames 30 --seed 1 --window 960x540
verdict python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
from check_png import read_png, luminance
img = read_png(sys.argv[2])
ok_size = (img.width, img.height) == (960, 540)
bar = [img.px(x, y) for y in range(0, img.height, 9) for x in list(range(0, 300, 9)) + list(range(660, 960, 9))]
dark = sum(1 for p in bar if luminance(p) < 0.05) / len(bar)
print(("ok   " if ok_size else "FAIL ") + f"--window 960x540 shoots {img.width}x{img.height}")
print(("ok   " if dark < 0.02 else "FAIL ") + f"the side bars are filled ({100 * dark:.0f} % of them near black)")
sys.exit(0 if ok_size and dark < 0.02 else 1)' "$HERE" "$T/wide.png"

# No text spilled out of its box in any window run (the painter says so once per text).
if grep -h "overflows its box" "$T"/*.log; then
    echo "FAIL: texts overflow their boxes (above)"
    fails=$((fails + 1))
else
    echo "ok   no text overflows its box"
fi

# 10. The wardrobe preview's export (F9, a development tool): the scene drawn into an offscreen
#     render target of 512x512, read back from the GPU and written as PNG into the data folder.
echo "--- window: F9 exports the wardrobe preview"
keys_run preview frame:120 down:F9 up:F9 frame:180 down:Escape up:Escape
if keys_ok preview "the preview export"; then
    verdict $CHECK preview "$T/data-preview/wardrobe_preview.png" "$CONTENT"
fi

# 11. The shop with 50000 coins: the start power-ups (500000 each) are drawn greyed with their
#     price in red; the attack speed (200) keeps its colour.
python3 - "$T/coins.sqlite" <<'EOF'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)")
c.execute("INSERT INTO prefs VALUES('myCoin', 'int', 50000)")
c.commit()
EOF
cp "$T/coins.sqlite" "$T/coins-window.sqlite"
sim shop --frames 40 --prefs "$T/coins.sqlite"
window shop --screenshot "$T/shop.png" --frames 40 --prefs "$T/coins-window.sqlite" --seed 1
verdict $CHECK greyed "$T/shop.png" "$T/shop.json"

# 12. Scripted keys take the window's own way: Space taps and starts the run, Left held steers,
#     F1 and F11 (overlay, full screen) and F9 (the preview export) work from a script as from the
#     keyboard (full screen goes on and off again: under Xvfb, with no window manager, the X window
#     keeps its size while SDL reports the screen's); the simulator takes the same script (F1, F9
#     and F11 do nothing there). A key the
#     window does not take is a usage error: one line, exit 2, no window opened.
cat >"$T/skeys.jsonl" <<EOF
{"frame": 60, "key": "F11"}
{"frame": 64, "key": "F11"}
{"frame": 70, "key": "F1"}
{"frame": 76, "key": "F1"}
{"frame": 80, "key": "Space"}
{"frame": 90, "key": "F9"}
{"frame": 150, "key": "Left", "down": true}
{"frame": 200, "key": "Left", "down": false}
EOF
window skeys --screenshot "$T/skeys.png" --frames 260 --script "$T/skeys.jsonl" --dump "$T/skeys.json"
sim skeys-sim --frames 260 --script "$T/skeys.jsonl"
verdict python3 - "$T/skeys.json" "$T/skeys-sim.json" "$T/data-skeys/wardrobe_preview.png" <<'EOF'
import json, os, sys
checks = []
for path in sys.argv[1:3]:
    d = json.load(open(path))
    x = d["MyCharacterController"]["position"][0]
    checks.append((d["GameSetup"]["gameStarted"] and x < -0.5,
                   f"{os.path.basename(path)}: scripted Space started the run ({d['GameSetup']['gameStarted']}), Left steered to x={x:.2f}"))
checks.append((os.path.exists(sys.argv[3]), "scripted F9 exported the wardrobe preview"))
for ok, what in checks:
    print(("ok   " if ok else "FAIL ") + what)
sys.exit(0 if all(ok for ok, _ in checks) else 1)
EOF
printf '{"frame": 5, "key": "F12"}\n' >"$T/badkey.jsonl"
set +e
timeout -s KILL 60 xvfb-run -a -s "-screen 0 1024x1280x24" "$FENDRIX" --content "$CONTENT" --data-dir "$T/data-badkey" \
    --screenshot "$T/badkey.png" --frames 10 --script "$T/badkey.jsonl" 2>"$T/badkey.log"
rc=$?
set -e
if [ $rc -eq 2 ] && [ "$(wc -l <"$T/badkey.log")" -eq 1 ] && grep -q 'unknown key "F12"' "$T/badkey.log"; then
    echo "ok   an unknown scripted key is a usage error: $(cat "$T/badkey.log")"
else
    echo "FAIL: an unknown scripted key gave exit $rc:"
    cat "$T/badkey.log"
    fails=$((fails + 1))
fi

if [ "${KEEP_SHOTS:-}" != "" ]; then
    mkdir -p "$KEEP_SHOTS" && cp "$T"/*.png "$T"/*.json "$KEEP_SHOTS"/
fi
if [ "$fails" -ne 0 ]; then
    echo "$fails window check group(s) failed"
    exit 1
fi
echo "window tests passed"
