#!/usr/bin/env python3
"""Every option that the command line takes (as cli/commands/Options.cpp reads
them) is named by --help in English and in Japanese, by the manual page,
by the README, and by the bash and zsh completions; what lacks one is
named, with the file to add it to.

    docs_check.py SOURCE_DIR PROGRAM
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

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
# options that _nomvane_cli_values knows, zsh by an option description that ends in "=".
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

# The manual page gives every option an entry of its own: a ".TP" whose
# heading names it.
manual = read("cli/nomvane-cli.1")
section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", manual, re.S | re.M).group(1)
headings = " ".join(re.findall(r"^\.TP\n(.*)$", section, re.M)).replace("\\-", "-")
for option in sorted(options):
    if not named(option, headings):
        missing.append("the manual page has no entry (.TP) of its own for %s" % option)

# --help can be read and typed under any locale: under C it is plain ASCII.
plain = helps("C")
escaped = re.compile(r"\\(u[0-9A-F]{4}|U[0-9A-F]{8}|x[0-9a-f]{2})")
untypable = [line for line in plain.splitlines() if not line.isascii() or escaped.search(line)]
if untypable:
    missing.append("--help under LC_ALL=C holds what cannot be typed there: %r" % untypable)


def roff_text(line):
    for roff, text in (("\\-", "-"), ("\\e", "\\"), ("\\(aq", "'"), ("\\(dq", '"')):
        line = line.replace(roff, text)
    return line


# The manual's examples that show what the program prints: each block of
# examples run as written, in English, in a shell whose HOME is a folder of
# the check's own holding the folders that the examples describe, up to
# its last command that shows what it prints; each such command prints
# exactly that. (Commands after it, and blocks that show nothing, name
# folders such as /mnt/archive that are not the check's to touch.)
def run_block(commands):
    home = tempfile.mkdtemp()
    try:
        files = {"photos": ["IMG_0001.JPG", "IMG_0002.JPG", "photo_0002.JPG"],
                 "scans": ["1.jpg", "2.jpg", "front.jpg", "back.jpg"]}
        for folder, names in files.items():
            os.mkdir(os.path.join(home, folder))
            for name in names:
                with open(os.path.join(home, folder, name), "w") as f:
                    f.write(name)
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
        env.update(LC_ALL="C.UTF-8", HOME=home, XDG_STATE_HOME=os.path.join(home, ".state"),
                   PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep + env.get("PATH", ""))
        printed = []
        for command in commands:
            # The program's own error lines come after what it wrote on
            # standard output, as on a terminal.
            done = subprocess.run(["bash", "-c", command], capture_output=True, env=env, cwd=home)
            printed.append((done.stdout + done.stderr).decode().splitlines())
        return printed
    finally:
        shutil.rmtree(home)


examples = re.search(r"^\.SH EXAMPLES\n(.*?)^\.SH ", manual, re.S | re.M).group(1)
shown = 0
for block in re.findall(r"^\.nf\n(.*?)^\.fi$", examples, re.S | re.M):
    lines = [roff_text(line) for line in block.splitlines()]
    commands = []  # (command, what the manual shows it prints, or None)
    for i, line in enumerate(lines):
        if not line.startswith("$ "):
            continue
        output = []
        for after in lines[i + 1:]:
            if after.startswith("$ "):
                break
            output.append(after)
        commands.append((line, output or None))
    while commands and commands[-1][1] is None:
        commands.pop()
    if not commands:
        continue
    for (line, output), got in zip(commands, run_block([command[2:] for command, _ in commands])):
        if output is None:
            continue
        shown += 1
        if got != output:
            missing.append("the manual's example %r prints %r, not %r as the manual shows" % (line, got, output))
if shown < 2:
    missing.append("read only %d examples with output from the manual page: the pattern of its EXAMPLES changed" % shown)

for problem in missing:
    print(problem)
if missing:
    sys.exit(1)
print("%d options named everywhere: %s" % (len(options), " ".join(sorted(options))))
