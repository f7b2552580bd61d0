"""Draws every picture of the laboratory and writes them as 16-colour BMP
files into resources/. The vessels are drawn around the areas that the
laboratory paints behind them (areas.py), and the run fails if a picture
would cover any of those pixels."""

import os
import sys

from areas import SOURCE_DIR, level_pixels, load_areas, paintable, problems
from raster import (BLACK, BLUE, BROWN, CYAN, DKGREEN, GLASS, GREEN, GREY, LIGHT, MAROON, PURPLE, RED,
                    SILVER, STEEL, STRAW, WHITE, Canvas, along, border, capsule, ellipse, fitted_text,
                    in_polygon, rect_pixels, rounded_rect, turn_ccw, write_bmp4)

OUT_DIR = os.path.join(SOURCE_DIR, "resources")

BOXES = [  # resource prefix, label (a "|" marks where a narrow label may break)
    ("NaClBox", "NaCl"),
    ("SugarBox", "Ζάχαρη"),
    ("IodineBox", "Ιώδιο"),
    ("CuSO4Box", "CuSO_4|·5H_2O"),
    ("ChalcBox", "Κιμωλία"),
]
BOTTLES = [  # resource prefix, label, cap colour
    ("WaterBottle", "Νερό", BLUE),
    ("EthanolBottle", "Αιθανόλη", RED),
]


# ---- shared helpers ----

