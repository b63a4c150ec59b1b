#!/usr/bin/env python3
"""Writes the manual page of `fendrix` or `fendrix-window` (section 6) from the executable's own
`--help-all`, so the options listed there and in the manual are always the same; the prose around
them (what the program is, files, environment, exit status) is this file's.

    make_man.py --exe PATH --name fendrix|fendrix-window --version V --date YYYY-MM-DD --out FILE.6.gz

The page is gzipped with no name or time stamp in it (gzip -n), as Debian wants.
"""
import argparse
import gzip
import re
import subprocess
import sys

PROSE = {
    "fendrix": {
        "summary": "casual 3D runner: throw eggs, dodge obstacles, blast the castle",
        "description": [
            "Fendrix is a casual 3D runner. The character runs along a track and throws eggs at "
            "the enemies by itself; the player steers round the obstacles, picks up eggs and "
            "power-ups, and at the end of each run flies at the castle and blasts it apart.",
            "With no command, fendrix opens the game window (it starts fendrix-window, installed "
            "beside it). With no display (neither DISPLAY nor WAYLAND_DISPLAY is set) it plays the "
            "short headless demo instead. The command sim runs the same game headless at a fixed "
            "1/60 s per frame, as fast as the processor goes, with scripted or bot input and a JSON "
            "state dump: the same seed and script give the same run. The command demo lets the bot "
            "play four castles and prints what happened; bench runs the whole-process benchmarks; "
            "balance lets the bot play many seeds in parallel and writes a report of the difficulty "
            "by level (a table and a chart).",
            "In the window the mouse is the finger (press, drag sideways to steer, release); Space "
            "or Enter taps, the arrow keys or A and D steer, Escape is the back key and quits, F11 "
            "switches full screen and F1 the debug overlay. A gamepad drives the same finger. "
            "Progress is saved as you play.",
        ],
        "see_also": "fendrix-window",
    },
    "fendrix-window": {
        "summary": "the window of the Fendrix game",
        "description": [
            "fendrix-window is the game window of Fendrix: fendrix starts it, with the same "
            "arguments, when the window or a screenshot is asked for, so that the simulator and "
            "the demo start without the window's libraries. It takes the same options and commands "
            "as fendrix and may be started directly.",
            "In the window the mouse is the finger (press, drag sideways to steer, release); Space "
            "or Enter taps, the arrow keys or A and D steer, Escape is the back key and quits, F11 "
            "switches full screen and F1 the debug overlay. A gamepad drives the same finger.",
        ],
        "see_also": "fendrix",
    },
}

OPTION = re.compile(r"^(\s+)(-\S.*?)(?:\s{2,}(\S.*))?$")


def roff(text):
    """Escapes plain text for roff: backslashes, dashes and a leading control character."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text[:1] in (".", "'"):
        text = "\\&" + text
    return text


def parse(help_text):
    """The top-level options and each command (with its own options or sub-commands), in order."""
    top, commands = [], []
    section = None  # the top level's "Options:" or "Subcommands:"
    current = None  # the command being read: {"name", "summary", "options", "subs"}
    in_subs = False  # reading the current command's own sub-commands
    last = None  # the entry a continuation line belongs to
    for line in help_text.splitlines():
        if not line.strip():
            continue
        indent = len(line) - len(line.lstrip())
        stripped = line.strip()
        if indent == 0:
            if stripped in ("Options:", "Subcommands:"):
                section, current = stripped, None
            elif section == "Subcommands:":
                current = {"name": stripped, "summary": "", "options": [], "subs": []}
                commands.append(current)
                in_subs = False
            last = None
            continue
        if stripped in ("Options:", "Subcommands:"):
            in_subs = stripped == "Subcommands:"
            last = None
            continue
        m = OPTION.match(line)
        if m:
            last = [m.group(2), m.group(3) or ""]
            if current is None:
                if section == "Options:":
                    top.append(last)
            else:
                current["options"].append(last)
        elif current is not None and in_subs and indent == 4:
            name, _, summary = stripped.partition("  ")
            current["subs"].append((name.strip(), summary.strip()))
            last = None
        elif current is not None and indent == 2 and not current["summary"]:
            current["summary"] = stripped
        elif last is not None:
            last[1] = (last[1] + " " + stripped).strip()
    return top, commands


def option_items(options):
    out = []
    for flags, text in options:
        out.append(".TP")
        out.append("\\fB" + roff(flags) + "\\fR")
        out.append(roff(text) if text else "")
    return out


def page(name, version, date, help_text):
    prose = PROSE[name]
    top, commands = parse(help_text)
    if not top:
        sys.exit(f"make_man.py: no options found in the --help-all of {name}")
    title = roff(name.upper())
    out = [
        f'.TH {title} 6 "{date}" "Fendrix {version}" "Games"',
        ".SH NAME",
        f"{roff(name)} \\- {roff(prose['summary'])}",
        ".SH SYNOPSIS",
        f".B {roff(name)}",
        "[\\fIOPTIONS\\fR]",
    ]
    for c in commands:
        out += [".br", f".B {roff(name)} {roff(c['name'])}", "[\\fIOPTIONS\\fR]"]
    out.append(".SH DESCRIPTION")
    for i, para in enumerate(prose["description"]):
        if i:
            out.append(".PP")
        out.append(roff(para))
    out.append(".SH OPTIONS")
    out += option_items(top)
    if commands:
        out.append(".SH COMMANDS")
        for c in commands:
            out.append(f".SS {roff(c['name'])}")
            if c["summary"]:
                out.append(roff(c["summary"]) + ".")
            out += option_items(c["options"])
            for sub, summary in c["subs"]:
                out += [".TP", f"\\fB{roff(c['name'])} {roff(sub)}\\fR", roff(summary)]
    out += [
        ".SH ENVIRONMENT",
        ".TP",
        "\\fBDISPLAY\\fR, \\fBWAYLAND_DISPLAY\\fR",
        roff("With neither set there is no window: the game plays the headless demo."),
        ".TP",
        "\\fBXDG_DATA_HOME\\fR",
        roff("The data folder is $XDG_DATA_HOME/fendrix (by default ~/.local/share/fendrix)."),
        ".TP",
        "\\fBFENDRIX_CONTENT\\fR",
        roff("A content folder to use instead of the installed one, as --content gives."),
        ".SH FILES",
        ".TP",
        "\\fI/usr/share/fendrix/content\\fR",
        roff("The scenes and templates of the game (JSON)."),
        ".TP",
        "\\fI~/.local/share/fendrix/prefs.sqlite\\fR",
        roff("The saved progress (an SQLite file)."),
        ".SH EXIT STATUS",
        roff("0 when the game ended normally, and after --help or --help-all; 2 for a usage error "
             "(an unknown option, a value that is not a number or out of its range, a file that "
             "cannot be read) and for content that cannot be loaded, with one line on standard "
             "error that says why."),
        ".SH SEE ALSO",
        f"\\fB{roff(prose['see_also'])}\\fR(6)",
    ]
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--name", required=True, choices=sorted(PROSE))
    ap.add_argument("--version", required=True)
    ap.add_argument("--date", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    help_text = subprocess.run([a.exe, "--help-all"], check=True, capture_output=True, text=True,
                               env={"PATH": "/usr/bin:/bin", "ASAN_OPTIONS": "detect_leaks=0"}).stdout
    text = page(a.name, a.version, a.date, help_text)
    with open(a.out, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
            z.write(text.encode())


if __name__ == "__main__":
    main()
