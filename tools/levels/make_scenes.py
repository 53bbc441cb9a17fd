#!/usr/bin/env python3
"""Writes the story scene layouts into levels/: the three cutscenes
("Cutscene 1", "Cutscene 2", "Cutscene 3"), their skip overlay ("Cutscene UI")
and the three boss versus cards ("Boss1 VS Screen", "Boss2 VS Screen",
"Boss3 VS Screen").

The layout files are committed; this script is the recipe they come from.
The actors are kept as tables, one row per object in build order (which is
the draw order), and every object of a file is built from its table.
Run it from anywhere:  python3 tools/levels/make_scenes.py
Check it is current:   python3 tools/levels/make_scenes.py --check
Then check the files:  build/wingbeat-layout-check levels/*.json

Numbers are written as the tables hold them (Python's shortest round-trip
form keeps literals such as 1.96026490066225 as typed); whole numbers are
written without a decimal point. Objects the scenes leave unnamed get
editor-style names ("circle_N", "img_N", "rect_N", "text_N"), N counting the
objects of the file in build order.
"""

import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LEVELS = os.path.join(ROOT, "levels")

GREY = [0.4117647058823529, 0.4117647058823529, 0.4117647058823529, 1]
CLEAR_WHITE = [1, 1, 1, 0]
GRAVITY = [0, 9.80000019073486]
FONT = "Freaky Paper Cutouts"

WHITE = (1, 1, 1, 1)
BLACK = (0, 0, 0, 1)
RED = (1, 0, 0, 1)
CLEAR = (1, 1, 1, 0)  # a stroke of alpha 0: no outline

CAT_HERO, CAT_HAZARD, CAT_PICKUP, CAT_SENSOR = 1, 2, 4, 8

# ---- shared records -----------------------------------------------------------------


def shape(kind, bounce=0, friction=0, density=1, category=0, mask=0, radius=0, vertices=()):
    return {"bodyShape": kind, "shape": list(vertices), "bounce": bounce, "friction": friction,
            "density": density, "radius": radius, "categoryBits": category, "maskBits": mask, "groupIndex": 0}


def body(enabled, body_type="static", sensor=False, sleeping=True, shapes=(), source="Object"):
    rec = {"isEnabled": enabled, "source": source, "bodyType": body_type, "isFixedRotation": False,
           "isSleepingAllowed": sleeping, "isSensor": sensor, "isBullet": False}
    if source == "Object":
        rec["gravityScale"] = 1
    rec["shapes"] = list(shapes)
    return rec


def engine(background=GREY):
    return {"backgroundColor": list(background), "anchorX": 0.5, "anchorY": 0.5, "wireframe": False,
            "gravity": GRAVITY, "drawMode": "normal", "positionIterations": 8, "velocityIterations": 3}


class Names:
    """Editor-style names for the objects a layout leaves unnamed."""

    def __init__(self):
        self.count = 0

    def next(self, given, prefix):
        self.count += 1
        return given if given is not None else "%s_%d" % (prefix, self.count)


def common(names, name, obj_type, cls, w, h, x, y, xs=1, ys=1, rot=0, visible=True, asset=""):
    prefix = {"ObjectEllipse": "circle", "ObjectRectangle": "rect", "ObjectImage": "img", "ObjectText": "text",
              "ObjectButton": "btn"}[obj_type]
    return {"name": names.next(name, prefix), "objType": obj_type, "class": cls, "width": w, "height": h,
            "x": x, "y": y, "xScale": xs, "yScale": ys, "rotation": rot, "enableDrag": False,
            "anchorX": 0.5, "anchorY": 0.5, "alpha": 1, "isVisible": visible, "blendMode": "normal",
            "assetName": asset}


def style(fill, stroke=CLEAR, stroke_width=1):
    return {"cornerRadius": 0, "strokeWidth": stroke_width,
            "strokeColorR": stroke[0], "strokeColorG": stroke[1], "strokeColorB": stroke[2], "strokeColorA": stroke[3],
            "fillColorR": fill[0], "fillColorG": fill[1], "fillColorB": fill[2], "fillColorA": fill[3]}


