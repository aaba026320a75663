#!/usr/bin/env python3
"""Every option that the command line takes (as cli/commands/Options.cpp reads
them) is named by --help in English and in Japanese, by the manual page,
by the README, and by the bash and zsh completions; what lacks one is
named, with the file to add it to.

    docs_check.py SOURCE_DIR PROGRAM
"""
import os
import re
import subprocess
import sys

root, program = sys.argv[1], sys.argv[2]


def read(path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


options_source = read("cli/commands/Options.cpp")
options = set()
# The table that getopt_long reads: each long option, and its short one.
for name, short in re.findall(r"\{\"([-a-z0-9]+)\", \w+_argument, nullptr, (?:'(\w)'|k\w+)\}", options_source):
    options.add("--" + name)
    if short:
        options.add("-" + short)
if len(options) < 10:
    sys.exit("read only %r from cli/commands/Options.cpp: the pattern of an option there changed" % sorted(options))


def helps(locale):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    env["LC_ALL"] = locale
    return subprocess.run([program, "--help"], capture_output=True, env=env, check=True).stdout.decode()


def named(option, text):
    return re.search(r"(?<![-\w])" + re.escape(option) + r"(?![-\w])", text) is not None


places = {
    "--help (English): cli/commands/Options.cpp": helps("C.UTF-8"),
    "--help (Japanese): po/ja.po": helps("ja_JP.UTF-8"),
    "the manual page: cli/nomvane-cli.1": read("cli/nomvane-cli.1").replace("\\-", "-"),
    "the README": read("README.md"),
    "the bash completion: cli/completion/nomvane-cli.bash": read("cli/completion/nomvane-cli.bash"),
    "the zsh completion: cli/completion/_nomvane-cli": read("cli/completion/_nomvane-cli"),
}
missing = [(place, option) for place in places for option in sorted(options) if not named(option, places[place])]
for place, option in missing:
    print("%s does not name %s" % (place, option))
if missing:
    sys.exit(1)
print("%d options named everywhere: %s" % (len(options), " ".join(sorted(options))))
