#!/usr/bin/env python3
"""Writes levels/Level1.json, the first playable level.

The layout file is committed; this script is the recipe it comes from. The
course is kept as tables (gates, chickens, coin groups, cages) and every
object of the file is built from them, so a number is changed in one place.
Run it from anywhere:  python3 tools/levels/make_level1.py
Then check it:         build/wingbeat-layout-check levels/Level1.json

Numbers are written as the tables hold them (Python's shortest round-trip
form keeps literals such as 9.80000019073486 or 1.04347826086957 as typed);
whole numbers are written without a decimal point.

Objects the level design leaves unnamed get editor-style names: "img_N",
"rect_N" or "circle_N", N counting every object of the file in build order.
"""

import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "levels", "Level1.json")

NAME = "Level1"
GREY = [0.4117647058823529, 0.4117647058823529, 0.4117647058823529, 1]
GRAVITY = [0, 9.80000019073486]
CANVAS = (30000, 640)

WHITE = (1, 1, 1, 1)
CLEAR = (1, 1, 1, 0)  # a stroke of alpha 0: no outline
YELLOW = (1, 1, 0, 1)
RED = (1, 0, 0, 1)
FLAG_BLUE = (0.11764705882352941, 0.5647058823529412, 1, 1)  # (30, 144, 255) / 255

# Collision categories shared with the game (layout/level_contract.h).
CAT_HERO, CAT_HAZARD, CAT_PICKUP, CAT_SENSOR = 1, 2, 4, 8

# ---- the tables -------------------------------------------------------------

# Layers in draw order: name, speed x, speed y, repeated.
LAYERS = [
    ("Triggers", 1, 0, False),
    ("NPCs", 1, 1, False),
    ("Player", 1, 1, False),
    ("Save", 1, 1, False),
    ("Coins", 1, 1, False),
    ("Powerups", 1, 1, False),
    ("Walls", 1, 1, False),
    ("Trail", 1, 0, False),
    ("fg", 1.5, 1.5, True),
    ("Boundries", 2, 1, True),
]
LAYER_COUNTS = [1, 69, 4, 1, 75, 0, 0, 0, 0, 6]

PROPERTIES = [("star1", "8000"), ("star2", "16000"), ("star3", "29000"), ("background", "Tropics BG")]

# The coin sheet: frame n is the n-th rectangle (x, y, width, height). Frame 6
# repeats frame 2 so the turn runs back through the three-quarter view.
COIN_SHEET = ("coin_xml", 144, 47, [
    (94, 2, 40, 41),
    (58, 2, 34, 42),
    (30, 2, 26, 43),
    (136, 2, 6, 41),
    (2, 2, 26, 43),
    (58, 2, 34, 42),
])

# Gates by x: binder (x, y), binder rotation, upper pipe (x, y), lower pipe
# (x, y), the gap's top and bottom, its size and centre (checked against the
# pipes below), and the hover offset of a swinging binder (None: stands still).
GATES = [
    # gate  binder        rot  upper          lower         gap top, bottom, size, centre  hover
    (1, (1616, 288), 10, (1616, -96), (1616, 688), 160, 432, 272, 296, None),
    (2, (1968, 256), -4, (1968, -128), (1968, 656), 128, 400, 272, 264, None),
    (3, (2320, 240), 5, (2320, -144), (2320, 640), 112, 384, 272, 248, None),
    (4, (2656, 320), 5, (2656, -48), (2656, 688), 208, 432, 224, 320, None),
    (5, (2960, 256), -8, (2960, -112), (2960, 624), 144, 368, 224, 256, None),
    (6, (3216, 208), 2, (3232, -160), (3232, 608), 96, 352, 256, 224, None),
    (7, (3552, 288), 6, (3552, -80), (3552, 656), 176, 400, 224, 288, None),
    (8, (3872, 352), 10, (3872, -16), (3872, 720), 240, 464, 224, 352, None),
    (9, (6896, 322), -3, (6906, -64), (6914, 738), 192, 482, 290, 337, "5"),
    (10, (7370, 304), -3, (7374, -106), (7388, 702), 150, 446, 296, 298, "3"),
    (11, (7796, 310), 1, (7798, -98), (7812, 710), 158, 454, 296, 306, "3"),
    (12, (8692, 290), 7, (8692, -94), (8692, 690), 162, 434, 272, 298, None),
    (13, (10032, 240), 10, (10032, -144), (10032, 640), 112, 384, 272, 248, None),
    (14, (10464, 368), 3, (10464, -16), (10464, 768), 240, 512, 272, 376, None),
    (15, (10972, 314), -2, (10972, -38), (10972, 682), 218, 426, 208, 322, None),
    (16, (11360, 224), 1, (11360, -128), (11360, 592), 128, 336, 208, 232, None),
    (17, (11808, 208), -10, (11808, -144), (11808, 576), 112, 320, 208, 216, None),
    (18, (12160, 304), 20, (12160, -96), (12160, 704), 160, 448, 288, 304, None),
    (19, (12560, 308), -20, (12560, -96), (12560, 704), 160, 448, 288, 304, None),
]
PIPE_HALF = 256  # half the shown pipe height (128 x 4)

