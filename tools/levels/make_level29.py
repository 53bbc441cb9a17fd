#!/usr/bin/env python3
"""Writes levels/Level29.json, the twenty-ninth playable level (candy, from behind).

Spinning pastries and candy canes over "Candy BG", flown at half the screen
width, with a second course on the layer "Reverse" (parallax -1): its
pastries, canes, coin zigzags and chest lie at negative x and overtake the
hero from the left. Two speed triggers raise the scroll to 1400 and later
lower it to 300. Pastries spin by their `initial_dr` (kinematic bodies); one
pie turns by `rotate`; the canes have no class and two outlines each.
Run it from anywhere:  python3 tools/levels/make_level29.py  (--check compares)
"""

import math
import sys

import candy
import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_SENSOR, WHITE, body, shape

NAME = "Level29"
REVERSE = "Reverse"  # spelt so here ("reverse" in Level20)
LAYER_SET = G.LAYERS[:2] + [(REVERSE, -1, 1, False)] + G.LAYERS[2:]
LAYER_COUNTS = [3, 20, 103, 4, 1, 84, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "8000"), ("star2", "29000"), ("star3", "36000"), ("background", "Candy BG"),
              ("restrict_x_pct", "0.5")]
# Coins that bear the names of obstacles in NPCs.
REPEATS = ("img_1366", "img_1330", "img_1456", "img_1458", "img_1459", "img_1460", "img_1418", "img_1421")

# ---- assets ---------------------------------------------------------------------

# Each pastry shows the frame of the sweet sheet drawn as it (the frames the
# candy levels give it, each of the size the level asks for).
PASTRIES = ["pastry_cookie01.png", "pastry_cupcake.png", "pastry_donut.png", "pastry_macaroon.png",
            "pastry_pie.png", "pastry_poptart01.png", "pastry_poptart02.png", "pastry_starcookie01.png",
            "pastry_starcookie02.png"]


def assets():
    std = {r["name"]: r for r in G.standard_assets()}
    records = [std["star_png"], std["coin1.png"], G.picture_record("candy_cane_png", "candy_cane.png", 64, 198),
               std["ground_green_png"], std["pole_png"], std["pole_top_png"]]
    key, w, h, rects = candy.CANDY_SHEET
    for name in PASTRIES:
        fw, fh = candy.frame_size(name)
        records.append(G.asset_record(name, candy.CANDY_FILE, "", fw, fh, frame=candy.SWEETS[name][0], sheet=key,
                                      default="", play=False))
    table = G.asset_table(records)
    table["spriteSheetData"][key] = G.sprite_sheet(rects, w, h)
    return table


# ---- the obstacles ----------------------------------------------------------------

# Outlines of the pastry variants at their shown size: (asset, width, height).
OUTLINES = {
    ("pastry_poptart01.png", 190, 170): [-92, -66, -65, -85, 68, -85, 92, -69, 92, 66, 74, 85, -65, 85, -92, 61],
    ("pastry_poptart01.png", 140, 162): [-68, -63, -48, -81, 50, -81, 68, -66, 68, 63, 55, 81, -48, 81, -68, 58],
    ("pastry_poptart02.png", 208, 192): [-104, -67, -83, -93, 80, -93, 101, -70, 101, 67, 80, 96, -80, 96, -104, 67],
    ("pastry_starcookie01.png", 304, 304): [-152, -34, -15, -152, 10, -152, 147, -34, 147, -25, 86, 152, -86, 152,
                                            -152, -25],
    ("pastry_starcookie02.png", 304, 304): [-147, -44, -15, -152, 15, -152, 147, -49, 147, -14, 91, 152, -81, 152,
                                            -147, -20],
    ("pastry_starcookie02.png", 280, 276): [-136, -43, -22, -138, 4, -138, 118, -47, 118, -17, 70, 129, -79, 129,
                                            -136, -22],
    ("pastry_cupcake.png", 128, 128): [-58, -44, -2, -62, 56, -44, 62, -12, 42, 54, -2, 62, -45, 56, -62, -10],
    ("pastry_cupcake.png", 320, 304): [-145, -104, -5, -147, 140, -104, 155, -28, 105, 128, -5, 147, -112, 133,
                                       -155, -24],
    ("pastry_macaroon.png", 192, 224): [-81, -52, -45, -102, 39, -112, 81, -52, 81, 49, 51, 98, -42, 98, -81, 49],
    ("pastry_pie.png", 224, 240): [-109, 72, 25, -109, 50, -112, 102, -67, 102, 16, 45, 98, -52, 120, -102, 94],
}

