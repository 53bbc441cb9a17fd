#!/usr/bin/env python3
"""Writes levels/Level28.json, the twenty-eighth playable level (upside down).

The level is flown with gravity pulling up (`gravity_reverse` "1"): the
floor that hurts runs along the top edge with the grass strip hanging from
it, the harmless ceiling along the bottom. The course: 23 pipe gates, eight
of them hovering with the camera, and six spinning crosses of bars, with
coin arcs in the fixed gates' openings, coin blocks between, three chests,
three cages and a save point. Gates 20 to 23 repeat gates 5 to 8 further on.
Run it from anywhere:  python3 tools/levels/make_level28.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import WHITE, no_body, solid_rect

NAME = "Level28"
LAYER_COUNTS = [1, 84, 4, 1, 105, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "28000"), ("star3", "31000"), ("background", "Upside Down Candy BG"),
              ("gravity_reverse", "1")]
REPEATS = ("img_1078", "img_959")  # editor names borne by two objects each


def assets():
    std = {r["name"]: r for r in G.standard_assets()}
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "ground_green_png", "pipe_d_png", "pipe_u_png",
                                           "pole_png", "pole_top_png")] + [
        G.asset_record("tree_png", "tree.png", "", 64, 128),
        G.asset_record("obsticle_png", "obsticle.png", "", 128, 256),
    ])


# The template's bounds turned over about y 320: the floors on top.
BOUNDS = [(name, cls, x, 640 - y, friction, sleeping) for name, cls, x, y, friction, sleeping in G.BOUNDS]
STRIPS = [(name, x, 640 - y) for name, x, y in G.GROUND_STRIPS]

# ---- the gates -------------------------------------------------------------------

PIPE = (128, 512, 4, 4)  # the 32 by 128 pipe shown four times over
SMALL_BINDERS = (258, 1072)  # the first two binders keep scale 1
HOVER = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin")]

# In creation order: binder number, x, y, tilt, upper pipe (number, x, y),
# lower pipe (number, x, y), hover_offset or None for a fixed gate.
GATES = [
    (258, 976, 272, 2, (19, 976, -64), (266, 976, 640), None),
    (1072, 1296, 304, -3, (1073, 1296, -32), (1074, 1296, 672), None),
    (1076, 1568, 256, 3, (1077, 1568, -80), (1078, 1568, 624), None),
    (1080, 1888, 288, 2, (1081, 1888, -48), (1082, 1888, 656), None),
    (116, 2864, 352, 2, (117, 2864, -16), (118, 2864, 720), "4"),
    (119, 2512, 320, -3, (120, 2528, -48), (121, 2528, 688), "5"),
    (122, 3200, 320, -1, (123, 3200, -48), (124, 3200, 688), "3"),
    (125, 3520, 352, -3, (126, 3536, -16), (127, 3536, 720), "2"),
    (1143, 4560, 240, 2, (1144, 4560, -96), (1145, 4560, 608), None),
    (1151, 5968, 288, 2, (1152, 5968, -48), (1153, 5968, 656), None),
    (1154, 6192, 256, -3, (1155, 6192, -80), (1156, 6192, 624), None),
    (1157, 6416, 208, -3, (1158, 6416, -128), (1159, 6416, 576), None),
    (1160, 6656, 176, 2, (1161, 6656, -160), (1162, 6656, 544), None),
    (1172, 6848, 224, 3, (1173, 6848, -112), (1174, 6848, 592), None),
    (1235, 9344, 192, 2, (1236, 9344, -144), (1237, 9344, 560), None),
    (1238, 9568, 240, 2, (1239, 9568, -96), (1240, 9568, 608), None),
    (1241, 9792, 272, 3, (1242, 9792, -64), (1243, 9792, 640), None),
    (1244, 10032, 320, 2, (1245, 10032, -16), (1246, 10032, 688), None),
    (1247, 10256, 368, 4, (1248, 10256, 32), (1249, 10256, 736), None),
    (1264, 11040, 368, 2, (1265, 11040, 0), (1266, 11040, 736), "4"),
    (1267, 10688, 336, -3, (1268, 10704, -32), (1269, 10704, 704), "5"),
    (1270, 11376, 336, -1, (1271, 11376, -32), (1272, 11376, 704), "3"),
    (1273, 11696, 368, -3, (1274, 11712, 0), (1275, 11712, 736), "2"),
]

# Crosses in creation order: upright bar (number, x), lying bar (number, x), y, rotate_speed.
CROSSES = [
    ((1078, 4096), (1285, 4096), 304, "-60"),
    ((1293, 5008), (1294, 5008), 304, "60"),
    ((1300, 7632), (1301, 7632), 112, "-75"),
    ((1309, 8416), (1310, 8416), 128, "-75"),
    ((1314, 8048), (1315, 8048), 464, "75"),
    ((1321, 8784), (1322, 8800), 448, "75"),
]
BAR = (32, 448, 0.25, 1.75)  # the 128 by 256 picture, thin and long

# ---- the fixed groups ---------------------------------------------------------------

FLAG = (12424, 72)
POLE = ("img_961", 12488, 328)
POLE_TOP = ("img_959", 12488, 24)
TRIGGER_X = 12608
START = (144, 144)
CAGES = [("rescue 1", 3360, 320), ("circle_200", 1136, 320), ("circle_204", 5280, 272)]
SAVE = (5488, 288)

# ---- the coins -----------------------------------------------------------------

# Formations: ("block", x, y, columns, [names row by row]) with 64 steps, a
# row being a block of one row; ("arc", [(number, x, y) left, middle, right]).
FORMATIONS = [
    ("block", 568, 248, 3, [138, 864, 865, 867, 868, 869]),
    ("arc", [(931, 936, 296), (933, 968, 248), (932, 1000, 296)]),
    ("arc", [(927, 1256, 328), (929, 1288, 280), (928, 1320, 328)]),
    ("arc", [(923, 1528, 280), (925, 1560, 232), (924, 1592, 280)]),
    ("arc", [(888, 1848, 312), (890, 1880, 264), (889, 1912, 312)]),
    ("block", 2184, 280, 3, [893, 894, 895, 896, 897, 898]),
    ("block", 2664, 296, 2, [902, 903, 904, 905]),
    ("block", 4008, 536, 4, [911, 912, 909, 908]),
    ("block", 4904, 104, 4, [1061, 1062, 1060, 1059]),
    # past the save point
    ("block", 5768, 264, 2, [942, 943, 944, 945]),
    ("arc", [(949, 5944, 312), (951, 5976, 264), (950, 6008, 312)]),
    ("arc", [(953, 6152, 280), (955, 6184, 232), (954, 6216, 280)]),
    ("arc", [(957, 6376, 248), (959, 6408, 200), (958, 6440, 248)]),
    ("arc", [(971, 6616, 200), (973, 6648, 152), (972, 6680, 200)]),
    ("arc", [(975, 6808, 248), (977, 6840, 200), (976, 6872, 248)]),
    ("block", 7144, 344, 4, [980, 981, 982, 989, 983, 984, 985, 990]),
    ("block", 7960, 184, 3, [996, 997, 1000, 998, 999, 1001]),
    ("block", 8360, 392, 3, [1003, 1004, 1007, 1005, 1006, 1008]),
    ("block", 8712, 104, 3, [1010, 1011, 1014, 1012, 1013, 1015]),
    ("arc", [(1018, 9320, 232), (1020, 9352, 184), (1019, 9384, 232)]),
    ("arc", [(1031, 9528, 264), (1033, 9560, 216), (1032, 9592, 264)]),
    ("arc", [(1035, 9752, 296), (1037, 9784, 248), (1036, 9816, 296)]),
    ("arc", [(1039, 10008, 344), (1041, 10040, 296), (1040, 10072, 344)]),
    ("arc", [(1043, 10216, 392), (1045, 10248, 344), (1044, 10280, 392)]),
    ("block", 10424, 296, 3, [1048, 1049, 1052, 1050, 1051, 1053]),
]
CHESTS = [("circle_144", 3016, 344), ("circle_148", 4568, 248), ("circle_1080", 7624, 424)]


def coin_places():
    """Every coin: (number, x, y), in course order."""
    out = []
    for f in FORMATIONS:
        if f[0] == "arc":
            out += f[1]
            continue
        _, x, y, columns, names = f
        out += [(n, *at) for n, at in zip(names, G.block(x, y, columns, len(names) // columns))]
    return out


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, repeats=REPEATS)
    w, h, xs, ys = PIPE

    def pipe(n, asset, x, y):
        return L.image("img_%d" % n, asset, "NPC", w, h, x, y, xs, ys, solid_rect(), [("ai", "bind")])

    def gate(n, bx, by, tilt, upper, lower, offset):
        scale = 1 if n in SMALL_BINDERS else 4
        custom = HOVER + [("hover_offset", offset), ("offset_by_player", "1")] if offset else []
        return [L.rect("rect_%d" % n, "binder", 32, 32, bx, by, WHITE, no_body(), custom, xs=scale, ys=scale,
                       rot=tilt, visible=False),
                pipe(upper[0], "pipe_d_png", *upper[1:]),
                pipe(lower[0], "pipe_u_png", *lower[1:])]

    def bar(n, x, y, rot, speed):
        bw, bh, bxs, bys = BAR
        custom = [("ai", "rotate"), ("rotate_speed", speed), ("offset_by_player", "1")]
        return L.image("img_%d" % n, "obsticle_png", "NPC", bw, bh, x, y, bxs, bys, solid_rect(), custom, rot=rot)

    gates = [gate(*g) for g in GATES]
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = gates[0] + [L.flag(*FLAG, xs=4, ys=4), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [o for g in gates[1:] for o in g]
    for (n1, x1), (n2, x2), y, speed in CROSSES:
        npcs += [bar(n1, x1, y, 0, speed), bar(n2, x2, y, 90, speed)]
    start = L.start(*START)
    start["physics"]["gravityScale"] = -1  # the editor's start object falls up with the level
    player = [start] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = [L.coin("img_%d" % n, x, y) for n, x, y in sorted(coin_places())]
    coins += [L.chest(name, x, y, "chest") for name, x, y in CHESTS]
    bounds = L.bounds(table=BOUNDS, strips=STRIPS, ground_y_scale=-G.GROUND_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    # Gates: a binder then its two pipes on its vertical (or 16 right of it);
    # a fixed gate opens 192 with its middle 16 below the binder, a hovering
    # one 224 about it.
    for i in [0] + list(range(6, 72, 3)):
        b, up, low = npcs[i:i + 3]
        assert b["class"] == "binder" and up["assetName"] == "pipe_d_png" and low["assetName"] == "pipe_u_png"
        hovering = bool(b["custom"])
        assert up["x"] == low["x"] and up["x"] - b["x"] in ((0, 16) if hovering else (0,))
        top, bottom = up["y"] + up["height"] / 2, low["y"] - low["height"] / 2
        if hovering:
            assert (top, bottom) == (b["y"] - 112, b["y"] + 112), b["name"]
        else:
            assert (top, bottom) == (b["y"] - 80, b["y"] + 112), b["name"]
    assert sum(1 for o in npcs if o["class"] == "binder" and o["custom"]) == 8
    # Coins: 102 of them and three chests, paying 162; no two pictures overlap, none
    # comes within a coin's reach of a pipe as laid out.
    objs = layers["Coins"]
    coins = [o for o in objs if not o["custom"]]
    assert len(coins) == 102 and sum(20 if o["custom"] else 1 for o in objs) == 162
    assert sum(20 if o["custom"] else 1 for o in objs if o["x"] < SAVE[0]) == 76
    assert max(o["x"] for o in objs) == 10552
    centres = [(o["x"], o["y"]) for o in objs]
    assert len(set(centres)) == len(centres)
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            assert math.dist(a, b) >= G.COIN_SIZE, "pick-ups %s and %s overlap" % (a, b)
    pipes = [o for o in npcs if o["assetName"].startswith("pipe_")]
    for o in coins:
        for p in pipes:
            dx = max(abs(o["x"] - p["x"]) - p["width"] / 2, 0)
            dy = max(abs(o["y"] - p["y"]) - p["height"] / 2, 0)
            assert math.hypot(dx, dy) >= 20, "coin %s touches pipe %s" % (o["name"], p["name"])


if __name__ == "__main__":
    sys.exit(G.main(build()))
