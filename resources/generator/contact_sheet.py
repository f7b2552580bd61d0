"""Puts every picture of resources/ on one PNG, at 1:1 and at 4x, followed
by composites of each vessel over everything its contents drawing can paint
(in orange), to see that the contents sit inside the glass.

usage: contact_sheet.py [out.png]   (default /tmp/orventila_contact_sheet.png)"""

import glob
import os
import sys

from PIL import Image, ImageDraw

from areas import SOURCE_DIR, load_areas, paintable
from raster import WHITE, read_bmp4

ZOOM = 4
GAP = 8
CONTENTS = (255, 150, 40)


def composite(canvas, pixels):
    img = canvas.to_image()
    for x, y in pixels:
        if canvas.get(x, y) == WHITE:
            img.putpixel((x, y), CONTENTS)
    return img


def tiles():
    pictures = {}
    for path in sorted(glob.glob(os.path.join(SOURCE_DIR, "resources", "*.bmp"))):
        pictures[os.path.basename(path)[:-4]] = read_bmp4(path)
    out = [(name, canvas.to_image()) for name, canvas in pictures.items()]
    for area in load_areas():
        name = area["pictures"][0]
        canvas = pictures[name]
        out.append(("+" + name, composite(canvas, paintable(area, canvas.width, canvas.height))))
    return out


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "/tmp/orventila_contact_sheet.png"
    items = tiles()
    rows, row, width = [], [], 0
    for name, img in items:
        w = img.width * (ZOOM + 1) + 3 * GAP
        if row and width + w > 1400:
            rows.append(row)
            row, width = [], 0
        row.append((name, img))
        width += w
    rows.append(row)
    sheet_w = max(sum(i.width * (ZOOM + 1) + 3 * GAP for _, i in r) for r in rows)
    sheet_h = sum(max(i.height * ZOOM for _, i in r) + 14 + 2 * GAP for r in rows)
    sheet = Image.new("RGB", (sheet_w, sheet_h), (255, 255, 255))
    draw = ImageDraw.Draw(sheet)
    y = 0
    for r in rows:
        x = 0
        for name, img in r:
            draw.text((x + GAP, y + 2), name, fill=(0, 0, 160))
            sheet.paste(img, (x + GAP, y + 14 + GAP))
            big = img.resize((img.width * ZOOM, img.height * ZOOM), Image.NEAREST)
            bx = x + 2 * GAP + img.width
            sheet.paste(big, (bx, y + 14 + GAP))
            draw.rectangle([bx - 1, y + 13 + GAP, bx + big.width, y + 14 + GAP + big.height], outline=(220, 220, 220))
            x += img.width * (ZOOM + 1) + 3 * GAP
        y += max(i.height * ZOOM for _, i in r) + 14 + 2 * GAP
    sheet.save(target)
    print(target)


if __name__ == "__main__":
    main()
