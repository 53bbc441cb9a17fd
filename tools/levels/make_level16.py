#!/usr/bin/env python3
"""Writes levels/Level16.json, the sixteenth playable level (the second
laser level in space).

The hero's laser fires by itself; the course is monster formations from the
monster sheet: teal shooter wedges firing back at the hero, a pink row
that turns to face it, the blue row swinging as one wave with the camera,
three waves of purple flocks diving at each other from above and below,
green chasers that rush ahead, brake and drift to the hero's height, and
more shooters late on. Formations are kept by their rules (flocks, waves,
rows, coin clusters), the rest as tables in the level's creation order.
Run it from anywhere:  python3 tools/levels/make_level16.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import shape, solid, polygon

NAME = "Level16"
LAYER_COUNTS = [1, 174, 4, 1, 93, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "10000"), ("star2", "50000"), ("star3", "62000"), ("background", "Space 2 BG"),
              ("laser", "1")]
# Names for the objects the level leaves unnamed start above every editor name it keeps.
NAME_BASE = 3000

# The monster sheet: frame n is the n-th rectangle; the level shows five of them.
MONSTER_SHEET = ("funny monsters_xml", "funny monsters.png", 256, 512, [
    (122, 89, 116, 73), (113, 164, 91, 81), (2, 77, 118, 76), (2, 318, 82, 80), (2, 155, 109, 73),
    (2, 230, 88, 86), (2, 2, 143, 73), (147, 2, 95, 85), (92, 247, 83, 71),
])
MONSTER_FRAMES = [("monster_blue.png", 1), ("monster_green2.png", 4), ("monster_pink.png", 5),
                  ("monster_purple.png", 6), ("monster_teal.png", 8)]


def assets():
    key, sw, sh, rects = G.COIN_SHEET
    mkey, mfile, mw, mh, mrects = MONSTER_SHEET
    std = {r["name"]: r for r in G.standard_assets()}
    records = [std["coin1.png"], std["ground_green_png"]]
    # One still frame each; every monster object brings its own class and body.
    for name, frame in MONSTER_FRAMES:
        _, _, w, h = mrects[frame - 1]
        records.append(G.asset_record(name, mfile, "NPC", w, h, frame=frame, sheet=mkey, default="", play=False))
    records += [std["pole_png"], std["pole_top_png"]]
    table = {"spriteSheetData": {key: G.sprite_sheet(rects, sw, sh), mkey: G.sprite_sheet(mrects, mw, mh)}}
    for rec in records:
        table[rec["name"]] = rec
    return table


# ---- the monster kinds ----------------------------------------------------------

# Per kind: asset, shown size, scales, rotation, polygon.
KINDS = {
    "blue": ("monster_blue.png", 96, 64, 0.827586206896552, 0.876712328767123, 0,
             [(-48, -12), (-5, -32), (7, -32), (47, -12), (47, -3), (36, 32), (-36, 32), (-48, -4)]),
    "teal": ("monster_teal.png", 96, 80, 1.01052631578947, 0.941176470588235, 0,
             [(-26, -40), (24, -39), (46, 6), (30, 43), (-31, 41), (-48, 6)]),
    "pink": ("monster_pink.png", 64, 48, 0.587155963302752, 0.657534246575342, 0,
             [(-32, 15), (-23, -19), (-1, -24), (26, -18), (31, 17), (1, 24), (-1, 24), (-32, 16)]),
    "green": ("monster_green2.png", 80, 80, 0.975609756097561, 1, 180,
              [(-40, -5), (-30, -40), (-7, -40), (39, -21), (38, 21), (-5, 40), (-30, 40), (-40, 5)]),
    "purple": ("monster_purple.png", 64, 48, 0.727272727272727, 0.558139534883721, 180,
               [(-32, 0), (-27, -24), (-9, -24), (31, -12), (31, 11), (-18, 24), (-26, 24), (-32, 2)]),
}


def blue_custom(k):
    """Monster k of the blue row, counted from its right end: half a radian of
    phase per place; the sixth has no hp and falls to one shot."""
    custom = [("ai", "hover"), ("hover_pct", "0.4"), ("hover_speed", "10"), ("offset_by_player", "true"),
              ("speed_x", "-10"), ("hover_offset", "%g" % (0.5 * k)), ("laser_explosion", "1"), ("points", "250")]
    if k != 5:
        custom.append(("hp", "2"))
    return custom


def teal_custom(refire):
    return [("ai", "hover"), ("hover_pct", "0.05"), ("hover_speed", "30"), ("points", "350"), ("hp", "2"),
            ("fire_mode", "left"), ("bullet_type", "funny_monster"), ("refire_delay", refire),
            ("laser_explosion", "true"), ("speed_x", "20")]


PINK = [("ai", "follow"), ("follow_speed", "2"), ("hp", "2"), ("laser_explosion", "1"), ("speed_x", "5"),
        ("points", "400")]
# Green chasers rush ahead, brake, come back and drift to the hero's height without turning.
GREEN = [("speed_x", "500"), ("speed_dx", "-300"), ("ai", "follow"), ("laser_explosion", "1"), ("points", "250"),
         ("hp", "1"), ("follow_speed", "2"), ("follow_no_rotate", "1")]


def purple_custom(speed_y):
    return [("speed_x", "500"), ("laser_explosion", "true"), ("speed_dx", "-300"), ("points", "250"),
            ("speed_y", speed_y)]


# ---- the diving flocks ----------------------------------------------------------

# A flock is eight on a diagonal 80 apart in x; an upper flock climbs 16 a
# step and sinks, a lower one drops 16 a step and rises.
WAVE = [("a", (0, 0), "100"), ("b", (384, 352), "-100"), ("c", (688, 16), "150"), ("d", (976, 512), "-150")]
# Creation order inside a wave: (flock, member numbers from 1).
WAVE_ORDER = [("a", range(5, 9)), ("b", [1]), ("a", range(1, 5)), ("c", [1]), ("d", range(1, 9)),
              ("c", range(2, 9)), ("b", range(2, 9))]
WAVES = [
    ((6640, 168), [270, 1908, 1911, 1912, 1918, 1943, 1944, 1945, 1946, 1967] + list(range(1982, 1990)) +
     [2002, 2010, 2011, 2014, 2015, 2016, 2017, 2024, 2027, 2028, 2031, 2032, 2033, 2034]),
    ((13136, 184), list(range(2170, 2202))),
    ((16112, 120), list(range(2215, 2247))),
]


def wave_members(x0, y0):
    """A wave's 32 monsters in creation order: ((x, y), speed_y)."""
    flocks = {f: ((x0 + dx, y0 + dy), v) for f, (dx, dy), v in WAVE}
    out = []
    for f, members in WAVE_ORDER:
        (x1, y1), v = flocks[f]
        climb = -16 if not v.startswith("-") else 16
        out += [((x1 + 80 * (k - 1), y1 + climb * (k - 1)), v) for k in members]
    return out


