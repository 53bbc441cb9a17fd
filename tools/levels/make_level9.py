#!/usr/bin/env python3
"""Writes levels/Level9.json, the ninth playable level (the second candy level).

The course is eight candy canes turning with the camera, eight giant
sweets spinning in place (two of them circled by coin rings turning opposite
ways) and two waves of sweets thrown up from below the ground, the first
enlarged. The sweets and the cane come from candy.py.
Run it from anywhere:  python3 tools/levels/make_level9.py  (--check compares)
"""

import math
import sys

import candy as C
import levelgen as G
from levelgen import body

NAME = "Level9"
LAYER_COUNTS = [1, 50, 4, 1, 89, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "27000"), ("star3", "32000"), ("background", "Candy BG")]

# ---- the course ---------------------------------------------------------------

# Canes: centre, layout rotation, rotate_speed.
CANES = {
    "C1": ((1180, 84), 110, "-20"),
    "C2": ((1196, 484), 140, "-20"),
    "C3": ((1696, 288), 40, "20"),
    "C4": ((2448, 480), 120, "20"),
    "C5": ((2464, 112), 110, "20"),
    "C6": ((3168, 288), 80, "5"),
    "C7": ((4080, 160), 10, "-8"),
    "C8": ((4592, 384), 40, "8"),
}

# Spinning sweets: picture, centre, shown size, initial_dr; their outlines
# (None: the picture's round body) are their own, not the picture's scaled.
SPINNERS = {
    "S1": ("pastry_cupcake.png", (5248, 384), (128, 128), "30"),
    "S2": ("pastry_donut.png", (5568, 144), (96, 96), "-20"),
    "S3": ("pastry_donut.png", (5632, 432), (96, 96), "-20"),
    "S4": ("pastry_cupcake.png", (6000, 464), (128, 128), "30"),
    "S5": ("pastry_poptart02.png", (6392, 160), (208, 192), "30"),
    "S6": ("pastry_starcookie01.png", (7112, 472), (304, 304), "80"),
    "S7": ("pastry_starcookie02.png", (7512, 152), (304, 304), "-80"),
    "S8": ("pastry_starcookie01.png", (7944, 472), (304, 304), "80"),
}
CUPCAKE_128 = [(-58, -44), (-2, -62), (56, -44), (62, -12), (42, 54), (-2, 62), (-45, 56), (-62, -10)]
STAR_304 = [(-152, -34), (-15, -152), (10, -152), (147, -34), (147, -25), (86, 152), (-86, 152), (-152, -25)]
SPINNER_OUTLINES = {
    "S1": CUPCAKE_128, "S4": CUPCAKE_128,
    "S5": [(-104, -67), (-83, -93), (80, -93), (101, -70), (101, 67), (80, 96), (-80, 96), (-104, 67)],
    "S6": STAR_304, "S8": STAR_304,
    "S7": [(-147, -44), (-15, -152), (15, -152), (147, -49), (147, -14), (91, 152), (-81, 152), (-147, -20)],
}
# How far each spinner's body reaches from its centre, to the nearest unit.
SPINNER_REACH = {"S1": 73, "S2": 28, "S3": 28, "S4": 73, "S5": 125, "S6": 175, "S7": 177, "S8": 175}

