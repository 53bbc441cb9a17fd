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

import os
import sys

import levelgen as G
from levelgen import (CAT_HAZARD, CAT_HERO, CAT_PICKUP, CAT_SENSOR, CLEAR, RED, ROOT, WHITE,
                      asset_record, body, fill_props, gradient_props as gradient, style_props as style)

LEVELS = os.path.join(ROOT, "levels")

CLEAR_WHITE = [1, 1, 1, 0]
BLACK = (0, 0, 0, 1)

# ---- shared records -----------------------------------------------------------------


def shape(kind, bounce=0, friction=0, density=1, category=0, mask=0, radius=0, vertices=()):
    """`vertices` are (x, y) pairs; the record keeps them flat."""
    return G.shape(kind, bounce, friction, category, mask, radius, points=vertices, density=density)


engine = G.engine_record

PREFIX = {"ObjectEllipse": "circle", "ObjectRectangle": "rect", "ObjectImage": "img", "ObjectText": "text",
          "ObjectButton": "btn"}


def Names():
    """Unnamed objects count from 1 in build order."""
    return G.Names(0)


def common(names, name, obj_type, cls, w, h, x, y, xs=1, ys=1, rot=0, visible=True, asset=""):
    return G.object_head(names.next(name, PREFIX[obj_type]), obj_type, cls, w, h, x, y, xs, ys, rot,
                         visible=visible, asset=asset)


def shape_object(names, obj_type, name, cls, w, h, x, y, fill, physics, custom=(), xs=1, ys=1, rot=0,
                 visible=True, stroke=CLEAR, stroke_width=1, grad=None):
    o = common(names, name, obj_type, cls, w, h, x, y, xs, ys, rot, visible)
    return G.shape_record(o, fill, physics, custom, stroke, stroke_width, grad if grad else gradient())


def image_object(names, name, asset, cls, w, h, x, y, xs, ys, custom=()):
    o = common(names, name, "ObjectImage", cls, w, h, x, y, xs, ys, asset=asset)
    # the vehicles drive by script, not by their pictures' bodies
    return G.finish_object(o, body(False), custom)


def text_object(names, name, words, w, h, x, y, rot, size, highlight, shadow, stroke):
    o = common(names, name, "ObjectText", "", w, h, x, y, rot=rot)
    o["textProps"] = G.text_props(words, size, True, highlight, shadow)
    o["styleProps"] = style(BLACK, stroke, 0)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient()
    return G.finish_object(o, body(False))


# ---- the story scenes' asset table --------------------------------------------------

# The truck body's outline, split into convex pieces (x, y from the centre).
TRUCK_BODY_POLYGONS = [
    [(165, 36), (156, 60), (-1, 66), (-131, 66), (-166, 40)],
    [(54, 37), (51, -51), (81, -53), (73, 37)],
    [(-164, 1), (-148, 1), (-149, 39), (-167, 39)],
    [(79, 11), (165, 14), (161, 36), (73, 35)],
    [(156, -50), (168, -50), (162, 13), (155, 12)],
    [(67, -54), (148, -53), (160, -48), (69, -48)],
]


def vehicle_asset(key):
    if key == "longboat_png":
        return asset_record("longboat_png", "longboat.png", "", 302, 112)
    if key == "truck_body_png":
        shapes = [shape("Polygon", category=CAT_PICKUP, mask=CAT_HERO, vertices=p) for p in TRUCK_BODY_POLYGONS]
        return asset_record("truck_body_png", "truck-body.png", "", 338, 135,
                            physics=body(True, "dynamic", sleeping=False, source="Asset", shapes=shapes))
    assert key == "truck_wheel_png"
    return asset_record("truck_wheel_png", "truck-wheel.png", "", 61, 61,
                        physics=body(True, "dynamic", source="Asset",
                                     shapes=[shape("Round", category=CAT_PICKUP, mask=CAT_HERO, radius=30)]))


def scene_assets(vehicles):
    # every scene lists the playable levels' standard assets first
    return G.asset_table(G.standard_assets() + [vehicle_asset(k) for k in vehicles])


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
        table[key] = G.picture_record(key, file, 856, 240)
    btn = common(names, "btn_skip", "ObjectButton", "button", 64, 48, 912, 600)
    btn["textProps"] = G.text_props("Skip", 20, False, WHITE, WHITE)
    btn["styleProps"] = style(CLEAR)
    btn["fillProps"] = fill_props("BtnOrange_png")
    btn["gradientProps"] = gradient(0, CLEAR)
    btn["btnProps"] = {"textColorR": 0, "textColorG": 0, "textColorB": 0, "textColorA": 1,
                       **fill_props("BtnGrey_png"), "styleProps": style(CLEAR)}
    G.finish_object(btn, body(False))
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


def documents():
    scenes = [cutscene1(), cutscene2(), cutscene3()]
    for d in scenes:
        check_vehicle_groups(d)
        check_flyers(d)
    counts = [sum(len(l["objects"]) for l in d["layers"]) for d in scenes]
    assert counts == [11, 27, 25], "scene object counts %s" % counts
    return scenes + [cutscene_ui()] + [vs_card(n) for n in VS_CARDS]


def main():
    return G.write_layouts(documents(), inline_empty=False, folder=LEVELS)


if __name__ == "__main__":
    sys.exit(main())
