#!/usr/bin/env python3
"""The static checks of `make lint`: clang-tidy and cppcheck over every source
file of the source tree that the two builds compile.

The files come from the builds' compile databases (build/native and
build/windows), so new directories are checked as soon as a build compiles
them. clang-tidy (.clang-tidy) checks the native build's files and, with the
mingw-w64 headers, the files that only the Windows build compiles; cppcheck
(.cppcheck-suppressions) checks the same two sets. Any finding fails.

clang-tidy's verdict on a file is kept under build/lint/ and reused while
the file, everything it includes (as the build's dependency records list
it), its compile command, the configuration and the tool stay the same;
cppcheck keeps its own records there (--cppcheck-build-dir).
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
LINT_DIR = os.path.join(BUILD, "lint")
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")
CLANG_TIDY = "clang-tidy"
CPPCHECK = "cppcheck"
SUPPRESSIONS = os.path.join(ROOT, ".cppcheck-suppressions")

# gtest's assertion macros make the analyzer's default (deep) inlining cost
# 20 to 50 seconds for each test file; tests are analysed in its shallow
# mode, the program's own code in the deep one.
SHALLOW_ANALYZER = ["--extra-arg=-Xclang", "--extra-arg=-analyzer-config",
                    "--extra-arg=-Xclang", "--extra-arg=mode=shallow"]

CPPCHECK_COMMON = [
    "--enable=warning,style,performance,portability,missingInclude",
    "--std=c++17", "--quiet", "--error-exitcode=1",
    "--suppressions-list=" + SUPPRESSIONS,
    "--template={file}:{line}:{column}: {severity}: {message} [{id}]",
]
CPPCHECK_BUILD = {
    "native": ["--library=posix,googletest"],
    # CDECL comes from <windef.h>, which cppcheck does not read; without it
    # a function pointer type reads as a cast.
    "windows": ["--platform=win32A", "--library=windows,googletest", "-DCDECL=__cdecl"],
}


def fail(message):
    print("lint: " + message, file=sys.stderr)
    sys.exit(2)


def load_database(build):
    path = os.path.join(BUILD, build, "compile_commands.json")
    if not os.path.exists(path):
        fail(path + " is missing; `make native windows` writes it")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def in_tree(path):
    path = os.path.normpath(path)
    return path.startswith(ROOT + os.sep) and not path.startswith(BUILD + os.sep)


def sources(entries):
    """The database's entries for C and C++ files of the source tree, one per file."""
    chosen = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if in_tree(path) and path.endswith(SOURCE_SUFFIXES):
            chosen.setdefault(path, entry)
    return chosen


def command_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def object_of(entry):
    """The object file that the entry's command writes, or None."""
    if entry.get("output"):
        return os.path.normpath(os.path.join(entry["directory"], entry["output"]))
    command = command_of(entry)
    for flag, value in zip(command, command[1:]):
        if flag == "-o":
            return os.path.normpath(os.path.join(entry["directory"], value))
    return None


def recorded_dependencies(build):
    """Object file -> the files its compilation read, from ninja's records;
    only records that are up to date."""
    result = subprocess.run(["ninja", "-C", os.path.join(BUILD, build), "-t", "deps"],
                            capture_output=True, text=True, check=False)
    deps = {}
    current = None
    for line in result.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target = line.split(":", 1)[0]
            current = [] if "(VALID)" in line else None
            if current is not None:
                deps[os.path.normpath(os.path.join(BUILD, build, target))] = current
        elif current is not None:
            current.append(os.path.normpath(os.path.join(BUILD, build, line.strip())))
    return deps