# Short names of the pastry pictures in the tables below.
P = {"cookie": "pastry_cookie01.png", "cupcake": "pastry_cupcake.png", "donut": "pastry_donut.png",
     "macaroon": "pastry_macaroon.png", "pie": "pastry_pie.png", "poptart1": "pastry_poptart01.png",
     "poptart2": "pastry_poptart02.png", "star1": "pastry_starcookie01.png", "star2": "pastry_starcookie02.png"}

# In creation order. A pastry: (number, picture, width, height, x, y, rotation,
# circle radius or None for its outline, initial_dr); a cane: (number, "cane", x, y, rotation).
FORWARD = [
    (1260, "donut", 184, 192, 6960, 138, 0, 90, "-20"),
    (1262, "poptart2", 208, 192, 3088, 520, 0, None, "30"),
    (1264, "star1", 304, 304, 2482, 506, 0, None, "80"),
    (18, "star2", 304, 304, 7512, 152, 0, None, "-80"),
    (1282, "star1", 304, 304, 8288, 148, 0, None, "80"),
    (93, "poptart1", 190, 170, 6115, 489, 0, None, "90"),
    (97, "cookie", 164, 158, 1354, 101, 0, 26, "-100"),
    (1330, "cane", 1550, 536, 272),
    (1366, "star2", 280, 276, 5596, 468, 0, None, "-130"),
    (1418, "poptart1", 140, 162, 9298, 307, 30, None, "90"),
    (1421, "star1", 304, 304, 9862, 324, 0, None, "80"),
    (1436, "star2", 304, 304, 10196, 418, 0, None, "80"),
    (1439, "cookie", 164, 158, 10910, 295, 0, 80, "-100"),
    (1456, "cane", 15416, 70, 272),
    (1458, "cane", 15998, 114, 272),
    (1459, "cane", 16558, 146, 272),
    (1460, "cane", 17086, 182, 272),
]
# The pie turns by its behaviour instead: initial_dr None.
BEHIND = [
    (1, "cane", -896, 256, 88),
    (2, "cane", -3872, 256, 91),
    (22, "cupcake", 128, 128, -2816, 320, 0, None, "30"),
    (28, "poptart2", 208, 192, -1944, 224, 0, None, "30"),
    (1362, "pie", 224, 240, -5616, 168, 0, None, None),
    (53, "macaroon", 192, 224, -6464, 608, 0, None, "-70"),
    (61, "cookie", 160, 160, -5008, 160, 0, 26, "-100"),
    (76, "donut", 192, 192, -6128, 496, 0, 90, "-20"),
    (92, "macaroon", 192, 224, -8592, 48, 0, None, "-70"),
    (96, "cane", -9184, 576, 88),
    (101, "cupcake", 128, 128, -9696, 144, 0, None, "30"),
    (108, "star2", 304, 304, -10440, 184, 0, None, "-80"),
    (112, "cane", -10896, 480, 110),
    (119, "cane", -11696, 160, 70),
    # places 15 and 16: the first two coins of the last zigzag
    (139, "cane", -12192, 592, 85),
    (157, "cane", -12704, 528, 85),
    (158, "cane", -13264, 480, 85),
    (160, "cane", -13792, 432, 85),
    (178, "cupcake", 320, 304, -14288, 472, 0, None, "30"),
    (181, "cane", -14576, 560, 5),
    (183, "cupcake", 320, 304, -15776, 632, 0, None, "30"),
    (184, "star2", 304, 304, -15448, 712, 0, None, "-80"),
    (189, "cookie", 160, 160, -16576, 528, 0, 26, "-100"),
    (193, "cane", -16240, 544, 80),
    (194, "cane", -17664, 96, 80),
    (196, "cupcake", 320, 304, -16880, 552, 0, None, "30"),
]
COINS_AMONG_BEHIND = 14  # the two coins of places 15 and 16 follow the 14th obstacle

