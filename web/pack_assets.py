#!/usr/bin/env python3
"""Copies the assets folder as the browser bundle packages it: JSON files minified (the source
stays readable; a phone downloads no indentation), everything else as it is.

    web/pack_assets.py SOURCE_DIR OUT_DIR [LATER_DIR]     # OUT_DIR and LATER_DIR are replaced

With LATER_DIR, the levels' music (sounds/music_*.ogg) goes there instead, as plain files the page
fetches once the game runs: the first level should not wait for five tunes it plays one of.

A JSON file is minified only when that cannot change what the game reads: it must parse as strict
JSON with no repeated key in any object (which readers settle differently) and no NaN or Infinity;
any other file is copied byte for byte, so the game reports its problems exactly as on the desktop.
Numbers keep their values exactly (Python writes the shortest text that reads back as the same
double), integers stay integers and keys keep their order.
"""
import fnmatch
import json
import os
import shutil
import sys


class Verbatim(Exception):
    """The file is copied as it is."""


def no_repeats(pairs):
    keys = [k for k, _ in pairs]
    if len(set(keys)) != len(keys):
        raise Verbatim()
    return dict(pairs)


def no_constant(_name):
    raise Verbatim()


def minified(data):
    try:
        value = json.loads(data.decode("utf-8"), object_pairs_hook=no_repeats, parse_constant=no_constant)
        return json.dumps(value, separators=(",", ":"), ensure_ascii=False, allow_nan=False).encode("utf-8")
    except (Verbatim, ValueError, UnicodeError, RecursionError):
        return None


LATER = "sounds/music_*.ogg"


def main(source, out, later=None):
    for folder in (out, later):
        if folder and os.path.isdir(folder):
            shutil.rmtree(folder)
    saved = 0
    deferred = 0
    for root, dirs, files in os.walk(source):
        dirs.sort()
        target = os.path.join(out, os.path.relpath(root, source))
        os.makedirs(target, exist_ok=True)
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            relative = os.path.relpath(os.path.join(root, name), source).replace(os.sep, "/")
            if later and fnmatch.fnmatchcase(relative, LATER):
                os.makedirs(later, exist_ok=True)
                with open(os.path.join(later, name), "wb") as f:
                    f.write(data)
                deferred += 1
                continue
            packed = minified(data) if name.endswith(".json") else None
            if packed is not None and len(packed) < len(data):
                saved += len(data) - len(packed)
                data = packed
            with open(os.path.join(target, name), "wb") as f:
                f.write(data)
    print("pack_assets: %s -> %s, %d bytes of JSON layout left out" % (source, out, saved))
    if later:
        print("pack_assets: %d music files -> %s, fetched after the start" % (deferred, later))


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: pack_assets.py SOURCE_DIR OUT_DIR [LATER_DIR]")
    main(*sys.argv[1:])