# Chickens by x: (x, y), diameter, radius, speed_x, points, ag (flock tag).
CHICKENS = [
    (1, (4912, 400), 96, 48, "-200", "200", "3"),
    (2, (5040, 368), 96, 48, "-200", "200", "3"),
    (3, (5168, 336), 96, 48, "-200", "200", "3"),
    (4, (5296, 304), 96, 48, "-200", "200", "3"),
    (5, (13608, 546), 96, 48, "-100", "200", "4"),
    (6, (13750, 520), 96, 48, "-100", "200", "4"),
    (7, (13886, 484), 96, 48, "-100", "200", "4"),
    (8, (14094, 442), 96, 48, "-100", "200", "4"),
    (9, (14352, 462), 308, 154, "-100", "600", "4"),
]

# What the layer "NPCs" builds, in order: ("gate", n), ("enemy", n) or "finish".
NPC_ORDER = (
    [("gate", 1), "finish"]
    + [("gate", n) for n in range(2, 9)]
    + [("enemy", n) for n in (1, 2, 3, 4)]
    + [("gate", n) for n in (9, 10, 13, 14, 16, 17, 18, 19)]
    + [("enemy", 6), ("gate", 15)]
    + [("enemy", n) for n in (8, 5, 7, 9)]
    + [("gate", 11), ("gate", 12)]
)

# Coin groups in layer order: blocks (columns x0..x1 step 64, one row per y),
# rows, and the coins in the gates.
COIN_STEP = 64
GATE_COINS_1_8 = [(1624, 280), (1960, 264), (2328, 248), (2648, 312), (2952, 264), (3224, 216), (3544, 296),
                  (3864, 360)]
GATE_COINS_13_19 = [(10040, 248), (10472, 376), (10984, 312), (11368, 232), (11816, 200), (12152, 296),
                    (12568, 312)]
COIN_GROUPS = [
    # (group, kind, rows' y, x from, x to, points for "gates", coin count)
    (1, "block", (248, 312), 728, 920, None, 8),
    (2, "gates", None, 1624, 3864, GATE_COINS_1_8, 8),
    (3, "block", (280, 344), 6232, 6424, None, 8),
    (4, "block", (280,), 7112, 7176, None, 2),
    (5, "block", (296,), 7560, 7624, None, 2),
    (6, "block", (280, 344), 7976, 8296, None, 12),
    (7, "block", (136, 200), 9208, 9528, None, 12),
    (8, "gates", None, 10040, 12568, GATE_COINS_13_19, 7),
    (9, "block", (216, 280), 13000, 13192, None, 8),
    (10, "block", (184, 248), 15032, 15224, None, 8),
]

# Caged heroes after the start object: name (None: an editor name), x, y.
# No hero_id: the game picks who sits in each cage.
CAGES = [("rescue 1", 4464, 224), (None, 9824, 352), ("rescue", 12720, 320)]

START = (80, 512)
SAVE_POINT = ("save1", 5808, 288)

FLAG = (15562, 62)
POLE = (15626, 318)
POLE_TOP = (15624, 8)
TRIGGER = (15744, 320, 224, 640)

# Bounds: (name or None, class, x, y, friction, sleeping allowed); two tiles
# of 960 that the repeated layer spreads along the level.
BOUNDS = [
    ("ceiling", "ceiling", 480, -40, 0, False),
    ("floor", "floor", 480, 680, 0.7, True),
    (None, "floor", 1440, 680, 0.7, True),
    (None, "ceiling", 1440, -40, 0, False),
]
GROUND_STRIPS = [(480, 672), (1440, 672)]
GROUND_Y_SCALE = 1.04347826086957  # the 92-high strip shown 96 high

COIN_X_SCALE = 1.2
COIN_Y_SCALE = 1.17073170731707  # the 41-high frame shown 48 high

# ---- records ----------------------------------------------------------------


