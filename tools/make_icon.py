#!/usr/bin/env python3
"""Writes the game's icon: packaging/sidebyside.svg and packaging/sidebyside.png (256x256), and
the web app's home-screen icons web/icons/icon-192.png and icon-512.png.

The couple in their lovers' T-shirts, holding hands on the sand track under a peach-to-lilac sky,
with a red heart above them. One list of shapes makes both files: the SVG writes the shapes, and a
small rasteriser here (standard library only, 4x4 samples a pixel) paints the PNG, so the two
always agree and the output is the same bytes on every run.

    tools/make_icon.py          # from anywhere; the output is committed
"""
import math
import os
import struct
import zlib

SIZE = 256
SAMPLES = 4
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "packaging")
WEB_OUT = os.path.join(ROOT, "web", "icons")
# What a browser asks of an installable page: 192 px for the home screen, 512 px for the splash.
WEB_SIZES = (192, 512)

SKY_TOP = (0xB8, 0xA4, 0xE6)
SKY_HORIZON = (0xFF, 0xCB, 0xA8)
GRASS = (0x9C, 0xD0, 0x84)
SAND = (0xF4, 0xE0, 0xB8)
SAND_EDGE = (0xE2, 0xC4, 0x92)
SKIN = (0xF2, 0xC2, 0x9B)
MAN_HAIR = (0x3A, 0x2A, 0x22)
WOMAN_HAIR = (0x8A, 0x55, 0x30)
SHIRT = (0xFF, 0xFF, 0xFF)
HEART = (0xE8, 0x37, 0x4F)
TROUSERS = (0x3B, 0x4A, 0x7A)
SKIRT = (0x5C, 0x8F, 0xD6)
SHADOW = (0x40, 0x30, 0x30)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Shape:
    """A filled shape: `inside(x, y)` for the PNG, `svg()` for the SVG, `box` to paint less."""

    def __init__(self, colour, opacity=1.0):
        self.colour = colour
        self.opacity = opacity

    def colour_at(self, _y):
        return self.colour

    def fill(self):
        return "#%02x%02x%02x" % tuple(int(round(c)) for c in self.colour)

    def paint(self):
        extra = "" if self.opacity >= 1 else ' fill-opacity="%g"' % self.opacity
        return 'fill="%s"%s' % (self.fill(), extra)


class RoundRect(Shape):
    def __init__(self, x, y, w, h, r, colour, opacity=1.0):
        super().__init__(colour, opacity)
        self.x, self.y, self.w, self.h, self.r = x, y, w, h, r
        self.box = (x, y, x + w, y + h)

    def inside(self, px, py):
        # Distance to the inner rectangle the corners are rounded around.
        dx = max(self.x + self.r - px, 0, px - (self.x + self.w - self.r))
        dy = max(self.y + self.r - py, 0, py - (self.y + self.h - self.r))
        return (self.x <= px <= self.x + self.w and self.y <= py <= self.y + self.h
                and dx * dx + dy * dy <= self.r * self.r)

    def svg(self):
        return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>' % (
            self.x, self.y, self.w, self.h, self.r, self.paint())


class Sky(RoundRect):
    """The icon's rounded tile, lilac at the top melting into peach at the horizon."""

    def colour_at(self, y):
        return mix(SKY_TOP, SKY_HORIZON, min(max((y - self.y) / (self.h * 0.55), 0.0), 1.0))

    def fill(self):
        return "url(#sky)"

    def defs(self):
        return ('<linearGradient id="sky" x1="0" y1="%g" x2="0" y2="%g" gradientUnits="userSpaceOnUse">'
                '<stop offset="0" stop-color="#%02x%02x%02x"/><stop offset="1" stop-color="#%02x%02x%02x"/>'
                '</linearGradient>' % ((self.y, self.y + self.h * 0.55) + SKY_TOP + SKY_HORIZON))


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry, colour, opacity=1.0):
        super().__init__(colour, opacity)
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.box = (cx - rx, cy - ry, cx + rx, cy + ry)

    def inside(self, px, py):
        u, v = (px - self.cx) / self.rx, (py - self.cy) / self.ry
        return u * u + v * v <= 1.0

    def svg(self):
        return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (self.cx, self.cy, self.rx, self.ry, self.paint())


class Polygon(Shape):
    def __init__(self, points, colour, opacity=1.0):
        super().__init__(colour, opacity)
        self.points = points
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def inside(self, px, py):
        crossings = False
        n = len(self.points)
        for i in range(n):
            (x1, y1), (x2, y2) = self.points[i], self.points[(i + 1) % n]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                crossings = not crossings
        return crossings

    def svg(self):
        return '<polygon points="%s" %s/>' % (" ".join("%.2f,%.2f" % p for p in self.points), self.paint())


def heart(cx, cy, width, colour):
    """The classic heart curve, `width` across, centred on (cx, cy)."""
    scale = width / 34.0
    points = []
    for i in range(72):
        t = 2 * math.pi * i / 72
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((cx + x * scale, cy - (y + 2.5) * scale))
    return Polygon(points, colour)


