#!/usr/bin/python3
"""Draws the two world props (the spacecraft and the missile) as armatures into a folder.

Usage: scripts/make-worldprops.py <output folder> [<folder to link them into>]

Each prop is three files: <armature>.ArmJson (bones, displays, one movement, the pictures'
pivots), <sheet>.png (the atlas: every bone's pictures side by side) and <sheet>.plist (where
each picture sits in the atlas). With a second folder, each file is also linked there.

The overlay places the spacecraft at the screen's bottom-left corner, scaled by its width over
twice the screen's (640 units): at 830 units wide it is drawn about 540 of 640 wide. The missile
keeps its own origin at the screen's bottom-left corner at scale 0.8, so its path stays inside
800 × 1420 units. Each movement flies in, crosses the screen with eased key frames and leaves;
the flames flicker between two pictures. Needs Debian's python3-cairo.
"""

import json
import math
import os
import sys

import cairo

MOVEMENT_FRAMES = 150  # the movement's length in frames of 1/60 s: 2.5 s


# Pictures -------------------------------------------------------------------------------

def hull(ctx, w, h):
    """The spacecraft's body: a long hull with a pointed nose, a cockpit and panel lines."""
    ctx.move_to(0, h * 0.30)
    ctx.curve_to(w * 0.35, h * 0.02, w * 0.78, h * 0.05, w, h * 0.5)
    ctx.curve_to(w * 0.78, h * 0.95, w * 0.35, h * 0.98, 0, h * 0.70)
    ctx.close_path()
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0.0, 0.86, 0.90, 0.96)
    grad.add_color_stop_rgb(0.45, 0.55, 0.62, 0.75)
    grad.add_color_stop_rgb(1.0, 0.20, 0.24, 0.34)
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.set_source_rgb(0.12, 0.14, 0.22)
    ctx.set_line_width(5)
    ctx.stroke()
    # A red band along the hull.
    ctx.rectangle(w * 0.08, h * 0.47, w * 0.72, h * 0.08)
    ctx.set_source_rgb(0.85, 0.16, 0.16)
    ctx.fill()
    # The cockpit: a glassy dome near the nose.
    ctx.save()
    ctx.translate(w * 0.68, h * 0.36)
    ctx.scale(w * 0.13, h * 0.15)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    glass = cairo.RadialGradient(w * 0.66, h * 0.30, 2, w * 0.68, h * 0.36, w * 0.13)
    glass.add_color_stop_rgb(0, 0.85, 0.97, 1.0)
    glass.add_color_stop_rgb(1, 0.10, 0.45, 0.80)
    ctx.set_source(glass)
    ctx.fill_preserve()
    ctx.set_source_rgb(0.10, 0.16, 0.30)
    ctx.set_line_width(4)
    ctx.stroke()
    # Portholes.
    for i in range(4):
        ctx.arc(w * (0.20 + 0.1 * i), h * 0.38, h * 0.045, 0, 2 * math.pi)
        ctx.set_source_rgb(1.0, 0.85, 0.35)
        ctx.fill()
    # The engine's nozzle at the back.
    ctx.rectangle(0, h * 0.36, w * 0.05, h * 0.28)
    ctx.set_source_rgb(0.25, 0.25, 0.30)
    ctx.fill()


def wing(ctx, w, h, top):
    """A swept wing: its root along the hull (bottom edge for the top wing)."""
    root_y, tip_y = (h, 0) if top else (0, h)
    ctx.move_to(w * 0.05, root_y)
    ctx.line_to(w * 0.95, root_y)
    ctx.line_to(w * 0.45, tip_y)
    ctx.line_to(w * 0.0, tip_y)
    ctx.close_path()
    grad = cairo.LinearGradient(0, root_y, 0, tip_y)
    grad.add_color_stop_rgb(0, 0.25, 0.35, 0.65)
    grad.add_color_stop_rgb(1, 0.55, 0.70, 0.95)
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.set_source_rgb(0.10, 0.14, 0.28)
    ctx.set_line_width(5)
    ctx.stroke()
    # A yellow stripe near the tip.
    y = h * (0.25 if top else 0.75)
    ctx.move_to(w * 0.08, y)
    ctx.line_to(w * 0.62, y)
    ctx.set_source_rgb(1.0, 0.80, 0.15)
    ctx.set_line_width(h * 0.08)
    ctx.stroke()


