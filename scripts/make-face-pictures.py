#!/usr/bin/python3
"""Draws the face pictures of the bundle: "1@2x.png" ... "82@2x.png" (there is no face 67).

Each face is drawn from its name in resources/emotion.plist ("[/微笑]" is face 1): a round
yellow face whose eyes, mouth and marks say the name, or the thing the name means (a rose, a
bomb, a thumb). The pictures are 36 x 36 pixels, an 18-point face at scale 2, as the chat lines,
the bubbles and the emoticon keyboard place them.

Usage: /usr/bin/python3 scripts/make-face-pictures.py [resources folder]   (default: resources/)
"""
import importlib.util
import math
import os
import plistlib
import sys

import cairo

SIZE = 36
UNIT = SIZE / 100.0  # faces are drawn on a 100 x 100 grid

YELLOW = (1.0, 0.84, 0.29)
YELLOW_DEEP = (0.96, 0.70, 0.05)
OUTLINE = (0.62, 0.42, 0.0)
INK = (0.30, 0.19, 0.07)
RED = (0.89, 0.20, 0.24)
PINK = (1.0, 0.55, 0.62)
BLUE = (0.25, 0.60, 0.95)
WHITE = (1.0, 1.0, 1.0)
GREEN = (0.24, 0.62, 0.25)
BROWN = (0.49, 0.30, 0.13)
GREY = (0.45, 0.45, 0.50)


