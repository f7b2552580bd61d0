"""The areas the laboratory's drawing code paints behind each picture, read
from the drawing tables themselves (resources/PaintAreas.h, through a small
C++ program) and rasterised generously, so that a picture that passes here
also passes the exact test of the C++ build."""

import json
import os
import subprocess
import tempfile

from raster import WHITE, bresenham, in_polygon

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def load_areas():
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "dump_areas")
        subprocess.run(["g++", "-std=c++20", "-I", SOURCE_DIR,
                        os.path.join(SOURCE_DIR, "resources", "generator", "dump_areas.cpp"), "-o", exe],
                       check=True)
        out = subprocess.run([exe], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def line_to(x0, y0, x1, y1):
    """A line that leaves out its end point, traced from both ends so that
    any tie-breaking of the platform's Bresenham is covered."""
    forward = bresenham(x0, y0, x1, y1)[:-1]
    backward = bresenham(x1, y1, x0, y0)[1:]
    return set(forward) | set(backward)


def polygon_pixels(points, width, height):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    pixels = set()
    for y in range(max(0, min(ys) - 1), min(height, max(ys) + 2)):
        for x in range(max(0, min(xs) - 1), min(width, max(xs) + 2)):
            if in_polygon(points, x + 0.5, y + 0.5) or in_polygon(points, x, y):
                pixels.add((x, y))
    for i, (xa, ya) in enumerate(points):
        xb, yb = points[(i + 1) % len(points)]
        pixels |= line_to(xa, ya, xb, yb)
    return pixels


def paintable(area, width, height):
    pixels = set()
    for x1, y1, x2, y2 in area["lines"]:
        pixels |= line_to(x1, y1, x2 + 1, y2)
    for x1, y1, x2, y2 in area["strokes"]:
        pixels |= line_to(x1, y1, x2, y2)
    pixels |= {tuple(p) for p in area["pixels"]}
    for poly in area["polygons"]:
        pixels |= polygon_pixels([tuple(p) for p in poly], width, height)
    for left, top, right, bottom in area["rects"]:
        pixels |= {(x, y) for y in range(top, bottom) for x in range(left, right)}
    return {(x, y) for x, y in pixels if 0 <= x < width and 0 <= y < height}


def level_pixels(area, width, height):
    """The level lines alone: what the vessel's walls must hold."""
    pixels = set()
    for x1, y1, x2, y2 in area["rows"] + area["fans"]:
        pixels |= line_to(x1, y1, x2 + 1, y2)
    return {(x, y) for x, y in pixels if 0 <= x < width and 0 <= y < height}


def sign(v):
    return (v > 0) - (v < 0)


def problems(area, canvas):
    """What is wrong with a picture for this area: painted pixels that are
    not white, and level lines with no wall just beyond their ends."""
    found = []
    painted = paintable(area, canvas.width, canvas.height)
    dirty = sorted((x, y) for x, y in painted if canvas.get(x, y) != WHITE)
    if dirty:
        found.append("not white where contents are drawn: %s" % dirty[:12])
    solid = lambda x, y: canvas.get(x, y) != WHITE
    for x1, y1, x2, y2 in area["rows"]:
        if not (solid(x1 - 1, y1) or solid(x1 - 2, y1)) or not (solid(x2 + 1, y2) or solid(x2 + 2, y2)):
            found.append("row %s has no wall beside it" % str([x1, y1, x2, y2]))
    for x1, y1, x2, y2 in area["fans"]:
        sx, sy = sign(x2 - x1), sign(y2 - y1)
        beyond = [(x2 + a * sx, y2 + b * sy) for a in range(3) for b in range(3) if (a or b) and (sx or not a) and (sy or not b)]
        if not any(solid(x, y) for x, y in beyond):
            found.append("line %s has no wall beyond its end" % str([x1, y1, x2, y2]))
    return found