def flame(ctx, w, h, phase):
    """An exhaust flame pointing left (its root on the right): two phases that differ in length."""
    reach = 0.0 if phase == 0 else w * 0.18
    ctx.move_to(w, h * 0.15)
    ctx.curve_to(w * 0.6, h * 0.05, reach + w * 0.2, h * 0.3, reach, h * 0.5)
    ctx.curve_to(reach + w * 0.2, h * 0.7, w * 0.6, h * 0.95, w, h * 0.85)
    ctx.close_path()
    grad = cairo.LinearGradient(w, 0, reach, 0)
    grad.add_color_stop_rgba(0.0, 1.0, 1.0, 0.85, 1.0)
    grad.add_color_stop_rgba(0.35, 1.0, 0.80, 0.20, 0.95)
    grad.add_color_stop_rgba(0.75, 1.0, 0.35, 0.05, 0.85)
    grad.add_color_stop_rgba(1.0, 0.9, 0.10, 0.0, 0.0)
    ctx.set_source(grad)
    ctx.fill()


def missile_body(ctx, w, h):
    """The missile's body pointing right: a white tube with red bands and a red nose cone."""
    nose = w * 0.78
    ctx.rectangle(0, h * 0.2, nose, h * 0.6)
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0, 1.0, 1.0, 1.0)
    grad.add_color_stop_rgb(0.6, 0.78, 0.80, 0.84)
    grad.add_color_stop_rgb(1, 0.45, 0.47, 0.52)
    ctx.set_source(grad)
    ctx.fill()
    ctx.move_to(nose, h * 0.2)
    ctx.curve_to(w * 0.92, h * 0.22, w, h * 0.42, w, h * 0.5)
    ctx.curve_to(w, h * 0.58, w * 0.92, h * 0.78, nose, h * 0.8)
    ctx.close_path()
    ctx.set_source_rgb(0.86, 0.12, 0.12)
    ctx.fill()
    for x in (0.18, 0.60):
        ctx.rectangle(w * x, h * 0.2, w * 0.06, h * 0.6)
        ctx.set_source_rgb(0.86, 0.12, 0.12)
        ctx.fill()
    ctx.rectangle(0, h * 0.2, nose, h * 0.6)
    ctx.set_source_rgb(0.15, 0.15, 0.20)
    ctx.set_line_width(4)
    ctx.stroke()


def fins(ctx, w, h):
    """The tail fins: one above and one below the tube, seen from the side."""
    for top in (True, False):
        y0, y1 = (h * 0.5, 0) if top else (h * 0.5, h)
        ctx.move_to(w * 0.15, y0)
        ctx.line_to(w, y0)
        ctx.line_to(w * 0.55, y1 * 0.9 + h * 0.05 if not top else h * 0.05)
        ctx.line_to(0, y1 * 0.9 + h * 0.05 if not top else h * 0.05)
        ctx.close_path()
        ctx.set_source_rgb(0.30, 0.32, 0.40)
        ctx.fill_preserve()
        ctx.set_source_rgb(0.10, 0.10, 0.15)
        ctx.set_line_width(3)
        ctx.stroke()


# The props ------------------------------------------------------------------------------
# Each bone: name, parent, bind position (x, y, relative to the parent), z, and its pictures
# (name, width, height, drawing, pivot as fractions of the picture).

