#!/usr/bin/env python3
"""Copies the assets folder as the browser bundle packages it: JSON files minified (the source
stays readable; a phone downloads no indentation), everything else as it is.

    web/pack_assets.py SOURCE_DIR OUT_DIR [SITE_DIR]

OUT_DIR is replaced. With SITE_DIR, two kinds of file go beside the page instead, as plain files in
SITE_DIR/sounds and SITE_DIR/fonts (both replaced): the levels' music (sounds/music_*.ogg), which
the page fetches once the game runs (the first level should not wait for five tunes it plays one
of), and the font's licence (fonts/*.txt), which people read and the game never does.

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


BESIDE = ("sounds/music_*.ogg", "fonts/*.txt")


def main(source, out, site=None):
    folders = [out] + ([os.path.join(site, pattern.split("/")[0]) for pattern in BESIDE] if site else [])
    for folder in folders:
        if os.path.isdir(folder):
            shutil.rmtree(folder)
    saved = 0
    beside = 0
    for root, dirs, files in os.walk(source):
        dirs.sort()
        target = os.path.join(out, os.path.relpath(root, source))
        os.makedirs(target, exist_ok=True)
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            relative = os.path.relpath(os.path.join(root, name), source).replace(os.sep, "/")
            if site and any(fnmatch.fnmatchcase(relative, pattern) for pattern in BESIDE):
                os.makedirs(os.path.dirname(os.path.join(site, relative)), exist_ok=True)
                with open(os.path.join(site, relative), "wb") as f:
                    f.write(data)
                beside += 1
                continue
            packed = minified(data) if name.endswith(".json") else None
            if packed is not None and len(packed) < len(data):
                saved += len(data) - len(packed)
                data = packed
            with open(os.path.join(target, name), "wb") as f:
                f.write(data)
    print("pack_assets: %s -> %s, %d bytes of JSON layout left out" % (source, out, saved))
    if site:
        print("pack_assets: %d files beside the page in %s (the music, the font's licence)" % (beside, site))


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: pack_assets.py SOURCE_DIR OUT_DIR [SITE_DIR]")
    main(*sys.argv[1:])
