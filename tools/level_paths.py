#!/usr/bin/env python3
"""Prints the path of every node of a level, one a line, in scene order, with its prefabs placed
as the game places them (a placing node's `children` entry named like a child of the copy changes
that child; any other entry adds one). tools/compare-level.sh dumps these paths.

    tools/level_paths.py assets/levels/level1.json
"""
import json
import os
import sys

PREFABS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'Prefabs')


def load_prefab(name):
    with open(os.path.join(PREFABS, name + '.json'), encoding='utf-8') as f:
        return json.load(f)


def build(node):
    """The node as a tree of {'name', 'children'}."""
    if 'prefab' in node:
        doc = load_prefab(node['prefab'])
        out = build(doc)
        out['name'] = node.get('name', doc.get('name', node['prefab']))
        merge_children(out, node.get('children', []))
        return out
    out = {'name': node.get('name', 'Node'), 'children': []}
    for child in node.get('children', []):
        out['children'].append(build(child))
    return out


def merge_children(target, entries):
    for entry in entries:
        match = None
        if 'prefab' not in entry and 'name' in entry:
            match = next((c for c in target['children'] if c['name'] == entry['name']), None)
        if match is None:
            target['children'].append(build(entry))
        else:
            merge_children(match, entry.get('children', []))


def paths(node, prefix, out):
    path = prefix + node['name']
    out.append(path)
    for child in node['children']:
        paths(child, path + '/', out)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: tools/level_paths.py LEVEL.json')
    with open(sys.argv[1], encoding='utf-8') as f:
        level = json.load(f)
    out = []
    for node in level['nodes']:
        paths(build(node), '', out)
    # A selector finds the first node of a path; a second node of the same path is that one again.
    seen = set()
    for p in out:
        if p not in seen:
            seen.add(p)
            print(p)


if __name__ == '__main__':
    main()