class Hasher:
    def __init__(self):
        self.files = {}

    def file(self, path):
        if path not in self.files:
            try:
                with open(path, "rb") as f:
                    self.files[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self.files[path] = "missing"
        return self.files[path]


def mingw_header_args(compiler):
    """clang's view of the mingw-w64 headers that `compiler` uses: its C++
    and Windows directories. GCC's own intrinsics directories are left out;
    clang brings its own."""
    result = subprocess.run([compiler, "-xc++", "-E", "-v", os.devnull],
                            capture_output=True, text=True, check=False)
    dirs, inside = [], False
    for line in result.stderr.splitlines():
        if line.startswith("#include <...> search starts here"):
            inside = True
        elif line.startswith("End of search list"):
            inside = False
        elif inside:
            path = os.path.normpath(line.strip())
            if not re.search(r"/gcc/[^/]+/[^/]+/include(-fixed)?$", path):
                dirs.append(path)
    if not dirs:
        fail("cannot read the header directories of " + compiler)
    target = os.path.basename(compiler).split("-g++")[0].split("-gcc")[0]
    args = ["--extra-arg-before=--target=" + target,
            "--extra-arg=-nostdlibinc", "--extra-arg=-nostdinc++"]
    args += ["--extra-arg=-isystem" + d for d in dirs]
    # clang knows no execution character set but UTF-8; the program's code
    # page 932 literals only change in length.
    args.append("--extra-arg=-fexec-charset=UTF-8")
    return args


def tidy_config_files(path):
    """The .clang-tidy files that apply to `path`, nearest last."""
    found = []
    directory = os.path.dirname(path)
    while directory.startswith(ROOT):
        candidate = os.path.join(directory, ".clang-tidy")
        if os.path.exists(candidate):
            found.insert(0, candidate)
        if directory == ROOT:
            break
        directory = os.path.dirname(directory)
    return found


def tool_version(tool):
    return subprocess.run([tool, "--version"], capture_output=True, text=True, check=False).stdout


def header_filter():
    # Diagnostics from the tree's own headers, not from the build directory.
    tops = sorted(d for d in os.listdir(ROOT)
                  if os.path.isdir(os.path.join(ROOT, d)) and not d.startswith(".") and d != "build")
    return "--header-filter=^" + re.escape(ROOT) + "/(" + "|".join(tops) + ")/"


class TidyTask:
    def __init__(self, build, path, entry, args, key):
        self.build, self.path, self.entry, self.args, self.key = build, path, entry, args, key

    def marker(self):
        return os.path.join(LINT_DIR, "tidy", self.key) if self.key else None

    def cached(self):
        marker = self.marker()
        if marker is None or not os.path.exists(marker):
            return False
        os.utime(marker)  # still in use: see the pruning in main()
        return True

    def run(self):
        started = time.monotonic()
        command = [CLANG_TIDY, "-p", os.path.join(BUILD, self.build), "--quiet"] + self.args + [self.path]
        result = subprocess.run(command, capture_output=True, text=True, cwd=ROOT, check=False)
        self.seconds = time.monotonic() - started
        self.output = (result.stdout + result.stderr).strip()
        self.ok = result.returncode == 0
        if self.ok and self.marker():
            os.makedirs(os.path.dirname(self.marker()), exist_ok=True)
            with open(self.marker(), "w", encoding="utf-8") as f:
                f.write(self.path + "\n")
        return self


def tidy_tasks(databases, selections):
    hasher = Hasher()
    version = tool_version(CLANG_TIDY)
    filter_arg = header_filter()
    tasks = []
    for build, chosen in selections.items():
        deps = recorded_dependencies(build)
        extra_for_compiler = {}
        for path, entry in sorted(chosen.items()):
            args = [filter_arg]
            if build == "windows":
                compiler = command_of(entry)[0]
                if compiler not in extra_for_compiler:
                    extra_for_compiler[compiler] = mingw_header_args(compiler)
                args += extra_for_compiler[compiler]
            if os.path.relpath(path, ROOT).split(os.sep)[0] == "tests":
                args += SHALLOW_ANALYZER
            key = None
            obj = object_of(entry)
            if obj:
                read = deps.get(obj)
                if read:
                    digest = hashlib.sha256()
                    for part in [version, json.dumps(entry, sort_keys=True), json.dumps(args)]:
                        digest.update(part.encode() + b"\0")
                    for config in tidy_config_files(path):
                        digest.update(config.encode() + hasher.file(config).encode())
                    for dep in sorted(set(read + [path])):
                        digest.update(dep.encode() + hasher.file(dep).encode())
                    key = digest.hexdigest()
            tasks.append(TidyTask(build, path, entry, args, key))
    return tasks


def run_cppcheck(build, entries, jobs):
    """cppcheck over the chosen entries of one build; True when clean."""
    os.makedirs(LINT_DIR, exist_ok=True)
    args = CPPCHECK_COMMON + CPPCHECK_BUILD[build]
    # Records of other options or another cppcheck are of no use.
    tag = hashlib.sha256((tool_version(CPPCHECK) + json.dumps(args)).encode()).hexdigest()[:12]
    build_dir = os.path.join(LINT_DIR, "cppcheck-%s-%s" % (build, tag))
    for old in os.listdir(LINT_DIR):
        if old.startswith("cppcheck-%s-" % build) and os.path.join(LINT_DIR, old) != build_dir:
            shutil.rmtree(os.path.join(LINT_DIR, old), ignore_errors=True)
    os.makedirs(build_dir, exist_ok=True)
    project = os.path.join(LINT_DIR, "cppcheck-%s.json" % build)
    with open(project, "w", encoding="utf-8") as f:
        json.dump(entries, f, indent=1)
    command = [CPPCHECK, "--project=" + project, "--cppcheck-build-dir=" + build_dir, "-j", str(jobs)] + args
    result = subprocess.run(command, capture_output=True, text=True, cwd=ROOT, check=False)
    output = (result.stdout + result.stderr).strip()
    if result.returncode != 0 or output:
        print("lint: cppcheck (%s build):" % build)
        print(output or "cppcheck ended with status %d" % result.returncode)
        return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--no-cache", action="store_true", help="check every file anew")
    options = parser.parse_args()
    started = time.monotonic()

    databases = {build: load_database(build) for build in ("native", "windows")}
    native = sources(databases["native"])
    windows_only = {path: entry for path, entry in sources(databases["windows"]).items()
                    if path not in native}
    selections = {"native": native, "windows": windows_only}

    clean = True
    for build, chosen in selections.items():
        clean = run_cppcheck(build, list(chosen.values()), options.jobs) and clean

    tasks = tidy_tasks(databases, selections)
    durations_path = os.path.join(LINT_DIR, "tidy-seconds.json")
    try:
        with open(durations_path, encoding="utf-8") as f:
            durations = json.load(f)
    except (OSError, ValueError):
        durations = {}
    todo = [t for t in tasks if options.no_cache or not t.cached()]
    # The slowest files first, so that the last ones to finish are short.
    todo.sort(key=lambda t: -durations.get(t.build + ":" + t.path, os.path.getsize(t.path) / 1000))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for task in pool.map(TidyTask.run, todo):
            durations[task.build + ":" + task.path] = round(task.seconds, 2)
            if not task.ok:
                failed.append(task)
                print("lint: clang-tidy (%s build): %s" % (task.build, os.path.relpath(task.path, ROOT)))
                print(task.output)
    # Verdicts on files as they were are kept for a while (a branch switched
    # back to, a change undone), then dropped.
    marker_dir = os.path.join(LINT_DIR, "tidy")
    if os.path.isdir(marker_dir):
        for name in os.listdir(marker_dir):
            marker = os.path.join(marker_dir, name)
            if time.time() - os.path.getmtime(marker) > 14 * 24 * 3600:
                os.remove(marker)
    os.makedirs(LINT_DIR, exist_ok=True)
    with open(durations_path, "w", encoding="utf-8") as f:
        json.dump(durations, f, indent=1, sort_keys=True)

    print("lint: clang-tidy on %d files (%d checked, %d unchanged), cppcheck on %d; %s in %.1f s"
          % (len(tasks), len(todo), len(tasks) - len(todo), len(native) + len(windows_only),
             "clean" if clean and not failed else "FINDINGS", time.monotonic() - started))
    return 0 if clean and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