# Thrown sweets: picture, centre, shown size, initial_dx, _dy, _dr.
THROWN = {
    "T1": ("pastry_starcookie01.png", (9536, 736), (128, 128), "-100", "-650", "-60"),
    "T2": ("cherry.png", (9728, 816), (64, 96), "-100", "-600", "40"),
    "T3": ("pastry_cookie01.png", (9858, 722), (100, 100), "-100", "-580", "-100"),
    "T4": ("pastry_poptart01.png", (10032, 816), (96, 96), "-100", "-490", "90"),
    "T5": ("pastry_cupcake.png", (10250, 850), (100, 100), "-100", "-500", "150"),
    "T6": ("pastry_donut.png", (10514, 802), (100, 100), "-80", "-550", "220"),
    "T7": ("pastry_cookie01.png", (10650, 774), (100, 100), "-100", "-580", "-100"),
    "T8": ("pastry_pie.png", (10813, 765), (90, 90), "-95", "-500", "-150"),
    "T9": ("pastry_poptart01.png", (11021, 717), (90, 90), "-100", "-450", "90"),
    "T10": ("pastry_croissant.png", (11180, 812), (120, 120), "-100", "-620", "200"),
    "T11": ("pastry_cupcake.png", (11458, 722), (100, 100), "-100", "-500", "150"),
    "T12": ("pastry_poptart02.png", (11644, 764), (120, 120), "-90", "-500", "-80"),
    "T13": ("cherry.png", (11858, 763), (100, 150), "-100", "-600", "40"),
    "T14": ("pastry_starcookie01.png", (12210, 754), (100, 100), "-100", "-650", "-60"),
    "T15": ("pastry_starcookie02.png", (12444, 796), (120, 120), "-100", "-650", "-130"),
    "T16": ("pastry_cookie02.png", (12944, 768), (64, 64), "-105", "-640", "-43"),
    "T17": ("pastry_cookie01.png", (13072, 720), (64, 64), "-100", "-580", "-100"),
    "T18": ("pastry_pie.png", (13152, 736), (64, 64), "-95", "-500", "-150"),
    "T19": ("pastry_macaroon.png", (13280, 720), (64, 64), "-100", "-450", "-70"),
    "T20": ("pastry_cupcake.png", (13392, 688), (64, 64), "-70", "-400", "150"),
    "T21": ("cherry.png", (13584, 752), (64, 96), "-100", "-600", "40"),
    "T22": ("pastry_starcookie01.png", (13904, 704), (64, 64), "-100", "-650", "-60"),
    "T23": ("cherry.png", (14000, 736), (64, 96), "-100", "-600", "40"),
    "T24": ("pastry_poptart01.png", (14080, 688), (64, 64), "-100", "-490", "90"),
    "T25": ("pastry_starcookie02.png", (14192, 704), (64, 64), "-100", "-650", "-130"),
    "T26": ("pastry_cookie01.png", (14336, 816), (64, 64), "-100", "-580", "-100"),
    "T27": ("pastry_croissant.png", (14416, 704), (64, 64), "-100", "-620", "200"),
    "T28": ("pastry_cupcake.png", (14480, 800), (64, 64), "-70", "-400", "150"),
    "T29": ("pastry_poptart02.png", (14640, 704), (64, 64), "-90", "-500", "-80"),
    "T30": ("pastry_donut.png", (14704, 800), (64, 64), "-80", "-550", "220"),
    "T31": ("cherry.png", (14768, 736), (64, 96), "-100", "-600", "40"),
}

ORDER = ("C1 T2 T1 T12 T4 T6 T8 T3 T13 T11 T15 T14 T10 T9 C3 C5 C4 C6 C2 C7 C8 S4 S3 S5 S6 S7 S1 S2 S8 T7 T5 "
         "T18 T17 T16 T19 T21 T20 T23 T25 T22 T27 T29 T24 T28 T30 T31 T26").split()

FLAG = (15304, 56)
TRIGGER_X = FLAG[0] + 168
START = (16, 496)
CAGES = [("rescue", 10672, 272), (None, 5120, 144), (None, 2064, 320)]
SAVE_POINT = (8592, 288)

# ---- the pick-ups -----------------------------------------------------------------


def zigzag(x0, lower, upper, n, steps=None):
    """Coins alternating between two rows, the lower first; 48 apart unless `steps`."""
    steps = steps or [48] * (n - 1)
    xs = [x0]
    for s in steps:
        xs.append(xs[-1] + s)
    return [(x, lower if i % 2 == 0 else upper) for i, x in enumerate(xs)]


def stairs(first, steps):
    out = [first]
    for dx, dy in steps:
        out.append((out[-1][0] + dx, out[-1][1] + dy))
    return out


