#!/usr/bin/env python3
"""The README's worked examples run as they are written: each console block
that a line "<!-- readme-example: NAME -->" announces is run by bash, in a
folder of its own, with the built nomvane-cli first on PATH and a history
and temporary folder of the run's own; what it prints (standard output and
error together) must be the lines the block shows after its commands. A
command is a line that begins with "$ ", with the lines of its here-document
when it has one.

    readme_example_check.py SOURCE_DIR PROGRAM
"""
import os
import re
import subprocess
import sys
import tempfile

root, program = sys.argv[1], sys.argv[2]
with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
    readme = f.read().split("\n")


def blocks():
    for i, line in enumerate(readme):
        marker = re.fullmatch(r"<!-- readme-example: (\S+) -->", line)
        if not marker:
            continue
        if readme[i + 1] != "```console":
            sys.exit("README.md:%d: the example %s is not followed by a console block" % (i + 2, marker[1]))
        end = readme.index("```", i + 2)
        yield marker[1], readme[i + 2:end]


def split(lines):
    """The block's commands as one script, and the output it shows."""
    script, shown = [], []
    lines = iter(lines)
    for line in lines:
        if not line.startswith("$ "):
            shown.append(line)
            continue
        script.append(line[2:])
        here = re.search(r"<<'?(\w+)'?", line)
        if here:
            for body in lines:
                script.append(body)
                if body == here[1]:
                    break
    return "\n".join(script) + "\n", "".join(line + "\n" for line in shown)


failed = False
count = 0
for name, lines in blocks():
    count += 1
    script, shown = split(lines)
    with tempfile.TemporaryDirectory() as place:
        work = os.path.join(place, "work")
        os.mkdir(work)
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
        env.update(LC_ALL="C.UTF-8", HOME=place, XDG_STATE_HOME=os.path.join(place, "state"), TMPDIR=place,
                   PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep + env.get("PATH", ""))
        run = subprocess.run(["bash", "-c", script], cwd=work, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=120)
        got = run.stdout.decode("utf-8", "replace")
    if got != shown:
        failed = True
        print("the README's example %s printed:\n%s\ninstead of:\n%s" % (name, got, shown))
if count == 0:
    sys.exit("README.md announces no example")
if failed:
    sys.exit(1)
print("%d examples of the README ran as written" % count)
