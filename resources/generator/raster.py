"""Palette-indexed canvas, shape helpers and the 16-colour BMP writer shared
by every picture of the laboratory."""

import math
import re
import struct

from PIL import Image, ImageDraw, ImageFont

# One palette for every picture, by index. White is the transparent colour.
(BLACK, WHITE, GREY, SILVER, LIGHT, STEEL, GLASS, BLUE, CYAN, RED, MAROON, PURPLE,
 GREEN, DKGREEN, BROWN, STRAW) = range(16)
PALETTE = [
    (0, 0, 0),        # BLACK
    (255, 255, 255),  # WHITE
    (128, 128, 128),  # GREY
    (192, 192, 192),  # SILVER: labels
    (228, 228, 228),  # LIGHT
    (60, 100, 135),   # STEEL: edges of glass
    (185, 222, 240),  # GLASS
    (20, 70, 210),    # BLUE
    (0, 185, 235),    # CYAN
    (215, 35, 35),    # RED
    (128, 16, 24),    # MAROON
    (125, 45, 155),   # PURPLE: box lids
    (60, 165, 75),    # GREEN
    (25, 95, 45),     # DKGREEN
    (150, 95, 45),    # BROWN
    (232, 198, 92),   # STRAW
]

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONT_SANS = FONT_DIR + "DejaVuSans.ttf"
FONT_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"


class Canvas:
    def __init__(self, width, height, fill=WHITE):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def get(self, x, y):
        return self.px[y][x] if self.inside(x, y) else WHITE

    def set(self, x, y, colour):
        if self.inside(x, y):
            self.px[y][x] = colour

    def paint(self, pixels, colour):
        for x, y in pixels:
            self.set(x, y, colour)

    # -- regions: sets of pixels, chosen by their centres --

    def region(self, inside):
        """Pixels whose centre (x + 0.5, y + 0.5) satisfies inside(x, y)."""
        return {(x, y) for y in range(self.height) for x in range(self.width) if inside(x + 0.5, y + 0.5)}

    def solid(self, pixels, fill, edge=None):
        """Fills a set of pixels and draws its border pixels in edge."""
        self.paint(pixels, fill)
        if edge is not None:
            self.paint(border(pixels), edge)

    def line(self, x0, y0, x1, y1, colour):
        self.paint(bresenham(x0, y0, x1, y1), colour)

    def rect(self, left, top, right, bottom, fill, edge=None):
        """Inclusive corners."""
        self.solid(rect_pixels(left, top, right, bottom), fill, edge)

    def blit(self, other, dx, dy, skip=WHITE):
        for y in range(other.height):
            for x in range(other.width):
                c = other.px[y][x]
                if c != skip:
                    self.set(x + dx, y + dy, c)

    def rotated_ccw(self):
        """Quarter turn counter-clockwise: the top edge becomes the left edge."""
        out = Canvas(self.height, self.width)
        for y in range(self.height):
            for x in range(self.width):
                out.px[self.width - 1 - x][y] = self.px[y][x]
        return out

    def to_image(self):
        img = Image.new("RGB", (self.width, self.height))
        img.putdata([PALETTE[c] for row in self.px for c in row])
        return img


def rect_pixels(left, top, right, bottom):
    return {(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)}


def border(pixels):
    """Pixels of the set with a 4-neighbour outside it."""
    return {(x, y) for (x, y) in pixels
            if any(n not in pixels for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))}


def bresenham(x0, y0, x1, y1):
    """Every pixel from (x0, y0) to (x1, y1), both ends included."""
    points = []
    dx, sx = abs(x1 - x0), (1 if x0 < x1 else -1)
    dy, sy = -abs(y1 - y0), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        points.append((x0, y0))
        if x0 == x1 and y0 == y1:
            return points
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def in_polygon(points, x, y):
    """Even-odd rule."""
    inside = False
    n = len(points)
    for i in range(n):
        (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
        if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
            inside = not inside
    return inside


def capsule(ax, ay, bx, by, radius):
    """Inside test of a rod from (ax, ay) to (bx, by) with round ends."""
    vx, vy = bx - ax, by - ay
    length2 = vx * vx + vy * vy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / length2))
        return math.hypot(x - ax - t * vx, y - ay - t * vy) <= radius
    return inside


