#!/usr/bin/env python3
"""The README's worked example of numbers, dates and letter case, run as
written: every `$ ` line of its console block through bash, one after the
other, in a home of this run's own that holds the folder the README
describes (~/holiday: three pictures, two of them photos with an EXIF date
this script writes, a map and notes), with `nomvane-cli` on PATH as the
program under test. What each command prints (standard output, then
standard error, as a terminal shows them one after the other) must be the
lines that follow it in the README, exactly.

    readme_examples.py SOURCE_DIR PROGRAM
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

root, program = sys.argv[1], os.path.abspath(sys.argv[2])


def exif_jpeg(taken):
    """A JPEG as a camera writes it, its content aside: start of image, an
    APP1 segment with EXIF (IFD0 pointing at the Exif IFD, and there
    DateTimeOriginal "YYYY:MM:DD HH:MM:SS"), end of image. Intel order."""
    date = taken.encode() + b"\0"
    exif_ifd = 8 + 2 + 12 + 4
    text = exif_ifd + 2 + 12 + 4
    tiff = b"II" + struct.pack("<HI", 42, 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x9003, 2, len(date), text) + struct.pack("<I", 0)
    tiff += date
    body = b"Exif\0\0" + tiff
    return b"\xff\xd8" + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + b"\xff\xd9"


def jpeg_without_exif():
    body = b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
    return b"\xff\xd8\xff\xe0" + struct.pack(">H", len(body) + 2) + body + b"\xff\xd9"


with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
    readme = f.read()
blocks = re.findall(r"```console\n(.*?)```", readme, re.S)
block = next((b for b in blocks if "~/holiday" in b), None)
if block is None:
    sys.exit("the README has no console block over ~/holiday any more")

# Each command and the lines it prints.
steps = []
for line in block.splitlines():
    if line.startswith("$ "):
        steps.append((line[2:], []))
    elif steps:
        steps[-1][1].append(line)
    else:
        sys.exit("the block begins with output, not a command: %r" % line)

with tempfile.TemporaryDirectory() as home:
    holiday = os.path.join(home, "holiday")
    os.mkdir(holiday)
    files = {
        "IMG_9.JPG": exif_jpeg("2024:07:14 09:30:05"),
        "IMG_10.JPG": exif_jpeg("2024:07:14 18:02:41"),
        "IMG_11.JPG": jpeg_without_exif(),
        "Map.PNG": b"\x89PNG\r\n\x1a\n",
        "Notes.TXT": b"the beach, the harbour\n",
    }
    for name, content in files.items():
        with open(os.path.join(holiday, name), "wb") as f:
            f.write(content)
    bin_dir = os.path.join(home, "bin")
    os.mkdir(bin_dir)
    os.symlink(program, os.path.join(bin_dir, "nomvane-cli"))
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    env.update(HOME=home, LC_ALL="C.UTF-8", PATH=bin_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
               XDG_STATE_HOME=os.path.join(home, "state"), TMPDIR=home)

    failures = 0
    for command, wanted in steps:
        run = subprocess.run(["bash", "-c", command], capture_output=True, env=env, cwd=home)
        got = (run.stdout + run.stderr).decode("utf-8", "replace").splitlines()
        if got != wanted:
            failures += 1
            print("$ " + command)
            print("  wanted:\n    " + "\n    ".join(wanted))
            print("  got (exit status %d):\n    %s" % (run.returncode, "\n    ".join(got)))
    if failures:
        sys.exit(1)
    print("%d commands of the README's example ran as written" % len(steps))
