#!/usr/bin/env python3
"""table.py RESULTS README: the tables of a bench/run.sh run.

Reads what run.sh left in RESULTS (meta.txt, and for every kind and size
KIND-N.json from hyperfine, KIND-N.rss with the peak memory of the trial
run, KIND-N.skipped, KIND-N.cmd with the hyperfine command, KIND-N.calls with
the system calls of one pass, after-N.json with --history and --undo after
an N-file pass) and puts the medians, the ratios to the two C programs, the
growth from one size to the next, the calls per renamed file, the peak
memory and the commands between the result markers of README.
"""

import json
import re
import sys
from pathlib import Path

BEGIN = "<!-- results: begin (written by bench/table.py) -->"
END = "<!-- results: end -->"
PER_FILE = "C: per-file work"
BARE = ("C: bare rename loop", "C: bare MoveFileA loop")
KINDS = {
    "native": "Native (bench preset: release, no sanitizers)",
    "wine": "Under Wine (windows preset: release; the project's Wine prefix, code page 932)",
}


def read_tsv(path):
    rows = {}
    if path.exists():
        for line in path.read_text().splitlines():
            if "\t" in line:
                name, value = line.split("\t", 1)
                rows[name] = value
    return rows


def seconds(value):
    if value >= 100:
        return f"{value:.0f} s"
    if value >= 10:
        return f"{value:.1f} s"
    if value >= 1:
        return f"{value:.2f} s"
    return f"{value:.3f} s"


def ratio(value):
    return f"{value:.1f}×" if value >= 10 else f"{value:.2f}×"


def count(n):
    return f"{n:,}"


def load_calls(results, kind):
    """{size: [(name, files, {call: count}) or (name, None, None)]} from KIND-N.calls."""
    out = {}
    for path in sorted(results.glob(f"{kind}-*.calls")):
        match = re.fullmatch(rf"{kind}-(\d+)\.calls", path.name)
        if not match:
            continue
        rows = []
        for line in path.read_text().splitlines():
            fields = line.split("\t")
            if len(fields) < 2 or fields[1] == "-":
                rows.append((fields[0], None, None))
                continue
            calls = {}
            for pair in fields[2:]:
                call, _, number = pair.partition("=")
                calls[call] = int(number)
            rows.append((fields[0], int(fields[1]), calls))
        out[int(match.group(1))] = rows
    return dict(sorted(out.items()))


def per_file(value, files):
    return f"{value / files:.2f}"


def calls_section(kind, calls):
    """The system calls per renamed file: natively every call, with the
    calls that make up most of them; under Wine the server requests and the
    directory reads."""
    out = []
    for n, rows in calls.items():
        if kind == "native":
            out.append(f"System calls per renamed file, one pass over {count(n)} files "
                       "(`strace -f -c`, the whole process and its children, every call):")
            out.append("")
            header = ["per renamed file", "all calls", "where they go (calls per file, ≥ 0.05)"]
        else:
            out.append(f"Calls per renamed file, one pass over {count(n)} files (`strace -f -c`, the "
                       "`wine` process and its children, the prefix warmed first): `writev` is one "
                       "request to the Wine server, `getdents64` one read of a directory.")
            out.append("")
            header = ["per renamed file", "server requests (writev)", "directory reads (getdents64)"]
        body = []
        for name, files, counted in rows:
            label = f"**{name}**" if name.startswith("Nomvane") else name
            if files is None:
                body.append([label, "failed", "—"])
                continue
            if kind == "native":
                total = sum(counted.values())
                big = [f"{per_file(c, files)} {call}" for call, c in
                       sorted(counted.items(), key=lambda item: -item[1]) if c / files >= 0.05]
                body.append([label, per_file(total, files), ", ".join(big)])
            else:
                body.append([label, per_file(counted.get("writev", 0), files),
                             per_file(counted.get("getdents64", 0), files)])
        out += [table(header, body), ""]
    return out


