#!/usr/bin/env python3
"""nomvane-cli.exe under Wine stopped by Ctrl-C in the middle of a pass:
Wine hands a SIGINT of the Wine process to the console's control handler
as CTRL_C_EVENT. Sent once the first file has its new name (the pass
lists what it did after its renames, so its output cannot tell the
moment; the folder is large enough that Wine takes seconds over it), it
stops the pass after the rename under way: exit status 130, the counts so far, the history entry
ended, and --undo brings the folder back exactly. With --atomic the same
Ctrl-C has the renames made taken back: exit status 1, the folder exactly
as before, and nothing left to undo.

    interrupt_check.py WINE_ENV PROGRAM.exe
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def interrupted(command, folder, root, env):
    """Runs `command`, sends SIGINT once the first file has its new name;
    the exit status, whether it was sent, standard output and error."""
    errors = open(os.path.join(root, "err"), "w+b")
    run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors, stdin=subprocess.DEVNULL, env=env)
    out = b""
    sent = False
    # Wine's own background processes may keep the pipe open after the
    # program's end: read until the program has ended.
    while True:
        if not sent and any(name.startswith("pic_") for name in os.listdir(folder)):
            run.send_signal(signal.SIGINT)
            sent = True
        ready, _, _ = select.select([run.stdout], [], [], 0.5 if sent else 0.005)
        if ready:
            chunk = os.read(run.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
        elif run.poll() is not None:
            break
    status = run.wait(timeout=60)
    errors.seek(0)
    err = errors.read().decode("cp1252", "replace")
    errors.close()
    return status, sent, out.decode("cp1252", "replace").replace("\r\n", "\n"), err


def main():
    wine_env, program = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="nomvane-interrupt-")
    folder = os.path.join(root, "folder")
    os.mkdir(folder)
    names = {}
    for i in range(1500):
        name = "IMG_%04d_with_a_name_long_enough_to_fill_a_pipe.jpg" % i
        with open(os.path.join(folder, name), "w") as f:
            f.write(name)
        names[name] = name
    env = dict(os.environ)
    # Code page 1252: the program speaks English.
    env["NOMVANE_WINE_LOCALE"] = "C.UTF-8"
    windows_folder = "Z:" + folder.replace("/", "\\")
    # bash becomes Wine, which becomes the program: one process, one pid.
    wine = ["bash", "-c", '. "$0" && nomvane_wine_prefix && exec wine "$@"', wine_env, program]
    status, sent, text, err = interrupted(wine + ["--all", windows_folder, "IMG", "pic"], folder, root, env)
    renamed = sum(1 for name in os.listdir(folder) if name.startswith("pic_"))
    check(sent, "a file was renamed while the pass ran")
    check(status == 130, "exit status 130, got %s (%s)" % (status, err.strip()))
    check(0 < renamed < len(names), "stopped in its middle: %d renamed" % renamed)
    check(text.endswith("%-13s%5d\n%-13s%5d\n" % ("renamed:", renamed, "not renamed:", 0)),
          "the counts so far end the listing: %r" % text[-80:])
    check("nomvane-cli: interrupted: the rename under way was finished" in err, "told why: %r" % err)
    contents = {open(os.path.join(folder, n)).read(): n for n in os.listdir(folder)}
    check(sorted(contents) == sorted(names), "every file there once, none half-renamed")

    history = subprocess.run(wine + ["--history"], capture_output=True, stdin=subprocess.DEVNULL, env=env,
                             timeout=120)
    # (Wine's prefix names the local application data itself: the history
    # is the prefix's, shared with other tests; only this folder's lines
    # count.)
    ours = [line for line in history.stdout.decode("cp1252", "replace").splitlines() if windows_folder in line]
    check(len(ours) == 1 and "not ended" not in ours[0], "the history entry is ended: %r" % ours)
    undo = subprocess.run(wine + ["--undo", "--quiet", windows_folder], capture_output=True,
                          stdin=subprocess.DEVNULL, env=env, timeout=120)
    check(undo.returncode == 0, "the undo: %s %r" % (undo.returncode, undo.stderr[-200:]))
    back = {n: open(os.path.join(folder, n)).read() for n in os.listdir(folder)}
    check(back == names, "the undo brought the folder back exactly")

    # --atomic: the same Ctrl-C takes back what was made.
    status, sent, text, err = interrupted(wine + ["--atomic", "--quiet", "--all", windows_folder, "IMG", "pic"],
                                          folder, root, env)
    check(sent, "--atomic: a file was renamed while the pass ran")
    check(status == 1, "--atomic: exit status 1, got %s (%s)" % (status, err.strip()))
    check(text == "%-13s%5d\n%-13s%5d\n" % ("renamed:", 0, "not renamed:", len(names)),
          "--atomic: every file counted as not renamed: %r" % text)
    check("nomvane-cli: interrupted: --atomic took back the renames made" in err, "--atomic: told why: %r" % err)
    back = {n: open(os.path.join(folder, n)).read() for n in os.listdir(folder)}
    check(back == names, "--atomic: the folder is exactly as before")
    undo = subprocess.run(wine + ["--undo", "--quiet", windows_folder], capture_output=True,
                          stdin=subprocess.DEVNULL, env=env, timeout=120)
    check(undo.returncode == 2, "--atomic: nothing is left to undo: %s %r" % (undo.returncode, undo.stderr[-200:]))
    shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("interrupt_check: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
