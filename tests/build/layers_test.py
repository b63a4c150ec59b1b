#!/usr/bin/env python3
"""Whether the build holds the layers (cmake/Layers.cmake).

Each case compiles a one-line file that includes a header, with the very command line the build
uses for a file of the given target (read from compile_commands.json), and checks that it
compiles when the target links the header's module, and that the header is not found when it
does not. The cases that must compile keep the others honest: a broken command line would fail
them too, so "not found" cannot come from a command that finds nothing.

Usage: layers_test.py BUILD/compile_commands.json
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# (target whose files' flags are used, header included, whether it is found)
CASES = [
    # The core: itself, and the libraries it is written on (glm, nlohmann-json).
    ("fx_core", "platform/core/Scene.h", True),
    ("fx_core", "platform/core/Math.h", True),
    ("fx_core", "platform/core/JsonArena.h", True),
    # No other module: the modules register with the core, not the other way round.
    ("fx_core", "platform/input/InputGate.h", False),
    ("fx_core", "platform/physics/Rigidbody.h", False),
    ("fx_core", "platform/anim/Animator.h", False),
    ("fx_core", "platform/audio/AudioSource.h", False),
    ("fx_core", "platform/render/model/MeshRenderer.h", False),
    ("fx_core", "platform/ui/UIElement.h", False),
    ("fx_core", "platform/storage/Png.h", False),
    ("fx_core", "platform/net/WebClient.h", False),
    ("fx_core", "platform/sound/SoundMixer.h", False),
    ("fx_core", "platform/host/Host.h", False),
    ("fx_core", "platform/services/LocalAds.h", False),
    ("fx_core", "platform/render/gl/GlRenderer.h", False),
    ("fx_core", "platform/window/Window.h", False),
    # Nor the game, the tests or the app.
    ("fx_core", "game/flow/GameSetup.h", False),
    ("fx_core", "tests/support/GameHarness.h", False),
    ("fx_core", "app/Modes.h", False),
    # Modules beside each other do not see each other.
    ("fx_physics", "platform/physics/PhysicsWorld.h", True),
    ("fx_physics", "platform/ui/UIElement.h", False),
    ("fx_physics", "platform/anim/Animator.h", False),
    ("fx_anim", "platform/physics/Rigidbody.h", False),
    ("fx_storage", "platform/services/Analytics.h", False),
    ("fx_net", "platform/storage/Png.h", False),
    # A module sees what it links, PUBLIC or PRIVATE.
    ("fx_ui", "platform/storage/Png.h", True),
    ("fx_services", "platform/net/WebClient.h", True),
    ("fx_services", "platform/ui/UIElement.h", False),
    ("fx_render_model", "platform/render/gl/GlRenderer.h", False),
    ("fx_render_gl", "platform/render/model/DrawList.h", True),
    ("fx_render_gl", "platform/host/Host.h", False),
    ("fx_host", "platform/render/gl/GlRenderer.h", False),
    ("fx_host", "platform/window/Window.h", False),
    # The game sees the engine's interfaces, not the host, the renderer, the window or the tests.
    ("fx_game", "game/flow/GameSetup.h", True),
    ("fx_game", "platform/physics/Rigidbody.h", True),
    ("fx_game", "platform/host/Host.h", False),
    ("fx_game", "platform/input/InputGate.h", False),
    ("fx_game", "platform/render/gl/UiPainter.h", False),
    ("fx_game", "platform/window/Window.h", False),
    ("fx_game", "tests/support/GameHarness.h", False),
    ("fx_game", "app/Modes.h", False),
    # The simulator does not see the window's modules.
    ("fendrix_app", "platform/host/Host.h", True),
    ("fendrix_app", "platform/render/gl/GlRenderer.h", False),
    ("fendrix_app", "platform/window/Window.h", False),
]


def not_found(probe, header):
    """GCC's and clang's error for a header include of the probe's first line that is not found."""
    name = re.escape(os.path.basename(probe))
    return re.compile(rf"{name}:1:\d+: fatal error: '?{re.escape(header)}'?(: No such file or directory| file not found)")


def probe_command(entry, probe):
    """The entry's command with its source, output and dependency file replaced by a syntax check
    of the probe file."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    out = [args[0]]
    skip = False
    for i, a in enumerate(args[1:], 1):
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a == entry["file"] or os.path.join(entry["directory"], a) == entry["file"]:
            continue
        out.append(a)
    return out + ["-fsyntax-only", probe]


def main():
    with open(sys.argv[1]) as f:
        db = json.load(f)
    # One compiled file of each target, told by the object file's folder.
    of_target = {}
    for entry in db:
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", entry.get("output", "") or entry.get("command", ""))
        if m:
            of_target.setdefault(m.group(1), entry)

    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for n, (target, header, found) in enumerate(CASES):
            entry = of_target.get(target)
            if entry is None:
                failures.append(f"{target}: no file of this target in {sys.argv[1]}")
                continue
            probe = os.path.join(tmp, f"probe{n}.cpp")
            with open(probe, "w") as f:
                f.write(f'#include "{header}"\n')
            r = subprocess.run(probe_command(entry, probe), cwd=entry["directory"], capture_output=True, text=True)
            missing = r.returncode != 0 and not_found(probe, header).search(r.stderr) is not None
            if found and r.returncode != 0:
                failures.append(f"{target} should see {header}, but compiling it failed:\n{r.stderr[-2000:]}")
            elif not found and not missing:
                what = "compiled" if r.returncode == 0 else f"failed otherwise:\n{r.stderr[-2000:]}"
                failures.append(f"{target} should not see {header}, but including it {what}")
            else:
                print(f"ok: {target} {'sees' if found else 'does not see'} {header}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
