#!/usr/bin/env python3
"""The examples that Windows users are given (nomvane-cli.exe /? and
README-Windows.txt, both languages) run as written in cmd.exe under Wine,
and each does what it says. Each runs from a batch file in the folder of
nomvane-cli.exe, as the read-me tells, on folders of this check's own:
C:\\pics, C:\\music and C:\\DCIM stand for them and renames.txt for a list
of its own (nothing else of the line is changed), with a history of its
own; what an example needs before it (a pass to undo, an undo to redo,
twelve entries) is made first.

    cmd_examples_check.py SOURCE_DIR WINE_RUN PROGRAM.exe
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

root, wine_run, program = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])

PICS = {"IMG_0001.JPG", "IMG_0002.JPG"}
PHOTOS = {"photo_0001.JPG", "photo_0002.JPG"}


def windows(path):
    return "Z:" + path.replace("/", "\\")


def run_batch(here, lines):
    batch = os.path.join(here, "example.cmd")
    with open(batch, "w", newline="\r\n") as f:
        f.write("@echo off\n")
        f.write("set LOCALAPPDATA=%s\n" % windows(os.path.join(here, "appdata")))
        f.write("cd /d %s\n" % windows(os.path.dirname(program)))
        for line in lines:
            f.write(line + "\n")
    done = subprocess.run([wine_run, "cmd", "/c", windows(batch)], capture_output=True, timeout=300)
    return done.returncode, done.stdout.decode("cp932", "replace"), done.stderr.decode("cp932", "replace")


def names(here, folder):
    return set(os.listdir(os.path.join(here, folder)))


# What each example says it does: the entries made before it, and what it
# leaves (a folder's names, or a line it lists).
def undo12_setup():
    # Eleven entries over another folder, then the pass over C:\pics: the
    # twelfth.
    steps = []
    for i in range(11):
        steps.append("nomvane-cli.exe C:\\other %s %s" % (("A", "B") if i % 2 == 0 else ("B", "A")))
    return steps + ["nomvane-cli.exe C:\\pics IMG_ photo_"]


EXAMPLES = {
    "nomvane-cli.exe --dry-run C:\\pics IMG_ photo_": ([], "IMG_0001.JPG -> photo_0001.JPG", ("pics", PICS)),
    "nomvane-cli.exe C:\\pics IMG_ photo_": ([], None, ("pics", PHOTOS)),
    "nomvane-cli.exe --all C:\\pics IMG_ photo_": ([], None, ("pics", PHOTOS)),
    "nomvane-cli.exe --all C:\\pics IMG photo": ([], None, ("pics", PHOTOS)),
    'nomvane-cli.exe --remove C:\\music " (copy)"': ([], None, ("music", {"song.mp3"})),
    'nomvane-cli.exe -n --regex C:\\pics "^IMG_(\\d+)" "trip_$1"': ([], "IMG_0001.JPG -> trip_0001.JPG", ("pics", PICS)),
    "nomvane-cli.exe --all -i C:\\pics .jpg .jpg": ([], None, ("pics", {"IMG_0001.jpg", "IMG_0002.jpg"})),
    'nomvane-cli.exe -R --include "*.JPG" C:\\DCIM .JPG .jpg': ([], None, ("DCIM/100CANON", {"IMG_1.jpg"})),
    "nomvane-cli.exe --undo C:\\pics": (["nomvane-cli.exe C:\\pics IMG_ photo_"], None, ("pics", PICS)),
    "nomvane-cli.exe --redo C:\\pics": (["nomvane-cli.exe C:\\pics IMG_ photo_", "nomvane-cli.exe --undo C:\\pics"],
                                        None, ("pics", PHOTOS)),
    "nomvane-cli.exe --history": (["nomvane-cli.exe C:\\pics IMG_ photo_"], "'IMG_' -> 'photo_'", ("pics", PHOTOS)),
    "nomvane-cli.exe --undo 12": (undo12_setup(), None, ("pics", PICS)),
    "nomvane-cli.exe /?": ([], "--dry-run", ("pics", PICS)),
    "nomvane-cli.exe --sort mtime C:\\pics IMG_ photo_": ([], None, ("pics", PHOTOS)),
    "nomvane-cli.exe --atomic C:\\pics IMG_ photo_": ([], None, ("pics", PHOTOS)),
    "nomvane-cli.exe --sort mtime --reverse C:\\pics IMG_ photo_": ([], None, ("pics", PHOTOS)),
    "nomvane-cli.exe --from renames.txt C:\\pics": ([], None, ("pics", {"first.JPG", "IMG_0002.JPG"})),
    "nomvane-cli.exe -R --dirs C:\\pics IMG_ photo_": (["mkdir C:\\pics\\IMG_trip"], None,
                                                      ("pics", PHOTOS | {"photo_trip"})),
    'nomvane-cli.exe -e C:\\pics "^IMG_\\d+\\.JPG$" "photo_{n:3}.jpg"': ([], None,
                                                                    ("pics", {"photo_001.jpg", "photo_002.jpg"})),
    # The check's files hold no EXIF date: each is named as failing for it.
    'nomvane-cli.exe -e C:\\pics "^(.*)\\.JPG$" "{exif:%Y-%m-%d_%H%M%S}.jpg"': ([], "IMG_0001.JPG -> IMG_0001.JPG: ",
                                                                          ("pics", PICS), 1),
}


def given_examples():
    """The example lines of /? and of the read-me, as written."""
    found = []
    here = tempfile.mkdtemp(prefix="nomvane-cmd-")
    try:
        code, out, err = run_batch(here, ["nomvane-cli.exe /?"])
    finally:
        shutil.rmtree(here, ignore_errors=True)
    if code != 0:
        sys.exit("nomvane-cli.exe /? failed (%d): %s" % (code, err))
    found += [("/?", line.strip()) for line in out.splitlines() if line.startswith("  nomvane-cli.exe ")]
    with open(os.path.join(root, "packaging", "README-Windows.txt"), encoding="utf-8-sig") as f:
        for line in f:
            match = re.match(r"^  (nomvane-cli\.exe \S.*?)(?:\s{2,}\(.*\))?\s*$", line)
            if match:
                found.append(("README-Windows.txt", match.group(1)))
    return found


failures = []
examples = given_examples()
if len(examples) < 10:
    failures.append("found only %d examples: %r" % (len(examples), examples))
for where, example in examples:
    if example not in EXAMPLES:
        failures.append("%s gives %r: this check does not know what it does (add it here)" % (where, example))
        continue
    setup, listed, (folder, wanted) = EXAMPLES[example][:3]
    status = EXAMPLES[example][3] if len(EXAMPLES[example]) > 3 else 0
    here = tempfile.mkdtemp(prefix="nomvane-cmd-")
    try:
        for sub in ["pics", "music", "DCIM/100CANON", "other", "appdata"]:
            os.makedirs(os.path.join(here, sub))
        for name in PICS:
            open(os.path.join(here, "pics", name), "w").close()
        open(os.path.join(here, "music", "song (copy).mp3"), "w").close()
        open(os.path.join(here, "DCIM", "100CANON", "IMG_1.JPG"), "w").close()
        open(os.path.join(here, "other", "A.txt"), "w").close()
        with open(os.path.join(here, "renames.txt"), "wb") as f:
            f.write(b"IMG_0001.JPG\tfirst.JPG\r\n")

        def ours(line):
            for folder_name in ["pics", "music", "DCIM", "other"]:
                line = line.replace("C:\\" + folder_name, windows(os.path.join(here, folder_name)))
            line = line.replace(" renames.txt ", " %s " % windows(os.path.join(here, "renames.txt")))
            # Typed at the prompt, a % is itself; in a batch file it is %%.
            return line.replace("%", "%%")

        if setup:
            code, out, err = run_batch(here, [ours(step) for step in setup])
            if code != 0:
                failures.append("%r: what it needs before it could not be made (%d): %s" % (example, code, err))
                continue
        code, out, err = run_batch(here, [ours(example)])
        what = "%s: %r" % (where, example)
        if code != status:
            failures.append("%s ended with status %d: %s%s" % (what, code, out, err))
        if listed and listed not in out:
            failures.append("%s does not list %r: %s" % (what, listed, out))
        if names(here, folder) != wanted:
            failures.append("%s leaves %s holding %r, not %r" % (what, folder, sorted(names(here, folder)),
                                                                  sorted(wanted)))
    finally:
        shutil.rmtree(here, ignore_errors=True)

for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print("%d examples run in cmd.exe as written" % len(examples))