SPACECRAFT = {
    "armature": "Spacecraft",
    "sheet": "Spacecraft0",
    "bones": [
        ("body", None, (400, 0), 2, [("Spacecraft_body.png", 600, 230, hull, (0.5, 0.5))]),
        ("wing_top", "body", (-60, 90), 1, [("Spacecraft_wing_top.png", 280, 150,
                                             lambda c, w, h: wing(c, w, h, True), (0.5, 0.0))]),
        ("wing_bottom", "body", (-60, -90), 3, [("Spacecraft_wing_bottom.png", 280, 150,
                                                 lambda c, w, h: wing(c, w, h, False), (0.5, 1.0))]),
        ("flame", "body", (-295, 0), 0, [("Spacecraft_flame0.png", 240, 120, lambda c, w, h: flame(c, w, h, 0),
                                          (1.0, 0.5)),
                                         ("Spacecraft_flame1.png", 240, 120, lambda c, w, h: flame(c, w, h, 1),
                                          (1.0, 0.5))]),
    ],
    # The body's path (frame, x, y, rotation in degrees, easing). The armature stands where its
    # first key frame puts it and moves by the later frames' difference to the first, so the
    # first frame is the bind pose, unseen; a frame later the prop is off the left edge, flies
    # in, crosses slowly with a gentle rise and fall and leaves to the right.
    "path": [(0, 0, 0, 0, 0), (1, -1300, 600, 0, 2), (30, 40, 630, -3, 3), (75, 80, 690, 2, 3), (120, 110, 640, -2, 1),
             (150, 1500, 700, -6, 0)],
}

MISSILE = {
    "armature": "导弹2",
    "sheet": "导弹20",
    "bones": [
        ("body", None, (0, 0), 2, [("导弹2_body.png", 470, 116, missile_body, (0.5, 0.5))]),
        ("fins", "body", (-195, 0), 1, [("导弹2_fins.png", 140, 190, fins, (0.5, 0.5))]),
        ("flame", "body", (-228, 0), 0, [("导弹2_flame0.png", 240, 100, lambda c, w, h: flame(c, w, h, 0),
                                          (1.0, 0.5)),
                                         ("导弹2_flame1.png", 240, 100, lambda c, w, h: flame(c, w, h, 1),
                                          (1.0, 0.5))]),
    ],
    # From below the bottom-left corner up across the screen and out at the top right, turned
    # along its way.
    "path": [(0, 0, 0, 0, 0), (1, 100, 150, 55, 1), (37, 422, 699, 57, 3), (75, 470, 924, 60, 3), (112, 560, 1094, 62, 4),
             (150, 1000, 2000, 64, 0)],
}


def pictures(prop):
    return [pic for _, _, _, _, pics in prop["bones"] for pic in pics]


def draw_atlas(prop, folder):
    """The atlas: the pictures in one row, 2 px apart; their rectangles by name."""
    pics = pictures(prop)
    width = sum(w + 2 for _, w, _, _, _ in pics)
    height = max(h for _, _, h, _, _ in pics)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    rects, x = {}, 0
    for name, w, h, drawing, _ in pics:
        ctx.save()
        ctx.rectangle(x, 0, w, h)
        ctx.clip()
        ctx.translate(x, 0)
        drawing(ctx, w, h)
        ctx.restore()
        rects[name] = (x, 0, w, h)
        x += w + 2
    surface.write_to_png(os.path.join(folder, prop["sheet"] + ".png"))
    return rects, (width, height)


def plist(prop, rects, size):
    entries = "".join(
        "<key>%s</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
        "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
        "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>"
        "<key>sourceSize</key><string>{%d,%d}</string></dict>" % (name, x, y, w, h, w, h, w, h)
        for name, (x, y, w, h) in rects.items())
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>frames</key><dict>%s</dict>'
            '<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>'
            '<string>%s.png</string><key>size</key><string>{%d,%d}</string></dict></dict></plist>\n'
            % (entries, prop["sheet"], size[0], size[1]))