def fill_props(asset=""):
    return {"fillType": 4 if asset else 0, "fillAssetName": asset, "fillFrame": 0}


def gradient(direction=0, end=WHITE):
    return {"direction": direction, "fillColorR": end[0], "fillColorG": end[1], "fillColorB": end[2],
            "fillColorA": end[3]}


def shape_object(names, obj_type, name, cls, w, h, x, y, fill, physics, custom=(), xs=1, ys=1, rot=0,
                 visible=True, stroke=CLEAR, stroke_width=1, grad=None):
    o = common(names, name, obj_type, cls, w, h, x, y, xs, ys, rot, visible)
    o["styleProps"] = style(fill, stroke, stroke_width)
    o["fillProps"] = fill_props()
    o["gradientProps"] = grad if grad else gradient()
    o["physics"] = physics
    o["custom"] = [list(p) for p in custom]
    return o


def image_object(names, name, asset, cls, w, h, x, y, xs, ys, custom=()):
    o = common(names, name, "ObjectImage", cls, w, h, x, y, xs, ys, asset=asset)
    o["physics"] = body(False)  # the vehicles drive by script, not by their pictures' bodies
    o["custom"] = [list(p) for p in custom]
    return o


def text_object(names, name, words, w, h, x, y, rot, size, highlight, shadow, stroke):
    o = common(names, name, "ObjectText", "", w, h, x, y, rot=rot)
    o["textProps"] = {"text": words, "font": FONT, "size": size, "embossed": True,
                      "embossHighlightColorR": highlight[0], "embossHighlightColorG": highlight[1],
                      "embossHighlightColorB": highlight[2], "embossHighlightColorA": highlight[3],
                      "embossShadowColorR": shadow[0], "embossShadowColorG": shadow[1],
                      "embossShadowColorB": shadow[2], "embossShadowColorA": shadow[3]}
    o["styleProps"] = style(BLACK, stroke, 0)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient()
    o["physics"] = body(False)
    o["custom"] = []
    return o


def asset_record(key, file, cls, w, h, frame=0, sheet="", sequences=(), default="normal", play=True,
                 physics=None, custom=()):
    rec = {"file": file, "name": key, "class": cls, "anchorX": 0.5, "anchorY": 0.5, "width": w, "height": h,
           "frame": frame, "spriteSheetName": sheet, "frameCount": 0}
    for k, v in custom:  # editor defaults stand between frameCount and sequenceData
        rec[k] = v
    rec["sequenceData"] = list(sequences)
    rec["sequenceInfo"] = {"default": default, "play": play}
    rec["physics"] = physics if physics else body(False, source="Asset")
    return rec


# ---- the story scenes' asset table --------------------------------------------------

# The coin sheet: frame n is the n-th rectangle (x, y, width, height).
COIN_SHEET = ("coin_xml", 144, 47, [(94, 2, 40, 41), (58, 2, 34, 42), (30, 2, 26, 43), (136, 2, 6, 41),
                                    (2, 2, 26, 43), (58, 2, 34, 42)])

# The truck body's outline, split into convex pieces (x, y from the centre).
TRUCK_BODY_POLYGONS = [
    [(165, 36), (156, 60), (-1, 66), (-131, 66), (-166, 40)],
    [(54, 37), (51, -51), (81, -53), (73, 37)],
    [(-164, 1), (-148, 1), (-149, 39), (-167, 39)],
    [(79, 11), (165, 14), (161, 36), (73, 35)],
    [(156, -50), (168, -50), (162, 13), (155, 12)],
    [(67, -54), (148, -53), (160, -48), (69, -48)],
]


def flat(points):
    return [c for p in points for c in p]


