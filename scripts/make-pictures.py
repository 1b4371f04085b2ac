#!/usr/bin/env python3
"""Draws the program's picture set from resources/pictures.tsv into a bundle folder.

Usage: scripts/make-pictures.py <pictures.tsv> <output folder> [<bundle folder>]

With a bundle folder, the output folder becomes a whole bundle: every other file of the bundle
folder is linked into it (a picture of the table must not also be a file there).

Each row of the table is one picture (or a family, see below):

    name  width  height  shape  fill  ink  glyph  on  [scales]

- name: the name the code asks for ("btn_title.png", "bg_menuitem", "main_bg@2x"). A part in
  braces makes a family: {0-99} counts (zero-padded when written so, {000-006}), {a,b,c} lists.
  The file written is <stem>@2x<ext> (PNG bytes whatever the extension; the reader tells them
  apart by their first bytes); a stem that already ends in @2x is kept as it is.
- width, height: points, as the code places the picture.
- shape: rect, round (the one corner radius), pill, circle, icon (glyph only), icon-left (a
  smaller glyph at the left end, leaving the rest for a title drawn over it), bubble-left,
  bubble-right (a rounded box with a tail), loading (a picture still coming from the web),
  avatar (a round default face), badge (a pill with a short text), frame (an outline), list
  (a rounded box of rows: the text's parts split at "|", one a row, left-aligned, with rules),
  gift-panel (the gift picker's background: below its pages a rule, the coins' and the score's
  marks before their numbers, the recharge button, and the person and count fields with their
  captions, where the picker lays its transparent buttons and white titles).
- fill, ink: a palette name below or #rrggbb; "clear" for nothing. ink colours the glyph or text.
- glyph: fa:<icon> (Fork Awesome), t:<text> ({n} is the family's number, {digits} the name's
  digits), or "-".
- on: the colour the picture sits on. A glyph or text must read on its fill (or on `on` where the
  fill is clear), and a clear picture must show on `on`: the script refuses a table that breaks
  either (contrast below 3:1).
- scales: the scales to write, "2" by default ("1,2" also writes <stem><ext> at scale 1).

Pictures are drawn in parallel; the set takes about a second.
"""
import itertools
import multiprocessing
import os
import re
import sys

import cairo

PALETTE = {
    "primary": "#3D82C9", "deep": "#2B66A3", "red": "#E2475A", "gold": "#F2A516", "amber": "#B8650A", "blue": "#2F7FD8",
    "green": "#2E9E5E", "purple": "#7B5CC9", "ink": "#333333", "grey": "#8A8A8F",
    "line": "#DDDDE1", "paper": "#F3F3F6", "white": "#FFFFFF", "dark": "#212B39",
    "night": "#171F2B", "black": "#000000", "mist": "#E8E8EE", "rose": "#FBE3E6",
}
RADIUS = 6.0
ICON_FONT = "ForkAwesome"
TEXT_FONT = "WenQuanYi Micro Hei"
CSS_FILES = ["/usr/share/fonts-fork-awesome/css/fork-awesome.css"]
LEVEL_TIERS = ["#8A8A8F", "#2E9E5E", "#2F7FD8", "#7B5CC9", "#E2475A", "#B8650A"]


def glyph_table():
    table = {}
    for css in CSS_FILES:
        if not os.path.exists(css):
            continue
        text = open(css, encoding="utf-8").read()
        for names, code in re.findall(r'((?:\.fa-[a-z0-9-]+:before,?\s*)+)\{\s*content:\s*"\\([0-9a-f]+)"', text):
            for name in re.findall(r"\.fa-([a-z0-9-]+):before", names):
                table[name] = chr(int(code, 16))
    return table