# ---- the fixed groups ---------------------------------------------------------------

FLAG = (19864, 56)
POLE = ("img_961", 19928, 312)
POLE_TOP = ("img_959", 19934, 12)  # 6 right of the pole's line, as the level has it
TRIGGER_X = 20048
# Speed triggers: name, x, y, width, height, level_speed, level_speed_time.
SPEED_TRIGGERS = [("rect_114", 12752, 368, 256, 768, "1400", "2000"),
                  ("rect_122", 18600, 320, 496, 768, "300", "1000")]
START = (192, 464)
CAGES = [("circle_106", 4864, 160), ("circle_256", 1776, 416), ("circle_261", 12288, 288)]
SAVE = (8592, 288)

# ---- the coins -----------------------------------------------------------------

# Zigzags: (first x, first y, y step, names), x step 48, starting high; arcs:
# their points and names.
AHEAD_ZIGZAGS = [
    (3384, 312, 32, range(1363, 1367)),
    (5896, 312, 32, list(range(1344, 1348)) + list(range(1354, 1358))),
    (6520, 424, 32, list(range(1303, 1307)) + list(range(1308, 1312))),
    (6520, 488, 32, range(1318, 1326)),
    (10840, 440, 32, range(1446, 1454)),
    (10840, 504, 32, range(1454, 1462)),
    (14072, 264, 32, range(1425, 1433)),
    (15384, 248, 32, list(range(1380, 1384)) + list(range(1395, 1399))),
    (16168, 328, 32, range(1402, 1410)),
    (17496, 296, 32, range(1414, 1422)),
]
AHEAD_ARCS = [([(7672, 312), (7720, 280), (7768, 312)], range(1330, 1333)),
              ([(7672, 376), (7720, 344), (7768, 376)], range(1333, 1336))]
AHEAD_CHESTS = [("circle_133", 3608, 328), ("circle_1468", 7944, 344)]

BEHIND_ZIGZAGS = [
    (-1112, 392, 48, range(272, 280)),
    (-1928, 376, 32, range(293, 297)),
    (-2968, 88, 48, range(308, 316)),
    (-4520, 136, 48, range(319, 327)),
    (-9432, 120, 48, range(333, 341)),
    (-12936, 248, 48, range(257, 265)),
    (-14808, 216, 48, range(243, 251)),
    (-15784, 296, 48, range(232, 240)),
    (-16664, 296, 48, range(223, 231)),
    (-17544, 296, 48, [128, 129, 209, 210, 214, 215, 216, 217]),
]
BEHIND_CHEST = ("circle_355", -11672, 360)


def zigzag(x0, y0, ystep, names):
    return [(n, x0 + 48 * i, y0 + (ystep if i % 2 else 0)) for i, n in enumerate(names)]