def after_section(results):
    """--history and --undo timed after a pass of N files."""
    out = []
    for path in sorted(results.glob("after-*.json")):
        match = re.fullmatch(r"after-(\d+)\.json", path.name)
        if not match:
            continue
        n = int(match.group(1))
        try:
            data = json.loads(path.read_text())["results"]
        except ValueError:
            continue  # a run that was stopped before hyperfine wrote it
        out += [f"### The history's commands after a pass over {count(n)} files", "",
                f"Median of {max(len(r['times']) for r in data)} runs, each after a pass of "
                "`nomvane-cli` over a folder made anew (outside the timing).", ""]
        out += [table(["command", "median"], [[f"`{r['command']}`", seconds(r["median"])] for r in data]), ""]
    return out


def load(results, kind):
    """{size: {"medians": {name: s}, "runs": n, "rss": {name: KiB},
    "skipped": {name: why}, "cmd": text}}, and the names in run order."""
    sizes, names = {}, []
    for path in results.glob(f"{kind}-*.rss"):
        match = re.fullmatch(rf"{kind}-(\d+)\.rss", path.name)
        if not match:
            continue
        n = int(match.group(1))
        base = results / f"{kind}-{n}"
        entry = {"medians": {}, "runs": 0, "rss": {}, "skipped": read_tsv(base.with_suffix(".skipped")), "cmd": ""}
        entry["rss"] = {name: int(kib) for name, kib in read_tsv(base.with_suffix(".rss")).items()}
        json_path = base.with_suffix(".json")
        if json_path.exists():
            for result in json.loads(json_path.read_text())["results"]:
                entry["medians"][result["command"]] = result["median"]
                entry["runs"] = max(entry["runs"], len(result["times"]))
        cmd_path = base.with_suffix(".cmd")
        if cmd_path.exists():
            entry["cmd"] = command_line(cmd_path.read_text().split("\0")[:-1])
        sizes[n] = entry
        for name in list(entry["rss"]) + list(entry["skipped"]):
            if name not in names:
                names.append(name)
    return dict(sorted(sizes.items())), names


def quote(arg):
    """The argument as a POSIX shell reads it back, in its most readable form."""
    if re.fullmatch(r"[A-Za-z0-9_./:=@%+,-]+", arg):
        return arg
    if "'" not in arg:
        return f"'{arg}'"
    # In double quotes a backslash is special only before $ ` " \ or at the end.
    arg = re.sub(r'\\(?=[$`"\\]|$)', r"\\\\", arg)
    return '"' + re.sub(r'([$`"])', r"\\\1", arg) + '"'


def command_line(args):
    """hyperfine's arguments, one option a line."""
    text = ""
    for i, arg in enumerate(args):
        if i and arg.startswith("-") and not args[i - 1] in ("-n",):
            text += " \\\n  "
        elif i:
            text += " "
        text += quote(arg)
    return text


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def section(kind, sizes, names, limit):
    out = [f"### {KINDS[kind]}", ""]
    order = list(sizes)
    runs = sorted({entry["runs"] for entry in sizes.values() if entry["runs"]})
    out.append(
        f"Median of {' / '.join(map(str, runs)) or 'no'} runs of each program at each size "
        "(every run on a folder made anew), all programs of a size in one hyperfine run.")
    out.append("")
    notes = {}

    def missing(n, name):
        why = sizes[n]["skipped"].get(name)
        if why is None:
            return "—"
        mark = notes.setdefault(why, "¹²³⁴⁵⁶⁷⁸⁹"[len(notes) % 9])
        return f"left out{mark}"

    def label(name):
        return f"**{name}**" if name.startswith("Nomvane") else name

    header = ["one pass over"] + [f"{count(n)} files" for n in order]
    header += [f"{count(a)} → {count(b)}" for a, b in zip(order, order[1:])]
    rows = []
    for name in names:
        row = [label(name)]
        medians = [sizes[n]["medians"].get(name) for n in order]
        row += [seconds(m) if m is not None else missing(n, name) for n, m in zip(order, medians)]
        row += [ratio(b / a) if a and b else "—" for a, b in zip(medians, medians[1:])]
        rows.append(row)
    out += [table(header, rows), ""]

    bare_name = next((name for name in names if name in BARE), None)
    header = ["ratio of medians"]
    for n in order:
        header += [f"{count(n)}: ÷ per-file work", f"{count(n)}: ÷ bare loop"]
    rows = []
    for name in names:
        row = [label(name)]
        for n in order:
            medians = sizes[n]["medians"]
            value = medians.get(name)
            for base in (PER_FILE, bare_name):
                row.append(ratio(value / medians[base]) if value and medians.get(base) else "—")
        rows.append(row)
    out += [table(header, rows), ""]

    header = ["peak memory (max RSS)"] + [f"{count(n)} files" for n in order]
    rows = []
    for name in names:
        row = [label(name)]
        for n in order:
            kib = sizes[n]["rss"].get(name)
            row.append(f"{kib / 1024:.1f} MiB" if kib is not None else missing(n, name))
        rows.append(row)
    out += [table(header, rows), ""]

    for why, mark in notes.items():
        out.append(f"{mark} Left out at that size: {why} in its trial run (PASS_LIMIT={limit}).  ")
    if notes:
        out.append("")
    return out


