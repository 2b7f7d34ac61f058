#!/usr/bin/env python3
"""Keeps the game layer's arrows one way: fails when a folder of src/ includes one it must not.

Each folder may include itself and the folders listed for it below; anything else is a finding,
printed as `file:line: folder -> folder (included "path")`. The engine (src/platform) includes
only itself; the tools and the registry at the top include anything.

Usage: tools/check-layers.py [SRC_DIR]   (default: the src/ next to this script's folder)
"""

import pathlib
import re
import sys

# Who may include whom, from the bottom up (docs/engine.md, "The game layer", draws it).
ALLOWED = {
    "platform": set(),
    "shared": {"platform"},
    "couple": {"platform", "shared"},
    "scenery": {"platform", "shared"},
    "track": {"platform", "shared", "couple"},
    "contacts": {"platform", "shared", "couple", "track"},
    "ui": {"platform", "shared", "couple", "track"},
    "game": {"platform", "shared", "couple", "track", "contacts", "ui", "scenery"},
}
# Files at the top of src/: the type registry and the program's entry, above everything.
TOP = "top"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(src: pathlib.Path, path: pathlib.Path) -> str:
    rel = path.relative_to(src)
    return rel.parts[0] if len(rel.parts) > 1 else TOP


def findings(src: pathlib.Path):
    known = set(ALLOWED) | {TOP}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        here = folder_of(src, path)
        if here not in known:
            yield f"{path}: folder src/{here} has no place in the layers (add it to tools/check-layers.py)"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1).split("/")
            there = target[0] if len(target) > 1 else TOP
            if there == here or here == TOP:
                continue
            if there not in known or there not in ALLOWED[here]:
                yield f"{path}:{number}: {here} -> {there} (included \"{m.group(1)}\")"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    found = list(findings(src))
    for f in found:
        print(f)
    if found:
        print(f"check-layers: {len(found)} include(s) against the game layer's arrows", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