def shape(kind, bounce, friction, category, mask, radius=0):
    return {"bodyShape": kind, "shape": [], "bounce": bounce, "friction": friction, "density": 1,
            "radius": radius, "categoryBits": category, "maskBits": mask, "groupIndex": 0}


def body(enabled, body_type="static", sensor=False, sleeping=True, shapes=(), source="Object"):
    rec = {"isEnabled": enabled, "source": source, "bodyType": body_type, "isFixedRotation": False,
           "isSleepingAllowed": sleeping, "isSensor": sensor, "isBullet": False}
    if source == "Object":
        rec["gravityScale"] = 1
    rec["shapes"] = list(shapes)
    return rec


def no_body():
    return body(False)


class Names:
    """Editor-style names for objects the design leaves unnamed."""

    def __init__(self):
        self.count = 0

    def next(self, given, prefix):
        self.count += 1
        return given if given is not None else "%s_%d" % (prefix, self.count)


NAMES = Names()


def common(name, obj_type, prefix, cls, w, h, x, y, xs=1, ys=1, rot=0, alpha=1, visible=True, asset=""):
    return {"name": NAMES.next(name, prefix), "objType": obj_type, "class": cls, "width": w, "height": h,
            "x": x, "y": y, "xScale": xs, "yScale": ys, "rotation": rot, "enableDrag": False,
            "anchorX": 0.5, "anchorY": 0.5, "alpha": alpha, "isVisible": visible, "blendMode": "normal",
            "assetName": asset}


def shape_object(obj_type, name, cls, w, h, x, y, fill, stroke, stroke_width, physics, custom=(), xs=1, ys=1,
                 rot=0, alpha=1, visible=True):
    prefix = "circle" if obj_type == "ObjectEllipse" else "rect"
    o = common(name, obj_type, prefix, cls, w, h, x, y, xs, ys, rot, alpha, visible)
    o["styleProps"] = {"cornerRadius": 0, "strokeWidth": stroke_width,
                       "strokeColorR": stroke[0], "strokeColorG": stroke[1], "strokeColorB": stroke[2],
                       "strokeColorA": stroke[3],
                       "fillColorR": fill[0], "fillColorG": fill[1], "fillColorB": fill[2], "fillColorA": fill[3]}
    o["fillProps"] = {"fillType": 0, "fillAssetName": "", "fillFrame": 0}
    o["gradientProps"] = {"direction": 0, "fillColorR": 1, "fillColorG": 1, "fillColorB": 1, "fillColorA": 0}
    o["physics"] = physics
    o["custom"] = [list(p) for p in custom]
    return o


def image_object(name, asset, cls, w, h, x, y, xs, ys, physics, custom=()):
    o = common(name, "ObjectImage", "img", cls, w, h, x, y, xs, ys, asset=asset)
    o["physics"] = physics
    o["custom"] = [list(p) for p in custom]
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


def assets():
    key, sw, sh, rects = COIN_SHEET
    sheets = {key: {"frames": {"rects": [{"x": x, "y": y, "width": w, "height": h} for x, y, w, h in rects],
                               "sheetContentWidth": sw, "sheetContentHeight": sh}}}
    pipe_body = body(True, source="Asset", shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO)])
    coin_body = body(True, sensor=True, source="Asset",
                     shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO | CAT_SENSOR, radius=20)])
    table = {"spriteSheetData": sheets}
    for rec in [
        asset_record("star_png", "star.png", "", 26, 24, default="", play=False),
        asset_record("coin1.png", "coin_sheet.png", "Coin", rects[0][2], rects[0][3], frame=1, sheet=key,
                     sequences=[{"name": "normal", "start": 1, "count": len(rects), "time": 500}],
                     physics=coin_body),
        asset_record("ground_green_png", "ground_green.png", "", 960, 92),
        asset_record("pipe_d_png", "pipe_d.png", "NPC", 32, 128, physics=pipe_body, custom=[("ai", "bind")]),
        asset_record("pipe_u_png", "pipe_u.png", "NPC", 32, 128, physics=pipe_body, custom=[("ai", "bind")]),
        asset_record("pole_png", "pole.png", "", 16, 8),
        asset_record("pole_top_png", "pole_top.png", "", 48, 48),
    ]:
        table[rec["name"]] = rec
    return table


# ---- the objects --------------------------------------------------------------