def pose(x=0.0, y=0.0, z=0, rotation=0.0, scale_x=1.0, scale_y=1.0, alpha=255):
    # A turn is the same skew of both axes, counter-clockwise for a positive angle.
    skew = math.radians(rotation)
    return {"x": x, "y": y, "z": z, "kX": -skew, "kY": skew, "cX": scale_x, "cY": scale_y,
            "color": {"a": alpha, "r": 255, "g": 255, "b": 255}}


def key_frame(start, last, easing, **values):
    frame = pose(**values)
    frame.update({"twE": easing, "dI": 0, "bd_src": 770, "bd_dst": 771, "tweenFrame": start < last, "fi": start})
    return frame


def track(prop, bone, z):
    """A bone's key frames: the body follows the path, a flame flickers, the rest stays put.
    Every bone is unseen on the first frame (see the paths)."""
    last = MOVEMENT_FRAMES
    if bone == "body":
        return [key_frame(f, last, e, x=x, y=y, z=z, rotation=r, alpha=0 if f == 0 else 255)
                for f, x, y, r, e in prop["path"]]
    frames = [key_frame(0, last, 0, z=z, alpha=0)]
    if bone == "flame":
        for i, start in enumerate(range(1, last + 1, 5)):
            frame = key_frame(start, last, 0, z=z, scale_x=1.0 if i % 2 == 0 else 0.8,
                              scale_y=1.0 if i % 2 == 0 else 1.12, alpha=255 if i % 3 else 215)
            frame["dI"] = i % 2
            frames.append(frame)
        return frames
    # Wings and fins flex a little with the turns.
    return frames + [key_frame(1, last, 3, z=z), key_frame(75, last, 3, z=z, scale_y=0.92), key_frame(last, last, 0, z=z)]


def arm_json(prop):
    bones, tracks, textures = [], [], []
    for name, parent, (x, y), z, pics in prop["bones"]:
        bone = pose(x=x, y=y, z=z)
        bone["name"] = name
        if parent:
            bone["parent"] = parent
        bone["display_data"] = [{"name": pic, "displayType": 0,
                                 "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}
                                for pic, _, _, _, _ in pics]
        bones.append(bone)
        tracks.append({"name": name, "dl": 0, "frame_data": track(prop, name, z)})
        for pic, w, h, _, (px, py) in pics:
            textures.append({"name": pic[:-4], "width": w, "height": h, "pX": px, "pY": py,
                             "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": w, "y": 0}, {"x": w, "y": h},
                                                          {"x": 0, "y": h}]}]})
    armature = {"__type": "ArmatureData", "version": 1.1, "name": prop["armature"], "bone_data": bones}
    movement = {"name": "fly", "dr": MOVEMENT_FRAMES, "to": 0, "drTW": MOVEMENT_FRAMES, "lp": False, "twE": 0, "sc": 1,
                "mov_bone_data": tracks}
    document = {"armature_data": [armature],
                "animation_data": [{"name": prop["armature"], "mov_data": [movement]}],
                "texture_data": textures}
    return json.dumps(document, ensure_ascii=False, indent=1)


def write(prop, folder):
    rects, size = draw_atlas(prop, folder)
    names = [prop["sheet"] + ".png", prop["sheet"] + ".plist", prop["armature"] + ".ArmJson"]
    with open(os.path.join(folder, names[1]), "w", encoding="utf-8") as out:
        out.write(plist(prop, rects, size))
    with open(os.path.join(folder, names[2]), "w", encoding="utf-8") as out:
        out.write(arm_json(prop))
    return names


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for prop in (SPACECRAFT, MISSILE):
        for name in write(prop, folder):
            if len(sys.argv) == 3:
                target, link = os.path.abspath(os.path.join(folder, name)), os.path.join(sys.argv[2], name)
                os.makedirs(sys.argv[2], exist_ok=True)
                if os.path.lexists(link):
                    os.remove(link)
                os.symlink(target, link)


if __name__ == "__main__":
    main()
