#!/usr/bin/env python3
"""Writes the heart mesh files: assets/Meshes/heart.json and the two halves of a broken heart,
heartHalfLeft.json and heartHalfRight.json.

A heart is the classic heart curve, puffed out front and back like a cushion: the outline at the
middle, two smaller copies of it stepping forwards (and backwards) and a point at the centre of
each face. Few sides and flat faces (no "normals"), so it has the chunky, faceted look of the
other shapes. The mesh is 1 wide, centred on the origin, so a node's scale is the heart's width.
The halves are cut along a zig-zag crack and keep the whole heart's frame: placed at the same spot
they make the heart again.

    python3 tools/make_heart_meshes.py        # from the repository root; the output is committed
"""
import json
import math
import os

SIDES = 28           # outline points of the whole heart (even: the cusp and the tip are on it)
DEPTH = 0.36         # front to back, for a heart 1 wide
# (outline scale towards the centre, share of the half depth) of each step of the cushion, the
# middle first; the centre point of the face is last.
STEPS = [(1.0, 0.0), (0.84, 0.64), (0.52, 0.92), (0.0, 1.0)]
CRACK = [(0.04, 0.1), (-0.045, -0.08), (0.04, -0.28)]  # zig-zag points, in the heart's frame

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Meshes")


def curve(t):
    return (16 * math.sin(t) ** 3, 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))


def frame():
    """Scale and offset taking the curve to a heart 1 wide centred on the origin."""
    pts = [curve(2 * math.pi * i / 400) for i in range(400)]
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    scale = 1.0 / (max(xs) - min(xs))
    return scale, (-(max(xs) + min(xs)) / 2, -(max(ys) + min(ys)) / 2)


SCALE, SHIFT = frame()


def at(t):
    x, y = curve(t)
    return ((x + SHIFT[0]) * SCALE, (y + SHIFT[1]) * SCALE)


def whole_outline():
    # t running down from 2 pi: from the cusp over the left lobe, the tip, the right lobe:
    # counter-clockwise seen from the front (+z), so faces wind outwards.
    return [at(2 * math.pi - 2 * math.pi * i / SIDES) for i in range(SIDES)]


def crack(top, tip):
    return [top] + [(x, y) for x, y in CRACK] + [tip]


def half_outline(left):
    half = SIDES // 2
    top, tip = at(0.0), at(math.pi)
    # The sample next to the tip lies almost on the line from the half's centre to the tip; the
    # fan would fold there, so the half's tip is one straight edge.
    near_tip = {half - 1}
    if left:  # cusp, over the left lobe to the tip, then up the crack
        side = [at(2 * math.pi - math.pi * i / half) for i in range(half + 1) if i not in near_tip]
        return side + list(reversed(crack(top, tip)))[1:-1]
    # tip, up the right side and over the right lobe to the cusp, then down the crack
    side = [at(math.pi - math.pi * i / half) for i in range(half + 1) if half - i not in near_tip]
    return side + crack(top, tip)[1:-1]


def centre_of(outline):
    # The area centroid: every outline point must be seen from it in turn (checked below).
    a = cx = cy = 0.0
    for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]):
        w = x0 * y1 - x1 * y0
        a += w
        cx += (x0 + x1) * w
        cy += (y0 + y1) * w
    return (cx / (3 * a), cy / (3 * a))


def check_star(outline, c):
    # Going round the outline the angle seen from the centre must keep turning the same way, or
    # the fans and rings would fold over themselves.
    total = 0.0
    for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]):
        turn = math.atan2((x0 - c[0]) * (y1 - c[1]) - (y0 - c[1]) * (x1 - c[0]),
                          (x0 - c[0]) * (x1 - c[0]) + (y0 - c[1]) * (y1 - c[1]))
        assert turn > 0, "outline is not star-shaped around its centre"
        total += turn
    assert abs(total - 2 * math.pi) < 1e-6


def build(outline):
    c = centre_of(outline)
    check_star(outline, c)
    n = len(outline)
    positions, triangles = [], []

    def ring(k, z):
        first = len(positions)
        for x, y in outline:
            positions.append((c[0] + (x - c[0]) * k, c[1] + (y - c[1]) * k, z * DEPTH / 2))
        return first

    for side in (1, -1):  # front (+z), then back
        rings = [ring(k, side * z) for k, z in STEPS[:-1]]
        centre = len(positions)
        positions.append((c[0], c[1], side * STEPS[-1][1] * DEPTH / 2))
        for outer, inner in zip(rings, rings[1:]):
            for i in range(n):
                j = (i + 1) % n
                a, b, cc, d = outer + i, outer + j, inner + j, inner + i
                if side > 0:
                    triangles += [(a, b, cc), (a, cc, d)]
                else:
                    triangles += [(a, cc, b), (a, d, cc)]
        last = rings[-1]
        for i in range(n):
            j = (i + 1) % n
            triangles.append((centre, last + i, last + j) if side > 0 else (centre, last + j, last + i))
    # The middle ring is made twice (once per side); join the copies so the mesh is closed.
    back_mid = (len(STEPS) - 1) * n + 1  # after the front's rings and centre point
    remap = {back_mid + i: i for i in range(n)}
    triangles = [tuple(remap.get(k, k) for k in t) for t in triangles]
    used = sorted({k for t in triangles for k in t})
    index = {k: i for i, k in enumerate(used)}
    positions = [positions[k] for k in used]
    triangles = [tuple(index[k] for k in t) for t in triangles]
    check_closed_and_outwards(positions, triangles)
    return positions, triangles


def check_closed_and_outwards(positions, triangles):
    edges = {}
    volume = 0.0
    for a, b, c in triangles:
        for e in ((a, b), (b, c), (c, a)):
            edges[e] = edges.get(e, 0) + 1
        pa, pb, pc = positions[a], positions[b], positions[c]
        volume += (pa[0] * (pb[1] * pc[2] - pb[2] * pc[1]) - pa[1] * (pb[0] * pc[2] - pb[2] * pc[0]) +
                   pa[2] * (pb[0] * pc[1] - pb[1] * pc[0])) / 6
    for (a, b), count in edges.items():
        assert count == 1 and edges.get((b, a)) == 1, "mesh is not closed"
    assert volume > 0, "faces wind inwards"


def write(name, mesh):
    positions, triangles = mesh
    lines = ['{', '  "positions": [']
    lines += ['    [%s]%s' % (', '.join('%.4f' % v for v in p), ',' if i + 1 < len(positions) else '')
              for i, p in enumerate(positions)]
    lines += ['  ],', '  "triangles": [']
    rows = [triangles[i:i + 6] for i in range(0, len(triangles), 6)]
    lines += ['    ' + ', '.join('[%d, %d, %d]' % t for t in row) + (',' if r + 1 < len(rows) else '')
              for r, row in enumerate(rows)]
    lines += ['  ]', '}']
    text = '\n'.join(lines).replace('-0.0000', '0.0000') + '\n'
    json.loads(text)
    with open(os.path.join(OUT, name + '.json'), 'w') as f:
        f.write(text)
    print('%s: %d positions, %d triangles' % (name, len(positions), len(triangles)))


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    write('heart', build(whole_outline()))
    write('heartHalfLeft', build(half_outline(True)))
    write('heartHalfRight', build(half_outline(False)))