def trigger_objects():
    x, y, w, h = TRIGGER
    phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_SENSOR, CAT_HERO)])
    return [shape_object("ObjectRectangle", "Flag Trigger", "Trigger", w, h, x, y, WHITE, CLEAR, 3, phys,
                         custom=[("level_win", "1")], alpha=0, visible=False)]


def finish_objects():
    flag_record = body(False, shapes=[shape("Round", 0, 0, 0, 0, radius=56)])
    return [
        shape_object("ObjectEllipse", "Flag", "NPC", 112, 112, FLAG[0], FLAG[1], FLAG_BLUE, CLEAR, 1, flag_record,
                     custom=[("sprite", "flag")], xs=4, ys=4),
        image_object(None, "pole_png", "", 16, 8 * 78, POLE[0], POLE[1], 1, 78, no_body()),
        image_object(None, "pole_top_png", "", 48, 48, POLE_TOP[0], POLE_TOP[1], 1, 1, no_body()),
    ]


def gate_objects(gate):
    n, (bx, by), rot, (ux, uy), (lx, ly), _, _, _, _, hover = gate
    scale = 1 if n in (1, 2) else 4
    custom = []
    if hover is not None:
        custom = [("ai", "hover"), ("hover_pct", "0.1"), ("hover_speed", "10"), ("hover_type", "sin"),
                  ("hover_offset", hover), ("offset_by_player", "true")]
    binder = shape_object("ObjectRectangle", None, "binder", 32, 32, bx, by, WHITE, CLEAR, 1, no_body(), custom,
                          xs=scale, ys=scale, rot=rot, visible=False)
    pipes = []
    for asset, (px, py) in (("pipe_d_png", (ux, uy)), ("pipe_u_png", (lx, ly))):
        phys = body(True, shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO)])
        pipes.append(image_object(None, asset, "NPC", 128, 512, px, py, 4, 4, phys, custom=[("ai", "bind")]))
    return [binder] + pipes


def chicken_object(enemy):
    _, (x, y), size, radius, speed_x, points, ag = enemy
    phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=radius)])
    custom = [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", speed_x),
              ("points", points), ("flap_speed", "150"), ("ag", ag)]
    return shape_object("ObjectEllipse", None, "NPC", size, size, x, y, RED, CLEAR, 1, phys, custom, xs=4, ys=4)


def npc_objects():
    gates = {g[0]: g for g in GATES}
    chickens = {c[0]: c for c in CHICKENS}
    out = []
    for item in NPC_ORDER:
        if item == "finish":
            out += finish_objects()
        elif item[0] == "gate":
            out += gate_objects(gates[item[1]])
        else:
            out.append(chicken_object(chickens[item[1]]))
    return out


def player_objects():
    start = shape_object("ObjectEllipse", "Hero", "Hero", 96, 96, START[0], START[1], WHITE, YELLOW, 3,
                         body(True, "dynamic", shapes=[shape("Round", 0.4, 0.6, CAT_HERO, CAT_HAZARD | CAT_PICKUP,
                                                             radius=48)]))
    out = [start]
    for name, x, y in CAGES:
        phys = body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        out.append(shape_object("ObjectEllipse", name, "Hero", 96, 96, x, y, WHITE, CLEAR, 1, phys))
    return out


def save_objects():
    name, x, y = SAVE_POINT
    phys = body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=128)])
    return [shape_object("ObjectEllipse", name, "NPC", 256, 256, x, y, YELLOW, CLEAR, 1, phys,
                         custom=[("sprite", "save_point")])]


def coin_positions():
    """Every coin centre, group by group; a block row by row, left to right."""
    out = []
    for group, kind, rows, x0, x1, points, count in COIN_GROUPS:
        if kind == "gates":
            got = list(points)
        else:
            got = [(x, y) for y in rows for x in range(x0, x1 + 1, COIN_STEP)]
        assert len(got) == count, "coin group %d has %d coins, not %d" % (group, len(got), count)
        assert got[0][0] == x0 and max(p[0] for p in got) == x1, "coin group %d spans the wrong x" % group
        out += got
    return out


def coin_objects():
    w, h = 48, 48
    out = []
    for x, y in coin_positions():
        phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO | CAT_SENSOR, radius=20)])
        out.append(image_object(None, "coin1.png", "Coin", w, h, x, y, COIN_X_SCALE, COIN_Y_SCALE, phys))
    return out


