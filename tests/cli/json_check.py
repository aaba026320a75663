#!/usr/bin/env python3
"""nomvane-cli --json read as a script reads it: every line parsed by
Python's json module, the names given back exactly (the text, or its
"_base64" bytes where the text cannot give them), the counts those of the
lines, the dry run's lines those of the pass, the statuses and the exit
status as documented, and nothing but ASCII lines: no bar, no colour.

    json_check.py native PROGRAM
    json_check.py wine WINE_RUN PROGRAM.exe     (names as Wine stores them)
"""
import base64
import json
import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(command, args, env):
    done = subprocess.run(command + args, capture_output=True, env=env, timeout=120)
    return done.returncode, done.stdout, done.stderr


def parse(out):
    # (Wine's runner gives the lines without their CR, as every Windows
    # test reads them.)
    check(all(b < 0x80 for b in out), "only ASCII on standard output")
    check(b"\x1b" not in out, "no escape sequence (colour, a bar) on standard output")
    text = out.decode("ascii", "replace")
    lines = [json.loads(line) for line in text.splitlines()]
    check(bool(lines) and lines[-1].get("type") == "totals", "the last line holds the totals")
    return lines


def name_bytes(entry, key, encoding):
    if key + "_base64" in entry:
        return base64.b64decode(entry[key + "_base64"])
    return entry[key].encode(encoding, "surrogateescape")


def main():
    mode = sys.argv[1]
    command = sys.argv[2:]
    wine = mode == "wine"
    env = dict(os.environ)
    for name in list(env):
        if name.startswith("LC_") or name in ("LANG", "LANGUAGE"):
            del env[name]
    env["LC_ALL"] = "C.UTF-8"
    root = tempfile.mkdtemp(prefix="nomvane-json-")
    temp = os.path.join(root, "tmp")
    os.mkdir(temp)
    env["TMPDIR"] = temp
    env["XDG_STATE_HOME"] = os.path.join(root, "state")
    folder = os.path.join(root, "dir")
    os.mkdir(folder)
    # Names as bytes on the disk. Under Wine the disk holds UTF-8 and the
    # program sees code page 932; natively the program sees the bytes.
    names = [b"IMG_1.jpg", b"a1", b"a2", "x_\u30a2.txt".encode()]
    if not wine:
        names += [b"x_bad\xff.txt", b"x_\x83\x41.txt", b'x_q"\\\x01.txt', "x_\U0001F600.txt".encode()]
    for name in names:
        with open(os.path.join(folder.encode(), name), "wb") as f:
            f.write(name)
    os.mkdir(os.path.join(folder, "sub"))
    with open(os.path.join(folder, "sub", "IMG_9.jpg"), "w") as f:
        f.write("in a subfolder")
    shown_dir = "Z:" + folder.replace("/", "\\") if wine else folder
    encoding = "utf-8"  # what the names are on the disk, as a test reads them

    status, out, err = run(command, ["--json", "-n", "--all", shown_dir, "1", "2"], env)
    dry = parse(out)
    check(status == 1, "a dry run with a failure ends with 1, as without --json: %d" % status)
    files = [line for line in dry if line["type"] == "file"]
    by_old = {name_bytes(line, "old", encoding): line for line in files}
    check(set(by_old) == {b"IMG_1.jpg", b"a1"}, "the files that hold the search text: %r" % sorted(by_old))
    a1 = by_old.get(b"a1", {})
    check(a1.get("status") == "failed" and a1.get("reason") == "taken", "a1 -> a2 is taken: %r" % a1)
    # The message in the run's language: Wine's prefix has code page 932.
    taken = "失敗: 新しい名前はすでに使われています" if wine else "failed: the new name is taken"
    check(a1.get("message") == taken, "its message: %r" % a1.get("message"))
    img = by_old.get(b"IMG_1.jpg", {})
    check(img.get("status") == "renamed" and img.get("reason") is None, "IMG_1.jpg is renamed: %r" % img)
    check(dry[-1] == {"type": "totals", "renamed": 1, "failed": 1}, "the totals: %r" % dry[-1])

    status, passed, err = run(command, ["--json", "--all", shown_dir, "1", "2"], env)
    check(status == 1, "the pass's status: %d" % status)
    check(passed == out, "the dry run's lines are the pass's, byte for byte")

    # Every name, whatever its bytes, comes back exactly; -q leaves the
    # totals alone.
    status, out, err = run(command, ["--json", "--all", shown_dir, "x_", "y_"], env)
    lines = parse(out)
    check(status == 0, "the pass of every x_ name: %d %r" % (status, err))
    on_disk = set(os.listdir(folder.encode()))
    for line in lines[:-1]:
        old, new = name_bytes(line, "old", encoding), name_bytes(line, "new", encoding)
        if wine:
            old, new = line["old"].encode(), line["new"].encode()
        check(old not in on_disk and new in on_disk, "renamed exactly: %r -> %r" % (old, new))
    expected = sum(1 for name in names if name.startswith(b"x_"))
    check(len(lines) - 1 == expected and lines[-1]["renamed"] == expected, "every x_ name listed: %r" % lines)
    if not wine:
        bad = [line for line in lines if "old_base64" in line]
        check(len(bad) == 2, "the name that is no UTF-8 and the code page 932 one have their bytes: %r" % bad)
        check(any(line.get("old") == 'x_q"\\\x01.txt' for line in lines), "quote, backslash, control in a name")
        check(any(line.get("old") == "x_\U0001F600.txt" for line in lines), "a character beyond the BMP")
    status, out, err = run(command, ["--json", "-q", "--all", shown_dir, "y_", "x_"], env)
    check(parse(out)[:-1] == [], "-q: the totals alone")

    # In Japanese the messages are Japanese, the words for scripts English.
    if not wine:
        env_ja = dict(env, LC_ALL="ja_JP.UTF-8")
        status, out, err = run(command, ["--json", "-n", shown_dir, "a1", "a2"], env_ja)
        line = parse(out)[0]
        check(line["reason"] == "taken" and line["message"] == "失敗: 新しい名前はすでに使われています",
              "Japanese messages: %r" % line)

    # With --recursive a file is named by its path inside DIR.
    status, out, err = run(command, ["--json", "-n", "-R", shown_dir, "IMG_9", "IMG_8"], env)
    separator = "\\" if wine else "/"
    check(parse(out)[0].get("old") == "sub" + separator + "IMG_9.jpg", "a path inside DIR: %r" % out)

    # A refusal is no JSON: text on standard error, status 2, nothing out.
    status, out, err = run(command, ["--json", shown_dir + "-missing", "a", "b"], env)
    check(status == 2 and out == b"" and b"dir-missing'" in err, "a refusal: %d %r %r" % (status, out, err))

    subprocess.run(["rm", "-rf", root])
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("every line parsed and every name given back")


main()