def level_assets():
    """The standard assets of the playable levels, listed by every scene."""
    key, sw, sh, rects = COIN_SHEET
    sheets = {key: {"frames": {"rects": [{"x": x, "y": y, "width": w, "height": h} for x, y, w, h in rects],
                               "sheetContentWidth": sw, "sheetContentHeight": sh}}}
    pipe_body = body(True, source="Asset", shapes=[shape("Rectangle", category=CAT_HAZARD, mask=CAT_HERO)])
    coin_body = body(True, sensor=True, source="Asset",
                     shapes=[shape("Round", category=CAT_PICKUP, mask=CAT_HERO | CAT_SENSOR, radius=20)])
    records = [
        asset_record("star_png", "star.png", "", 26, 24, default="", play=False),
        asset_record("coin1.png", "coin_sheet.png", "Coin", rects[0][2], rects[0][3], frame=1, sheet=key,
                     sequences=[{"name": "normal", "start": 1, "count": len(rects), "time": 500}],
                     physics=coin_body),
        asset_record("ground_green_png", "ground_green.png", "", 960, 92),
        asset_record("pipe_d_png", "pipe_d.png", "NPC", 32, 128, physics=pipe_body, custom=[("ai", "bind")]),
        asset_record("pipe_u_png", "pipe_u.png", "NPC", 32, 128, physics=pipe_body, custom=[("ai", "bind")]),
        asset_record("pole_png", "pole.png", "", 16, 8),
        asset_record("pole_top_png", "pole_top.png", "", 48, 48),
    ]
    return sheets, records


def vehicle_asset(key):
    if key == "longboat_png":
        return asset_record("longboat_png", "longboat.png", "", 302, 112)
    if key == "truck_body_png":
        shapes = [shape("Polygon", category=CAT_PICKUP, mask=CAT_HERO, vertices=flat(p)) for p in TRUCK_BODY_POLYGONS]
        return asset_record("truck_body_png", "truck-body.png", "", 338, 135,
                            physics=body(True, "dynamic", sleeping=False, source="Asset", shapes=shapes))
    assert key == "truck_wheel_png"
    return asset_record("truck_wheel_png", "truck-wheel.png", "", 61, 61,
                        physics=body(True, "dynamic", source="Asset",
                                     shapes=[shape("Round", category=CAT_PICKUP, mask=CAT_HERO, radius=30)]))


def scene_assets(vehicles):
    sheets, records = level_assets()
    table = {"spriteSheetData": sheets}
    for rec in records + [vehicle_asset(k) for k in vehicles]:
        table[rec["name"]] = rec
    return table


# ---- the actors ----------------------------------------------------------------------

LONGBOAT_SCALE = (1.96026490066225, 1.28571428571429)  # 302 x 112 shown 592 x 144
TRUCK_SCALE = (0.994082840236686, 1.06666666666667)    # 338 x 135 shown 336 x 144
WHEEL_SCALE = 0.786885245901639                        # 61 x 61 shown 48 x 48


