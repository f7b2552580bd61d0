"""Draws the program's icon, a conical flask of blue solution beside a test
tube, in the palette and hard-edged style of the pictures: PNG files at the
sizes desktops ask for and one SVG, all from the same shapes, written into
resources/icon/. The smallest sizes show the flask alone."""

import os

from PIL import Image

from areas import SOURCE_DIR
from raster import BLUE, CYAN, GLASS, PALETTE, RED, STEEL, WHITE, Canvas, ellipse, in_polygon, rounded_rect

OUT_DIR = os.path.join(SOURCE_DIR, "resources", "icon")
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
SMALLEST_WITH_TUBE = 32
SVG_SIZE = 256

# Shapes in units of the icon's side, (0, 0) top left. Each is
# (kind, numbers, fill, liquid level or None, liquid colour).
FLASK = [(0.30, 0.10), (0.46, 0.10), (0.46, 0.38), (0.68, 0.84), (0.68, 0.92),
         (0.04, 0.92), (0.04, 0.84), (0.30, 0.38)]
TUBE = (0.73, 0.20, 0.96, 0.93)  # left, top, right, bottom of its round end


def scaled(points, scale, dx=0.0):
    return [((x + dx) * scale, y * scale) for x, y in points]


def composition(with_tube):
    """The shapes back to front; the flask alone is moved to the middle."""
    dx = 0.0 if with_tube else 0.14
    shapes = [
        ("polygon", [(x + dx, y) for x, y in FLASK], WHITE, 0.62, BLUE),
        ("rim", (0.27 + dx, 0.05, 0.49 + dx, 0.11), GLASS, None, None),
    ]
    if with_tube:
        left, top, right, bottom = TUBE
        shapes += [
            ("tube", TUBE, WHITE, 0.58, RED),
            ("rim", (left - 0.02, top - 0.04, right + 0.02, top + 0.01), GLASS, None, None),
        ]
    return shapes


# ---- raster ----

def inside_test(kind, numbers, size):
    if kind == "polygon":
        points = scaled(numbers, size)
        return lambda x, y: in_polygon(points, x, y)
    left, top, right, bottom = (v * size for v in numbers)
    if kind == "rim":
        return rounded_rect(left, top, right, bottom, max(0.5, size / 64))
    radius = (right - left) / 2
    round_end = ellipse((left + right) / 2, bottom - radius, radius, radius)
    return lambda x, y: (left <= x <= right and top <= y <= bottom - radius) or round_end(x, y)


def erode(pixels, steps):
    for _ in range(steps):
        pixels = {(x, y) for x, y in pixels
                  if all(n in pixels for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))}
    return pixels


def edge_width(size):
    """One pixel at the pictures' 32-pixel glyphs, growing with the size."""
    return max(1, size // 32)


def raster_icon(size):
    c = Canvas(size, size)
    drawn = set()
    edge = edge_width(size)
    for kind, numbers, fill, level, liquid in composition(size >= SMALLEST_WITH_TUBE):
        pixels = c.region(inside_test(kind, numbers, size))
        inner = erode(pixels, edge)
        c.paint(pixels, STEEL)
        c.paint(inner, fill)
        if level is not None:
            c.paint({(x, y) for x, y in inner if y + 0.5 >= level * size}, liquid)
            # A paler band just under the surface, where the light comes through.
            band = max(1, size // 24)
            c.paint({(x, y) for x, y in inner if level * size <= y + 0.5 < level * size + band}, CYAN)
        drawn |= pixels
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    img.putdata([PALETTE[c.px[y][x]] + (255,) if (x, y) in drawn else (0, 0, 0, 0)
                 for y in range(size) for x in range(size)])
    return img


# ---- SVG ----

def hex_colour(index):
    return "#%02x%02x%02x" % PALETTE[index]


def svg_path(kind, numbers, size):
    if kind == "polygon":
        return "M " + " L ".join("%g %g" % p for p in scaled(numbers, size)) + " Z"
    left, top, right, bottom = (round(v * size, 3) for v in numbers)
    if kind == "rim":
        r = size / 64
        return ("M %g %g H %g A %g %g 0 0 1 %g %g V %g A %g %g 0 0 1 %g %g H %g A %g %g 0 0 1 %g %g V %g "
                "A %g %g 0 0 1 %g %g Z" % (left + r, top, right - r, r, r, right, top + r, bottom - r, r, r,
                                           right - r, bottom, left + r, r, r, left, bottom - r, top + r, r, r,
                                           left + r, top))
    radius = (right - left) / 2
    return "M %g %g V %g A %g %g 0 0 0 %g %g V %g Z" % (left, top, bottom - radius, radius, radius, right,
                                                          bottom - radius, top)


def svg_icon():
    size = SVG_SIZE
    edge = edge_width(size)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (size, size, size, size)]
    for number, (kind, numbers, fill, level, liquid) in enumerate(composition(True)):
        d = svg_path(kind, numbers, size)
        out.append('  <path d="%s" fill="%s"/>' % (d, hex_colour(fill)))
        if level is not None:
            clip = "inside%d" % number
            top = level * size
            out.append('  <clipPath id="%s"><path d="%s"/></clipPath>' % (clip, d))
            out.append('  <rect x="0" y="%g" width="%d" height="%g" fill="%s" clip-path="url(#%s)"/>'
                       % (top, size, size - top, hex_colour(liquid), clip))
            out.append('  <rect x="0" y="%g" width="%d" height="%d" fill="%s" clip-path="url(#%s)"/>'
                       % (top, size, max(1, size // 24), hex_colour(CYAN), clip))
        # The outline lies inside the shape, as in the raster icons.
        out.append('  <path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linejoin="round" '
                   'clip-path="url(#edge%d)"/>' % (d, hex_colour(STEEL), 2 * edge, number))
        out.append('  <clipPath id="edge%d"><path d="%s"/></clipPath>' % (number, d))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    for size in SIZES:
        raster_icon(size).save(os.path.join(OUT_DIR, "orventila_%d.png" % size), optimize=True)
    with open(os.path.join(OUT_DIR, "orventila.svg"), "w") as f:
        f.write(svg_icon())
    print("wrote %d icons and orventila.svg" % len(SIZES))


if __name__ == "__main__":
    main()
