#!/usr/bin/env python3
"""Writes levels/Level15.json, the fifteenth playable level (the ice cave).

Twenty-five ice towers: leaning floor and ceiling pairs, three floating
bars, towers at right angles, then six that turn with the camera (two
alone mid-band, two pairs that close the band when they stand upright)
and two more leaning pairs before the flag. Coins lie in the openings as
blocks and hexagons. The level is dark (the empty top layer "darkness"
and the property `darkness` "1"). Towers are kept as a table in creation
order, coin clusters as their shape, anchor and names.
Run it from anywhere:  python3 tools/levels/make_level15.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import solid_rect

NAME = "Level15"
LAYER_SET = G.LAYERS + [("darkness", 1, 1, False)]  # empty, above everything
LAYER_COUNTS = [1, 28, 4, 1, 96, 0, 0, 0, 0, 6, 0]
PROPERTIES = [("star1", "7000"), ("star2", "26000"), ("star3", "30000"), ("background", "Cave BG"),
              ("darkness", "1")]
# The level's editor gave these names to a coin as well as to the pole pieces.
REPEATED_NAMES = ("img_959", "img_961")


def assets():
    std = {r["name"]: r for r in G.standard_assets()}  # no grass in the cave
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        G.asset_record("Icy_tower_png", "Icy-tower.png", "", 64, 392),
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high
CAVE_STRIPS = [("img_58", 480, 672), ("img_59", 1440, 672)]

# ---- the towers ----------------------------------------------------------------

TOWER = (96, 544, 1.5, 1.38775510204082)  # the 64 by 392 tower shown 96 by 544
# Towers in creation order: number, x, y, rotation, rotate_speed (None: stands still).
TOWERS = [
    (98, 688, 480, -20, None), (112, 1088, 160, 160, None), (115, 1728, 464, -20, None),
    (116, 2128, 144, 160, None),
    (120, 2864, 464, -90, None), (122, 3568, 240, -90, None), (123, 4272, 432, -90, None),  # bars
    (1128, 5264, 496, 20, None), (1129, 5840, 176, 200, None), (1135, 6240, 512, 20, None),
    (1136, 6816, 192, 200, None),
    (1140, 8208, 464, 320, None), (1144, 8656, 128, 230, None), (1147, 9152, 464, 320, None),
    (1149, 9584, 112, 230, None),
    (1155, 10544, 320, -40, "30"), (1158, 11280, 64, 70, "50"), (1166, 11264, 496, 70, "50"),
    (1171, 11984, 352, 0, "30"), (1186, 12736, 512, 140, "-45"), (1187, 12720, 80, 140, "-45"),
    (1195, 13536, 512, -20, None), (1196, 13936, 192, 160, None), (1197, 14576, 496, -20, None),
    (1198, 14976, 176, 160, None),
]

# ---- the fixed groups -----------------------------------------------------------------

FLAG = (15784, 72)
POLE = ("img_961", 15848, 328)
POLE_TOP = ("img_959", 15848, 24)
TRIGGER_X = 15968
START = (144, 416)
CAGES = [("rescue", 7184, 128), ("circle_190", 3552, 96), ("circle_193", 9776, 448)]  # not in x order
SAVE = (7520, 304)

# ---- the coins -----------------------------------------------------------------

# Members from the anchor, in creation order. A block's anchor is its top-left
# coin (each row: second, first, fourth, third column); a hexagon's its middle coin.
BLOCK = [(64, 0), (0, 0), (192, 0), (128, 0), (64, 64), (0, 64), (192, 64), (128, 64)]
HEXAGON = [(32, -64), (64, 0), (-64, 0), (-32, 64), (0, 0), (-32, -64), (32, 64)]
LONG_HEXAGON = HEXAGON + [(96, -64), (128, 0), (96, 64)]  # each row one coin longer ahead

CLUSTERS = [
    (BLOCK, (392, 88), [138, 865, 869, 870, 873, 874, 875, 876]),
    (BLOCK, (1096, 504), list(range(880, 888))),
    (BLOCK, (2136, 488), list(range(891, 899))),
    (HEXAGON, (5576, 392), [940, 941, 948, 949, 950, 954, 956]),
    (HEXAGON, (6392, 120), list(range(958, 965))),
    (LONG_HEXAGON, (4280, 200), list(range(983, 990)) + [993, 994, 995]),
    (LONG_HEXAGON, (2840, 216), list(range(1000, 1010))),
    (HEXAGON, (8168, 152), list(range(1013, 1020))),
    (HEXAGON, (9128, 168), list(range(1023, 1030))),
    (HEXAGON, (10072, 280), list(range(1037, 1044))),
    (HEXAGON, (13448, 120), list(range(1047, 1054))),
    (HEXAGON, (14472, 120), list(range(1057, 1064))),
]
CHESTS = [("circle_135", 10920, 312), ("circle_1076", 3080, 312), ("circle_1080", 1480, 104)]


def coin_places():
    """The coins in creation order: (number, (x, y))."""
    out = []
    for offsets, (ax, ay), names in CLUSTERS:
        assert len(offsets) == len(names)
        out += [(n, (ax + dx, ay + dy)) for n, (dx, dy) in zip(names, offsets)]
    return out


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, repeats=REPEATED_NAMES)
    w, h, xs, ys = TOWER

    def tower(n, x, y, rot, speed):
        custom = [("ai", "rotate"), ("rotate_speed", speed), ("offset_by_player", "1")] if speed else []
        return L.image("img_%d" % n, "Icy_tower_png", "NPC" if speed else "", w, h, x, y, xs, ys, solid_rect(),
                       custom, rot=rot)

    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)] + [tower(*t) for t in TOWERS]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = [L.coin("img_%d" % n, *at) for n, at in coin_places()]
    coins += [L.chest(name, x, y, "chest") for name, x, y in CHESTS]
    bounds = L.bounds(strips=CAVE_STRIPS, ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Corners nearest the middle of the band, as the level lists them, by tower.
REACHES = {98: (640, 208), 112: (1136, 432), 1128: (5312, 224), 1140: (8070, 225), 1149: (9406, 324),
           1197: (14528, 224)}
COINS_AS_LISTED = {138: (456, 88), 876: (520, 152), 940: (5608, 328), 995: (4376, 264), 1063: (14504, 184)}


def corners(x, y, rot, w=96, h=544):
    a = math.radians(rot)
    c, s = math.cos(a), math.sin(a)
    return [(x + dx * c - dy * s, y + dx * s + dy * c) for dx in (-w / 2, w / 2) for dy in (-h / 2, h / 2)]


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATED_NAMES)
    assert len(TOWERS) == 25 and sum(1 for t in TOWERS if t[4]) == 6
    towers = {t[0]: t for t in TOWERS}
    for n, at in REACHES.items():
        _, x, y, rot, _ = towers[n]
        near = (min if y > 320 else max)(corners(x, y, rot), key=lambda p: p[1])  # the tip toward the band
        assert math.dist(near, at) < 1, "tower img_%d reaches %s" % (n, near)
    places = dict(coin_places())
    for n, at in COINS_AS_LISTED.items():
        assert places[n] == at, "coin img_%d at %s" % (n, places[n])
    objs = [o for l in doc["layers"] if l["name"] == "Coins" for o in l["objects"]]
    assert sum(20 if o["custom"] else 1 for o in objs) == 153
    # No coin lies in a tower's picture, nor in the disc a turning tower sweeps.
    for n, x, y, rot, speed in TOWERS:
        for o in objs:
            if speed:
                assert math.dist((o["x"], o["y"]), (x, y)) > 276.2 + 24, (o["name"], n)
                continue
            a = math.radians(rot)
            dx, dy = o["x"] - x, o["y"] - y
            u, v = dx * math.cos(a) + dy * math.sin(a), -dx * math.sin(a) + dy * math.cos(a)
            assert abs(u) > 48 + 24 or abs(v) > 272 + 24, (o["name"], n)


if __name__ == "__main__":
    sys.exit(G.main(build()))
