#!/usr/bin/env python3
"""Writes the small test layouts of the behaviours and the three boss fights.

  "AI Test"       binders, a bound gate, flapping targets and balls for the
                  behaviour tables.
  "Boss1 Arena"   the dragon and its four riders (boss trigger "1").
  "Boss2 Arena"   the chicken in its flying machine (boss trigger "2").
  "Boss3 Arena"   the serpent's head (boss trigger "3").
  "Spin Course"   a bar turning 1e20 degrees a second in the hero's way, a
                  number the reader lets through (the runner's spin_course
                  case plays it under a time limit).
  "Far Course"    more such numbers: a hover 4294967296 screens high, a drop
                  at 1e19 units a second and a supersize for 1e300 seconds,
                  which the autopilot must weigh without a number out of an
                  int's range (the runner's far_course case, for the
                  sanitizer build).

Each arena is a short playable level: the hero, the boss trigger a little
way in, a "Flag" layer holding the slow-down trigger, the flag and its
trigger far ahead, and a "Boss" layer of speed 0, 0 with the boss objects.
The engine settings, assets and bounds come from "Hero Test" so the arenas
fly like the hero's own test level.

Run:    python3 tests/data/levels/make_arenas.py  (--check compares)
Check:  build/wingbeat-layout-check tests/data/levels/*Arena*.json "tests/data/levels/AI Test.json"
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "levels"))
import levelgen as G  # noqa: E402  the shared writer
TEMPLATE = json.load(open(os.path.join(HERE, "Hero Test.json")))

CAT_HERO, CAT_HAZARD, CAT_PICKUP, CAT_SENSOR = 1, 2, 4, 8


def style(fill=(1, 1, 1, 1)):
    return {"cornerRadius": 0, "strokeWidth": 0, "strokeColorR": 0, "strokeColorG": 0, "strokeColorB": 0,
            "strokeColorA": 1, "fillColorR": fill[0], "fillColorG": fill[1], "fillColorB": fill[2],
            "fillColorA": fill[3]}


def physics(enabled=False, body="static", sensor=False, shape="Rectangle", radius=0, cat=CAT_HAZARD,
            mask=CAT_HERO):
    shapes = []
    if enabled:
        shapes = [{"bodyShape": shape, "shape": [], "bounce": 0, "friction": 0, "density": 1, "radius": radius,
                   "categoryBits": cat, "maskBits": mask, "groupIndex": 0}]
    return {"isEnabled": enabled, "source": "Object", "bodyType": body, "isFixedRotation": False,
            "isSleepingAllowed": True, "isSensor": sensor, "isBullet": False, "gravityScale": 1, "shapes": shapes}


def shape_obj(obj_type, name, cls, w, h, x, y, custom=(), phys=None, fill=(1, 1, 1, 1), visible=True, alpha=1,
              rotation=0):
    return {"name": name, "objType": obj_type, "class": cls, "width": w, "height": h, "x": x, "y": y,
            "xScale": 1, "yScale": 1, "rotation": rotation, "enableDrag": False, "anchorX": 0.5, "anchorY": 0.5,
            "alpha": alpha, "isVisible": visible, "blendMode": "normal", "assetName": "",
            "styleProps": style(fill), "fillProps": {"fillType": 0, "fillAssetName": "", "fillFrame": 0},
            "gradientProps": {"direction": 0, "fillColorR": 1, "fillColorG": 1, "fillColorB": 1, "fillColorA": 1},
            "physics": phys or physics(), "custom": [list(c) for c in custom]}


def ellipse(*a, **k):
    return shape_obj("ObjectEllipse", *a, **k)


def rect(*a, **k):
    return shape_obj("ObjectRectangle", *a, **k)


def trigger(name, x, custom, w=200, cat=CAT_SENSOR):
    return rect(name, "Trigger", w, 640, x, 320, custom, physics(True, sensor=True, cat=cat), visible=False,
                alpha=0)


def layer(name, speed, objects, repeated=False):
    return {"name": name, "speed": {"x": speed[0], "y": speed[1]}, "repeated": repeated, "cullingMethod": 0,
            "objects": objects}


def bounds():
    return next(l for l in TEMPLATE["layers"] if l["name"] == "Boundries")


def hero():
    return ellipse("Hero", "Hero", 96, 96, 200, 320, (),
                   physics(True, "dynamic", shape="Round", radius=48, cat=CAT_HERO, mask=6))


def level(name, layers, width=6000, properties=()):
    return {"name": name, "engine": TEMPLATE["engine"], "assets": TEMPLATE["assets"],
            "parallaxEnabled": True, "layers": layers, "canvasWidth": width, "canvasHeight": 640,
            "parallaxInfinite": True, "parallaxDamping": 1, "properties": [list(p) for p in properties]}


def arena(name, number, boss_objects, flag_trigger_cat=CAT_SENSOR, fight_speed="1000"):
    flag_layer = [
        trigger("rect_slow", 3000, [("level_speed", "300"), ("level_speed_time", "400")], cat=flag_trigger_cat),
        ellipse("Flag", "NPC", 112, 112, 3562, 62, [("sprite", "flag")], fill=(0.12, 0.56, 1, 1)),
        trigger("Flag Trigger", 3744, [("level_win", "1")], w=224),
    ]
    layers = [
        layer("Triggers", (1, 0), [trigger("boss start", 1200, [("boss_battle", str(number)),
                                                                 ("level_speed", fight_speed),
                                                                 ("level_speed_time", "400")])]),
        layer("NPCs", (1, 1), []),
        layer("Player", (1, 1), [hero()]),
        layer("Save", (1, 1), []),
        layer("Coins", (1, 1), []),
        layer("Powerups", (1, 1), []),
        layer("Walls", (1, 1), []),
        layer("Trail", (1, 0), []),
        layer("Flag", (1, 1), flag_layer),
        layer("Boss", (0, 0), boss_objects),
        layer("fg", (1.5, 1.5), [], True),
        dict(bounds()),
    ]
    return level(name, layers, properties=[("star1", "1000"), ("star2", "3000"), ("star3", "6000")])


def boss1():
    riders = [(-160, 16), (-160, -80), (-240, -32), (-240, 48)]
    objs = [ellipse("boss1", "NPC", 304, 304, -200, 296,
                    [("sprite", "boss_dragon"), ("stomp", "above"), ("always_active", "1")])]
    for i, (x, y) in enumerate(riders, 1):
        objs.append(ellipse("boss_rider%d" % i, "NPC", 96, 96, x, y,
                            [("sprite", "enemy_chicken"), ("always_active", "1")]))
    far = ellipse("far dragon", "NPC", 32, 32, 700, 200,
                  [("sprite", "boss_dragon"), ("ai", "hover"), ("hover_speed", "20"), ("hover_pct", "0.02"),
                   ("always_active", "1")],
                  physics(True, "static", sensor=True, shape="Round", radius=16, cat=0, mask=0))
    lvl = arena("Boss1 Arena", 1, objs)
    # The distant dragon of the first boss level, far behind the course.
    lvl["layers"].insert(0, layer("distant_boss", (0.5, 1), [far]))
    return lvl


def boss2():
    return arena("Boss2 Arena", 2, [ellipse(
        "boss2", "NPC", 160, 160, 736, -176,
        [("sprite", "enemy_chicken"), ("anim", "boss_idle"), ("stomp", "above"), ("always_active", "1")],
        physics(True, "static", shape="Round", radius=80))], flag_trigger_cat=CAT_HAZARD,
        # Slow enough for the hero's lasers (600 a second in the level) to
        # cross the screen to the chicken.
        fight_speed="100")


def boss3():
    return arena("Boss3 Arena", 3, [ellipse(
        "boss3", "NPC", 160, 160, 624, -272, [("sprite", "boss_snake"), ("always_active", "1")],
        physics(True, "static", shape="Round", radius=80))])


def ai_test():
    npcs = [
        rect("gate", "binder", 32, 32, 600, 320, visible=False),
        rect("gate top", "NPC", 128, 256, 600, 120, [("ai", "bind")], physics(True)),
        rect("gate bottom", "NPC", 128, 256, 600, 520, [("ai", "bind")], physics(True)),
        rect("tilted", "binder", 32, 32, 1400, 320, visible=False, rotation=10),
        rect("tilted top", "NPC", 128, 256, 1400, 120, [("ai", "bind")], physics(True)),
        rect("perch near", "binder", 32, 32, 300, 200, visible=False),
        rect("perch far", "binder", 32, 32, 900, 400, visible=False),
        ellipse("ball low", "ball", 40, 40, 2000, 600),
        ellipse("ball high", "ball", 40, 40, 2600, 10),
    ]
    layers = [layer("Triggers", (1, 0), []), layer("NPCs", (1, 1), npcs), layer("Player", (1, 1), []),
              dict(bounds())]
    return level("AI Test", layers, width=3000)


def spin_course():
    # 1e20 degrees a second: the turn from one frame to the next is some 3e18 degrees.
    npcs = [rect("spinner", "NPC", 256, 32, 700, 320, [("ai", "rotate"), ("rotate_speed", "1" + "0" * 20)],
                 physics(True, "kinematic"))]
    layers = [layer("Triggers", (1, 0), []), layer("NPCs", (1, 1), npcs), layer("Player", (1, 1), [hero()]),
              dict(bounds())]
    return level("Spin Course", layers, width=3000)


def far_course():
    hazard = physics(True, "kinematic", shape="Round", radius=40)
    npcs = [
        ellipse("hover far", "NPC", 80, 80, 700, 320, [("ai", "hover"), ("hover_pct", "4294967296")], hazard),
        ellipse("drop", "NPC", 80, 80, 900, 100, [("speed_y", "1" + "0" * 19)], hazard),
    ]
    size_up = ellipse("size up", "powerup", 112, 112, 500, 320, [("grow_duration", "1e300"), ("sprite", "powerup_size")],
                      physics(True, sensor=True, shape="Round", radius=56, cat=CAT_PICKUP, mask=CAT_HERO))
    layers = [layer("Triggers", (1, 0), []), layer("NPCs", (1, 1), npcs), layer("Player", (1, 1), [hero()]),
              layer("Powerups", (1, 1), [size_up]), dict(bounds())]
    return level("Far Course", layers, width=3000)


def main():
    return G.write_layouts([make() for make in (ai_test, boss1, boss2, boss3, spin_course, far_course)],
                           form="indented", folder=HERE)


if __name__ == "__main__":
    sys.exit(main())
