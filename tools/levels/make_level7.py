#!/usr/bin/env python3
"""Writes levels/Level7.json, the seventh playable level (the asteroid field).

The course is fourteen drifting asteroids, five turning asteroid pivots that
each carry a pipe, and the closing pair of giant asteroids; the coins are
blocks, two bands, a row, two chests and a ring. Each asteroid picture has
one outline, which every object scales to its own shown size.
Run it from anywhere:  python3 tools/levels/make_level7.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, WHITE, shape, body

NAME = "Level7"
LAYER_COUNTS = [1, 29, 4, 1, 111, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "30000"), ("star3", "39000"), ("background", "Space BG")]

# Asteroid pictures: key -> (file, native width, native height).
ASTEROIDS = {
    "asteroid_01_png": ("asteroid_01.png", 198, 165),
    "asteroid_02_png": ("asteroid_02.png", 172, 142),
    "asteroid_04_png": ("asteroid_04.png", 116, 99),
    "asteroid_11_png": ("asteroid_11.png", 79, 50),
    "asteroid_12_png": ("asteroid_12.png", 56, 59),
}


def assets():
    return G.asset_table(G.standard_assets() + [
        G.asset_record(key, file, "", w, h) for key, (file, w, h) in ASTEROIDS.items()])


# ---- outlines -------------------------------------------------------------------

# One outline per picture, at the size it is drawn largest (the finest
# digits); clockwise from the picture's left-hand side.
OUTLINES = {
    "asteroid_01_png": ((1024, 1024), [-512, 34, -339, -395, 72, -512, 395, -350, 504, -15, 399, 373, 8, 497,
                                       -339, 414]),
    "asteroid_12_png": ((352, 336), [-160, 0, -96, -123, 38, -168, 165, -115, 126, 87, 14, 155, -104, 137,
                                     -165, 73]),
    "asteroid_02_png": ((176, 144), [-54, -45, 0, -67, 68, -63, 86, -10, 66, 42, 20, 71, -51, 57, -88, -9]),
    "asteroid_04_png": ((112, 96), [-51, -14, -30, -39, 2, -44, 39, -39, 55, 6, 35, 35, -28, 47, -55, 15]),
    "asteroid_11_png": ((128, 96), [-53, -40, -26, -47, 34, -47, 47, -38, 62, 1, 37, 47, -41, 25, -63, -12]),
}

# The lists the level gives outright, which the scaling must reproduce.
GIVEN_OUTLINES = {
    ("asteroid_12_png", 256, 240): [-116, 0, -70, -88, 28, -120, 120, -82, 92, 62, 10, 111, -76, 98, -120, 52],
    ("asteroid_01_png", 272, 272): [-136, 9, -90, -105, 19, -136, 105, -93, 134, -4, 106, 99, 2, 132, -90, 110],
}


def nearest(v):
    """To the nearest whole unit, halves away from zero."""
    return int(math.copysign(math.floor(abs(v) + 0.5), v))


def outline(key, w, h):
    (bw, bh), pts = OUTLINES[key]
    return [nearest(v * (w / bw if i % 2 == 0 else h / bh)) for i, v in enumerate(pts)]


# ---- the course ---------------------------------------------------------------

# Drifting asteroids in creation order: (x, y), picture, shown size,
# rotation, bounce, density, initial_dx, initial_dy, initial_dr.
DRIFTERS = [
    ((2080, 464), "asteroid_12_png", (128, 128), 0, 0, 1, "-60", "10", "40"),
    ((1520, 464), "asteroid_01_png", (256, 224), 0, 0, 1, "-20", "-25", "-20"),
    ((1864, 200), "asteroid_02_png", (176, 144), 0, 0, 1, "-30", "70", "-70"),
    ((2240, 128), "asteroid_11_png", (128, 96), 0, 0, 1, "-30", "-10", "-60"),
    ((2568, 432), "asteroid_04_png", (112, 96), 0, 0, 1, "-20", "-40", "40"),
    ((3280, 408), "asteroid_01_png", (608, 432), 0, 1, 1, "-20", "70", "34"),
    ((5800, 72), "asteroid_02_png", (208, 208), 0, 0, 1, "-20", "0", "50"),
    ((6424, 88), "asteroid_04_png", (176, 176), 0, 0, 1, "-20", "-10", "4"),
    ((5808, 584), "asteroid_04_png", (160, 144), 0, 0, 1, "40", "-40", "4"),
    ((6904, 264), "asteroid_11_png", (272, 240), 0, 0, 1, "-30", "-40", "-3"),
    ((7200, 472), "asteroid_12_png", (256, 240), 0, 0, 1, "0", "-20", "40"),
    ((3496, -168), "asteroid_01_png", (272, 272), 90, 1, 2, "-75", "500", "10"),
    ((5144, 744), "asteroid_01_png", (272, 272), 90, 1, 1, "100", "-190", "40"),
    ((5384, -120), "asteroid_01_png", (272, 272), 90, 1, 1, "120", "140", "-20"),
]

# Pivots: (x, y), shown size, mirrored, rotate_speed, rotate_base, and the
# pipe (x, y) and rotation it carries.
PIVOTS = {
    4528: ((4528, 488), (256, 240), False, "50", "0", (4536, 320), 0),
    8944: ((8944, 24), (256, 240), True, "20", "30", (8776, 32), -90),
    9264: ((9264, 600), (256, 240), False, "-20", "180", (9272, 432), 0),
    10000: ((10000, 184), (352, 336), True, "20", "-90", (9800, 176), -90),
    10592: ((10592, 568), (256, 240), False, "-20", "-110", (10616, 400), 0),
}
PIPE_SIZE, PIPE_SCALE = (112, 192), (3.5, 1.5)

CLOSING_X, CLOSING_SIZE = 12144, 1024
# Lower, then upper: centre y, initial_dx, initial_dy, initial_dr.
CLOSING = [(1088, "0", "-140", "-1"), (-448, "0", "140", "-2")]

FLAG = (13624, 72)
TRIGGER_X = FLAG[0] + 184
START = (160, 448)
CAGES = [("rescue 1", 2672, 240, []), (None, 5504, 320, []), ("rescue", 9328, 96, [("hero_id", "4")])]
SAVE_POINT = (7696, 304)

# ---- the pick-ups -----------------------------------------------------------------

# Along the course: ("block", top-left, columns, rows), ("coins", list),
# ("ring", centre, num_coins, radius, speed), ("chest", centre).
BAND_UP = [(10328, 280), (10392, 280), (10264, 344), (10328, 344), (10392, 344), (10200, 408), (10264, 408),
           (10328, 408), (10200, 472), (10264, 472)]
MIRROR = {10200: 11048, 10264: 10984, 10328: 10920, 10392: 10856}
BAND_DOWN = sorted(((MIRROR[x], y) for x, y in BAND_UP), key=lambda p: (p[1], p[0]))
PICKUPS = [
    ("block", (648, 264), 4, 2),
    ("ring", (1360, 320), "8", "200", "-3"),
    ("block", (1896, 248), 4, 2),
    ("block", (2776, 136), 4, 2),
    ("block", (3992, 216), 4, 2),
    ("block", (5624, 296), 4, 2),
    ("block", (6472, 472), 8, 2),
    ("block", (8264, 280), 4, 2),
    ("chest", (9160, 296)),
    ("block", (9576, 360), 2, 2),
    ("coins", BAND_UP),
    ("coins", BAND_DOWN),
    ("block", (11320, 344), 8, 1),
    ("chest", (11864, 344)),
    ("block", (12952, 280), 6, 2),
]


def coin_positions():
    out = []
    for p in PICKUPS:
        if p[0] == "block":
            out += G.block(p[1][0], p[1][1], p[2], p[3])
        elif p[0] == "coins":
            out += p[1]
    return out


# ---- the objects --------------------------------------------------------------


def scales(key, w, h, mirrored=False):
    _, nw, nh = ASTEROIDS[key]
    xs = G.editor_num(w / nw)
    return (-xs if mirrored else xs), G.editor_num(h / nh)


def floating(phys):
    phys["gravityScale"] = 0
    return phys


def build():
    L = G.Level(NAME)

    def rock_shape(key, w, h, bounce, density, mask):
        return shape("Polygon", bounce, 0, CAT_HAZARD, mask, points=list(zip(*[iter(outline(key, w, h))] * 2)),
                     density=density)

    def drifter(row):
        at, key, (w, h), rot, bounce, density, dx, dy, dr = row
        phys = floating(body(True, "dynamic", shapes=[rock_shape(key, w, h, bounce, density, CAT_HERO | CAT_HAZARD)]))
        return L.image(None, key, "NPC", w, h, *at, *scales(key, w, h), phys,
                       [("initial_dx", dx), ("initial_dy", dy), ("initial_dr", dr)], rot=rot)

    def pipe_and_pivot(x):
        at, (w, h), mirrored, speed, base, pipe_at, pipe_rot = PIVOTS[x]
        key = "asteroid_12_png"
        pipe = L.image(None, "pipe_u_png", "NPC", *PIPE_SIZE, *pipe_at, *PIPE_SCALE, G.solid_rect(),
                       [("ai", "bind")], rot=pipe_rot)
        phys = floating(G.solid(rock_shape(key, w, h, 0, 1, CAT_HERO)))
        pivot = L.image(None, key, "binder", w, h, *at, *scales(key, w, h, mirrored), phys,
                        [("ai", "rotate"), ("rotate_speed", speed), ("rotate_base", base),
                         ("offset_by_player", "true"), ("ag", "2")])
        return [pipe, pivot]

    def closing(row):
        y, dx, dy, dr = row
        key, s = "asteroid_01_png", CLOSING_SIZE
        phys = floating(body(True, "dynamic", shapes=[rock_shape(key, s, s, 1, 0.2, CAT_HERO | CAT_HAZARD)]))
        return L.image(None, key, "NPC", s, s, CLOSING_X, y, *scales(key, s, s), phys,
                       [("initial_dx", dx), ("initial_dy", dy), ("initial_dr", dr), ("ag", "24")], rot=90)

    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(None, FLAG[0] + 64, 328), L.pole_top(None, FLAG[0] + 64, 24)]
    npcs += [drifter(r) for r in DRIFTERS]
    for x in (9264, 8944, 10592, 10000):
        npcs += pipe_and_pivot(x)
    npcs += [closing(r) for r in CLOSING]
    npcs += pipe_and_pivot(4528)
    player = [L.start(*START)] + [L.cage(name, x, y, custom) for name, x, y, custom in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = []
    for p in PICKUPS:
        if p[0] == "block":
            coins += [L.coin(None, x, y) for x, y in G.block(p[1][0], p[1][1], p[2], p[3])]
        elif p[0] == "coins":
            coins += [L.coin(None, x, y) for x, y in p[1]]
        elif p[0] == "ring":
            coins.append(L.coin_generator(None, *p[1], *p[2:]))
        else:
            coins.append(L.chest(None, *p[1], "chest"))
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Boundries": L.bounds()}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    for (key, w, h), pts in GIVEN_OUTLINES.items():
        assert outline(key, w, h) == pts, "outline of %s at %dx%d" % (key, w, h)
    npcs = doc["layers"][1]["objects"]
    assert len([o for o in npcs if o["class"] == "binder"]) == 5
    # Each pipe's nearest binder, straight and across, is the pivot it belongs to.
    binders = [o for o in npcs if o["class"] == "binder"]
    for o in npcs:
        if ["ai", "bind"] not in o["custom"]:
            continue
        by_dist = sorted(binders, key=lambda b: math.hypot(o["x"] - b["x"], o["y"] - b["y"]))
        by_dx = sorted(binders, key=lambda b: abs(o["x"] - b["x"]))
        assert by_dist[0] is by_dx[0], "%s: pivots disagree" % o["name"]
        assert 160 <= math.hypot(o["x"] - by_dist[0]["x"], o["y"] - by_dist[0]["y"]) < 201
    coins = coin_positions()
    assert len(coins) == len(set(coins)) == 108
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    xs, ys = [x for x, _ in coins], [y for _, y in coins]
    assert (min(xs), max(xs), min(ys), max(ys)) == (648, 13272, 136, 536)


if __name__ == "__main__":
    sys.exit(G.main(build()))