GROUPS = [
    stairs((968, 312), [(32, 64), (64, 0), (32, 64)]),
    zigzag(1704, 120, 88, 5),
    zigzag(2328, 344, 312, 5),
    zigzag(3064, 168, 136, 5, [64, 32, 64, 32]),
    stairs((4168, 440), [(64, -32), (0, -64), (64, -32), (0, -64), (64, -32)]),
    [(6248 + 64 * k, 392) for k in range(8)],
    G.block(7016, 152, 2, 2),
    G.block(7448, 408, 2, 2),
    G.block(7928, 120, 2, 2),
    zigzag(9336, 392, 360, 5),
    zigzag(9768, 232, 200, 5),
    zigzag(10356, 116, 84, 5),
    zigzag(11176, 184, 152, 5, [64, 48, 48, 48]),
    zigzag(12016, 280, 248, 5),
    zigzag(13000, 296, 264, 8),
    stairs((14136, 440), [(48, -32), (64, 0), (48, -32)]),
    stairs((14616, 216), [(48, -32), (64, 0), (48, -32)]),
]
# The last coin of each group, as the level lists them.
LAST_COINS = [(1096, 440), (1896, 120), (2520, 344), (3256, 168), (4360, 216), (6696, 392), (7080, 216),
              (7512, 472), (7992, 184), (9528, 392), (9960, 232), (10548, 116), (11384, 184), (12208, 280),
              (13336, 264), (14296, 376), (14776, 152)]
# Coin rings on the two donuts: centre, num_coins, radius, speed.
RINGS = [((5568, 144), "12", "150", "4"), ((5632, 432), "12", "150", "-4")]
CHEST = (4776, 104)


def coin_positions():
    return [p for g in GROUPS for p in g]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def cane(name):
        at, rot, speed = CANES[name]
        return C.cane(L, at, rot, [("ai", "rotate"), ("rotate_speed", speed), ("offset_by_player", "true")])

    def spinner(name):
        key, at, size, dr = SPINNERS[name]
        o = C.sweet(L, key, at, size, body(True, "kinematic"), [("initial_dr", dr)])
        if name in SPINNER_OUTLINES:
            o["physics"]["shapes"] = [G.polygon(SPINNER_OUTLINES[name])]
        return o

    def thrown(name):
        key, at, size, dx, dy, dr = THROWN[name]
        return C.thrown(L, key, at, size, dx, dy, dr)

    make = {"C": cane, "S": spinner, "T": thrown}
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(None, FLAG[0] + 64, 312), L.pole_top(None, FLAG[0] + 64, 16)]
    npcs += [make[n[0]](n) for n in ORDER]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = [L.coin(None, x, y) for x, y in coin_positions()]
    coins += [L.coin_generator(None, *at, num, radius, speed) for at, num, radius, speed in RINGS]
    coins.append(L.chest(None, *CHEST, "chest"))
    doc = G.document(NAME, C.assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                        "Coins": coins, "Boundries": L.bounds()}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def reach(o):
    s = o["physics"]["shapes"][0]
    if s["bodyShape"] == "Round":
        return s["radius"]
    pts = s["shape"]
    return max(math.hypot(pts[i], pts[i + 1]) for i in range(0, len(pts), 2))


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert sorted(ORDER) == sorted(list(CANES) + list(SPINNERS) + list(THROWN)) and len(ORDER) == 47
    npcs = doc["layers"][1]["objects"][3:]
    for name, o in zip(ORDER, npcs):
        if name in SPINNER_REACH:
            assert round(reach(o)) == SPINNER_REACH[name], "%s reaches %.1f" % (name, reach(o))
        if name in THROWN:  # out of sight below the screen, body and picture
            pts = o["physics"]["shapes"][0]
            low = (min(pts["shape"][1::2]) if pts["shape"] else -pts["radius"]) + o["y"]
            assert o["y"] - o["height"] / 2 >= 656 and low > 640, "%s shows" % name
    # The spinners' own outlines lie within 2 of the picture's outline scaled,
    # but the star cookies', which are their own.
    for name in ("S1", "S4", "S5"):
        key, _, (w, h), _ = SPINNERS[name]
        scaled = C.sweet_shape(key, w, h)["shape"]
        own = [c for p in SPINNER_OUTLINES[name] for c in p]
        assert max(abs(a - b) for a, b in zip(scaled, own)) <= 2, name
    coins = coin_positions()
    assert len(coins) == len(set(coins)) == 86
    assert [g[-1] for g in GROUPS] == LAST_COINS
    xs, ys = [x for x, _ in coins], [y for _, y in coins]
    assert (min(xs), max(xs), min(ys), max(ys)) == (968, 14776, 84, 472)
    off_grid = [(x, y) for x, y in coins if x % 8 or y % 8]
    assert off_grid == GROUPS[11], "coins off the grid of 8: %s" % off_grid


if __name__ == "__main__":
    sys.exit(G.main(build()))