def along(ax, ay, bx, by, t0, t1, half_width, half_width_end=None):
    """Inside test of a slice of the axis from (ax, ay) to (bx, by), between
    fractions t0 and t1 of its length, tapering from half_width to
    half_width_end."""
    vx, vy = bx - ax, by - ay
    length = math.hypot(vx, vy)
    ux, uy = vx / length, vy / length
    end = half_width if half_width_end is None else half_width_end

    def inside(x, y):
        t = ((x - ax) * ux + (y - ay) * uy) / length
        if not t0 <= t <= t1:
            return False
        w = half_width + (end - half_width) * (t - t0) / (t1 - t0)
        return abs(-(x - ax) * uy + (y - ay) * ux) <= w
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rounded_rect(left, top, right, bottom, radius):
    """Inside test in continuous coordinates (pixel edges), right and bottom
    being the outer edges."""
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return math.hypot(x - cx, y - cy) <= radius
    return inside


# -- text --

def text_mask(text, size, bold=True):
    """The text rendered in DejaVu at size pixels with hinted monochrome
    glyphs, as a set of pixels with its top left ink pixel at (0, 0);
    returns (pixels, w, h). "_" before digits makes them a subscript."""
    path = FONT_BOLD if bold else FONT_SANS
    font = ImageFont.truetype(path, size)
    small = ImageFont.truetype(path, max(6, round(size * 0.75)))
    img = Image.new("L", (size * (len(text) + 4), size * 4), 0)
    draw = ImageDraw.Draw(img)
    draw.fontmode = "1"
    x, baseline = size, size * 2
    for run in re.split(r"(_[0-9]+)", text):
        sub = run.startswith("_")
        face, run = (small, run[1:]) if sub else (font, run)
        if run:
            draw.text((x, baseline + (round(size * 0.3) if sub else 0)), run, font=face, fill=255, anchor="ls")
            x += round(face.getlength(run))
    w, h = img.size
    data = img.load()
    ink = {(x, y) for y in range(h) for x in range(w) if data[x, y] >= 128}
    if not ink:
        return set(), 0, 0
    x0 = min(x for x, _ in ink)
    y0 = min(y for _, y in ink)
    ink = {(x - x0, y - y0) for x, y in ink}
    return ink, max(x for x, _ in ink) + 1, max(y for _, y in ink) + 1


def fitted_text(text, max_w, max_h, largest, bold=True):
    """The largest rendering of text (at most largest pixels) that fits:
    (pixels, w, h, size), or None."""
    for size in range(largest, 5, -1):
        for weight in (bold, False):
            ink, w, h = text_mask(text, size, weight)
            if w <= max_w and h <= max_h:
                return ink, w, h, size
    return None


def turn_ccw(ink, w, h):
    """The text mask turned to read from bottom to top."""
    return {(y, w - 1 - x) for x, y in ink}, h, w


def write_bmp4(path, canvas):
    """Uncompressed 4-bit Windows BMP, bottom-up, 16-entry palette."""
    row_bytes = ((canvas.width + 1) // 2 + 3) // 4 * 4
    pixel_bytes = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = canvas.px[y] + [0]
        packed = bytearray((row[x] << 4) | row[x + 1] for x in range(0, canvas.width, 2))
        pixel_bytes += packed + bytes(row_bytes - len(packed))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixel_bytes), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 4, 0,
                       len(pixel_bytes), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixel_bytes)


def read_bmp4(path):
    """Reads back a file written by write_bmp4 into a Canvas."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    _, width, height, _, bpp = struct.unpack_from("<IiiHH", data, 14)
    assert bpp == 4 and height > 0
    canvas = Canvas(width, height)
    row_bytes = ((width + 1) // 2 + 3) // 4 * 4
    for row in range(height):
        base = offset + row * row_bytes
        for x in range(width):
            byte = data[base + x // 2]
            canvas.px[height - 1 - row][x] = (byte >> 4) if x % 2 == 0 else (byte & 15)
    return canvas