def person(cx, hair, long_hair, legs, skirt):
    """One of the pair, big-headed and short as in the game, standing on the track at y=216."""
    shapes = [Ellipse(cx, 218, 26, 7, SHADOW, 0.25)]
    if long_hair:
        # The ponytail falls on the outer side, behind the head.
        side = 1 if cx > 128 else -1
        shapes.append(Ellipse(cx + side * 20, 140, 9, 22, hair))
        shapes.append(Ellipse(cx, 118, 26, 27, hair))
    else:
        shapes.append(Ellipse(cx, 112, 24, 20, hair))
    shapes.append(Ellipse(cx, 122, 22, 22, SKIN))
    if long_hair:
        shapes.append(Polygon([(cx - 22, 112), (cx - 10, 98), (cx + 18, 100), (cx + 22, 112), (cx + 4, 106)], hair))
    if skirt:
        shapes.append(Polygon([(cx - 15, 180), (cx + 15, 180), (cx + 22, 200), (cx - 22, 200)], skirt))
    shapes += [RoundRect(cx - 12, 186, 9, 30, 4, legs), RoundRect(cx + 3, 186, 9, 30, 4, legs)]
    shapes.append(RoundRect(cx - 19, 146, 38, 42, 10, SHIRT))
    shapes.append(heart(cx, 163, 14, HEART))
    return shapes


def icon():
    sky = Sky(8, 8, 240, 240, 48, SKY_TOP)
    shapes = [sky,
              Polygon([(8, 150), (248, 150), (248, 248), (8, 248)], GRASS),
              Polygon([(106, 150), (150, 150), (222, 248), (34, 248)], SAND_EDGE),
              Polygon([(112, 150), (144, 150), (206, 248), (50, 248)], SAND)]
    shapes += person(96, MAN_HAIR, False, TROUSERS, None)
    shapes += person(160, WOMAN_HAIR, True, SKIN, SKIRT)
    # Their inner hands held between them.
    shapes += [RoundRect(112, 164, 32, 9, 4.5, SKIN), Ellipse(128, 169, 7, 7, SKIN)]
    shapes.append(heart(128, 56, 58, HEART))
    shapes.append(Ellipse(114, 46, 6, 4, SHIRT, 0.55))
    return sky, shapes


def write_svg(path, sky, shapes):
    body = "\n  ".join(s.svg() for s in shapes[1:])
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '  <defs>%s<clipPath id="tile"><rect x="%g" y="%g" width="%g" height="%g" rx="%g"/></clipPath></defs>\n'
            '  %s\n  <g clip-path="url(#tile)">\n  %s\n  </g>\n</svg>\n') % (
        SIZE, SIZE, SIZE, SIZE, sky.defs(), sky.x, sky.y, sky.w, sky.h, sky.r, sky.svg(), body)
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def render(sky, shapes, size=SIZE):
    """RGBA rows of a size x size picture of the 256-unit drawing; everything outside the tile stays
    transparent, everything inside is clipped to it."""
    scale = SIZE / size  # drawing units a pixel
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    for shape in shapes:
        x0, y0, x1, y1 = (v / scale for v in shape.box)
        for py in range(max(int(y0) - 1, 0), min(int(math.ceil(y1)) + 1, size)):
            colour = shape.colour_at((py + 0.5) * scale)
            for px in range(max(int(x0) - 1, 0), min(int(math.ceil(x1)) + 1, size)):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        x, y = (px + ox) * scale, (py + oy) * scale
                        if shape.inside(x, y) and (shape is sky or sky.inside(x, y)):
                            hits += 1
                if not hits:
                    continue
                a = shape.opacity * hits / (SAMPLES * SAMPLES)
                p = pixels[py * size + px]
                out_a = a + p[3] * (1 - a)
                for c in range(3):
                    p[c] = (colour[c] * a + p[c] * p[3] * (1 - a)) / out_a
                p[3] = out_a
    return pixels


def write_png(path, pixels, size=SIZE):
    raw = bytearray()
    for row in range(size):
        raw.append(0)  # no filter
        for p in pixels[row * size:(row + 1) * size]:
            raw += bytes(int(round(min(max(v, 0.0), 255.0))) for v in p[:3])
            raw.append(int(round(p[3] * 255)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    os.makedirs(OUT, exist_ok=True)
    sky, shapes = icon()
    write_svg(os.path.join(OUT, "sidebyside.svg"), sky, shapes)
    write_png(os.path.join(OUT, "sidebyside.png"), render(sky, shapes))
    written = [os.path.join(OUT, "sidebyside.svg"), os.path.join(OUT, "sidebyside.png")]
    os.makedirs(WEB_OUT, exist_ok=True)
    for size in WEB_SIZES:
        path = os.path.join(WEB_OUT, "icon-%d.png" % size)
        write_png(path, render(sky, shapes, size), size)
        written.append(path)
    for path in written:
        print("%s: %d bytes" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