def dilate(pixels, steps=1):
    for _ in range(steps):
        pixels = pixels | {(x + dx, y + dy) for x, y in pixels for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    return pixels


def glass_walls(canvas, inside, thickness=2, keep_open=frozenset()):
    """Glass of the given thickness hugging the inside of a vessel: a steel
    outer edge and a pale glass body, leaving the inside and any opening
    white."""
    body = dilate(inside, thickness)
    glass = body - inside - set(keep_open)
    canvas.paint(glass, GLASS)
    canvas.paint({p for p in glass if any(n not in body for n in dilate({p}))}, STEEL)


def text_block(canvas, ink, w, h, left, top, right, bottom, colour=BLACK):
    """Places a text mask centred in the inclusive box."""
    ox = left + (right - left + 1 - w) // 2
    oy = top + (bottom - top + 1 - h) // 2
    canvas.paint({(x + ox, y + oy) for x, y in ink}, colour)


LINE_GAP = 2


def fit_label_text(text, w, h, largest, vertical=False):
    """The label text as large as fits in w x h: on one line, or broken at
    "|" into two lines when that gives larger letters."""
    if vertical:
        w, h = h, w
    best = None
    for lines in ([text.replace("|", "")], text.split("|")) if "|" in text else ([text],):
        fits = [fitted_text(line, w, (h - LINE_GAP * (len(lines) - 1)) // len(lines), largest) for line in lines]
        if None in fits:
            continue
        size = min(f[3] for f in fits)
        if best is None or size > best[0]:
            best = (size, fits)
    if best is None:
        raise ValueError("label does not fit: " + text)
    fits = best[1]
    tw = max(f[1] for f in fits)
    ink, y = set(), 0
    for part, pw, ph, _ in fits:
        ink |= {(x + (tw - pw) // 2, yy + y) for x, yy in part}
        y += ph + LINE_GAP
    th = y - LINE_GAP
    return (turn_ccw(ink, tw, th) if vertical else (ink, tw, th)) + (best[0],)


# Letter sizes of the labels, one per family, so that the labels of one kind
# of item look alike; only a text too long for it is set smaller.
LABEL_SIZE = 13
TURNED_LABEL_SIZE = 10


def label(canvas, left, top, right, bottom, text, stripe=None, vertical=False, largest=LABEL_SIZE):
    """A grey label with a black edge and black text (turned to read upwards
    when vertical), with an optional coloured stripe along its top."""
    canvas.rect(left, top, right, bottom, SILVER, BLACK)
    if stripe is not None:
        canvas.rect(left, top, right, top + 3, stripe, BLACK)
        top += 3
    ink, w, h, _ = fit_label_text(text, right - left - 3, bottom - top - 3, largest, vertical)
    text_block(canvas, ink, w, h, left + 1, top + 1, right - 1, bottom - 1)


def rim(canvas, pixels):
    """The thickened glass round a mouth, seen from the side; the caller
    leaves out where a stream runs over it."""
    canvas.paint(pixels, GLASS)
    canvas.paint(border(pixels), STEEL)


def solid(canvas, inside, fill, edge=BLACK):
    canvas.solid(canvas.region(inside), fill, edge)


def union(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def polygon(points):
    return lambda x, y: in_polygon(points, x, y)


# ---- test tube ----

def tube_up(area):
    c = Canvas(24, 137)
    painted = paintable(area, c.width, c.height)
    # Inside: columns 6 to 17 between the walls, narrowing into the bottom
    # exactly as the lowest level lines do.
    inside = rect_pixels(6, 5, 17, 128) | painted
    outer = c.region(union(lambda x, y: 2 <= x <= 22 and 5 <= y <= 127, ellipse(12, 126.5, 10.2, 10.2)))
    glass = outer - inside
    c.paint(glass, GLASS)
    c.paint({p for p in glass if p in border(outer) or any(n in inside for n in dilate({p}))}, STEEL)
    solid(c, rounded_rect(0, 0, 24, 5, 2), GLASS, STEEL)
    return c


def tube_down(area):
    c = Canvas(147, 34)
    c.blit(tube_up(area).rotated_ccw(), 5, 5)
    return c


# ---- reagent boxes ----

def box_up(area, text):
    c = Canvas(77, 58)
    painted = paintable(area, c.width, c.height)
    inside = rect_pixels(4, 9, 72, 54) - rect_pixels(4, 53, 6, 54) - rect_pixels(70, 53, 72, 54) | painted
    c.paint(dilate(inside) - inside, BLACK)
    solid(c, rounded_rect(1, 1, 76, 11, 2), PURPLE)
    label(c, 5, 14, 71, 32, text)
    return c


def box_down(area, text):
    c = Canvas(70, 90)
    painted = paintable(area, c.width, c.height)
    # The box lies with its lid to the left and its bottom to the right. The
    # lid's lower end is folded open: the powder leaves at the lower left.
    corner = {(65, 72), (66, 72), (66, 71), (66, 70)}  # rounded, as the lowest lines end
    inside = rect_pixels(15, 4, 66, 72) - corner | level_pixels(area, c.width, c.height)
    opening = {(x, y) for x in range(0, 15) for y in range(58, 90)}
    c.paint(dilate(inside) - inside - opening - painted, BLACK)
    solid(c, rounded_rect(13, 1, 23, 58, 2), PURPLE)
    c.solid(c.region(polygon([(13, 57), (19, 57), (11, 67), (5, 64)])) - painted, PURPLE, BLACK)
    # Long and narrow, or short and wide for a text on two lines: both clear
    # of the powder heap; whichever gives the larger letters.
    shapes = [(25, 4, 42, 49), (23, 4, 48, 45)]
    size = lambda r: fit_label_text(text, r[2] - r[0] - 3, r[3] - r[1] - 3, TURNED_LABEL_SIZE, True)[3]
    label(c, *max(shapes, key=size), text, vertical=True, largest=TURNED_LABEL_SIZE)
    return c


# ---- bottles ----

def bottle_up(area, text, cap):
    c = Canvas(85, 142)
    painted = paintable(area, c.width, c.height)
    shape = union(lambda x, y: 3 <= x <= 82 and 60 <= y <= 139, ellipse(42.5, 62, 39.5, 26),
                  lambda x, y: 32 <= x <= 53 and 22 <= y <= 50)
    inside = c.region(shape) - {(x, y) for x, y in c.region(shape) if y >= 136} | painted
    glass_walls(c, inside)
    solid(c, rounded_rect(28, 3, 57, 24, 3), cap)
    for x in range(31, 56, 3):
        c.line(x, 6, x, 22, BLACK)
    label(c, 5, 62, 79, 86, text, stripe=cap)
    return c


def bottle_down(area, text, cap):
    c = Canvas(154, 100)
    painted = paintable(area, c.width, c.height)

    def body(x, y):
        neck = 15 <= x <= 30 and 55 <= y <= 57
        belly = 31 <= x <= 149 and 32 <= y <= 81 and y - x <= 25 and x + y >= 85
        return neck or belly
    inside = {(x, y) for y in range(c.height) for x in range(c.width) if body(x, y)}
    inside = inside - {(149, 81), (148, 81), (149, 80), (149, 79)} | level_pixels(area, c.width, c.height)
    mouth = rect_pixels(0, 55, 14, 57)
    glass_walls(c, inside, keep_open=mouth | painted)
    rim(c, rect_pixels(12, 51, 14, 60) - painted)
    # Above the liquid there is only room for a narrow label: its stripe in
    # the cap's colour tells water from ethanol.
    c.rect(53, 33, 90, 42, SILVER, BLACK)
    c.rect(53, 33, 57, 42, cap, BLACK)
    return c


# ---- graduated cylinder ----

def cylinder_up(area):
    c = Canvas(44, 105)
    painted = paintable(area, c.width, c.height)
    inside = rect_pixels(18, 10, 25, 100) | painted
    glass_walls(c, inside, keep_open=rect_pixels(0, 0, 43, 9))
    solid(c, polygon([(13, 8), (31, 8), (30, 11), (14, 11)]), GLASS, STEEL)
    solid(c, polygon([(7, 102), (37, 102), (39, 105), (5, 105)]), GLASS, STEEL)
    for ml in range(1, 11):
        y = 101 - 8 * ml
        c.line(29, y, 32 if ml % 5 else 34, y, BLACK)
        c.line(29, y + 4, 30, y + 4, BLACK)
    for text, left, top, bottom in (("10", 35, 17, 25), ("5", 35, 57, 65), ("ml", 32, 0, 9)):
        ink, w, h, _ = fitted_text(text, 12, 9, 9)
        text_block(c, ink, w, h, left, top, 43, bottom)
    return c


def cylinder_down(area):
    c = Canvas(115, 47)
    painted = paintable(area, c.width, c.height)
    inside = rect_pixels(15, 17, 110, 26) | level_pixels(area, c.width, c.height)
    glass_walls(c, inside, keep_open=rect_pixels(0, 17, 14, 26) | painted)
    rim(c, rect_pixels(11, 13, 13, 30) - painted)
    solid(c, polygon([(113, 4), (115, 3), (115, 43), (113, 42)]), GLASS, STEEL)
    for ml in range(1, 11):
        x = 110 - round(9.5 * ml)
        c.line(x, 14, x, 11 if ml % 5 else 9, BLACK)
    return c


# ---- tools ----

def rod():
    c = Canvas(7, 250)
    solid(c, capsule(3.5, 3, 3.5, 247, 2.3), GLASS, STEEL)
    return c


def paper():
    c = Canvas(10, 80)
    c.rect(0, 0, 9, 79, WHITE, BLACK)
    return c


def writing_tool(width, height, tip, end, parts, edge=BLACK):
    """A slanted tool along the axis from its tip to its far end, built of
    (t0, t1, half width at t0, half width at t1, colour) slices."""
    c = Canvas(width, height)
    for t0, t1, w0, w1, colour in parts:
        c.solid(c.region(along(*tip, *end, t0, t1, w0, w1)), colour, edge)
    return c


def pen():
    c = writing_tool(30, 110, (1.5, 109.5), (27.5, 1.5), [
        (0.0, 0.04, 0.6, 1.2, BLUE),
        (0.04, 0.13, 1.2, 3.4, SILVER),
        (0.13, 0.74, 3.4, 3.4, CYAN),
        (0.74, 1.0, 3.8, 3.8, BLUE),
    ])
    c.paint(c.region(along(1.5, 109.5, 27.5, 1.5, 0.15, 0.72, 0.5, 0.5)), BLUE)
    c.paint(c.region(along(4.5, 110.0, 30.5, 2.0, 0.76, 0.98, 0.5, 0.5)), STEEL)
    return c


def marker():
    return writing_tool(40, 120, (5.5, 119.5), (35.5, 2.5), [
        (0.0, 0.05, 1.5, 2.5, BLACK),
        (0.05, 0.12, 3.0, 5.0, GREY),
        (0.12, 1.0, 5.0, 5.0, BLACK),
        (0.2, 0.26, 5.0, 5.0, MAROON),
        (0.7, 0.76, 5.0, 5.0, MAROON),
        (0.9, 1.0, 5.5, 5.5, MAROON),
    ])


# ---- waste bin ----

def bin_frame(c, ox, lid_open):
    body = [(ox + 14, 40), (ox + 86, 40), (ox + 78, 116), (ox + 22, 116)]
    solid(c, polygon(body), GREEN, DKGREEN)
    for k in range(1, 8):
        top = ox + 14 + 72 * k / 8
        bottom = ox + 22 + 56 * k / 8
        c.line(round(top), 44, round(bottom), 112, DKGREEN)
    solid(c, rounded_rect(ox + 10, 36, ox + 90, 44, 3), GREEN, DKGREEN)
    if lid_open:
        solid(c, ellipse(ox + 50, 38, 36, 4), BLACK, DKGREEN)
        lid_top = 6
    else:
        lid_top = 22
    solid(c, polygon([(ox + 12, lid_top + 14), (ox + 18, lid_top + 4), (ox + 82, lid_top + 4),
                      (ox + 88, lid_top + 14)]), GREEN, DKGREEN)
    solid(c, rounded_rect(ox + 40, lid_top - 2, ox + 60, lid_top + 5, 2), DKGREEN, DKGREEN)


def wastebox():
    c = Canvas(200, 120)
    bin_frame(c, 0, False)
    bin_frame(c, 100, True)
    return c


# ---- button glyphs and menu pictures ----

def fill_inside(c, shape, level, colour):
    """Fills the part of a drawn outline's inside that satisfies level."""
    pixels = c.region(shape)
    c.paint({p for p in pixels - border(pixels) if level(p[0] + 0.5, p[1] + 0.5)}, colour)


def small_tube(c, left, right, top, bottom, liquid_top, liquid):
    """A small test tube (the continuous outline from left to right, top to
    the bottom of its round end) with a rim and a coloured liquid."""
    radius = (right - left) / 2
    centre = (left + right) / 2
    shape = union(lambda x, y: left <= x <= right and top <= y <= bottom - radius,
                  ellipse(centre, bottom - radius, radius, radius))
    solid(c, shape, WHITE, STEEL)
    fill_inside(c, shape, lambda x, y: y >= liquid_top, liquid)
    solid(c, rounded_rect(left - 1, top - 2, right + 1, top + 1, 0.5), GLASS, STEEL)


def glyph_clean():
    c = Canvas(34, 34)
    solid(c, capsule(30, 3, 14, 19, 1.6), BROWN)
    bristles = [(9, 15), (18, 24), (12, 32), (2, 31), (2, 22)]
    solid(c, polygon(bristles), STRAW, BROWN)
    for k in range(4):
        c.line(12 - k, 22 + k, 4 + k, 30 - k // 2, BROWN)
    solid(c, polygon([(8, 14), (13, 12), (20, 19), (18, 24)]), RED)
    return c


def glyph_substances():
    c = Canvas(32, 32)
    flask = [(7, 2), (14, 2), (14, 11), (21, 28), (21, 30), (1, 30), (1, 28), (7, 11)]
    solid(c, polygon(flask), WHITE, STEEL)
    fill_inside(c, polygon(flask), lambda x, y: y >= 21, BLUE)
    small_tube(c, 23, 30, 3, 29.5, 15, RED)
    return c


def glyph_files():
    # A folder with a written page in it: open and save the bench.
    c = Canvas(32, 32)
    solid(c, polygon([(2, 5), (11, 5), (14, 8), (29, 8), (29, 28), (2, 28)]), BROWN)
    solid(c, lambda x, y: 7 <= x <= 24 and 2 <= y <= 20, WHITE)
    for y in (6, 9, 12, 15):
        c.line(10, y, 21, y, BLUE)
    solid(c, polygon([(2, 13), (30, 13), (29, 28), (2, 28)]), STRAW, BROWN)
    return c


def glyph_notebook():
    # A ring-bound notebook with written lines and a rising graph: what happened on the bench.
    c = Canvas(32, 32)
    solid(c, lambda x, y: 6 <= x <= 28 and 2 <= y <= 29, WHITE, STEEL)
    for y in (6, 9, 12):
        c.line(11, y, 25, y, BLUE)
    c.line(10, 26, 26, 26, BLACK)
    c.line(10, 15, 10, 26, BLACK)
    for (x0, y0), (x1, y1) in zip([(11, 24), (15, 22), (19, 19), (23, 17)], [(15, 22), (19, 19), (23, 17), (26, 16)]):
        c.line(x0, y0, x1, y1, RED)
    for y in (5, 11, 17, 23):
        solid(c, rounded_rect(3, y - 1, 8, y + 1, 1), SILVER, BLACK)
    return c


def menu_tube():
    c = Canvas(16, 16)
    small_tube(c, 5, 11, 1, 15, 8, CYAN)
    return c


def menu_cylinder():
    c = Canvas(16, 16)
    solid(c, lambda x, y: 5 <= x <= 10 and 1 <= y <= 14, WHITE, STEEL)
    for y in (4, 7, 10):
        c.line(8, y, 9, y, BLACK)
    solid(c, lambda x, y: 2 <= x <= 13 and 13 <= y <= 15, GLASS, STEEL)
    solid(c, lambda x, y: 4 <= x <= 11 and 0 <= y <= 2, GLASS, STEEL)
    return c


def menu_rod():
    c = Canvas(16, 16)
    solid(c, capsule(3.5, 13, 13, 2.5, 1.6), GLASS, STEEL)
    return c


def menu_bottle(cap):
    c = Canvas(16, 16)
    solid(c, union(rounded_rect(2, 6, 14, 16, 2), lambda x, y: 6 <= x <= 10 and 3 <= y <= 7), WHITE, STEEL)
    solid(c, rounded_rect(5, 0, 11, 4, 1), cap, BLACK)
    c.rect(3, 9, 12, 12, SILVER, SILVER)
    return c


def menu_box(short, powder):
    c = Canvas(16, 16)
    c.rect(1, 2, 14, 15, WHITE, BLACK)
    c.rect(0, 1, 15, 4, PURPLE, BLACK)
    ink, w, h, _ = fitted_text(short, 12, 7, 9, bold=False)
    c.rect(2, 6, 13, 12, SILVER, SILVER)
    text_block(c, ink, w, h, 2, 6, 13, 12)
    c.rect(2, 13, 13, 14, powder)
    return c


# ---- all of them ----

def all_pictures(areas):
    by_name = {name: area for area in areas for name in area["pictures"]}
    pics = {
        "Tube_Up": tube_up(by_name["Tube_Up"]),
        "Tube_Down": tube_down(by_name["Tube_Up"]),
        "Cylinder10ml_Up": cylinder_up(by_name["Cylinder10ml_Up"]),
        "Cylinder10ml_Down": cylinder_down(by_name["Cylinder10ml_Down"]),
        "ROD": rod(),
        "PAPER": paper(),
        "PEN": pen(),
        "MARKER": marker(),
        "WASTEBOX2": wastebox(),
        "Glyph_Clean": glyph_clean(),
        "Glyph_Substances": glyph_substances(),
        "Glyph_Files": glyph_files(),
        "Glyph_Notebook": glyph_notebook(),
        "Menu_Tube": menu_tube(),
        "Menu_Cylinder10ml": menu_cylinder(),
        "Menu_Rod": menu_rod(),
        "Menu_Water": menu_bottle(BLUE),
        "Menu_Ethanol": menu_bottle(RED),
    }
    for prefix, text in BOXES:
        pics[prefix + "_Up"] = box_up(by_name[prefix + "_Up"], text)
        pics[prefix + "_Down"] = box_down(by_name[prefix + "_Down"], text)
    for prefix, text, cap in BOTTLES:
        pics[prefix + "_Up"] = bottle_up(by_name[prefix + "_Up"], text, cap)
        pics[prefix + "_Down"] = bottle_down(by_name[prefix + "_Down"], text, cap)
    for name, short, powder in (("NaCl", "Na", LIGHT), ("Sugar", "Ζ", LIGHT), ("Iodine", "I", PURPLE),
                                ("CuSO4", "Cu", BLUE), ("Chalc", "K", LIGHT)):
        pics["Menu_" + name] = menu_box(short, powder)
    return pics, by_name


def main():
    areas = load_areas()
    pics, by_name = all_pictures(areas)
    failed = False
    for name, canvas in sorted(pics.items()):
        if name in by_name:
            for problem in problems(by_name[name], canvas):
                print("%s: %s" % (name, problem))
                failed = True
        if name != "PAPER" and canvas.get(0, canvas.height - 1) != WHITE:
            print("%s: lower-left pixel is not white" % name)
            failed = True
    if failed and "--force" not in sys.argv:
        sys.exit(1)
    for name, canvas in sorted(pics.items()):
        write_bmp4(os.path.join(OUT_DIR, name + ".bmp"), canvas)
    print("wrote %d pictures" % len(pics))


if __name__ == "__main__":
    main()