def line(x, y, n, dx, dy):
    return [(x + i * dx, y + i * dy) for i in range(n)]


# ---- the fixed groups ---------------------------------------------------------------

FLAG = (18168, 72)
POLE = ("img_961", 18232, 328)
POLE_TOP = ("img_959", 18232, 24)
TRIGGER_X = 18352
START = (288, 400)
CAGES = [("rescue 1", 4288, 336), ("circle_186", 10640, 304), ("rescue", 6928, 336)]  # not in x order
SAVE = (8576, 384)

# ---- the coins -----------------------------------------------------------------

# A cluster of 3, 4 and 3 from the first coin of its top row, in creation order.
CLUSTER = [(64, 0), (96, 64), (-32, 64), (0, 128), (32, 64), (0, 0), (64, 128), (128, 0), (160, 64), (128, 128)]


def cluster(x, y):
    return [(x + dx, y + dy) for dx, dy in CLUSTER]


SPLIT_CLUSTER = cluster(9768, 216)  # its last four coins keep their editor names
COIN_RUNS = [  # (centres, names or None for names of ours)
    (cluster(568, 280), None),
    (cluster(2552, 232), None),
    ([(3960, 472), (3896, 472), (4024, 472), (3960, 408), (3896, 408), (4024, 408)], None),  # bottom row first
    (cluster(5784, 232), None),
    (cluster(7816, 312), None),
    (G.block(8952, 328, 2, 2), None),
    (SPLIT_CLUSTER[:6], None),
    (SPLIT_CLUSTER[6:], list(range(1224, 1228))),
    (cluster(12600, 232), list(range(1231, 1241))),
    (cluster(14888, 280), list(range(1244, 1254))),
    (G.block(17416, 312, 4, 2), list(range(1257, 1261)) + list(range(1262, 1266))),
]
CHEST = ("circle_288", 4952, 248)
# Coin rings: name, centre, coins, radius, speed; the chest comes after the first.
RINGS = [("rect_291", 3296, 272, "12", "200", "3"), ("rect_1276", 11552, 560, "12", "300", "-4"),
         ("rect_1281", 9488, 64, "12", "300", "-4"), ("rect_1282", 6576, 528, "12", "300", "-4")]

# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, name_base=NAME_BASE)

    def monster(kind, name, at, custom):
        asset, w, h, xs, ys, rot, points = KINDS[kind]
        return L.image(name, asset, "NPC", w, h, *at, xs, ys, solid(polygon(points)), custom, rot=rot)

    def many(kind, names, places, custom):
        assert len(names) == len(places)
        return [monster(kind, "img_%d" % n, at, custom) for n, at in zip(names, places)]

    def teals(names, places, refire):
        return many("teal", names, places, teal_custom(refire))

    def wave(at, names):
        members = wave_members(*at)
        assert len(members) == len(names) == 32
        return [monster("purple", "img_%d" % n, p, purple_custom(v)) for n, (p, v) in zip(names, members)]

    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [monster("blue", "img_%d" % (1836 + k), (5664 - 96 * k, 320), blue_custom(k)) for k in range(8)]
    npcs += teals([219], [(1776, 280)], "1500")
    npcs += many("pink", [237, 239, 240, 242, 243, 244], line(3456, 344, 6, 112, 0), PINK)
    npcs += wave(*WAVES[0])
    npcs += many("green", [2060], [(10504, 120)], GREEN)
    npcs += wave(*WAVES[1]) + wave(*WAVES[2])
    npcs += teals(range(2264, 2269), [(15312, 136), (15376, 216), (15424, 312), (15472, 408), (16496, 216)], "3000")
    npcs += many("green", [2273, 2275, 2276, 2279, 2280, 2281, 2282], line(10600, 120, 7, 96, 0), GREEN)
    npcs += many("green", range(2287, 2295), line(11432, 536, 8, 96, 0), GREEN)
    npcs += many("green", [2302, 2303, 2304, 2305], [(13736, 360), (13928, 360), (14120, 360), (14296, 360)],
                 GREEN)
    npcs += teals([2330, 2331], [(16928, 392), (17200, 264)], "3000")
    npcs += many("purple", range(2342, 2350), line(6240, 296, 8, 80, 16), purple_custom("-100"))
    npcs += teals([2357, 2358], [(1904, 408), (1776, 520)], "1500")
    npcs += teals(range(2363, 2366), [(2288, 72), (2416, 184), (2288, 296)], "1500")
    npcs += teals(range(2369, 2372), [(2848, 360), (2976, 488), (2848, 600)], "1500")
    npcs += teals(range(2377, 2380), [(4688, 104), (4816, 232), (4688, 328)], "1500")
    npcs += many("green", range(2390, 2398), line(9640, 536, 8, 96, 0), GREEN)
    npcs += teals(range(2402, 2406), [(12240, 152), (12304, 232), (12368, 328), (12416, 424)], "3000")
    npcs += teals([2419, 2420], [(12912, 440), (12960, 536)], "3000")

    triggers = [L.flag_trigger(TRIGGER_X)]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = []
    for centres, names in COIN_RUNS:
        names = ["img_%d" % n for n in names] if names else [None] * len(centres)
        assert len(names) == len(centres)
        coins += [L.coin(n, *at) for n, at in zip(names, centres)]
    rings = [L.coin_generator(name, x, y, n, r, s) for name, x, y, n, r, s in RINGS]
    coins += rings[:1] + [L.chest(*CHEST, "chest")] + rings[1:]
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": L.bounds()}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Places and layer positions (from 1) as the level lists them.
NPCS_AS_LISTED = {"img_1943": (24, 6640, 168), "img_270": (19, 6960, 104), "img_1989": (36, 8176, 792),
                  "img_2034": (50, 7584, 632), "img_2060": (51, 10504, 120), "img_2170": (52, 13456, 120),
                  "img_2201": (83, 14080, 648), "img_2218": (87, 16672, 8), "img_2246": (115, 17056, 584),
                  "img_2264": (116, 15312, 136), "img_2303": (137, 13928, 360), "img_2305": (139, 14296, 360),
                  "img_2420": (174, 12960, 536), "img_1841": (9, 5184, 320)}


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    for name, (pos, x, y) in NPCS_AS_LISTED.items():
        o = npcs[pos - 1]
        assert (o["name"], o["x"], o["y"]) == (name, x, y), "%s at %d: %s" % (name, pos, o["name"])
    assets_used = [o["assetName"] for o in npcs[3:]]
    counts = {a: assets_used.count(a) for a in set(assets_used)}
    assert counts == {"monster_blue.png": 8, "monster_green2.png": 28, "monster_pink.png": 6,
                      "monster_purple.png": 104, "monster_teal.png": 25}, counts
    speeds = [dict(o["custom"]).get("speed_y") for o in npcs[18:115] if o["assetName"] == "monster_purple.png"]
    assert sorted(speeds) == sorted(["100", "150", "-100", "-150"] * 24)
    teal_fire = [dict(o["custom"])["refire_delay"] for o in npcs if o["assetName"] == "monster_teal.png"]
    assert teal_fire.count("1500") == 12 and teal_fire.count("3000") == 13
    assert sum(1 for o in npcs if "hp" in dict(o["custom"])) == 66
    coins = [o for o in layers["Coins"] if o["class"] == "Coin" and not o["custom"]]
    assert len(coins) == 88 and max(o["x"] for o in coins) == 17608 and min(o["x"] for o in coins) == 536
    assert (coins[0]["x"], coins[0]["y"]) == (632, 280) and (coins[55]["x"], coins[55]["y"]) == (9768, 216)
    centres = [(o["x"], o["y"]) for o in coins]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)


if __name__ == "__main__":
    sys.exit(G.main(build()))
