#!/usr/bin/env python3
"""Writes levels/Level21.json, the dark underwater cave.

Twenty-one black rock walls from seven outline shapes rise from the floor
and hang from the ceiling: single rocks in turn, two pillar rows and three
long stretches where rock rises and hangs over the same x. Each wall keeps
its outline where the editor stored it, around a point a little off its
position; the game draws an outline with its box centred on the position,
which is where the body is. Coins follow the way through as blocks, rows
and columns, and two generators ask for coin rings around a rock each.
Run it from anywhere:  python3 tools/levels/make_level21.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import body, shape, no_body

NAME = "Level21"
LAYER_SET = G.LAYERS + [("darkness", 1, 1, False)]  # empty, above everything
LAYER_COUNTS = [1, 3, 4, 1, 102, 0, 21, 0, 0, 6, 0]
PROPERTIES = [("star1", "8000"), ("star2", "22000"), ("star3", "27500"), ("background", "Underwater BG"),
              ("darkness", "1")]
BLACK = (0, 0, 0, 1)


def assets():
    std = {r["name"]: r for r in G.standard_assets()}  # no grass in the cave
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high
# The cave's bounds: the template's, but the second ceiling made after the second floor.
BOUNDS = [
    ("ceiling", "ceiling", 480, -40, 0, False),
    ("floor", "floor", 480, 680, 0.7, True),
    (None, "floor", 1440, 680, 0.7, True),
    (None, "ceiling", 1440, -40, 0, False),
]
CAVE_STRIPS = [(None, 480, 672), (None, 1440, 672)]

# ---- the rock shapes ------------------------------------------------------------

# Per shape: box (width, height), outline about its box centre, physics polygons about the position.
SHAPES = {
    "A": ((1040, 336),
          [(-514, 159), (-484, 105), (-452, 47), (-432, 27), (-406, -3), (-368, -23), (-322, -41), (-284, -63),
           (-260, -89), (-226, -119), (-180, -145), (-132, -159), (-80, -159), (-50, -137), (-20, -125),
           (16, -111), (42, -97), (70, -75), (94, -61), (142, -17), (196, 23), (236, 61), (272, 91), (342, 115),
           (438, 139), (514, 159)],
          [[(-508, 165), (-460, 61), (-407, -4), (-302, -49), (278, 95), (516, 160)],
           [(-302, -52), (-177, -146), (-133, -158), (-81, -160), (48, -96), (286, 98)]]),
    "B": ((1552, 480),
          [(-768, 236), (-702, 172), (-674, 130), (-640, 52), (-610, 26), (-570, -2), (-544, -28), (-514, -62),
           (-480, -104), (-450, -132), (-416, -166), (-384, -178), (-354, -194), (-316, -212), (-280, -214),
           (-220, -232), (-184, -234), (-114, -236), (-42, -228), (14, -226), (58, -224), (116, -234),
           (162, -234), (216, -218), (252, -208), (302, -188), (364, -160), (406, -138), (444, -120), (480, -86),
           (510, -46), (548, -18), (612, 38), (696, 116), (750, 170), (768, 226)],
          [[(-770, 236), (-638, 54), (-421, -160), (-319, -210), (-283, -210), (758, 227)],
           [(-283, -210), (-229, -231), (-108, -233), (66, -218), (571, 6), (758, 177), (752, 231)],
           [(60, -218), (120, -231), (174, -231), (331, -173), (457, -113), (565, 0)]]),
    "C": ((976, 288),
          [(-460, -102), (-392, -70), (-276, -46), (-170, -18), (-82, 24), (24, 64), (182, 100), (288, 138),
           (324, 138), (344, 122), (354, 96), (372, 20), (402, -24), (444, -60), (476, -108), (478, -136),
           (-478, -138)],
          [[(-477, -132), (-465, -99), (-393, -68), (-170, -18), (401, -25), (439, -56), (477, -104), (477, -135)],
           [(-174, -19), (19, 66), (193, 105), (367, 23), (397, -27)],
           [(189, 103), (280, 138), (318, 137), (340, 123), (371, 18)]]),
    "D": ((400, 400),
          [(-192, 192), (-142, 172), (-98, 128), (-82, 72), (-66, -2), (-44, -122), (-26, -180), (16, -194),
           (46, -194), (78, -194), (114, -190), (136, -176), (136, -152), (138, -102), (136, 44), (156, 112),
           (180, 158), (192, 194)],
          [[(-197, 195), (-146, 174), (153, 115), (181, 160), (192, 197)],
           [(-141, 172), (-98, 130), (135, 51), (157, 116)],
           [(-98, 129), (-43, -121), (-28, -177), (17, -194), (118, -186), (136, -174), (138, 53)]]),
    "E": ((336, 480),
          [(-166, -234), (-132, -206), (-88, -126), (-82, -82), (-82, -4), (-76, 68), (-58, 140), (-20, 182),
           (18, 236), (54, 238), (80, 208), (100, 158), (114, 80), (126, -80), (148, -164), (166, -238)],
          # The editor's second polygon bends in at (-85, -127); the physics needs convex
          # pieces, so it is split there into a sliver and the rest.
          [[(-163, -236), (-130, -207), (130, -80), (167, -240)],
           [(-128, -203), (-85, -127), (126, -82)],
           [(-85, -127), (55, 234), (81, 205), (102, 160), (116, 73), (126, -82)],
           [(-85, -125), (-78, -80), (21, 234), (53, 233)],
           [(-81, -89), (-85, -6), (-73, 69), (-57, 134), (20, 231)]]),
    "F": ((1920, 416),
          [(-951, 203), (-815, 171), (-741, 105), (-679, 17), (-625, -65), (-581, -101), (-523, -127),
           (-415, -137), (-351, -117), (-291, -61), (-241, 9), (-133, 109), (-21, 143), (179, 109), (253, 69),
           (321, -25), (363, -107), (441, -181), (603, -203), (711, -149), (803, -51), (859, 65), (907, 145),
           (951, 199)],
          [[(-953, 202), (-826, 173), (-134, 113), (141, 202)],
           [(-819, 169), (-625, -61), (-573, -100), (-528, -126), (-417, -135), (-342, -116), (-127, 116)],
           [(-37, 144), (179, 110), (945, 202), (149, 200)],
           [(179, 110), (253, 73), (804, -48), (953, 202)],
           [(253, 69), (365, -113), (439, -177), (595, -200), (714, -152), (811, -44)]]),
    "G": ((1920, 368),
          [(-957, -182), (-875, -136), (-829, -102), (-779, -86), (-699, -84), (-325, -42), (-227, -6),
           (-183, 24), (-121, 72), (-81, 118), (-27, 162), (17, 178), (55, 182), (135, 142), (199, 76),
           (251, -14), (331, -44), (415, -82), (499, -96), (629, -88), (793, -98), (933, -138), (957, -180)],
          [[(-960, -183), (-841, -103), (-774, -84), (923, -138), (945, -180)],
           [(491, -97), (625, -90), (774, -98), (923, -138), (484, -124)],
           [(-707, -84), (484, -124), (491, -97), (417, -84), (-335, -44)],
           [(-335, -43), (-238, -7), (246, -17), (409, -83)],
           [(-231, -7), (-30, 163), (7, 178), (60, 180), (134, 143), (246, -16)]]),
}

# Walls in creation order: x, y, shape, centre of the stored outline points.
WALLS = [
    (1048, 520, "A", (1034, 503)), (4552, 432, "B", (4536, 420)), (1432, 112, "C", (1430, 114)),
    (2248, 472, "D", (2248, 474)), (2680, 176, "E", (2682, 174)), (3128, 472, "D", (3112, 458)),
    (3608, 176, "E", (3594, 158)), (5416, 112, "C", (5398, 98)), (6200, 520, "A", (6170, 487)),
    (6600, 144, "E", (6570, 110)), (8624, 432, "F", (8623, 435)), (8608, 120, "G", (8607, 120)),
    (11280, 448, "F", (11263, 435)), (11264, 136, "G", (11247, 120)), (9960, 208, "E", (9930, 174)),
    (12536, 504, "D", (12520, 490)), (12968, 208, "E", (12954, 190)), (13400, 504, "D", (13368, 474)),
    (13832, 208, "E", (13802, 174)), (15136, 496, "F", (15103, 467)), (15120, 184, "G", (15087, 152)),
]

# ---- the coins ------------------------------------------------------------------


def row(x, y, n):
    return [(x + 64 * i, y) for i in range(n)]


def column(x, y, n):
    return [(x, y + 64 * i) for i in range(n)]


# Formations by number; a block is listed top row first, left to right.
FORMATIONS = {
    1: G.block(568, 200, 3, 2),
    2: G.block(1064, 200, 2, 2) + G.block(1192, 264, 2, 2) + G.block(1320, 328, 2, 2),
    3: G.block(2152, 88, 4, 2),
    4: row(4216, 88, 8),
    5: G.block(5384, 392, 4, 2),
    6: column(6408, 152, 4),
    7: G.block(7512, 248, 4, 2),
    8: row(8168, 200, 2),
    9: row(8632, 440, 2),
    10: row(9176, 136, 2),
    11: column(9688, 200, 4),
    12: G.block(9816, 488, 2, 2),
    13: G.block(10424, 200, 4, 2),
    14: G.block(12168, 136, 4, 2),
    15: column(13624, 168, 4),
    16: row(14392, 232, 4),
    17: row(15016, 456, 4),
    18: row(15640, 152, 4),
}
COIN_ORDER = [1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 6, 11, 15]  # the columns last
RINGS = [(3168, 400, "-2"), (12992, 224, "2")]

# ---- the objects ----------------------------------------------------------------


def wall(L, x, y, kind, stored):
    (w, h), outline, polys = SHAPES[kind]
    sx, sy = stored
    o = L.common(None, "ObjectPolygon", "poly", "", w, h, x, y)
    o["styleProps"] = G.style_props(BLACK, stroke=(0, 0, 0, 1), stroke_width=0)
    o["fillProps"] = G.fill_props()
    o["gradientProps"] = G.gradient_props(0, BLACK)
    o["pointProps"] = {"outputType": "Display", "xPoints": [px + sx for px, _ in outline],
                       "yPoints": [py + sy for _, py in outline]}
    return G.finish_object(o, G.solid(*[G.polygon(p) for p in polys]))


def build():
    L = G.Level(NAME)
    triggers = [L.flag_trigger(16688)]
    npcs = [L.flag(16504, 72), L.pole(None, 16568, 328), L.pole_top(None, 16568, 24)]
    player = [L.start(352, 288), L.cage("rescue 1", 1936, 384), L.cage(None, 6960, 336), L.cage(None, 9968, 528)]
    save = [L.save_point(7168, 352)]
    coins = [L.coin(None, *at) for f in COIN_ORDER for at in FORMATIONS[f]]
    coins += [L.coin_generator(None, x, y, "14", "300", s) for x, y, s in RINGS]
    walls = [wall(L, *w) for w in WALLS]
    bounds = L.bounds(BOUNDS, CAVE_STRIPS, "cave_stage_png", CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Walls": walls, "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables ----------------------------------------------------


def convex(points):
    n = len(points)
    signs = set()
    for i in range(n):
        (ax, ay), (bx, by), (cx, cy) = points[i], points[(i + 1) % n], points[(i + 2) % n]
        cross = (bx - ax) * (cy - by) - (by - ay) * (cx - bx)
        if cross:
            signs.add(cross > 0)
    return len(signs) == 1


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    for kind, ((w, h), outline, polys) in SHAPES.items():
        xs = [p[0] for p in outline]
        ys = [p[1] for p in outline]
        assert min(xs) == -max(xs) and min(ys) == -max(ys), "outline %s is not about its box centre" % kind
        assert 4 <= w - (max(xs) - min(xs)) <= 20 and 4 <= h - (max(ys) - min(ys)) <= 20, kind
        for p in polys:
            assert 3 <= len(p) <= 8 and convex(p), "a polygon of %s is not convex" % kind
    coins = [o for o in layers["Coins"] if o["class"] == "Coin"]
    assert len(coins) == 100
    assert all(o["x"] % 16 == 8 and o["y"] % 16 == 8 for o in coins)
    assert min(o["y"] for o in coins) == 88 and max(o["y"] for o in coins) == 552
    centres = [(o["x"], o["y"]) for o in coins]
    assert len(set(centres)) == 100


if __name__ == "__main__":
    sys.exit(G.main(build()))