def commands(kind, sizes):
    out = []
    for n, entry in sizes.items():
        if not entry["cmd"]:
            continue
        out += [f"{KINDS[kind].split(' (')[0]}, {count(n)} files:", "", "```sh", entry["cmd"], "```", ""]
    return out


def main():
    results, readme = Path(sys.argv[1]), Path(sys.argv[2])
    meta = {}
    for line in (results / "meta.txt").read_text().splitlines():
        key, _, value = line.partition(": ")
        meta[key] = value
    limit = meta.get("pass limit", "?")

    out = [BEGIN, "", f"## Results of {meta.get('date', '?')}", ""]
    machine = [f"{meta.get('cpu', '?')}, {meta.get('nproc', '?')} cores (nproc)", meta.get("kernel", "?"),
               f"{meta.get('file system', '?')} file system", meta.get("hyperfine", "hyperfine ?"),
               f"gcc {meta.get('gcc', '?')}", f"mingw-w64 gcc {meta.get('mingw', '?')}"]
    if "wine" in meta:
        machine.append(meta["wine"])
    out += [f"Machine: {'; '.join(machine)}. Peers: {meta.get('rename', 'rename ?')}; mmv "
            f"{meta.get('mmv', '?')}. Nomvane ran as `{meta.get('pass', '?')}`, built from commit "
            f"{meta.get('commit', '?')}.", ""]
    all_commands = []
    for kind in KINDS:
        sizes, names = load(results, kind)
        calls = load_calls(results, kind)
        if sizes:
            out += section(kind, sizes, names, limit)
        elif calls:
            out += [f"### {KINDS[kind]}", ""]
        out += calls_section(kind, calls)
        all_commands += commands(kind, sizes)
    out += after_section(results)
    for path in sorted(results.glob("after-*.cmd")):
        all_commands += [f"After a pass, {count(int(path.stem.split('-')[1]))} files:", "", "```sh",
                         command_line(path.read_text().split("\0")[:-1]), "```", ""]
    out += ["### The commands that made these tables", "",
            "From the repository's root, with `TMPDIR=build/bench-work/tmp` (the journals) and, "
            "under Wine, the environment of `scripts/wine-env.sh`; the peak memory is that of a "
            f"trial run of each command before the timing, `/usr/bin/time -f %M timeout -k 5 {limit} "
            "sh -c COMMAND` on a folder made by the same `bench/make-folder.sh`.", ""]
    out += all_commands
    out.append(END)

    text = readme.read_text() if readme.exists() else ""
    block = "\n".join(out)
    if BEGIN in text and END in text:
        head, rest = text.split(BEGIN, 1)
        text = head + block + rest.split(END, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n" + block + "\n"
    readme.write_text(text)


if __name__ == "__main__":
    main()