def colour(value, family_number=0):
    if value in ("clear", "-", ""):
        return None
    if value == "level":
        value = LEVEL_TIERS[min(family_number // 17, len(LEVEL_TIERS) - 1)]
    value = PALETTE.get(value, value)
    if not re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
        raise ValueError("unknown colour " + value)
    return tuple(int(value[i:i + 2], 16) / 255 for i in (1, 3, 5))


def luminance(rgb):
    def lin(c):
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def expand(name):
    """The names of a family, each with its number (0 for a single picture)."""
    parts = re.split(r"(\{[^}]*\})", name)
    choices = []
    for part in parts:
        if part.startswith("{") and part.endswith("}"):
            body = part[1:-1]
            m = re.fullmatch(r"(\d+)-(\d+)", body)
            if m:
                width = len(m.group(1)) if m.group(1).startswith("0") and len(m.group(1)) > 1 else 0
                choices.append([(str(i).zfill(width), i) for i in range(int(m.group(1)), int(m.group(2)) + 1)])
            else:
                choices.append([(item, index) for index, item in enumerate(body.split(","))])
        else:
            choices.append([(part, None)])
    for combo in itertools.product(*choices):
        numbers = [n for _, n in combo if n is not None]
        yield "".join(text for text, _ in combo), (numbers[0] if numbers else 0)


def output_names(name, scales):
    base, ext = os.path.splitext(name)
    if not ext:
        ext = ".png"
    if base.endswith("@2x"):
        return [(base + ext, 2)]
    out = []
    for s in scales:
        out.append((base + ("@2x" if s == 2 else "") + ext, s))
    return out


def rounded(cr, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -1.5708, 0)
    cr.arc(x + w - r, y + h - r, r, 0, 1.5708)
    cr.arc(x + r, y + h - r, r, 1.5708, 3.14159)
    cr.arc(x + r, y + r, r, 3.14159, 4.71239)
    cr.close_path()


def bubble(cr, w, h, left):
    tail = 6.0
    x = tail if left else 0
    rounded(cr, x, 0, w - tail, h, RADIUS * 1.5)
    ty = min(14.0, h / 2)
    # The tail winds the way the box does: winding against it would cut a gap where they overlap.
    if left:
        cr.move_to(tail + 1, ty + 5)
        cr.line_to(0, ty)
        cr.line_to(tail + 1, ty - 5)
    else:
        cr.move_to(w - tail - 1, ty - 5)
        cr.line_to(w, ty)
        cr.line_to(w - tail - 1, ty + 5)
    cr.close_path()


def shape_path(cr, shape, w, h):
    if shape in ("rect", "icon", "icon-left", "gift-panel"):
        cr.rectangle(0, 0, w, h)
    elif shape in ("round", "loading", "frame", "list"):
        rounded(cr, 0, 0, w, h, RADIUS)
    elif shape in ("pill", "badge"):
        rounded(cr, 0, 0, w, h, h / 2)
    elif shape in ("circle", "avatar"):
        cr.arc(w / 2, h / 2, min(w, h) / 2, 0, 6.28319)
    elif shape == "bubble-left":
        bubble(cr, w, h, True)
    elif shape == "bubble-right":
        bubble(cr, w, h, False)
    else:
        raise ValueError("unknown shape " + shape)


def draw_text(cr, text, font, rgb, w, h, size, left=None):
    """Centred, or with its ink starting at `left`."""
    cr.select_font_face(font, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if font == TEXT_FONT else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    if ext.width > w * 0.9 and ext.width > 0:
        size *= w * 0.9 / ext.width
        cr.set_font_size(size)
        ext = cr.text_extents(text)
    cr.set_source_rgb(*rgb)
    x = (w - ext.width) / 2 if left is None else left
    cr.move_to(x - ext.x_bearing, (h - ext.height) / 2 - ext.y_bearing)
    cr.show_text(text)


def draw_rows(cr, rows, rgb, w, h):
    step = h / len(rows)
    cr.select_font_face(TEXT_FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(min(step * 0.4, 17))
    for i, text in enumerate(rows):
        if i > 0:
            cr.set_source_rgb(*colour("line"))
            cr.rectangle(12, i * step, w - 24, 1)
            cr.fill()
        ext = cr.text_extents(text)
        cr.set_source_rgb(*rgb)
        cr.move_to(16 - ext.x_bearing, i * step + (step - ext.height) / 2 - ext.y_bearing)
        cr.show_text(text)


def draw_gift_panel(cr, glyphs, ink):
    """The gift picker's lower part, at the places the picker gives its labels and buttons."""
    cr.set_source_rgb(*colour("dark"))
    cr.rectangle(0, 308, 320, 0.5)
    cr.fill()
    for x, icon, tint in ((28, "database", "gold"), (152, "star", "gold")):
        cr.save()
        cr.translate(x, 321)
        draw_text(cr, glyphs[icon], ICON_FONT, colour(tint), 16, 16, 13)
        cr.restore()
    rounded(cr, 260, 316, 40, 28, 5)
    cr.set_source_rgb(*colour("gold"))
    cr.fill()
    cr.save()
    cr.translate(260, 316)
    draw_text(cr, "充值", TEXT_FONT, colour("night"), 40, 28, 12)
    cr.restore()
    for x, caption in ((50, "送给"), (200, "数量")):
        cr.save()
        cr.translate(x - 44, 360)
        draw_text(cr, caption, TEXT_FONT, ink, 40, 30, 12)
        cr.restore()
        rounded(cr, x + 0.5, 360.5, 99, 29, 5)
        cr.set_source_rgb(*colour("dark"))
        cr.fill_preserve()
        cr.set_source_rgb(*colour("grey"))
        cr.set_line_width(1)
        cr.stroke()
        cr.save()
        cr.translate(x + 82, 367)
        draw_text(cr, glyphs["caret-down"], ICON_FONT, colour("grey"), 14, 16, 12)
        cr.restore()


def draw(job):
    row, name, number, path, scale, glyphs = job
    w, h = float(row["width"]), float(row["height"])
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, max(1, round(w * scale)), max(1, round(h * scale)))
    cr = cairo.Context(surface)
    cr.scale(scale, scale)
    shape = row["shape"]
    fill, ink = colour(row["fill"], number), colour(row["ink"], number)
    if fill:
        shape_path(cr, shape, w, h)
        cr.set_source_rgb(*fill)
        cr.fill()
    if shape in ("loading", "frame", "avatar") and ink:
        cr.save()
        cr.translate(0.5, 0.5)
        if shape == "avatar":
            cr.arc((w - 1) / 2, (h - 1) / 2, min(w, h) / 2 - 0.5, 0, 6.28319)
        else:
            rounded(cr, 0, 0, w - 1, h - 1, RADIUS)
        if shape == "loading":
            cr.set_dash([3.0, 2.0])
        cr.set_source_rgba(*ink, 0.6)
        cr.set_line_width(1)
        cr.stroke()
        cr.restore()
    glyph = row["glyph"]
    side = min(w, h)
    if shape == "gift-panel":
        draw_gift_panel(cr, glyphs, ink)
    elif shape == "list":
        draw_rows(cr, glyph[2:].split("|"), ink, w, h)
    elif glyph.startswith("fa:") and shape == "icon-left":
        draw_text(cr, glyphs[glyph[3:]], ICON_FONT, ink, w, h, h * 0.45, left=2)
    elif glyph.startswith("fa:"):
        icon = glyphs[glyph[3:]]
        factor = 0.45 if shape in ("loading",) else 0.6 if shape in ("avatar", "circle") else 0.8 if shape == "icon" else 0.55
        draw_text(cr, icon, ICON_FONT, ink, w, h, side * factor)
    elif glyph.startswith("t:"):
        digits = "".join(re.findall(r"\d", re.sub(r"@2x", "", name)))
        text = glyph[2:].replace("{n}", str(number)).replace("{digits}", digits)
        draw_text(cr, text, TEXT_FONT, ink, w, h, min(h * 0.62, 15))
    surface.write_to_png(path)
    return path


def read_table(path):
    rows = []
    columns = ["name", "width", "height", "shape", "fill", "ink", "glyph", "on", "scales"]
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) < 8:
            raise ValueError("%s:%d: %d columns, 8 wanted" % (path, number, len(cells)))
        row = dict(zip(columns, cells))
        row.setdefault("scales", "2")
        row["line"] = number
        rows.append(row)
    return rows


def check(row, glyphs):
    """A reason the row cannot be drawn readably, or None."""
    fill, ink, on = colour(row["fill"]), colour(row["ink"]), colour(row["on"])
    if row["glyph"].startswith("fa:") and row["glyph"][3:] not in glyphs:
        return "no icon " + row["glyph"]
    if row["glyph"] != "-" and ink:
        under = fill or on
        if under and row["fill"] != "level" and contrast(ink, under) < 3:
            return "its %s reads %.2f:1 on %s" % (row["glyph"], contrast(ink, under), row["fill"] if fill else row["on"])
    if not fill and ink and on and contrast(ink, on) < 3:
        return "a clear picture in %s on %s" % (row["ink"], row["on"])
    return None


def link_bundle(bundle, out, drawn):
    """Links every file of the bundle folder into `out`; the names that clash with `drawn`."""
    clashes = []
    os.makedirs(out, exist_ok=True)
    for entry in sorted(os.listdir(bundle)):
        if entry == "pictures.tsv":
            continue
        if entry in drawn:
            clashes.append(entry)
            continue
        target, link = os.path.abspath(os.path.join(bundle, entry)), os.path.join(out, entry)
        if os.path.islink(link) and os.readlink(link) == target:
            continue
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(target, link)
    return clashes


def remove_stale(out, drawn):
    """Removes the pictures an earlier table drew that this one does not (links stay)."""
    for folder, _, files in os.walk(out):
        for name in files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, out)
            if name.startswith(".") or os.path.islink(path) or relative in drawn:
                continue
            os.remove(path)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    table, out = sys.argv[1], sys.argv[2]
    glyphs = glyph_table()
    jobs, seen, faults = [], set(), []
    for row in read_table(table):
        fault = check(row, glyphs)
        if fault:
            faults.append("%s:%d: %s: %s" % (table, row["line"], row["name"], fault))
            continue
        scales = [int(s) for s in row["scales"].split(",")]
        for name, number in expand(row["name"]):
            for file, scale in output_names(name, scales):
                if file in seen:
                    faults.append("%s:%d: %s drawn twice" % (table, row["line"], file))
                seen.add(file)
                path = os.path.join(out, file)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                jobs.append((row, name, number, path, scale, glyphs))
    if len(sys.argv) == 4:
        for clash in link_bundle(sys.argv[3], out, {os.path.normpath(f).split(os.sep)[0] for f in seen}):
            faults.append("%s: %s is drawn and also a file of the bundle" % (table, clash))
    if faults:
        sys.exit("\n".join(faults))
    remove_stale(out, seen)
    with multiprocessing.Pool() as pool:
        pool.map(draw, jobs, chunksize=16)
    print("pictures: %d files from %s" % (len(jobs), os.path.basename(table)))


if __name__ == "__main__":
    main()
