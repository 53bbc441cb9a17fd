#!/usr/bin/env python3
"""Writes levels/Level22.json, the asteroid field in space.

Twenty drifting asteroids cross the passage, four giants close on it from
above and below, four asteroid gates turn with the scroll, each a binder
asteroid carrying a pipe (the ceiling binders shown mirrored, their bodies
mirrored with them), and four last asteroids spin in place before the flag.
Coins mark the lanes as rows, pairs and blocks; three generators ask for
coin rings and two chests hold twenty coins each. Four editor names are
borne twice, once by an asteroid and once by a coin.
Run it from anywhere:  python3 tools/levels/make_level22.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import body, shape, solid_rect

NAME = "Level22"
LAYER_COUNTS = [1, 35, 4, 1, 75, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "8000"), ("star2", "29000"), ("star3", "33000"), ("background", "Space 2 BG")]
# The editor names an asteroid and a coin share.
REPEATS = ("img_1066", "img_1073", "img_1082", "img_1138")

ASTEROIDS = {"asteroid_01_png": (198, 165), "asteroid_02_png": (172, 142), "asteroid_04_png": (116, 99),
             "asteroid_11_png": (79, 50), "asteroid_12_png": (56, 59)}


def assets():
    return G.asset_table(G.standard_assets() + [G.asset_record(k, k[:-4] + ".png", "", w, h)
                                                for k, (w, h) in ASTEROIDS.items()])


# ---- the asteroid field -----------------------------------------------------------

# Body outlines by (asset, shown size): eight points about the centre, unrotated.
OUTLINES = {
    ("asteroid_12_png", 128, 128): [(-58, 0), (-35, -47), (14, -64), (60, -44), (46, 33), (5, 59), (-38, 52),
                                    (-60, 28)],
    ("asteroid_01_png", 256, 224): [(-128, 8), (-85, -86), (18, -112), (99, -76), (126, -3), (100, 82), (2, 109),
                                    (-85, 90)],
    ("asteroid_02_png", 448, 304): [(-137, -95), (0, -141), (173, -133), (219, -21), (168, 89), (51, 150),
                                    (-130, 120), (-224, -19)],
    ("asteroid_11_png", 192, 144): [(-80, -60), (-39, -70), (51, -70), (70, -57), (93, 2), (56, 70), (-62, 38),
                                    (-94, -18)],
    ("asteroid_04_png", 224, 192): [(-102, -28), (-60, -78), (4, -88), (78, -78), (110, 12), (70, 70), (-56, 94),
                                    (-110, 30)],
    ("asteroid_01_png", 608, 432): [(-304, 15), (-202, -166), (43, -216), (235, -147), (299, -6), (238, 158),
                                    (5, 210), (-202, 174)],
    ("asteroid_02_png", 208, 208): [(-64, -65), (0, -97), (80, -91), (102, -14), (78, 61), (24, 103), (-60, 82),
                                    (-104, -13)],
    ("asteroid_04_png", 176, 176): [(-80, -26), (-47, -72), (3, -81), (61, -72), (86, 11), (55, 64), (-44, 86),
                                    (-86, 28)],
    ("asteroid_04_png", 160, 144): [(-73, -21), (-43, -58), (3, -66), (56, -58), (79, 9), (50, 53), (-40, 70),
                                    (-79, 22)],
    ("asteroid_11_png", 272, 240): [(-113, -100), (-55, -118), (72, -118), (100, -95), (132, 2), (79, 118),
                                    (-87, 62), (-134, -30)],
    ("asteroid_12_png", 256, 240): [(-116, 0), (-70, -88), (28, -120), (120, -82), (92, 62), (10, 111), (-76, 98),
                                    (-120, 52)],
    ("asteroid_01_png", 272, 272): [(-136, 9), (-90, -105), (19, -136), (105, -93), (134, -4), (106, 99), (2, 132),
                                    (-90, 110)],
    ("asteroid_01_png", 1024, 1024): [(-512, 34), (-339, -395), (72, -512), (395, -350), (504, -15), (399, 373),
                                      (8, 497), (-339, 414)],
    ("asteroid_01_png", 480, 544): [(-240, 18), (-159, -210), (34, -272), (185, -186), (236, -8), (187, 198),
                                    (4, 264), (-159, 220)],
}

# The asteroids by their number in the layer: x, y, asset, shown size, scales,
# rotation, initial_dx, initial_dy, initial_dr, bounce, density.
ROCKS = {
    4: (2880, 468, "asteroid_12_png", (128, 128), (2.28571428571429, 2.16949152542373), 0, "-60", "10", "40", 0, 1),
    5: (1392, 704, "asteroid_01_png", (256, 224), (1.29292929292929, 1.35757575757576), 0, "-20", "-120", "20", 0, 1),
    6: (2400, 716, "asteroid_02_png", (448, 304), (2.6046511627907, 2.14084507042254), 0, "30", "-170", "-40", 0, 1),
    7: (3088, 540, "asteroid_11_png", (192, 144), (2.43037974683544, 2.88), 0, "30", "-100", "-60", 0, 1),
    8: (2940, 140, "asteroid_04_png", (224, 192), (1.93103448275862, 1.93939393939394), 0, "-200", "-5", "40", 0, 1),
    9: (1660, -44, "asteroid_01_png", (608, 432), (3.07070707070707, 2.61818181818182), 0, "-20", "300", "90", 1, 1),
    10: (5720, 108, "asteroid_02_png", (208, 208), (1.2093023255814, 1.46478873239437), 0, "-150", "1", "50", 0, 1),
    11: (6456, 604, "asteroid_04_png", (176, 176), (1.51724137931034, 1.77777777777778), 0, "-350", "4", "4", 0, 1),
    12: (6032, 588, "asteroid_04_png", (160, 144), (1.37931034482759, 1.45454545454545), 40, "-200", "-4", "4", 0, 1),
    13: (5960, 300, "asteroid_11_png", (272, 240), (3.44303797468354, 4.8), 0, "-250", "4", "-3", 0, 1),
    14: (6352, 124, "asteroid_12_png", (256, 240), (4.57142857142857, 4.06779661016949), 0, "-190", "1", "40", 0, 1),
    15: (2696, 60, "asteroid_01_png", (272, 272), (1.37373737373737, 1.64848484848485), 90, "-75", "500", "10", 1, 2),
    16: (3400, -4, "asteroid_01_png", (272, 272), (1.37373737373737, 1.64848484848485), 90, "60", "200", "-20", 1, 1),
    17: (8944, 1108, "asteroid_01_png", (1024, 1024), (5.17171717171717, 6.20606060606061), 90, "0", "-50", "20", 1,
         0.2),
    18: (8928, -492, "asteroid_01_png", (1024, 1024), (5.17171717171717, 6.20606060606061), 90, "0", "50", "50", 1,
         0.2),
    27: (6784, 300, "asteroid_12_png", (256, 240), (4.57142857142857, 4.06779661016949), 40, "-190", "1", "40", 0, 1),
    28: (7232, 92, "asteroid_12_png", (256, 240), (4.57142857142857, 4.06779661016949), 40, "-190", "1", "40", 0, 1),
    29: (7112, 524, "asteroid_11_png", (272, 240), (3.44303797468354, 4.8), 0, "-250", "4", "-3", 0, 1),
    30: (10160, 916, "asteroid_01_png", (1024, 1024), (5.17171717171717, 6.20606060606061), 90, "0", "-50", "-20", 1,
         0.2),
    31: (10848, -684, "asteroid_01_png", (1024, 1024), (5.17171717171717, 6.20606060606061), 90, "0", "900", "-4", 1,
         0.2),
    32: (12368, 500, "asteroid_01_png", (480, 544), (2.42424242424242, 3.2969696969697), 90, "0", "0", "-40", 1, 0.2),
    33: (11880, 124, "asteroid_11_png", (272, 240), (3.44303797468354, 4.8), 0, "0", "-0", "-30", 0, 1),
    34: (13008, 196, "asteroid_01_png", (480, 544), (2.42424242424242, 3.2969696969697), 90, "0", "0", "40", 1, 0.2),
    35: (11496, 588, "asteroid_11_png", (272, 240), (3.44303797468354, 4.8), 0, "0", "-0", "-30", 0, 1),
}
# Our choice of the asteroids that bear the shared editor names.
ROCK_NAMES = {10: "img_1066", 11: "img_1073", 12: "img_1082", 13: "img_1138"}

# Gates by their pipe's number (its binder is the next): pipe x, y, rotation;
# binder x, y, rotation, mirrored, rotate_speed.
GATES = {
    19: ((4024, 436, 0), (4016, 604, 270, False, "-20")),
    21: ((3816, -44, -90), (3984, -52, 0, True, "20")),
    23: ((4792, 436, 0), (4784, 604, 290, False, "-20")),
    25: ((4600, -44, -90), (4768, -52, 340, True, "20")),
}
BINDER_SCALES = (4.57142857142857, 4.06779661016949)
PIPE = (112, 192, 3.5, 1.5)

# ---- the fixed groups -----------------------------------------------------------

FLAG = (13624, 72)
POLE = ("img_961", 13688, 328)
POLE_TOP = ("img_959", 13688, 28)
TRIGGER_X = 13808
START = (176, 516)
CAGES = [("rescue 1", 2636, 380, ()), ("circle_184", 5200, 468, ()), ("rescue", 9312, 260, [("hero_id", "4")])]
SAVE = (7696, 304)

# ---- the coins -----------------------------------------------------------------


def row(x0, y0):
    """Four coins left to right, the second and fourth 16 higher."""
    return [(x0 + 64 * k, y0 - (16 if k % 2 else 0)) for k in range(4)]


def pair(x0, y0):
    return row(x0, y0)[:2]


def block(x0, y0):
    return row(x0, y0) + row(x0, y0 + 64)


# The layer in creation order: each entry is a formation's coins, a chest or a generator.
COINS = [
    ("coins", row(2136, 124)),               # 3
    ("coins", block(600, 268)),              # 1
    ("coins", block(1752, 364)),             # 2
    ("coins", row(2776, 364)),               # 4
    ("coins", pair(3928, 284)),              # 5
    ("coins", pair(4280, 268) + pair(4312, 332)),  # 6
    ("coins", block(5320, 444)),             # 8
    ("coins", block(6968, 284)),             # 10
    ("coins", block(9992, 124)),             # 12
    ("ring", (11600, 100, "12", "-200", "3")),  # 14
    ("ring", (8752, 164, "12", "200", "3")),    # 11
    ("ring", (4784, 468, "12", "200", "-3")),   # 7
    ("chest", (6344, 316)),                  # 9
    ("chest", (10936, 380)),                 # 13
    ("coins", block(12312, 124)),            # 15
    ("coins", block(13016, 508)),            # 16
]
# Our choice of the coins (by their place in the layer, from 1) that bear the shared names.
COIN_NAMES = {25: "img_1066", 26: "img_1073", 27: "img_1082", 28: "img_1138"}

# ---- the objects ----------------------------------------------------------------


def rock_body(key, w, h, bounce, density, body_type="dynamic", mask=G.CAT_HAZARD | G.CAT_HERO):
    phys = body(True, body_type, shapes=[shape("Polygon", bounce, 0, G.CAT_HAZARD, mask, points=OUTLINES[(key, w, h)],
                                               density=density)])
    phys["gravityScale"] = 0
    return phys


def rock(L, n):
    x, y, key, (w, h), (xs, ys), rot, dx, dy, dr, bounce, density = ROCKS[n]
    custom = [("initial_dx", dx), ("initial_dy", dy), ("initial_dr", dr)]
    return L.image(ROCK_NAMES.get(n), key, "NPC", w, h, x, y, xs, ys, rock_body(key, w, h, bounce, density), custom,
                   rot=rot)


def gate(L, n):
    (px, py, prot), (bx, by, brot, mirrored, speed) = GATES[n]
    w, h, pxs, pys = PIPE
    pipe = L.image(None, "pipe_u_png", "NPC", w, h, px, py, pxs, pys, solid_rect(), [("ai", "bind")], rot=prot)
    xs, ys = BINDER_SCALES
    phys = rock_body("asteroid_12_png", 256, 240, 0, 1, "static", G.CAT_HERO)
    custom = [("ai", "rotate"), ("rotate_speed", speed), ("offset_by_player", "true"), ("ag", "2")]
    binder = L.image(None, "asteroid_12_png", "binder", 256, 240, bx, by, -xs if mirrored else xs, ys, phys, custom,
                     rot=brot)
    return [pipe, binder]


def build():
    L = G.Level(NAME, repeats=REPEATS)
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    for n in range(4, 36):
        if n in ROCKS:
            npcs.append(rock(L, n))
        elif n in GATES:
            npcs += gate(L, n)
    player = [L.start(*START)] + [L.cage(name, x, y, custom) for name, x, y, custom in CAGES]
    save = [L.save_point(*SAVE)]
    coins = []
    for kind, what in COINS:
        if kind == "coins":
            for at in what:
                coins.append(L.coin(COIN_NAMES.get(len(coins) + 1), *at))
        elif kind == "chest":
            coins.append(L.chest(None, *what, "chest"))
        else:
            coins.append(L.coin_generator(None, *what))
    bounds = L.bounds()
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables ----------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs, coins = layers["NPCs"], layers["Coins"]
    assert set(ROCKS) | set(GATES) | {n + 1 for n in GATES} == set(range(4, 36))
    for n in GATES:  # each pipe right before its binder, 168 along it and 8 aside
        pipe, binder = npcs[n - 1], npcs[n]
        assert pipe["assetName"] == "pipe_u_png" and binder["class"] == "binder"
        d2 = (pipe["x"] - binder["x"]) ** 2 + (pipe["y"] - binder["y"]) ** 2
        assert d2 == 168 ** 2 + 8 ** 2, n
    placed = [o for o in coins if o["class"] == "Coin" and not o["custom"]]
    assert len(placed) == 70 and sum(20 for o in coins if o["custom"] and o["class"] == "Coin") == 40
    assert min(o["y"] for o in placed) - 24 == 84 and max(o["y"] for o in placed) + 24 == 596
    assert len({(o["x"], o["y"]) for o in placed}) == 70
    for name in REPEATS:
        assert sum(o["name"] == name for o in npcs) == 1 and sum(o["name"] == name for o in coins) == 1


if __name__ == "__main__":
    sys.exit(G.main(build()))
