#!/usr/bin/env python3
"""The bash completion in a real interactive bash, on a pseudo-terminal, as
a user meets it: each line is typed, then Tab; what the completion offered
(its COMPREPLY) is compared, and for the lines that are then run, the words
that the program would get (nomvane-cli is a shell function here that
reads them). Once with bash-completion loaded and once without. Then the
zsh completion read by zsh.

    completion_check.py SOURCE_DIR
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

root = os.path.abspath(sys.argv[1])
completion = os.path.join(root, "cli", "completion", "nomvane-cli.bash")
here = tempfile.mkdtemp()
for folder in ["my photos", "mydocs", "photos", "pics", "it's here", "a=b dir"]:
    os.mkdir(os.path.join(here, folder))
for name in ["photo.txt", "my list.txt"]:
    open(os.path.join(here, name), "w").close()
dump = os.path.join(here, ".offered")

TAB = "\t"
# (what, typed before Tab, typed after it and run or None, wanted): run
# lines want the words the program gets, the others what was offered.
CASES = [
    ("folders with a blank are one each", "nomvane-cli my", None, ["my photos", "mydocs"]),
    ("a blank typed with a backslash", "nomvane-cli my\\ ", "", ["my photos/"]),
    ("inside double quotes", 'nomvane-cli "my p', "", ["my photos/"]),
    ("inside single quotes", "nomvane-cli 'my p", "", ["my photos/"]),
    ("a quote in the name", "nomvane-cli it\\'", "", ["it's here/"]),
    ("an '=' in the name", "nomvane-cli a=", "", ["a=b dir/"]),
    ("a folder under ~", "nomvane-cli ~/my\\ ", "", [here + "/my photos/"]),
    ("DIR after --max-depth=2", "nomvane-cli -R --max-depth=2 my\\ ", " IMG_ img_", ["-R", "--max-depth=2", "my photos/", "IMG_", "img_"]),
    ("DIR after --include=*.jpg", "nomvane-cli --include=*.jpg p", None, ["photos", "pics"]),
    ("DIR after --include GLOB", "nomvane-cli --include '*.jpg' p", None, ["photos", "pics"]),
    ("SEARCH after an option's value is a text", "nomvane-cli --include=*.jpg photos ", None, []),
    ("SEARCH is a text", "nomvane-cli photos p", None, []),
    ("an option", "nomvane-cli --name-e", "", ["--name-encoding"]),
    ("a short option", "nomvane-cli -n", None, ["-n"]),
    ("the encodings", "nomvane-cli --name-encoding ", None, ["auto", "cp932", "utf-8", "bytes"]),
    ("an encoding after =", "nomvane-cli --name-encoding=cp", "", ["--name-encoding=cp932"]),
    ("the encodings after =", "nomvane-cli --name-encoding=", None, ["auto", "cp932", "utf-8", "bytes"]),
    ("the keys of --sort", "nomvane-cli --sort m", None, ["mtime"]),
    ("a key after =", "nomvane-cli --sort=na", None, ["natural", "name"]),
    ("--from takes a file", "nomvane-cli --from photo", None, ["photo.txt", "photos"]),
    ("--from's file with a blank", "nomvane-cli --from my\\ l", "", ["--from", "my list.txt"]),
    ("--from's file after =", "nomvane-cli --from=my\\ l", "", ["--from=my list.txt"]),
    ("DIR after --from's list", "nomvane-cli --from photo.txt p", None, ["photos", "pics"]),
    ("--start's number is no folder", "nomvane-cli -e --start p", None, []),
    ("DIR after --start's number", "nomvane-cli -e --start 5 p", None, ["photos", "pics"]),
    ("a depth is a number", "nomvane-cli -R --max-depth ", None, []),
    ("a glob is a text", "nomvane-cli --exclude ", None, []),
    ("--undo's DIR", "nomvane-cli --undo my\\ ", "", ["--undo", "my photos/"]),
    ("--history takes no operand", "nomvane-cli --history ", None, []),
    ("after --, an operand", "nomvane-cli -- photos -x", None, []),
]


class Shell:
    def __init__(self, with_bash_completion):
        env = dict(os.environ, TERM="dumb", HOME=here, INPUTRC="/dev/null", PS1="<ready>")
        env.pop("BASH_ENV", None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(here)
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
        self.seen = b""
        setup = []
        if with_bash_completion:
            setup.append(". /usr/share/bash-completion/bash_completion")
        setup += [
            "bind 'set bell-style none'",
            ". '%s'" % completion,
            # What the completion offered, written once it is all there.
            "_nv_probe() { _nomvane_cli \"$@\"; local s=$?; "
            "{ [ ${#COMPREPLY[@]} -eq 0 ] || printf '%%s\\n' \"${COMPREPLY[@]}\"; } > '%s.new'; "
            "mv '%s.new' '%s'; return $s; }" % (dump, dump, dump),
            "complete -F _nv_probe nomvane-cli",
            # The words of the line as bash would hand them to the program,
            # and the line dropped.
            "_nv_words() { local words; if eval \"words=($READLINE_LINE)\" 2>/dev/null; then "
            "printf '<arg>%s' \"${words[@]:1}\"; else printf '<arg>(does not parse: %s)' \"$READLINE_LINE\"; fi; "
            "printf '<end>\\n'; READLINE_LINE=; }",
            "bind -x '\"\\C-t\": _nv_words'",
        ]
        self.send("\n".join(setup) + "\n")
        self.wait_for(b"<ready>", reset=False)
        self.send("echo se''tup-done\n")
        self.wait_for(b"setup-done")
        self.wait_for(b"<ready>")

    def send(self, text):
        os.write(self.fd, text.encode())

    def wait_for(self, marker, reset=True, seconds=20):
        end = time.monotonic() + seconds
        while marker not in self.seen:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("no %r from bash; it wrote %r" % (marker, self.seen[-400:]))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                self.seen += os.read(self.fd, 65536)
        at = self.seen.index(marker) + len(marker)
        before, self.seen = self.seen[:at], self.seen[at:] if reset else self.seen
        return before

    def wait_for_file(self, path, seconds=20):
        end = time.monotonic() + seconds
        while not os.path.exists(path):
            if time.monotonic() > end:
                raise TimeoutError("the completion was not called; bash wrote %r" % self.seen[-400:])
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                self.seen += os.read(self.fd, 65536)

    def close(self):
        self.send("exit\n")
        os.waitpid(self.pid, 0)


def run(with_bash_completion):
    failures = []
    shell = Shell(with_bash_completion)
    for what, typed, after, wanted in CASES:
        if os.path.exists(dump):
            os.remove(dump)
        shell.send(typed + TAB)
        shell.wait_for_file(dump)
        with open(dump) as f:
            offered = f.read().splitlines()
        # Ctrl-T: the line's words, and the line dropped.
        shell.send((after or "") + "\x14")
        out = shell.wait_for(b"<end>").decode(errors="replace")
        got = offered if after is None else out[out.index("<arg>"):-len("<end>")].split("<arg>")[1:]
        compare = sorted if after is None else list
        if compare(got) != compare(wanted):
            failures.append("%s (%s): typed %r, wanted %r, got %r (offered %r)"
                            % (what, "bash-completion" if with_bash_completion else "bare bash",
                               typed, wanted, got, offered))
    shell.close()
    return failures


failures = []
try:
    runs = [False]
    if os.path.exists("/usr/share/bash-completion/bash_completion"):
        runs.append(True)
    for with_bash_completion in runs:
        failures += run(with_bash_completion)
    if shutil.which("zsh"):
        zsh = subprocess.run(["zsh", "-n", os.path.join(root, "cli", "completion", "_nomvane-cli")],
                             capture_output=True, text=True)
        if zsh.returncode != 0:
            failures.append("zsh cannot read its completion: " + zsh.stderr)
finally:
    shutil.rmtree(here)
for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print("%d lines completed as wanted" % len(CASES))