def coins_of(zigzags, arcs=()):
    """(number, x, y) of every coin, in ascending order of number."""
    out = [c for z in zigzags for c in zigzag(*z)]
    out += [(n, x, y) for points, names in arcs for n, (x, y) in zip(names, points)]
    return sorted(out)


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, repeats=REPEATS)

    def cane(n, x, y, rot):
        # No class: it hurts as an obstacle does, but a supersized hero cannot knock it off.
        phys = G.solid(G.polygon(candy.CANE_HOOK), G.polygon(candy.CANE_SHAFT))
        return L.image("img_%d" % n, "candy_cane_png", "", *candy.CANE_SIZE, x, y, *candy.CANE_SCALE, phys, rot=rot)

    def pastry(n, short, w, h, x, y, rot, radius, spin, behind):
        key = P[short]
        if radius is not None:
            form = shape("Round", 0, 0, CAT_HAZARD, CAT_HERO, radius=radius)
        else:
            pts = OUTLINES[(key, w, h)]
            form = G.polygon(list(zip(pts[0::2], pts[1::2])))
        if spin is None:  # the pie
            phys = body(True, shapes=[form])
            custom = [("ai", "rotate"), ("rotate_speed", "20"), ("always_active", "1")]
        else:
            phys = body(True, "kinematic", shapes=[form])
            custom = [("initial_dr", spin)] + ([("always_active", "1")] if behind else [])
        return L.image("img_%d" % n, key, "NPC", w, h, x, y, *candy.scales(key, w, h), phys, custom, rot=rot)

    def obstacle(row, behind):
        return cane(row[0], *row[2:]) if row[1] == "cane" else pastry(*row, behind)

    triggers = [L.flag_trigger(TRIGGER_X)]
    for name, x, y, w, h, speed, time in SPEED_TRIGGERS:
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_SENSOR, CAT_HERO)])
        triggers.append(L.rect(name, "Trigger", w, h, x, y, WHITE, phys,
                               [("level_speed", speed), ("level_speed_time", time)], stroke_width=3, visible=False))
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)] + [obstacle(r, False) for r in FORWARD]
    behind_coins = [L.coin("img_%d" % n, x, y) for n, x, y in coins_of(BEHIND_ZIGZAGS)]
    split = COINS_AMONG_BEHIND
    reverse = [obstacle(r, True) for r in BEHIND[:split]] + behind_coins[:2]
    reverse += [obstacle(r, True) for r in BEHIND[split:]] + behind_coins[2:]
    reverse.append(L.chest(*BEHIND_CHEST, "chest"))
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = [L.coin("img_%d" % n, x, y) for n, x, y in coins_of(AHEAD_ZIGZAGS, AHEAD_ARCS)]
    coins += [L.chest(name, x, y, "chest") for name, x, y in AHEAD_CHESTS]
    content = {"Triggers": triggers, "NPCs": npcs, REVERSE: reverse, "Player": player, "Save": save,
               "Coins": coins, "Boundries": L.bounds()}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    ahead, behind = layers["Coins"], layers[REVERSE]
    paid = lambda objs: sum(20 if o["custom"] else 1 for o in objs if o["class"] == "Coin")
    assert paid(ahead) == 122 and paid(behind) == 96
    back_coins = [o for o in behind if o["class"] == "Coin"]
    assert len(back_coins) == 77 and [o["name"] for o in behind[14:16]] == ["img_128", "img_129"]
    assert min(o["x"] for o in back_coins) == -17544 and max(o["x"] for o in back_coins) == -776
    assert behind[-1]["name"] == "circle_355"
    for objs in (ahead, back_coins):
        centres = [(o["x"], o["y"]) for o in objs]
        assert len(set(centres)) == len(centres)
    # Every pastry of the course from behind stays active far behind the camera; none ahead does.
    for o in layers["NPCs"] + behind:
        if o["class"] == "NPC" and o["name"] != "Flag":
            assert (("always_active", "1") in [tuple(c) for c in o["custom"]]) == (o in behind), o["name"]
    # No coin touches a cane's outline or the disc a pastry sweeps as it turns.
    for course, coins in (("NPCs", ahead), (REVERSE, back_coins)):
        for p in layers[course]:
            if p["class"] not in ("NPC", "") or p["name"] == "Flag" or not p["physics"]["isEnabled"]:
                continue
            for c in coins:
                if c["class"] != "Coin":
                    continue
                d = math.dist((c["x"], c["y"]), (p["x"], p["y"]))
                if p["class"] == "NPC":
                    sh = p["physics"]["shapes"][0]
                    pts = sh["shape"]
                    reach = sh["radius"] or max(math.hypot(x, y) for x, y in zip(pts[0::2], pts[1::2]))
                    assert d >= reach + 20, "coin %s within the sweep of %s" % (c["name"], p["name"])


if __name__ == "__main__":
    sys.exit(G.main(build()))
