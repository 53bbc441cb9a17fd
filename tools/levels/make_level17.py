#!/usr/bin/env python3
"""Writes levels/Level17.json, the seventeenth playable level (the rock cave).

No enemies: the course is coins between 21 rock walls that hang from the
top or rise from the bottom. The walls use six shapes (each an outline and
the convex pieces of its body); a wall's stored points are the outline plus
its centre plus an offset of its own, which moves nothing drawn. The level
is dark (the empty top layer "darkness" and the property `darkness` "1").
Run it from anywhere:  python3 tools/levels/make_level17.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import body, polygon, shape

NAME = "Level17"
LAYER_SET = G.LAYERS + [("darkness", 1, 1, False)]  # empty, above everything
LAYER_COUNTS = [1, 3, 4, 1, 126, 0, 21, 0, 0, 6, 0]
PROPERTIES = [("star1", "7000"), ("star2", "16000"), ("star3", "29000"), ("background", "Cave BG"),
              ("darkness", "1")]
REPEATED_NAMES = ("img_959",)  # the pole top and a coin


def assets():
    std = {r["name"]: r for r in G.standard_assets()}
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high
CAVE_STRIPS = [("img_62", 480, 672), ("img_63", 1440, 672)]

FLAG = (18184, 72)
POLE = ("img_961", 18248, 328)
POLE_TOP = ("img_959", 18248, 24)
TRIGGER_X = 18368
START = (240, 464)
CAGES = [("rescue 1", 2032, 352), ("circle_185", 6464, 384), ("circle_188", 8672, 272)]
SAVE = (8288, 336)

# ---- the coins -----------------------------------------------------------------


def zigzag(x, y, n=8):
    """Left to right, starting on the low row; every other coin 16 higher."""
    return [(x + 64 * i, y - 16 * (i % 2)) for i in range(n)]


def block(x, y, columns, rows):
    """Row by row from the top; a 4 x 2 block as two 2 x 2 halves, left first."""
    if (columns, rows) == (4, 2):
        return block(x, y, 2, 2) + block(x + 128, y, 2, 2)
    return G.block(x, y, columns, rows)


def names(*parts):
    out = []
    for p in parts:
        out += list(p) if isinstance(p, range) else [p]
    return out


AROUND_CAGE = [(6376, 344), (6376, 408), (6568, 344), (6568, 408), (6440, 296), (6504, 296), (6440, 472),
               (6504, 472)]
# (places in creation order, editor numbers)
COIN_GROUPS = [
    (zigzag(536, 216), names(138, 868, 870, 871, 875, 876, 877, 878)),
    (zigzag(1432, 536), range(933, 941)),
    (zigzag(2104, 216), range(942, 950)),
    (zigzag(3896, 88), range(953, 961)),
    (block(3048, 504, 3, 2), names(963, 964, 965, 967, 968, 969)),
    (block(4744, 200, 2, 2), range(973, 977)),
    (block(4936, 344, 4, 2), names(range(978, 982), range(983, 987))),
    (AROUND_CAGE, names(992, 994, 997, 999, 1003, 1004, 1006, 1007)),
    (zigzag(7192, 344), range(1017, 1025)),
    (zigzag(10968, 216), range(1026, 1034)),
    (block(9320, 376, 4, 2), range(1037, 1045)),
    (block(8920, 488, 4, 2), range(1046, 1054)),
    (block(12280, 392, 4, 2), range(1057, 1065)),
    (zigzag(13864, 216), range(1068, 1076)),
    (block(15560, 152, 4, 2), range(1079, 1087)),
    (block(15096, 440, 2, 2), range(1090, 1094)),
    (block(16184, 440, 2, 2), range(1095, 1099)),
    (block(16696, 216, 2, 2), range(1100, 1104)),
]

# ---- the walls -----------------------------------------------------------------

FLOOR, CEILING = 1, 2  # gradient directions: floors run left to right, ceilings top to bottom
BROWN = (0.5450980392156862, 0.27058823529411763, 0.07450980392156863, 1)  # (139, 69, 19) / 255
ORANGE = (1, 0.5019607843137255, 0, 1)  # (255, 128, 0) / 255
BLACK = (0, 0, 0, 1)

# Per shape: size, gradient direction, outline about its box's centre, body pieces (vertices about the centre).
SHAPES = {
    "low mound": ((1040, 336), FLOOR, [
        (-514, 159), (-484, 105), (-452, 47), (-432, 27), (-406, -3), (-368, -23), (-322, -41), (-284, -63),
        (-260, -89), (-226, -119), (-180, -145), (-132, -159), (-80, -159), (-50, -137), (-20, -125), (16, -111),
        (42, -97), (70, -75), (94, -61), (142, -17), (196, 23), (236, 61), (272, 91), (342, 115), (438, 139),
        (514, 159)], [
        [(-508, 165), (-460, 61), (-407, -4), (-302, -49), (278, 95), (516, 160)],
        [(-302, -52), (-177, -146), (-133, -158), (-81, -160), (48, -96), (286, 98)]]),
    "stalactite": ((1152, 464), CEILING, [
        (-568, -219), (-536, -207), (-508, -193), (-478, -163), (-460, -133), (-420, -93), (-380, -65), (-354, -45),
        (-310, -21), (-276, -7), (-234, 5), (-176, 23), (-100, 69), (-72, 91), (-40, 127), (4, 181), (36, 205),
        (58, 219), (102, 207), (120, 197), (140, 177), (162, 139), (182, 113), (214, 85), (244, 49), (280, 23),
        (316, -3), (344, -51), (364, -75), (386, -99), (412, -125), (446, -149), (484, -169), (522, -195),
        (568, -219)], [
        [(-558, -227), (-460, -169), (420, -131), (563, -228)],
        [(-460, -171), (-326, -38), (-179, 11), (250, 32), (313, -18), (411, -131)],
        [(-170, 9), (13, 174), (54, 209), (116, 187), (250, 31)]]),
    "high mound": ((1552, 480), FLOOR, [
        (-768, 236), (-702, 172), (-674, 130), (-640, 52), (-610, 26), (-570, -2), (-544, -28), (-514, -62),
        (-480, -104), (-450, -132), (-416, -166), (-384, -178), (-354, -194), (-316, -212), (-280, -214),
        (-220, -232), (-184, -234), (-114, -236), (-42, -228), (14, -226), (58, -224), (116, -234), (162, -234),
        (216, -218), (252, -208), (302, -188), (364, -160), (406, -138), (444, -120), (480, -86), (510, -46),
        (548, -18), (612, 38), (696, 116), (750, 170), (768, 226)], [
        [(-770, 236), (-638, 54), (-421, -160), (-319, -210), (-283, -210), (758, 227)],
        [(-283, -210), (-229, -231), (-108, -233), (66, -218), (571, 6), (758, 177), (752, 231)],
        [(60, -218), (120, -231), (174, -231), (331, -173), (457, -113), (565, 0)]]),
    "overhang": ((1616, 288), CEILING, [
        (-794, -140), (-718, -52), (-658, -8), (-594, 44), (-514, 80), (-434, 116), (-350, 136), (-278, 136),
        (-174, 112), (-94, 104), (22, 120), (114, 140), (194, 132), (274, 136), (362, 136), (486, 120), (586, 92),
        (682, 40), (746, -28), (794, -132)], [
        [(-777, -143), (-576, 42), (-413, 112), (-351, 128), (-251, 131), (-169, 112), (69, -138)],
        [(-163, 108), (-75, 98), (764, -35), (795, -132), (56, -140)],
        [(-81, 99), (125, 137), (614, 83), (702, 32), (764, -38)],
        [(213, 126), (363, 133), (489, 116), (608, 84)]]),
    "broad mound": ((1360, 416), FLOOR, [
        (-662, 196), (-598, 88), (-514, 20), (-462, -40), (-362, -88), (-290, -136), (-190, -168), (-106, -192),
        (-6, -196), (86, -196), (146, -176), (230, -140), (310, -140), (386, -128), (446, -84), (490, -44),
        (534, 24), (586, 92), (630, 144), (662, 192)], [
        [(-664, 198), (-611, 92), (-469, -34), (-295, -132), (-116, -184), (63, -193), (216, -135), (654, 195)],
        # The right shoulder's piece meets nothing: the shoulder is drawn but not solid.
        ("inert", [(206, -135), (311, -137), (380, -124), (490, -34), (648, 200)])]),
    "long ridge": ((3232, 384), FLOOR, [
        (-1602, 180), (-1386, 164), (-1270, 124), (-1150, 88), (-1014, 56), (-906, 40), (-782, 8), (-574, -32),
        (-398, -80), (-170, -112), (-6, -148), (202, -176), (526, -184), (626, -160), (778, -124), (854, -92),
        (978, -40), (1142, 36), (1246, 64), (1330, 112), (1418, 116), (1586, 156), (1602, 184)], [
        [(-1629, 188), (-1378, 170), (1315, 116), (1403, 121), (1566, 155), (1566, 191)],
        [(-1403, 168), (-1027, 61), (-927, 46), (1140, 42), (1253, 70), (1340, 116)],
        [(-927, 46), (-401, -74), (-150, -113), (777, -113), (1140, 40)],
        [(-150, -112), (0, -144), (175, -171), (526, -180), (777, -113)]]),
}

# In creation order (not x order): number, shape, centre, stored offset.
WALLS = [
    (80, "low mound", 1032, 504, 2, -1), (108, "stalactite", 1600, 232, 4, -11),
    (125, "low mound", 2488, 520, -14, -17), (127, "stalactite", 3072, 248, -12, -27),
    (130, "high mound", 4168, 416, 0, 4), (145, "overhang", 5608, 112, 14, -4),
    (150, "broad mound", 5672, 608, -6, 4), (155, "broad mound", 7272, 624, -22, -12),
    (158, "overhang", 7320, 128, -2, -20), (174, "stalactite", 9008, 232, -28, -43),
    (176, "overhang", 12552, 144, -18, -36), (87, "long ridge", 10864, 496, -2, 4),
    (181, "long ridge", 13728, 496, -18, -12), (183, "stalactite", 15088, 200, -44, -59),
    (186, "low mound", 15800, 552, -30, -33), (189, "stalactite", 16224, 184, -60, -75),
    (190, "stalactite", 17056, 168, -76, -91), (191, "low mound", 16872, 600, -46, -49),
    (193, "overhang", 9672, 128, -18, -36), (195, "overhang", 11112, 16, -34, -52),
    (197, "overhang", 14008, 16, -50, -68),
]
NO_BODY = {150}  # a broad mound the hero flies through


def wall(L, n, kind, x, y, dx, dy):
    (w, h), direction, outline, pieces = SHAPES[kind]
    o = L.common("poly_%d" % n, "ObjectPolygon", "poly", "", w, h, x, y)
    o["styleProps"] = G.style_props(BROWN, BLACK, 4)
    o["fillProps"] = G.fill_props()
    o["gradientProps"] = G.gradient_props(direction, ORANGE)
    o["pointProps"] = {"outputType": "Display", "xPoints": [px + x + dx for px, _ in outline],
                       "yPoints": [py + y + dy for _, py in outline]}
    if n in NO_BODY:
        physics = body(False)
    else:
        fixtures = []
        for p in pieces:
            if isinstance(p, tuple):
                fixtures.append(polygon(p[1], 0, 0))
            else:
                fixtures.append(polygon(p))
        physics = body(True, shapes=fixtures)
    return G.finish_object(o, physics)


def build():
    L = G.Level(NAME, repeats=REPEATED_NAMES)
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = []
    for places, numbers in COIN_GROUPS:
        numbers = list(numbers)
        assert len(places) == len(numbers)
        coins += [L.coin("img_%d" % n, *at) for n, at in zip(numbers, places)]
    walls = [wall(L, *w) for w in WALLS]
    bounds = L.bounds(strips=CAVE_STRIPS, ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Walls": walls, "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATED_NAMES)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    coins = layers["Coins"]
    assert (coins[49]["name"], coins[113]["name"], coins[-1]["name"]) == ("img_986", "img_1086", "img_1103")
    xs = [o["x"] for o in coins]
    assert min(xs) == 536 and max(xs) == 16760
    # Every body piece is convex, 4 to 8 vertices; 63 pieces on 20 bodies, one meeting nothing.
    pieces = [s for o in layers["Walls"] for s in o["physics"]["shapes"]]
    assert len(pieces) == 63 and sum(1 for s in pieces if s["categoryBits"] == 0) == 1
    assert sum(1 for o in layers["Walls"] if o["physics"]["isEnabled"]) == 20
    for s in pieces:
        v = list(zip(s["shape"][0::2], s["shape"][1::2]))
        assert 4 <= len(v) <= 8
        turns = [cross(v[i], v[(i + 1) % len(v)], v[(i + 2) % len(v)]) for i in range(len(v))]
        assert all(t >= 0 for t in turns) or all(t <= 0 for t in turns), "a piece is not convex"
    # Drawn edges as listed: the first rock 514 left of poly_80's centre, the last 568 right of poly_190's.
    walls = {o["name"]: o for o in layers["Walls"]}

    def drawn(name):
        o = walls[name]
        px = o["pointProps"]["xPoints"]
        return o["x"] - (max(px) - min(px)) / 2, o["x"] + (max(px) - min(px)) / 2

    assert drawn("poly_80")[0] == 1032 - 514 and drawn("poly_190")[1] == 17056 + 568
    # No coin's body (radius 20) reaches into a wall's outline.
    for o in layers["Walls"]:
        px, py = o["pointProps"]["xPoints"], o["pointProps"]["yPoints"]
        cx, cy = (max(px) + min(px)) / 2, (max(py) + min(py)) / 2
        pts = [(x - cx + o["x"], y - cy + o["y"]) for x, y in zip(px, py)]
        for c in coins:
            q = (c["x"], c["y"])
            inside = False
            for i in range(len(pts)):
                a, b = pts[i], pts[i - 1]
                if (a[1] > q[1]) != (b[1] > q[1]) and q[0] < (b[0] - a[0]) * (q[1] - a[1]) / (b[1] - a[1]) + a[0]:
                    inside = not inside
            assert not inside, "%s lies in %s" % (c["name"], o["name"])
            near = min(seg_dist(q, pts[i - 1], pts[i]) for i in range(len(pts)))
            assert near > 20, "%s touches %s" % (c["name"], o["name"])


def seg_dist(q, a, b):
    ax, ay = b[0] - a[0], b[1] - a[1]
    t = max(0, min(1, ((q[0] - a[0]) * ax + (q[1] - a[1]) * ay) / (ax * ax + ay * ay)))
    return math.dist(q, (a[0] + t * ax, a[1] + t * ay))


if __name__ == "__main__":
    sys.exit(G.main(build()))