def bound_objects():
    out = []
    for name, cls, x, y, friction, sleeping in BOUNDS:
        phys = body(True, sleeping=sleeping, shapes=[shape("Rectangle", 0, friction, CAT_SENSOR, CAT_HERO)])
        out.append(shape_object("ObjectRectangle", name, cls, 960, 80, x, y, WHITE, CLEAR, 1, phys, visible=False))
    for x, y in GROUND_STRIPS:
        out.append(image_object(None, "ground_green_png", "", 960, 96, x, y, 1, GROUND_Y_SCALE, no_body()))
    return out


# ---- consistency of the tables -------------------------------------------------


def check_tables(doc):
    """The derived columns of the tables must follow from the placements."""
    for n, (bx, by), rot, (ux, uy), (lx, ly), top, bottom, size, centre, _ in GATES:
        assert uy + PIPE_HALF == top and ly - PIPE_HALF == bottom, "gate %d: gap edges" % n
        assert ly - uy - 2 * PIPE_HALF == size, "gate %d: gap size" % n
        assert (top + bottom) / 2 == centre, "gate %d: gap centre" % n
    # Each pipe's nearest binder across is its own gate's, and every other
    # binder lies at least a pipe's half height away.
    for n, _, _, up, low, *_ in GATES:
        for px, _ in (up, low):
            d = sorted((abs(px - g[1][0]), g[0]) for g in GATES)
            assert d[0][1] == n and d[0][0] <= 18 and d[1][0] >= 256, "gate %d: pipe pairs with gate %d" % (n, d[0][1])
    coins = coin_positions()
    assert len(set(coins)) == len(coins) == 75, "coins overlap"
    for i, (ax, ay) in enumerate(coins):
        for bx, by in coins[i + 1:]:
            assert (ax - bx) ** 2 + (ay - by) ** 2 >= COIN_STEP ** 2, "coins closer than a step"
    counts = [len(l["objects"]) for l in doc["layers"]]
    assert counts == LAYER_COUNTS, "layer counts %s" % counts
    assert sum(counts) == 156
    # Nothing but the bounds right of the trigger.
    edge = TRIGGER[0] + TRIGGER[2] / 2
    for l in doc["layers"]:
        if l["name"] == "Boundries":
            continue
        for o in l["objects"]:
            assert o["x"] + o["width"] / 2 <= edge, "%s lies beyond the finish" % o["name"]
    names = [o["name"] for l in doc["layers"] for o in l["objects"]]
    for unique in ("Flag", "Flag Trigger", "Hero", "ceiling", "save1"):
        assert names.count(unique) == 1, "%s is not unique" % unique


# ---- the document -----------------------------------------------------------------


def build():
    content = {
        "Triggers": trigger_objects,
        "NPCs": npc_objects,
        "Player": player_objects,
        "Save": save_objects,
        "Coins": coin_objects,
        "Boundries": bound_objects,
    }
    layers = []
    for name, sx, sy, repeated in LAYERS:
        objs = content[name]() if name in content else []
        layers.append({"name": name, "speed": {"x": sx, "y": sy}, "repeated": repeated, "cullingMethod": 0,
                       "objects": objs})
    doc = {
        "name": NAME,
        "engine": {"backgroundColor": GREY, "anchorX": 0.5, "anchorY": 0.5, "wireframe": False,
                   "gravity": GRAVITY, "drawMode": "normal", "positionIterations": 8, "velocityIterations": 3},
        "assets": assets(),
        "parallaxEnabled": True,
        "layers": layers,
        "canvasWidth": CANVAS[0],
        "canvasHeight": CANVAS[1],
        "parallaxInfinite": True,
        "parallaxDamping": 1,
        "properties": [list(p) for p in PROPERTIES],
    }
    check_tables(doc)
    return doc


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
        if not l["objects"]:
            lines.append('    %s, "objects": []}%s' % (head, end))
            continue
        lines.append('    %s, "objects": [' % head)
        for j, o in enumerate(l["objects"]):
            lines.append("      %s%s" % (dump(o), "," if j + 1 < len(l["objects"]) else ""))
        lines.append("    ]}%s" % end)
    lines.append("  ],")
    for k in ("canvasWidth", "canvasHeight", "parallaxInfinite", "parallaxDamping"):
        lines.append('  "%s": %s,' % (k, dump(doc[k])))
    lines.append('  "properties": %s' % dump(doc["properties"]))
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    text = render(build())
    if "--check" in sys.argv[1:]:
        # Fails when the committed file no longer matches the tables.
        with open(OUT, encoding="utf-8") as f:
            same = f.read() == text
        print("%s is %s" % (os.path.relpath(OUT, ROOT), "up to date" if same else "out of date"))
        return 0 if same else 1
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote " + os.path.relpath(OUT, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