def rider(names, row):
    """A driver (no hero) or a caged hero, riding a vehicle."""
    name, x, y, size, sprite, anim, truck, hero = row
    if hero is None:  # a driver: an enemy chicken at the wheel, facing the way the vehicle goes
        record = body(False, "dynamic",
                      shapes=[shape("Round", friction=1, density=3, category=CAT_HERO,
                                    mask=CAT_HERO | CAT_PICKUP | CAT_SENSOR, radius=32)])
        custom = [("sprite", sprite), ("anim", anim), ("flipx", "1"), ("truck", truck)]
    else:
        record = body(False, shapes=[shape("Round", radius=size // 2)])
        custom = [("sprite", sprite), ("anim", anim), ("truck", truck), ("hero", hero), ("captive", "1")]
    return shape_object(names, "ObjectEllipse", name, "sprite", size, size, x, y, WHITE, record, custom)


def vehicle(names, row, asset, scale, natural):
    name, x, y, truck, delay, time = row
    w, h = natural[0] * scale[0], natural[1] * scale[1]
    return image_object(names, name, asset, "truck", round(w), round(h), x, y, scale[0], scale[1],
                        [("truck", truck), ("accel_delay", delay), ("accel_time", time)])


def wheel(names, row):
    x, y, truck = row
    return image_object(names, None, "truck_wheel_png", "wheel", 48, 48, x, y, WHEEL_SCALE, WHEEL_SCALE,
                        [("truck", truck)])


def flyer(names, row, scale=(1, 1)):
    """A flying actor: a hero chasing towards larger x, or an enemy coming the other way."""
    x, y, size, radius, speed_x, flap_speed, sprite, hero = row
    record = body(True, sensor=True, shapes=[shape("Round", 0.4, 0.6, 1, CAT_HERO, CAT_HAZARD | CAT_PICKUP,
                                                   radius=radius)])
    custom = [("ai", "flap"), ("speed_x", speed_x), ("flap_speed", flap_speed), ("sprite", sprite),
              ("always_active", "1")]
    if hero is not None:
        custom.append(("hero", hero))
    return shape_object(names, "ObjectEllipse", None, "NPC", size, size, x, y, RED, record, custom,
                        xs=scale[0], ys=scale[1])


# ---- Cutscene 1: the longboat on the lake ----------------------------------------------

# Riders: name, x, y, size, sprite, anim, truck, hero (None: a driver).
C1_RIDERS = [
    ("hero_duck", 310, 576, 48, "duck", "cage", "1", "19"),
    ("circle_fish", 328, 516, 48, "fish", "cage", "1", "13"),
    ("circle_owl", 398, 514, 48, "owl", "cage", "1", "15"),
    ("circle_driver", 604, 584, 64, "enemy_chicken", "riding", "1", None),
    ("circle_adventure_duck", 390, 578, 16, "adventure_duck", "cage", "1", "19"),
    (None, 521, 549, 102, "red_dragon", "cage", "1", "20"),
    (None, 246, 584, 64, "enemy_chicken", "riding", "1", None),
]
# Vehicles: name, x, y, truck, accel_delay, accel_time.
C1_BOAT = (None, 446, 586, "1", "200", "8000")
# Flying actors: x, y, size, radius, speed_x, flap_speed, sprite, hero.
C1_FLYERS = [
    (-104, 250, 64, 32, "200", "220", "chicken", "17"),
    (-174, 120, 64, 32, "190", "230", "bee", "18"),
    (-208, 390, 64, 32, "210", "180", "sheep", "6"),
]


def cutscene1():
    names = Names()
    objs = [rider(names, r) for r in C1_RIDERS]
    objs.append(vehicle(names, C1_BOAT, "longboat_png", LONGBOAT_SCALE, (302, 112)))
    objs += [flyer(names, r, LONGBOAT_SCALE) for r in C1_FLYERS]
    props = [("background", "Lake BG"), ("add_npcs_delay", "500"), ("duration", "9000"), ("pan_delay", "900"),
             ("pan_time", "5000"), ("pan_target_x", "100"), ("skippable", "1"), ("music", "general_level_music1")]
    return scene_doc("Cutscene 1", ["truck_body_png", "truck_wheel_png", "longboat_png"],
                     [scene_layer(objs)], props)


# ---- Cutscene 2: two trucks in the forest ----------------------------------------------

C2_RIDERS = [
    ("hero_fairy", 243, 524, 30, "fairy", "cage", "1", "2"),
    ("circle_cat", 303, 523, 58, "nyan", "cage", "1", "4"),
    ("circle_phoenix", 378, 508, 65, "owl", "cage", "1", "7"),
    ("circle_driver", 496, 530, 64, "enemy_chicken", "riding", "1", None),
    ("circle_monster", 760, 516, 44, "beholder", "cage", "2", "14"),
    ("circle_green_dragon", 673, 511, 85, "green_dragon", "cage", "2", "11"),
    (None, 884, 528, 64, "enemy_chicken", "riding", "2", None),
]
C2_TRUCKS = [("img_truck", 376, 538, "1", "1100", "7000"), (None, 764, 536, "2", "300", "7000")]
C2_WHEELS = [(280, 602, "1"), (488, 602, "1"), (668, 600, "2"), (876, 600, "2"), (748, 600, "2"), (360, 602, "1")]
C2_FLYERS = [
    (-307, 162, 64, 32, "200", "220", "duck", "3"),
    (-119, 179, 104, 52, "230", "230", "red_dragon", "20"),
    (-266, 310, 75, 38, "210", "180", "owl", "15"),
    (-480, 190, 64, 32, "200", "220", "chicken", "17"),
    (-630, 173, 64, 32, "190", "230", "bee", "18"),
    (-536, 338, 64, 32, "210", "180", "sheep", "6"),
]
# The bounds: name, class, x, y, friction, sleeping allowed; then the ground tiles.
C2_BOUNDS = [
    ("ceiling", "ceiling", 480, -40, 0, False),
    ("floor", "floor", 480, 680, 0.7, True),
    (None, "floor", 1440, 680, 0.7, True),
    (None, "ceiling", 1440, -40, 0, False),
]
C2_GROUND = [(480, 672), (1440, 672)]
GROUND_Y_SCALE = 1.04347826086957  # the 92-high strip shown 96 high


def cutscene2():
    names = Names()
    bounds = []
    for name, cls, x, y, friction, sleeping in C2_BOUNDS:
        record = body(True, sleeping=sleeping,
                      shapes=[shape("Rectangle", friction=friction, category=CAT_SENSOR,
                                    mask=CAT_HERO | CAT_HAZARD | CAT_PICKUP)])
        bounds.append(shape_object(names, "ObjectRectangle", name, cls, 960, 80, x, y, WHITE, record, visible=False))
    for x, y in C2_GROUND:
        o = common(names, None, "ObjectImage", "", 960, 96, x, y, 1, GROUND_Y_SCALE, asset="ground_green_png")
        o["physics"] = body(False)
        o["custom"] = []
        bounds.append(o)
    objs = [rider(names, r) for r in C2_RIDERS]
    objs += [vehicle(names, t, "truck_body_png", TRUCK_SCALE, (338, 135)) for t in C2_TRUCKS]
    objs += [wheel(names, w) for w in C2_WHEELS]
    objs += [flyer(names, r, (WHEEL_SCALE, WHEEL_SCALE)) for r in C2_FLYERS]
    props = [("background", "Forest BG"), ("add_npcs_delay", "500"), ("duration", "10000"), ("pan_delay", "900"),
             ("pan_time", "5000"), ("pan_target_x", "100"), ("skippable", "1"), ("music", "general_level_music1")]
    boundries = {"name": "Boundries", "speed": {"x": 1, "y": 1}, "repeated": True, "cullingMethod": 0,
                 "objects": bounds}
    return scene_doc("Cutscene 2", ["truck_body_png", "truck_wheel_png"], [boundries, scene_layer(objs)], props)


# ---- Cutscene 3: the swarm and the flock ------------------------------------------------

# In build order: heroes 1-6, chickens 7-14, heroes 15-17, chickens 18-25.
C3_HEROES_A = [
    (-363, 214, 64, 32, "200", "220", "duck", "3"),
    (-64, 184, 104, 52, "230", "230", "red_dragon", "20"),
    (-322, 362, 75, 38, "210", "180", "owl", "15"),
    (-536, 242, 64, 32, "210", "240", "chicken", "17"),
    (-686, 225, 64, 32, "190", "230", "bee", "18"),
    (-592, 390, 64, 32, "190", "180", "sheep", "6"),
]
C3_CHICKENS_A = [
    (5804, 216, 167, 84, "-210", "180"),
    (5762, 452, 75, 38, "-210", "160"),
    (5572, 332, 75, 38, "-214", "140"),
    (6228, 174, 75, 38, "-214", "180"),
    (6156, 480, 75, 38, "-200", "194"),
    (5406, 130, 75, 38, "-202", "240"),
    (5482, 520, 75, 38, "-210", "177"),
    (6068, 318, 75, 38, "-210", "180"),
]
C3_HEROES_B = [
    (-443, 471, 104, 52, "230", "230", "green_dragon", "11"),
    (-150, 430, 64, 32, "193", "185", "fairy", "2"),
    (-197, 292, 64, 32, "200", "220", "nyan", "4"),
]
C3_CHICKENS_B = [
    (6462, 292, 75, 38, "-210", "185"),
    (4812, 326, 75, 38, "-210", "160"),
    (5206, 354, 75, 38, "-200", "194"),
    (4532, 394, 75, 38, "-210", "177"),
    (4736, 468, 75, 38, "-214", "180"),
    (4656, 188, 75, 38, "-210", "180"),
    (5050, 162, 75, 38, "-210", "185"),
    (5026, 484, 75, 38, "-214", "180"),
]


def cutscene3():
    names = Names()

    def chickens(rows):
        return [flyer(names, r + ("enemy_chicken", None)) for r in rows]

    objs = [flyer(names, r) for r in C3_HEROES_A] + chickens(C3_CHICKENS_A)
    objs += [flyer(names, r) for r in C3_HEROES_B] + chickens(C3_CHICKENS_B)
    props = [("background", "Forest 2 BG"), ("add_npcs_delay", "0"), ("duration", "8000"), ("pan_delay", "3300"),
             ("pan_time", "5000"), ("pan_target_x", "400"), ("music", "sky_level_music"), ("skippable", "1")]
    return scene_doc("Cutscene 3", ["longboat_png"], [scene_layer(objs)], props)


def scene_layer(objs):
    return {"name": "Scene", "speed": {"x": 1, "y": 0}, "repeated": False, "cullingMethod": 0, "objects": objs}


def scene_doc(name, vehicles, layers, props):
    return {
        "name": name,
        "engine": engine(),
        "assets": scene_assets(vehicles),
        "parallaxEnabled": True,
        "layers": layers,
        "canvasWidth": 30000,
        "canvasHeight": 640,
        "parallaxInfinite": True,
        "parallaxDamping": 1,
        "properties": [list(p) for p in props],
    }


# ---- the skip overlay ----------------------------------------------------------------------


def cutscene_ui():
    names = Names()
    table = {"spriteSheetData": {}}
    for key, file in (("BtnGrey_png", "BtnGrey.png"), ("BtnOrange_png", "BtnOrange.png")):
        table[key] = asset_record(key, file, "", 856, 240, default="", play=False)
    btn = common(names, "btn_skip", "ObjectButton", "button", 64, 48, 912, 600)
    btn["textProps"] = {"text": "Skip", "font": FONT, "size": 20, "embossed": False,
                        "embossHighlightColorR": 1, "embossHighlightColorG": 1, "embossHighlightColorB": 1,
                        "embossHighlightColorA": 1, "embossShadowColorR": 1, "embossShadowColorG": 1,
                        "embossShadowColorB": 1, "embossShadowColorA": 1}
    btn["styleProps"] = style(CLEAR)
    btn["fillProps"] = fill_props("BtnOrange_png")
    btn["gradientProps"] = gradient(0, CLEAR)
    btn["btnProps"] = {"textColorR": 0, "textColorG": 0, "textColorB": 0, "textColorA": 1,
                       "fillType": 4, "fillAssetName": "BtnGrey_png", "fillFrame": 0, "styleProps": style(CLEAR)}
    btn["physics"] = body(False)
    btn["custom"] = []
    return {
        "name": "Cutscene UI",
        "engine": engine(),
        "assets": table,
        "parallaxEnabled": False,
        "layers": [{"name": "Layer 1", "cullingMethod": 0, "objects": [btn]}],
        "canvasWidth": 960,
        "canvasHeight": 640,
        "properties": [],
    }


# ---- the boss versus cards -------------------------------------------------------------------

B192 = 0.7529411764705882  # 192 / 255
B64 = 0.25098039215686274  # 64 / 255
B128 = 0.5019607843137255  # 128 / 255
LETTER = dict(size=80, highlight=(B192, 1, 1, 1), shadow=(B192, B192, B192, 1),
              stroke=(0.8784313725490196, 0.8784313725490196, 0.8784313725490196, 1))
NAME = dict(size=40, highlight=(1, 1, B192, 1), shadow=(B64, B64, 0, 1), stroke=(1, 1, 0, 1))

# Per card: the boss name's two lines (text, centre x, width) and the boss
# placeholders (name, x, y, size, sprite, anim, flipx, emitter).
VS_CARDS = {
    "Boss1 VS Screen": {
        "lines": [("Crimson", 725, 202), ("Dragon", 758, 173)],
        "bosses": [("dragon_circle", 792, 312, 208, "boss_dragon", None, "1", None)],
        "order": ["backdrop", "band", "V", "adjective", "noun", "line1", "line2", "hero", "boss", "S"],
    },
    "Boss2 VS Screen": {
        "lines": [("Flame", 755, 134), ("Serpent", 766, 188)],
        "bosses": [(None, 752, 224, 128, "boss_snake", None, "1", "snake_fire")]
                  + [(None, x, y, 80, "boss_snake_segment", None, "1", "snake_fire")
                     for x, y in [(808, 280), (808, 312), (776, 344), (744, 376), (792, 424), (856, 424), (904, 408),
                                  (936, 360)]],
        "order": ["backdrop", "band", "V", "adjective", "noun", "hero", "S", "boss", "line1", "line2", "boss*"],
    },
    "Boss3 VS Screen": {
        "lines": [("Henrietta", 786, 228), ("the Fowl", 820, 200)],
        "bosses": [(None, 792, 312, 208, "enemy_chicken", "boss_idle", None, None),
                   (None, 792, 200, 208, "copter", None, None, None)],
        "order": ["backdrop", "band", "V", "adjective", "noun", "line1", "line2", "hero", "S", "boss*"],
    },
}
VS_COUNTS = {"Boss1 VS Screen": 10, "Boss2 VS Screen": 18, "Boss3 VS Screen": 11}


def disc_body(size):
    return body(False, shapes=[shape("Round", radius=size / 2 if size % 2 else size // 2)])


def vs_card(name):
    card = VS_CARDS[name]
    names = Names()
    bosses = list(card["bosses"])

    def boss(row):
        n, x, y, size, sprite, anim, flipx, emitter = row
        custom = [("sprite", sprite)]
        if anim:
            custom.append(("anim", anim))
        if flipx:
            custom.append(("flipx", flipx))
        if emitter:
            custom.append(("emitter", emitter))
        return shape_object(names, "ObjectEllipse", n, "sprite", size, size, x, y, WHITE, disc_body(size), custom)

    def make(item):
        if item == "backdrop":
            return [shape_object(names, "ObjectRectangle", None, "", 960, 640, 480, 320, RED, body(False),
                                 grad=gradient(1, BLACK))]
        if item == "band":
            return [shape_object(names, "ObjectRectangle", None, "", 240, 1296, 472, 328, (0, 0, 1, 1), body(False),
                                 rot=25, stroke=(0, 1, 0.19607843137254902, 0), stroke_width=3,
                                 grad=gradient(4, (B128, B128, 1, 1)))]
        if item == "V":
            return [text_object(names, None, "V", 115, 122, 458, 301, 0, **LETTER)]
        if item == "S":
            return [text_object(names, None, "S", 97, 122, 528, 349, 0, **LETTER)]
        if item == "adjective":
            return [text_object(names, "text_adjective", "Adjective", 229, 61, 178, 62, 350, **NAME)]
        if item == "noun":
            return [text_object(names, "text_noun", "Noun", 138, 61, 213, 110, 350, **NAME)]
        if item in ("line1", "line2"):
            words, x, w = card["lines"][0 if item == "line1" else 1]
            return [text_object(names, "text_fire" if item == "line1" else None, words, w, 61, x,
                                494 if item == "line1" else 542, 350, **NAME)]
        if item == "hero":
            return [shape_object(names, "ObjectEllipse", "hero_circle", "", 208, 208, 216, 312, WHITE, disc_body(208))]
        if item == "boss":
            return [boss(bosses.pop(0))]
        assert item == "boss*"
        out = [boss(r) for r in bosses]
        bosses.clear()
        return out

    objs = [o for item in card["order"] for o in make(item)]
    assert len(objs) == VS_COUNTS[name], "%s has %d objects" % (name, len(objs))
    return {
        "name": name,
        "engine": engine(CLEAR_WHITE),
        "assets": {"spriteSheetData": {}},
        "parallaxEnabled": True,
        "layers": [{"name": "Layer 1", "speed": {"x": 0, "y": 0}, "repeated": False, "cullingMethod": 0,
                    "objects": objs}],
        "canvasWidth": 960,
        "canvasHeight": 640,
        "parallaxInfinite": False,
        "parallaxDamping": 1,
        "properties": [["duration", "3000"], ["fire_effect", "1"], ["music", "sky_level_music"]],
    }


# ---- consistency of the tables ----------------------------------------------------------------


def check_vehicle_groups(doc):
    """Each truck id has exactly one vehicle; every rider and wheel has its vehicle."""
    scene = [l for l in doc["layers"] if l["name"] == "Scene"][0]["objects"]
    ids = {}
    for o in scene:
        t = dict(o["custom"]).get("truck")
        if t is not None:
            ids.setdefault(t, []).append(o["class"])
    for t, classes in ids.items():
        assert classes.count("truck") == 1, "%s: truck %s has %d vehicles" % (doc["name"], t, classes.count("truck"))
    # Build order: riders, vehicles, wheels, flying actors.
    rank = {"sprite": 0, "truck": 1, "wheel": 2, "NPC": 3}
    order = [rank[o["class"]] for o in scene]
    assert order == sorted(order), "%s: actors out of order" % doc["name"]


def check_flyers(doc):
    for l in doc["layers"]:
        for o in l["objects"]:
            if o["class"] != "NPC":
                continue
            c = dict(o["custom"])
            r = o["physics"]["shapes"][0]["radius"]
            assert r == -(-o["width"] // 2), "%s: radius %s for size %s" % (o["name"], r, o["width"])
            speed = int(c["speed_x"])
            assert (speed > 0) == ("hero" in c), "%s flies the wrong way" % o["name"]
            assert (o["x"] < 0) == (speed > 0), "%s starts on the wrong side" % o["name"]


# ---- writing -------------------------------------------------------------------------------------


def dump(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def render(doc):
    """One asset record, one layer head and one object per line, as the editor's files."""
    lines = ["{", '  "name": %s,' % dump(doc["name"]), '  "engine": %s,' % dump(doc["engine"]), '  "assets": {']
    items = list(doc["assets"].items())
    for i, (k, v) in enumerate(items):
        lines.append("    %s: %s%s" % (dump(k), dump(v), "," if i + 1 < len(items) else ""))
    lines += ["  },", '  "parallaxEnabled": %s,' % dump(doc["parallaxEnabled"]), '  "layers": [']
    for i, l in enumerate(doc["layers"]):
        head = dump({k: v for k, v in l.items() if k != "objects"})[:-1]
        end = "," if i + 1 < len(doc["layers"]) else ""
        lines.append('    %s, "objects": [' % head)
        for j, o in enumerate(l["objects"]):
            lines.append("      %s%s" % (dump(o), "," if j + 1 < len(l["objects"]) else ""))
        lines.append("    ]}%s" % end)
    lines.append("  ],")
    keys = ["canvasWidth", "canvasHeight"] + (["parallaxInfinite", "parallaxDamping"] if doc["parallaxEnabled"] else [])
    for k in keys:
        lines.append('  "%s": %s,' % (k, dump(doc[k])))
    lines.append('  "properties": %s' % dump(doc["properties"]))
    lines.append("}")
    return "\n".join(lines) + "\n"


def documents():
    scenes = [cutscene1(), cutscene2(), cutscene3()]
    for d in scenes:
        check_vehicle_groups(d)
        check_flyers(d)
    counts = [sum(len(l["objects"]) for l in d["layers"]) for d in scenes]
    assert counts == [11, 27, 25], "scene object counts %s" % counts
    return scenes + [cutscene_ui()] + [vs_card(n) for n in VS_CARDS]


def main():
    stale = []
    for doc in documents():
        path = os.path.join(LEVELS, doc["name"] + ".json")
        text = render(doc)
        if "--check" in sys.argv[1:]:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(doc["name"])
            except FileNotFoundError:
                stale.append(doc["name"])
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote " + os.path.relpath(path, ROOT))
    if "--check" in sys.argv[1:]:
        print("out of date: " + ", ".join(stale) if stale else "all scene layouts up to date")
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
