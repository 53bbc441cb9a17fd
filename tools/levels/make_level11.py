#!/usr/bin/env python3
"""Writes levels/Level11.json, the eleventh playable level (the laser level
in space).

The hero's laser fires by itself all through the course; its monsters are
frames of the monster sheet: blue rows swinging as one wave with the camera,
pink followers on the floor and the ceiling, a diagonal of purple dashers,
green giants, teal shooters bobbing with the clock (six of them stacked into
a wall) and the yellow giant. The rows are kept by their rule, the coins as
4 by 2 blocks in the level's creation order, and every object is built from
these tables.
Run it from anywhere:  python3 tools/levels/make_level11.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import shape, body

NAME = "Level11"
LAYER_COUNTS = [1, 86, 3, 1, 170, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "10000"), ("star2", "48000"), ("star3", "57000"), ("background", "Space 2 BG"),
              ("laser", "1")]

# The monster sheet: frame n is the n-th rectangle; the level shows six of them.
MONSTER_SHEET = ("funny monsters_xml", "funny monsters.png", 256, 512, [
    (122, 89, 116, 73), (113, 164, 91, 81), (2, 77, 118, 76), (2, 318, 82, 80), (2, 155, 109, 73),
    (2, 230, 88, 86), (2, 2, 143, 73), (147, 2, 95, 85), (92, 247, 83, 71),
])
MONSTER_FRAMES = [("monster_blue.png", 1), ("monster_green2.png", 4), ("monster_pink.png", 5),
                  ("monster_purple.png", 6), ("monster_teal.png", 8), ("monster_yellow.png", 9)]


def assets():
    key, sw, sh, rects = G.COIN_SHEET
    mkey, mfile, mw, mh, mrects = MONSTER_SHEET
    coin_body = G.asset_body(shape("Round", 0, 0, G.CAT_PICKUP, G.MASK_COIN, radius=20), sensor=True)
    records = [
        G.asset_record("coin1.png", "coin_sheet.png", "Coin", rects[0][2], rects[0][3], frame=1, sheet=key,
                       sequences=[{"name": "normal", "start": 1, "count": len(rects), "time": 500}],
                       physics=coin_body),
        G.asset_record("ground_green_png", "ground_green.png", "", 960, 92),
        G.asset_record("pole_png", "pole.png", "", 16, 8),
        G.asset_record("pole_top_png", "pole_top.png", "", 48, 48),
    ]
    # The monster records: one still frame each; every monster object brings
    # its own class and body.
    for name, frame in MONSTER_FRAMES:
        _, _, w, h = mrects[frame - 1]
        records.append(G.asset_record(name, mfile, "NPC", w, h, frame=frame, sheet=mkey, default="", play=False))
    table = {"spriteSheetData": {key: G.sprite_sheet(rects, sw, sh), mkey: G.sprite_sheet(mrects, mw, mh)}}
    for rec in records:
        table[rec["name"]] = rec
    return table


# ---- the monster kinds ----------------------------------------------------------

# Per kind: asset, shown size, scales, polygon, custom properties (without
# the per-object ones).
KINDS = {
    "blue": ("monster_blue.png", 96, 64, 0.827586206896552, 0.876712328767123,
             [(-48, -12), (-5, -32), (7, -32), (47, -12), (47, -3), (36, 32), (-36, 32), (-48, -4)]),
    "pink": ("monster_pink.png", 64, 48, 0.587155963302752, 0.657534246575342,
             [(-32, 15), (-23, -19), (-1, -24), (26, -18), (31, 17), (1, 24), (-1, 24), (-32, 16)]),
    "purple": ("monster_purple.png", 64, 48, 0.727272727272727, 0.558139534883721,
               [(-32, 0), (-27, -24), (-9, -24), (31, -12), (31, 11), (-18, 24), (-26, 24), (-32, 2)]),
    "green": ("monster_green2.png", 192, 176, 2.34146341463415, 2.2,
              [(-96, -11), (-73, -88), (-16, -88), (94, -46), (91, 46), (-12, 88), (-73, 88), (-96, 11)]),
    "teal": ("monster_teal.png", 96, 80, 1.01052631578947, 0.941176470588235,
             [(-26, -40), (24, -39), (46, 6), (30, 43), (-31, 41), (-48, 6)]),
    "yellow": ("monster_yellow.png", 464, 336, 5.59036144578313, 4.73239436619718,
               [(-220, -142), (-29, -168), (29, -168), (244, 0), (244, 37), (41, 205), (-35, 205), (-226, 189)]),
}

PINK = [("ai", "follow"), ("follow_speed", "2"), ("hp", "2"), ("laser_explosion", "1"), ("speed_x", "5"),
        ("points", "400")]
PURPLE = [("speed_x", "-10"), ("laser_explosion", "true"), ("speed_dx", "-200"), ("points", "250")]
GREEN = [("hp", "5"), ("points", "550"), ("laser_explosion", "1")]
TEAL = [("ai", "hover"), ("hover_pct", "0.05"), ("hover_speed", "10"), ("points", "350"), ("hp", "2"),
        ("fire_mode", "direct"), ("bullet_type", "funny_monster"), ("refire_delay", "1500"),
        ("laser_explosion", "true"), ("speed_x", "5")]
YELLOW = [("speed_x", "10"), ("hp", "10"), ("laser_explosion", "true"), ("fire_mode", "direct"),
          ("bullet_type", "funny_monster"), ("refire_delay", "1000"), ("points", "1500")]


def blue_custom(k):
    """Monster k of a blue row, counted from its right end: half a radian of
    phase per place; the sixth has no hp and falls to one shot."""
    custom = [("ai", "hover"), ("hover_pct", "0.4"), ("hover_speed", "10"), ("offset_by_player", "true"),
              ("speed_x", "-10"), ("hover_offset", "%g" % (0.5 * k)), ("laser_explosion", "1"), ("points", "250")]
    if k != 5:
        custom.append(("hp", "2"))
    return custom


def blue_row(x_right, y):
    """A row of eight, made from its right end leftwards: ((x, y), custom)."""
    return [((x_right - 96 * k, y), blue_custom(k)) for k in range(8)]


# ---- the course ---------------------------------------------------------------

FLAG = (20088, 72)
POLE = ("img_961", 20152, 328)
POLE_TOP = ("img_959", 20152, 24)
TRIGGER_X = 20272
START = (208, 496)
CAGES = [("rescue 1", 4432, 528), ("circle_186", 10640, 304)]
SAVE_POINT = (11104, 320)

PINK_FLOOR = [(4192 + 320 * i, 616) for i in range(5)]
PINK_CEILING = [(5952, 24), (6240, 24), (6528, 24), (6800, 24), (7072, 24)]
DASHERS = [(7600 + 64 * j, 200 + 16 * j) for j in range(8)]
GIANTS = [(8400, 200), (8928, 440), (9344, 216)]
TEAL_SINGLES = [(12208, 408), (12592, 152), (12848, 408), (13184, 168)]
TEAL_COLUMN = [(13776, 120 + 80 * i) for i in range(6)]
TEAL_LATE = [(16304, 56), (17200, 296), (18512, 312)]
YELLOW_GIANT = (14984, 312)
# Blue rows by their right end and height, as met.
ROWS = {"opening1": (2240, 320), "opening2": (3536, 320), "third": (10544, 304),
        "final1": (16608, 336), "final2": (18112, 288), "final3": (19456, 304)}


def npc_course():
    """The monsters of the NPCs layer after the flag group, in creation
    order: (kind, (x, y), rotation, custom)."""
    out = []

    def add(kind, at, custom, rot=0):
        out.append((kind, at, rot, custom))

    def row(key):
        for at, custom in blue_row(*ROWS[key]):
            add("blue", at, custom)

    row("opening2")
    add("purple", DASHERS[0], PURPLE)
    add("green", GIANTS[0], GREEN)
    add("pink", PINK_FLOOR[0], PINK)
    add("pink", PINK_CEILING[0], PINK, 180)
    add("teal", TEAL_SINGLES[0], TEAL)
    add("yellow", YELLOW_GIANT, YELLOW)
    for at in PINK_CEILING[1:]:
        add("pink", at, PINK, 180)
    for at in PINK_FLOOR[1:]:
        add("pink", at, PINK)
    for key in ("third", "final1", "final2", "final3"):
        row(key)
    for at in DASHERS[1:]:
        add("purple", at, PURPLE)
    for at in GIANTS[1:]:
        add("green", at, GREEN)
    for at in TEAL_SINGLES[1:] + TEAL_COLUMN + TEAL_LATE:
        add("teal", at, TEAL)
    row("opening1")
    return out


# ---- the pick-ups -----------------------------------------------------------------

# The arrow in creation order: its shaft, then its head.
ARROW = [(936, 344), (1000, 344), (808, 344), (872, 344), (680, 344), (744, 344), (936, 392), (872, 424),
         (936, 296), (872, 264)]
# 4 by 2 blocks by their corner, in the layer's creation order.
BLOCKS = [
    (2040, 248), (2296, 248), (3640, 280),
    (5176, 264), (6824, 296), (7080, 296),
    (3384, 280),
    (11384, 280),
    (10728, 280),
    (14104, 296), (15464, 296),
    (16904, 296), (19352, 280), (19096, 280), (16648, 296),
    (15208, 296), (13848, 296), (11640, 280),
    (4920, 264),
    (1784, 248),
]


def block(x0, y0):
    """A 4 by 2 block in the order every block of the level is made in."""
    return [(x0 + 192, y0), (x0, y0), (x0, y0 + 64), (x0 + 64, y0 + 64), (x0 + 64, y0), (x0 + 128, y0),
            (x0 + 128, y0 + 64), (x0 + 192, y0 + 64)]


def coin_positions():
    return ARROW + [p for x0, y0 in BLOCKS for p in block(x0, y0)]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def monster(kind, at, rot, custom):
        asset, w, h, xs, ys, poly = KINDS[kind]
        return L.image(None, asset, "NPC", w, h, *at, xs, ys, G.solid(G.polygon(poly)), custom, rot=rot)

    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [monster(*m) for m in npc_course()]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = [L.coin(None, x, y) for x, y in coin_positions()]
    bounds = L.bounds()
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Boundries": bounds}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Where the level puts some monsters in its NPCs layer (places from 1).
PLACES = {4: (3536, 320), 11: (2864, 320), 12: (7600, 200), 13: (8400, 200), 14: (4192, 616), 15: (5952, 24),
          16: (12208, 408), 17: (14984, 312), 18: (6240, 24), 22: (4512, 616), 26: (10544, 304),
          34: (16608, 336), 42: (18112, 288), 50: (19456, 304), 58: (7664, 216), 64: (8048, 312),
          65: (8928, 440), 67: (12592, 152), 70: (13776, 120), 75: (13776, 520), 76: (16304, 56),
          78: (18512, 312), 79: (2240, 320), 86: (1568, 320)}
# Places in the Coins layer (from 1) of some blocks' first coins.
BLOCK_PLACES = {11: 2040, 27: 3640, 59: 3384, 75: 10728, 99: 16904, 123: 16648, 155: 4920, 163: 1784}


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    npcs = doc["layers"][1]["objects"]
    for place, at in PLACES.items():
        o = npcs[place - 1]
        assert (o["x"], o["y"]) == at, "NPC %d at %s" % (place, (o["x"], o["y"]))
    coins = doc["layers"][4]["objects"]
    for place, x0 in BLOCK_PLACES.items():
        assert coins[place - 1]["x"] == x0 + 192, "coin %d" % place
    course = npc_course()
    counts = {}
    for kind, *_ in course:
        counts[kind] = counts.get(kind, 0) + 1
    assert counts == {"blue": 48, "pink": 10, "purple": 8, "green": 3, "teal": 13, "yellow": 1}, counts
    one_shot = [at for kind, at, _, c in course if kind == "blue" and not any(k == "hp" for k, _ in c)]
    assert sorted(one_shot) == [(1760, 320), (3056, 320), (10064, 304), (16128, 336), (17632, 288),
                                (18976, 304)], one_shot
    # Hits to clear everything: one a monster without hp, else its hp.
    hits = sum(int(dict(c).get("hp", "1")) for _, _, _, c in course)
    assert hits == 169, hits
    pos = coin_positions()
    assert len(pos) == len(set(pos)) == 170
    for i, a in enumerate(pos):
        for b in pos[i + 1:]:
            assert math.dist(a, b) >= 48, "coins %s and %s overlap" % (a, b)
    for kind, (asset, w, h, xs, ys, poly) in KINDS.items():
        # Each polygon turns one way all round (convex).
        n = len(poly)
        turns = [(poly[(i + 1) % n][0] - poly[i][0]) * (poly[(i + 2) % n][1] - poly[(i + 1) % n][1]) -
                 (poly[(i + 1) % n][1] - poly[i][1]) * (poly[(i + 2) % n][0] - poly[(i + 1) % n][0])
                 for i in range(n)]
        assert all(t >= 0 for t in turns) or all(t <= 0 for t in turns), "%s polygon is not convex" % kind


if __name__ == "__main__":
    sys.exit(G.main(build()))
