#!/usr/bin/env python3
"""clang-tidy over the translation units of a configured build, checking only those that changed.

Each unit's result (its findings, or none) is kept under BUILD/tidy-cache/, keyed by a hash of
everything that can change it: the unit's compile command, .clang-tidy, the clang-tidy version,
and the content of every file of ours it includes (read from ninja's dependency log of the last
build). A unit the build has not compiled yet has no dependency list and is always checked. So a
clean clone checks everything, and a second run without changes checks nothing but still prints
the findings it kept.

Usage: tools/tidy.py BUILD_DIR [PATH...]   (PATH: a source file, a header, or a folder; default src/)
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

CLANG_TIDY = "clang-tidy-14"


def file_hash(path, memo):
    if path not in memo:
        try:
            with open(path, "rb") as f:
                memo[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            memo[path] = "missing"
    return memo[path]


def ninja_deps(build):
    """Object path (relative to the build folder) -> the files it was compiled from."""
    try:
        out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    deps, current = {}, None
    for line in out.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            obj, _, state = line.partition(":")
            current = [] if "(VALID)" in state else None
            if current is not None:
                deps[obj] = current
        elif current is not None:
            current.append(line.strip())
    return deps


def object_of(entry):
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    for i, a in enumerate(args[:-1]):
        if a == "-o":
            return args[i + 1]
    return None


def wanted(path, selectors, deps_of_unit):
    """A unit is wanted when it is one of the paths, lies in one of the folders, or includes one."""
    for s in selectors:
        if path == s or path.startswith(s.rstrip("/") + "/"):
            return True
        if s in deps_of_unit:
            return True
    return False


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1])
    selectors = [os.path.abspath(p) for p in (sys.argv[2:] or ["src/"])]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    deps = ninja_deps(build)
    memo = {}
    version = subprocess.run([CLANG_TIDY, "--version"], capture_output=True, text=True).stdout
    common = hashlib.sha256((version + file_hash(os.path.join(root, ".clang-tidy"), memo)).encode())

    units = []
    for e in entries:
        path = os.path.abspath(os.path.join(e["directory"], e["file"]))
        if not path.startswith(os.path.join(root, "src") + "/"):
            continue
        obj = object_of(e)
        unit_deps = deps.get(obj, []) if obj else []
        unit_deps = [os.path.abspath(os.path.join(build, d)) for d in unit_deps]
        if not wanted(path, selectors, unit_deps):
            continue
        key = None
        if path in unit_deps:
            h = common.copy()
            h.update((e.get("command") or " ".join(e["arguments"])).encode())
            # Our own files by content; system headers by name (they change with a package only).
            for d in sorted(unit_deps):
                h.update(d.encode())
                if d.startswith(root + "/"):
                    h.update(file_hash(d, memo).encode())
            key = h.hexdigest()
        units.append((path, key))
    if not units:
        print("clang-tidy: no translation unit of src/ matches " + " ".join(sys.argv[2:]), file=sys.stderr)
        return 2

    cache = os.path.join(build, "tidy-cache")
    os.makedirs(cache, exist_ok=True)

    def kept(key):
        if key is None:
            return None
        try:
            with open(os.path.join(cache, key + ".json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def check(path, key):
        run = subprocess.run([CLANG_TIDY, "-p", build, "-quiet", "--extra-arg=-Wno-unknown-warning-option",
                              path], capture_output=True, text=True)
        result = {"file": path, "status": run.returncode, "output": run.stdout + run.stderr}
        if key is not None:
            tmp = os.path.join(cache, key + ".tmp." + str(os.getpid()))
            with open(tmp, "w") as f:
                json.dump(result, f)
            os.replace(tmp, os.path.join(cache, key + ".json"))
        return result

    results, todo = [], []
    for path, key in units:
        r = kept(key)
        (results.append(r) if r is not None else todo.append((path, key)))
    jobs = int(os.environ.get("SBS_TIDY_JOBS") or os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results += list(pool.map(lambda u: check(*u), todo))

    log = os.path.join(build, "clang-tidy.log")
    failed = [r for r in results if r["status"] != 0]
    with open(log, "w") as f:
        for r in sorted(results, key=lambda r: r["file"]):
            if r["output"].strip():
                f.write("== " + r["file"] + "\n" + r["output"])
    summary = "clang-tidy: {} units, {} checked, {} kept from earlier runs".format(
        len(results), len(todo), len(results) - len(todo))
    if failed:
        lines = set()
        for r in failed:
            for line in r["output"].splitlines():
                if "error:" in line or "warning:" in line:
                    lines.add(line)
        for line in sorted(lines):
            print(line)
        print(summary + "; problems in {} (all of its output: {})".format(len(failed), log), file=sys.stderr)
        return 1
    print(summary + "; no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
