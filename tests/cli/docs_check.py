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
takes_value = set()  # as "--opt VALUE" and "--opt=VALUE"
# The table that getopt_long reads: each long option, and its short one.
for name, argument, short in re.findall(r"\{\"([-a-z0-9]+)\", (\w+)_argument, nullptr, (?:'(\w)'|k\w+)\}",
                                        options_source):
    options.add("--" + name)
    if short:
        options.add("-" + short)
    if argument != "no":
        takes_value.add("--" + name)
        if short:
            takes_value.add("-" + short)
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
missing = ["%s does not name %s" % (place, option)
           for place in places for option in sorted(options) if not named(option, places[place])]

# The completions skip an option's value and complete it: bash by the
# options that _nomvane_cli_values knows, zsh by a spec that ends in "=".
bash = places["the bash completion: cli/completion/nomvane-cli.bash"]
values = re.search(r"_nomvane_cli_values\(\) \{(.*?)\n\}", bash, re.S)
valued = set(re.findall(r"(?<![-\w])(--?[a-zA-Z][-\w]*)(?=[ |)])", values.group(1))) if values else set()
for option in sorted(takes_value ^ valued):
    missing.append("the bash completion's _nomvane_cli_values %s %s, which %s"
                   % ("lacks" if option in takes_value else "names", option,
                      "takes a value" if option in takes_value else "takes none"))
zsh = places["the zsh completion: cli/completion/_nomvane-cli"]
for option in sorted(o for o in takes_value if o.startswith("--")):
    if not re.search(re.escape(option) + r"=\[", zsh):
        missing.append("the zsh completion does not give %s a value ('%s=[...]:what:')" % (option, option))

for problem in missing:
    print(problem)
if missing:
    sys.exit(1)
print("%d options named everywhere: %s" % (len(options), " ".join(sorted(options))))