def picture_script():
    """scripts/make-pictures.py, whose glyph table and rounded boxes the faces share."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-pictures.py")
    spec = importlib.util.spec_from_file_location("make_pictures", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


PICTURES = picture_script()
ICON_FONT = PICTURES.ICON_FONT
GLYPHS = PICTURES.glyph_table()
rounded_rect = PICTURES.rounded


# ---- pieces of a face, on the 100-unit grid -------------------------------------------------

def disc(cr, x, y, r, rgb):
    cr.arc(x, y, r, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb)
    cr.fill()


def stroke(cr, rgb, width=6):
    cr.set_source_rgb(*rgb)
    cr.set_line_width(width)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke()


def head(cr, fill=YELLOW, deep=YELLOW_DEEP, outline=OUTLINE):
    gradient = cairo.RadialGradient(40, 35, 8, 50, 50, 48)
    gradient.add_color_stop_rgb(0, *fill)
    gradient.add_color_stop_rgb(1, *deep)
    cr.arc(50, 52, 44, 0, 2 * math.pi)
    cr.set_source(gradient)
    cr.fill_preserve()
    stroke(cr, outline, 4)


def eyes(cr, kind, y=44):
    for side, x in ((-1, 34), (1, 66)):
        if kind == "dot":
            cr.save()
            cr.translate(x, y)
            cr.scale(1, 1.35)
            disc(cr, 0, 0, 6, INK)
            cr.restore()
        elif kind == "happy":  # closed, curved up
            cr.arc(x, y + 4, 9, math.pi * 1.15, math.pi * 1.85)
            stroke(cr, INK)
        elif kind == "shut":  # closed, curved down
            cr.arc(x, y - 4, 9, math.pi * 0.15, math.pi * 0.85)
            stroke(cr, INK)
        elif kind == "line":
            cr.move_to(x - 9, y)
            cr.line_to(x + 9, y)
            stroke(cr, INK)
        elif kind in ("wide", "roll", "left", "right", "up"):
            disc(cr, x, y, 11, WHITE)
            cr.arc(x, y, 11, 0, 2 * math.pi)
            stroke(cr, INK, 3)
            dx, dy = {"wide": (0, 0), "roll": (0, -6), "up": (0, -6), "left": (-5, 0), "right": (5, 0)}[kind]
            disc(cr, x + dx, y + dy, 5, INK)
        elif kind == "heart":
            heart(cr, x, y + 1, 11, RED)
        elif kind == "x":
            for a, b in ((-7, -7), (-7, 7)):
                cr.move_to(x + a, y + b)
                cr.line_to(x - a, y - b)
            stroke(cr, INK, 5)
        elif kind == "spiral":
            cr.move_to(x, y)
            for step in range(1, 40):
                angle = step * 0.45
                cr.line_to(x + math.cos(angle) * step * 0.28, y + math.sin(angle) * step * 0.28)
            stroke(cr, INK, 3)
        elif kind == "squint":  # > <
            cr.move_to(x - side * 8, y - 7)
            cr.line_to(x + side * 6, y)
            cr.line_to(x - side * 8, y + 7)
            stroke(cr, INK, 5)
        elif kind == "wink":
            if side < 0:
                cr.save()
                cr.translate(x, y)
                cr.scale(1, 1.35)
                disc(cr, 0, 0, 6, INK)
                cr.restore()
            else:
                cr.arc(x, y + 4, 9, math.pi * 1.15, math.pi * 1.85)
                stroke(cr, INK)
        elif kind == "shiny":  # big wet eyes
            disc(cr, x, y, 10, INK)
            disc(cr, x + 3, y - 4, 3.5, WHITE)
            disc(cr, x - 3, y + 3, 1.8, WHITE)
        elif kind == "glasses":
            cr.move_to(18, y - 6)
            cr.line_to(82, y - 6)
            stroke(cr, (0.1, 0.1, 0.12), 4)
            rounded_rect(cr, x - 14, y - 8, 28, 17, 7)
            cr.set_source_rgb(0.12, 0.12, 0.15)
            cr.fill()
            cr.move_to(x - 8, y - 3)
            cr.line_to(x - 2, y - 3)
            stroke(cr, (0.55, 0.58, 0.65), 2.5)


def brows(cr, kind, y=28):
    for side, x in ((-1, 34), (1, 66)):
        inner, outer = x - side * 9, x + side * 9
        if kind == "angry":
            cr.move_to(outer, y - 4)
            cr.line_to(inner, y + 4)
        elif kind == "sad":
            cr.move_to(outer, y + 4)
            cr.line_to(inner, y - 4)
        elif kind == "up":
            cr.arc(x, y + 6, 10, math.pi * 1.2, math.pi * 1.8)
        stroke(cr, INK, 4.5)


def mouth(cr, kind):
    if kind == "smile":
        cr.arc(50, 56, 20, math.pi * 0.18, math.pi * 0.82)
        stroke(cr, INK)
    elif kind == "small-smile":
        cr.arc(50, 62, 11, math.pi * 0.2, math.pi * 0.8)
        stroke(cr, INK, 5)
    elif kind in ("grin", "laugh"):  # open, a flat top and a round bottom
        cr.move_to(28, 62)
        cr.line_to(72, 62)
        cr.arc(50, 62, 22, 0, math.pi)
        cr.close_path()
        cr.set_source_rgb(*(WHITE if kind == "grin" else (0.55, 0.12, 0.12)))
        cr.fill_preserve()
        stroke(cr, INK, 4)
        if kind == "laugh":
            cr.arc(50, 80, 8, math.pi, 2 * math.pi)
            cr.set_source_rgb(*PINK)
            cr.fill()
    elif kind == "teeth":
        rounded_rect(cr, 28, 60, 44, 18, 6)
        cr.set_source_rgb(*WHITE)
        cr.fill_preserve()
        stroke(cr, INK, 4)
        for x in (39, 50, 61):
            cr.move_to(x, 61)
            cr.line_to(x, 77)
        cr.move_to(29, 69)
        cr.line_to(71, 69)
        stroke(cr, INK, 2)
    elif kind == "frown":
        cr.arc(50, 88, 18, math.pi * 1.2, math.pi * 1.8)
        stroke(cr, INK)
    elif kind == "flat":
        cr.move_to(38, 72)
        cr.line_to(62, 72)
        stroke(cr, INK)
    elif kind == "o":
        cr.arc(50, 72, 6, 0, 2 * math.pi)
        stroke(cr, INK, 5)
    elif kind == "O":
        cr.save()
        cr.translate(50, 72)
        cr.scale(1, 1.3)
        disc(cr, 0, 0, 10, (0.45, 0.10, 0.10))
        cr.restore()
    elif kind == "yawn":
        cr.save()
        cr.translate(50, 74)
        cr.scale(0.8, 1.15)
        disc(cr, 0, 0, 13, (0.45, 0.10, 0.10))
        cr.restore()
    elif kind == "wave":
        cr.move_to(32, 72)
        for i, x in enumerate(range(36, 72, 4)):
            cr.line_to(x, 72 + (-4 if i % 2 == 0 else 4))
        stroke(cr, INK, 4)
    elif kind == "zip":
        cr.move_to(32, 70)
        cr.line_to(68, 70)
        stroke(cr, INK, 4)
        for x in range(36, 66, 7):
            cr.move_to(x, 64)
            cr.line_to(x, 76)
        stroke(cr, INK, 2.5)
    elif kind == "tongue":
        cr.arc(50, 56, 20, math.pi * 0.18, math.pi * 0.82)
        stroke(cr, INK)
        cr.arc(56, 76, 8, 0, math.pi)
        cr.close_path()
        cr.set_source_rgb(*PINK)
        cr.fill_preserve()
        stroke(cr, (0.75, 0.25, 0.32), 2.5)
    elif kind == "pout":  # pulled to one side
        cr.move_to(36, 74)
        cr.curve_to(46, 66, 56, 66, 66, 70)
        stroke(cr, INK)
    elif kind == "smirk":
        cr.move_to(36, 70)
        cr.curve_to(48, 76, 60, 74, 68, 62)
        stroke(cr, INK)
    elif kind == "kiss":
        cr.move_to(48, 64)
        cr.curve_to(58, 64, 58, 70, 50, 71)
        cr.curve_to(58, 72, 58, 78, 48, 78)
        stroke(cr, INK, 4.5)
    elif kind == "cat":  # a small "w"
        cr.move_to(38, 68)
        cr.curve_to(40, 76, 48, 76, 50, 68)
        cr.curve_to(52, 76, 60, 76, 62, 68)
        stroke(cr, INK, 4.5)


def heart(cr, x, y, r, rgb, outline=None):
    cr.move_to(x, y + r)
    cr.curve_to(x - r * 1.6, y - r * 0.1, x - r * 0.8, y - r * 1.4, x, y - r * 0.55)
    cr.curve_to(x + r * 0.8, y - r * 1.4, x + r * 1.6, y - r * 0.1, x, y + r)
    cr.close_path()
    cr.set_source_rgb(*rgb)
    if outline:
        cr.fill_preserve()
        stroke(cr, outline, 3)
    else:
        cr.fill()


def drop(cr, x, y, r, rgb=BLUE):
    cr.move_to(x, y - r * 2)
    cr.curve_to(x + r * 0.4, y - r, x + r, y - r * 0.3, x + r, y + r * 0.2)
    cr.arc(x, y + r * 0.2, r, 0, math.pi)
    cr.curve_to(x - r, y - r * 0.3, x - r * 0.4, y - r, x, y - r * 2)
    cr.set_source_rgb(*rgb)
    cr.fill()


def glyph(cr, name, x, y, size, rgb, outline=None):
    """A Fork Awesome icon centred on (x, y)."""
    cr.select_font_face(ICON_FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    ext = cr.text_extents(GLYPHS[name])
    cr.move_to(x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing)
    cr.text_path(GLYPHS[name])
    if outline:
        cr.set_source_rgb(*outline)
        cr.set_line_width(6)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.stroke_preserve()
    cr.set_source_rgb(*rgb)
    cr.fill()


def text(cr, letters, x, y, size, rgb, outline=WHITE):
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    ext = cr.text_extents(letters)
    cr.move_to(x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing)
    cr.text_path(letters)
    cr.set_source_rgb(*outline)
    cr.set_line_width(5)
    cr.stroke_preserve()
    cr.set_source_rgb(*rgb)
    cr.fill()


def blush(cr):
    for x in (24, 76):
        cr.save()
        cr.translate(x, 60)
        cr.scale(1.4, 0.8)
        cr.arc(0, 0, 7, 0, 2 * math.pi)
        cr.set_source_rgba(*PINK, 0.85)
        cr.fill()
        cr.restore()


def tears(cr, streams=False):
    if streams:
        for x in (34, 66):
            rounded_rect(cr, x - 4, 50, 8, 42, 4)
            cr.set_source_rgba(*BLUE, 0.9)
            cr.fill()
    else:
        drop(cr, 30, 62, 5)


def sweat(cr, x=80, y=30):
    drop(cr, x, y, 7, (0.45, 0.75, 1.0))


def face(cr, eye, mouth_kind, brow=None, extra=()):
    head(cr)
    if brow:
        brows(cr, brow)
    eyes(cr, eye)
    mouth(cr, mouth_kind)
    for mark in extra:
        mark(cr)


# ---- the things that are not faces ----------------------------------------------------------

def skull(cr):
    cr.arc(50, 44, 36, math.pi * 0.85, math.pi * 2.15)
    cr.line_to(72, 86)
    cr.line_to(28, 86)
    cr.close_path()
    cr.set_source_rgb(0.96, 0.96, 0.93)
    cr.fill_preserve()
    stroke(cr, (0.35, 0.35, 0.38), 4)
    for x in (35, 65):
        disc(cr, x, 46, 10, (0.15, 0.15, 0.18))
    cr.move_to(50, 58)
    cr.line_to(45, 68)
    cr.line_to(55, 68)
    cr.close_path()
    cr.set_source_rgb(0.15, 0.15, 0.18)
    cr.fill()
    for x in (40, 50, 60):
        cr.move_to(x, 76)
        cr.line_to(x, 86)
    stroke(cr, (0.35, 0.35, 0.38), 3)


def cleaver(cr):
    rounded_rect(cr, 18, 22, 58, 40, 5)
    cr.set_source_rgb(0.78, 0.80, 0.84)
    cr.fill_preserve()
    stroke(cr, (0.35, 0.37, 0.42), 4)
    disc(cr, 28, 32, 4, (0.35, 0.37, 0.42))
    rounded_rect(cr, 60, 56, 14, 30, 5)
    cr.set_source_rgb(*BROWN)
    cr.fill()


def knife(cr):
    cr.move_to(22, 84)
    cr.line_to(70, 20)
    cr.curve_to(80, 30, 76, 42, 56, 58)
    cr.close_path()
    cr.set_source_rgb(0.80, 0.82, 0.86)
    cr.fill_preserve()
    stroke(cr, (0.35, 0.37, 0.42), 3.5)
    cr.move_to(30, 60)
    cr.line_to(50, 78)
    stroke(cr, (0.2, 0.2, 0.22), 7)
    cr.move_to(26, 80)
    cr.line_to(14, 92)
    stroke(cr, BROWN, 10)


def watermelon(cr):
    cr.arc(50, 34, 44, math.pi * 0.08, math.pi * 0.92)
    cr.close_path()
    cr.set_source_rgb(0.20, 0.55, 0.20)
    cr.fill()
    cr.arc(50, 34, 36, math.pi * 0.08, math.pi * 0.92)
    cr.close_path()
    cr.set_source_rgb(0.95, 0.25, 0.30)
    cr.fill()
    for x, y in ((36, 48), (50, 56), (64, 48), (43, 62), (57, 62)):
        disc(cr, x, y, 3, (0.12, 0.1, 0.1))


def basketball(cr):
    disc(cr, 50, 50, 40, (0.93, 0.50, 0.15))
    cr.arc(50, 50, 40, 0, 2 * math.pi)
    cr.move_to(10, 50)
    cr.line_to(90, 50)
    cr.move_to(50, 10)
    cr.line_to(50, 90)
    cr.move_to(24, 20)
    cr.curve_to(40, 36, 40, 64, 24, 80)
    cr.move_to(76, 20)
    cr.curve_to(60, 36, 60, 64, 76, 80)
    stroke(cr, (0.25, 0.12, 0.05), 3.5)


def paddle(cr):
    cr.move_to(58, 62)
    cr.line_to(84, 88)
    stroke(cr, BROWN, 11)
    disc(cr, 42, 44, 30, RED)
    cr.arc(42, 44, 30, 0, 2 * math.pi)
    stroke(cr, (0.55, 0.08, 0.10), 3)
    disc(cr, 80, 22, 9, WHITE)
    cr.arc(80, 22, 9, 0, 2 * math.pi)
    stroke(cr, GREY, 2.5)


def rice(cr):
    cr.arc(50, 44, 30, math.pi, 2 * math.pi)
    cr.set_source_rgb(0.98, 0.98, 0.96)
    cr.fill_preserve()
    stroke(cr, (0.6, 0.6, 0.6), 3)
    cr.move_to(12, 48)
    cr.line_to(88, 48)
    cr.curve_to(86, 74, 70, 84, 50, 84)
    cr.curve_to(30, 84, 14, 74, 12, 48)
    cr.close_path()
    cr.set_source_rgb(0.22, 0.50, 0.80)
    cr.fill()
    cr.move_to(60, 8)
    cr.line_to(30, 40)
    cr.move_to(72, 12)
    cr.line_to(38, 42)
    stroke(cr, BROWN, 4)


def pig(cr):
    for x in (22, 78):
        cr.move_to(x - 12, 28)
        cr.line_to(x, 6)
        cr.line_to(x + 12, 28)
        cr.close_path()
        cr.set_source_rgb(0.95, 0.55, 0.62)
        cr.fill()
    head(cr, (1.0, 0.78, 0.82), (0.96, 0.62, 0.70), (0.70, 0.30, 0.40))
    eyes(cr, "dot", 40)
    cr.save()
    cr.translate(50, 66)
    cr.scale(1.4, 1)
    disc(cr, 0, 0, 12, (0.95, 0.52, 0.60))
    cr.restore()
    disc(cr, 44, 66, 3.5, (0.55, 0.18, 0.25))
    disc(cr, 56, 66, 3.5, (0.55, 0.18, 0.25))


def rose(cr, wilted=False):
    petal = (0.50, 0.35, 0.25) if wilted else RED
    if wilted:
        cr.move_to(50, 94)
        cr.curve_to(50, 60, 60, 40, 76, 40)
        stroke(cr, (0.45, 0.50, 0.25), 5)
        cr.save()
        cr.translate(74, 52)
        cr.rotate(0.8)
    else:
        cr.move_to(50, 94)
        cr.line_to(50, 48)
        stroke(cr, GREEN, 5)
        cr.move_to(50, 74)
        cr.curve_to(62, 62, 74, 64, 78, 70)
        cr.curve_to(70, 78, 60, 78, 50, 74)
        cr.set_source_rgb(*GREEN)
        cr.fill()
        cr.save()
        cr.translate(50, 32)
    for angle in range(0, 360, 72):
        a = math.radians(angle)
        disc(cr, math.cos(a) * 11, math.sin(a) * 11, 13, petal)
    disc(cr, 0, 0, 10, tuple(c * 0.7 for c in petal))
    cr.arc(0, 0, 5, 0, 1.5 * math.pi)
    stroke(cr, tuple(c * 0.45 for c in petal), 2.5)
    cr.restore()


def lips(cr):
    cr.move_to(12, 50)
    cr.curve_to(28, 26, 42, 30, 50, 38)
    cr.curve_to(58, 30, 72, 26, 88, 50)
    cr.curve_to(70, 78, 30, 78, 12, 50)
    cr.close_path()
    cr.set_source_rgb(*RED)
    cr.fill()
    cr.move_to(16, 50)
    cr.curve_to(36, 58, 64, 58, 84, 50)
    stroke(cr, (0.55, 0.05, 0.10), 3)


def broken_heart(cr):
    heart(cr, 50, 52, 38, RED, (0.55, 0.05, 0.10))
    cr.move_to(50, 31)
    cr.line_to(42, 46)
    cr.line_to(56, 58)
    cr.line_to(46, 72)
    cr.line_to(50, 90)
    stroke(cr, WHITE, 5)


def ladybug(cr):
    disc(cr, 50, 22, 13, (0.1, 0.1, 0.1))
    disc(cr, 50, 56, 36, RED)
    cr.move_to(50, 22)
    cr.line_to(50, 92)
    stroke(cr, (0.1, 0.1, 0.1), 4)
    for x, y in ((34, 44), (66, 44), (30, 66), (70, 66), (44, 80), (56, 80)):
        disc(cr, x, y, 6, (0.1, 0.1, 0.1))


def poop(cr):
    dark, light = (0.42, 0.25, 0.10), (0.58, 0.37, 0.16)
    for y, w in ((78, 40), (58, 30), (40, 20)):
        cr.save()
        cr.translate(50, y)
        cr.scale(w / 14, 1)
        disc(cr, 0, 0, 14, light)
        cr.restore()
    cr.move_to(50, 26)
    cr.curve_to(54, 16, 62, 14, 60, 8)
    stroke(cr, light, 8)
    cr.move_to(22, 80)
    cr.curve_to(40, 88, 60, 88, 78, 80)
    stroke(cr, dark, 3)
    eyes(cr, "dot", 58)


def hug(cr):
    face(cr, "happy", "smile", extra=(blush,))
    for x, flip in ((14, 1), (86, -1)):
        cr.save()
        cr.translate(x, 80)
        cr.scale(flip, 1)
        cr.move_to(-6, 14)
        cr.curve_to(4, 0, 16, -6, 28, -2)
        stroke(cr, OUTLINE, 12)
        cr.move_to(-6, 14)
        cr.curve_to(4, 0, 16, -6, 28, -2)
        stroke(cr, YELLOW, 7)
        cr.restore()


# ---- the table: each name, how it is drawn ---------------------------------------------------

def with_glyph(base, name, x, y, size, rgb, outline=WHITE):
    def draw(cr):
        base(cr)
        glyph(cr, name, x, y, size, rgb, outline)
    return draw


def plain(eye, mouth_kind, brow=None, *extra):
    return lambda cr: face(cr, eye, mouth_kind, brow, extra)


def only_glyph(name, rgb, size=88, outline=None):
    return lambda cr: glyph(cr, name, 50, 50, size, rgb, outline)


def question(cr):
    text(cr, "?", 82, 22, 42, (0.15, 0.45, 0.85))


def zzz(cr):
    text(cr, "z", 70, 24, 26, (0.2, 0.35, 0.75))
    text(cr, "Z", 84, 12, 30, (0.2, 0.35, 0.75))


def anger(cr):
    # the cross-shaped vein mark: four bent strokes around a gap
    for a in range(4):
        cr.save()
        cr.translate(80, 20)
        cr.rotate(a * math.pi / 2)
        cr.move_to(3, -11)
        cr.curve_to(3, -4, 4, -3, 11, -3)
        cr.restore()
    stroke(cr, RED, 5)


def steam_red(cr):
    cr.arc(50, 52, 44, 0, 2 * math.pi)
    cr.set_source_rgba(0.95, 0.20, 0.15, 0.35)
    cr.fill()


def green_face(cr):
    cr.arc(50, 52, 44, math.pi * 1.0, math.pi * 2.0)
    cr.set_source_rgba(0.35, 0.65, 0.25, 0.45)
    cr.fill()


def vomit(cr):
    cr.move_to(40, 70)
    cr.curve_to(36, 84, 48, 90, 44, 100)
    cr.line_to(62, 100)
    cr.curve_to(58, 90, 66, 84, 60, 70)
    cr.close_path()
    cr.set_source_rgb(0.45, 0.72, 0.20)
    cr.fill()


def dark_cloud(cr):
    for x, r in ((36, 14), (52, 17), (68, 13)):
        disc(cr, x, 10, r, (0.35, 0.37, 0.42))


def drool(cr):
    drop(cr, 62, 88, 5, (0.55, 0.80, 1.0))


def helmet(cr):
    cr.arc(50, 40, 44, math.pi, 2 * math.pi)
    cr.close_path()
    cr.set_source_rgb(0.33, 0.45, 0.22)
    cr.fill()
    cr.move_to(4, 40)
    cr.line_to(96, 40)
    stroke(cr, (0.22, 0.30, 0.14), 6)


def headband(cr):
    rounded_rect(cr, 8, 20, 84, 12, 4)
    cr.set_source_rgb(*RED)
    cr.fill()
    cr.move_to(86, 26)
    cr.line_to(98, 16)
    cr.move_to(86, 26)
    cr.line_to(98, 34)
    stroke(cr, RED, 5)


def hammer(cr):
    cr.move_to(80, 50)
    cr.line_to(62, 10)
    stroke(cr, BROWN, 7)
    cr.save()
    cr.translate(62, 10)
    cr.rotate(-0.42)
    rounded_rect(cr, -18, -9, 36, 18, 4)
    cr.set_source_rgb(0.50, 0.52, 0.58)
    cr.fill()
    cr.restore()


def bump(cr):
    disc(cr, 40, 12, 9, (0.95, 0.55, 0.45))


def finger_on_lips(cr):
    rounded_rect(cr, 45, 56, 11, 38, 5.5)
    cr.set_source_rgb(1.0, 0.80, 0.55)
    cr.fill_preserve()
    stroke(cr, OUTLINE, 2.5)


def finger_at_nose(cr):
    cr.save()
    cr.translate(60, 64)
    cr.rotate(-0.5)
    rounded_rect(cr, -5, -6, 10, 40, 5)
    cr.set_source_rgb(1.0, 0.80, 0.55)
    cr.fill_preserve()
    stroke(cr, OUTLINE, 2.5)
    cr.restore()


def sparkle(cr):
    for x, y, r in ((84, 16, 9), (14, 22, 6)):
        cr.move_to(x, y - r)
        cr.line_to(x + r * 0.3, y - r * 0.3)
        cr.line_to(x + r, y)
        cr.line_to(x + r * 0.3, y + r * 0.3)
        cr.line_to(x, y + r)
        cr.line_to(x - r * 0.3, y + r * 0.3)
        cr.line_to(x - r, y)
        cr.line_to(x - r * 0.3, y - r * 0.3)
        cr.close_path()
        cr.set_source_rgb(1.0, 0.62, 0.10)
        cr.fill()


def hand(x, y, size=46, name="hand-paper-o"):
    return lambda cr: glyph(cr, name, x, y, size, (0.95, 0.65, 0.20), WHITE)


def puff(x):
    def draw(cr):
        for i, r in enumerate((7, 5, 3.5)):
            disc(cr, x + (i * 9 if x > 50 else -i * 9), 70 - i * 4, r, (0.85, 0.85, 0.90))
    return draw



FACES = {
    "微笑": plain("dot", "smile"),
    "撇嘴": plain("dot", "pout", "sad"),
    "色": plain("heart", "laugh"),
    "发呆": plain("wide", "flat"),
    "得意": plain("happy", "smirk", "up", sparkle),
    "流泪": plain("dot", "frown", "sad", tears),
    "害羞": plain("happy", "small-smile", None, blush),
    "闭嘴": plain("line", "zip"),
    "睡": plain("shut", "o", None, zzz),
    "大哭": plain("shut", "laugh", "sad", lambda cr: tears(cr, True)),
    "尴尬": plain("dot", "wave", "sad", sweat, blush),
    "发怒": plain("dot", "frown", "angry", steam_red, anger),
    "调皮": plain("wink", "tongue"),
    "呲牙": plain("happy", "teeth"),
    "惊讶": plain("wide", "O", "up"),
    "难过": plain("dot", "frown", "sad"),
    "酷": plain("glasses", "smirk"),
    "冷汗": plain("dot", "flat", "sad", sweat),
    "抓狂": plain("x", "teeth", "angry", anger),
    "吐": plain("squint", "o", None, green_face, vomit),
    "偷笑": plain("happy", "cat", None, blush),
    "可爱": plain("shiny", "small-smile", None, blush, sparkle),
    "白眼": plain("roll", "flat"),
    "傲慢": plain("line", "pout", "up"),
    "饥饿": plain("dot", "o", "sad", drool),
    "困": plain("line", "flat", None, lambda cr: text(cr, "z", 80, 20, 28, (0.2, 0.35, 0.75))),
    "惊恐": plain("wide", "yawn", "sad", sweat),
    "流汗": plain("dot", "small-smile", None, sweat),
    "憨笑": plain("happy", "grin"),
    "大兵": plain("dot", "flat", None, helmet),
    "奋斗": plain("dot", "flat", "angry", headband),
    "咒骂": plain("squint", "laugh", "angry", lambda cr: text(cr, "#!", 80, 18, 26, RED)),
    "疑问": plain("dot", "pout", "up", question),
    "嘘": plain("dot", "o", None, finger_on_lips),
    "晕": plain("spiral", "wave"),
    "折磨": plain("squint", "wave", "sad", sweat),
    "衰": plain("line", "frown", "sad", dark_cloud),
    "骷髅": skull,
    "敲打": plain("x", "O", None, bump, hammer),
    "再见": plain("happy", "smile", None, hand(82, 60)),
    "擦汗": plain("happy", "small-smile", None, sweat, hand(84, 48, 40)),
    "抠鼻": plain("line", "flat", None, finger_at_nose),
    "鼓掌": plain("happy", "laugh", None, hand(16, 78, 38), hand(84, 78, 38)),
    "糗大了": plain("dot", "wave", "sad", blush, sweat),
    "坏笑": plain("wink", "smirk", "angry"),
    "左哼哼": plain("left", "pout", "angry", puff(20)),
    "右哼哼": plain("right", "pout", "angry", puff(80)),
    "哈欠": plain("shut", "yawn", None, lambda cr: drop(cr, 24, 56, 4)),
    "鄙视": plain("left", "flat", "angry"),
    "委屈": plain("shiny", "pout", "sad", tears),
    "快哭了": plain("shiny", "frown", "sad"),
    "阴险": plain("squint", "smirk", "angry"),
    "亲亲": plain("wink", "kiss", None, blush, lambda cr: heart(cr, 84, 56, 8, RED)),
    "吓": plain("wide", "O", "sad", lambda cr: text(cr, "!", 86, 20, 34, RED)),
    "可怜": plain("shiny", "small-smile", "sad"),
    "菜刀": cleaver,
    "西瓜": watermelon,
    "啤酒": only_glyph("beer", (0.90, 0.60, 0.05)),
    "篮球": basketball,
    "乒乓": paddle,
    "咖啡": only_glyph("coffee", BROWN),
    "饭": rice,
    "猪头": pig,
    "玫瑰": rose,
    "凋谢": lambda cr: rose(cr, wilted=True),
    "示爱": lips,
    "爱心": lambda cr: heart(cr, 50, 50, 40, RED, (0.55, 0.05, 0.10)),
    "心碎": broken_heart,
    "蛋糕": only_glyph("birthday-cake", (0.85, 0.35, 0.55)),
    "闪电": only_glyph("bolt", (1.0, 0.75, 0.05), 92, (0.60, 0.40, 0.0)),
    "炸弹": only_glyph("bomb", (0.15, 0.15, 0.18), 88, (0.70, 0.72, 0.78)),
    "刀": knife,
    "足球": lambda cr: (disc(cr, 50, 50, 40, WHITE), glyph(cr, "futbol-o", 50, 50, 88, (0.12, 0.12, 0.14))),
    "瓢虫": ladybug,
    "便便": poop,
    "月亮": only_glyph("moon", (0.98, 0.80, 0.15), 92, (0.65, 0.48, 0.0)),
    "太阳": lambda cr: (disc(cr, 50, 50, 26, (1.0, 0.80, 0.15)), glyph(cr, "sun-o", 50, 50, 92, (0.98, 0.55, 0.05))),
    "礼物": only_glyph("gift", (0.85, 0.20, 0.30)),
    "拥抱": hug,
    "强": only_glyph("thumbs-up", (0.95, 0.65, 0.10), 84, (0.55, 0.35, 0.0)),
    "弱": only_glyph("thumbs-down", (0.60, 0.62, 0.68), 84, (0.30, 0.30, 0.35)),
}


def draw_face(name, path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    cr = cairo.Context(surface)
    cr.scale(UNIT, UNIT)
    FACES[name](cr)
    surface.write_to_png(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    with open(os.path.join(here, "..", "resources", "emotion.plist"), "rb") as plist:
        codes = plistlib.load(plist)
    for code, number in codes.items():
        name = code[2:-1]  # "[/微笑]" -> "微笑"
        if name not in FACES:
            sys.exit("no drawing for the face " + code)
        draw_face(name, os.path.join(folder, "%s@2x.png" % number))


if __name__ == "__main__":
    main()
