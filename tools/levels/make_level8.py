#!/usr/bin/env python3
"""Writes levels/Level8.json, the eighth playable level (the first candy level).

The course is four candy-cane gates (the last three hovering with the
camera), two leaning canes, a rotating cane, five canes hovering with the
clock and 39 sweets thrown up from below the ground; the coins lie in 19
small formations. The sweets and the cane come from candy.py.
Run it from anywhere:  python3 tools/levels/make_level8.py  (--check compares)
"""

import math
import sys

import candy as C
import levelgen as G
from levelgen import WHITE

NAME = "Level8"
LAYER_COUNTS = [1, 62, 4, 1, 113, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "24000"), ("star3", "35000"), ("background", "Candy BG")]

# ---- the course ---------------------------------------------------------------

GATE_HOVER = [("ai", "hover"), ("hover_pct", "0.1"), ("hover_speed", "10"), ("hover_type", "sin"),
              ("hover_offset", "5"), ("offset_by_player", "true")]
# Gates: binder (x, y), rotation, scale, the hover offset assigned again
# after the common ones (None: once; no hover at all on gate 1), lower and
# upper cane centres (the lower stands at 0, the upper hangs at 180).
GATES = [
    ((976, 272), -1, (1, 1), False, None, (976, 608), (992, -64)),
    ((3056, 304), -3, C.CANE_SCALE, True, None, (3056, 672), (3072, -48)),
    ((3456, 320), 1, C.CANE_SCALE, True, "1", (3456, 688), (3472, -32)),
    ((3808, 416), 2, C.CANE_SCALE, True, "0", (3808, 784), (3824, 64)),
]
LEANING = [((1424, 528), 30), ((1584, 48), 120)]
ROTATING = ((2336, 336), -50, [("ai", "rotate"), ("rotate_speed", "-30"), ("offset_by_player", "true")])
# Hovering canes in creation order: (x, y), rotation, hover_offset.
HOVERING = [((4576, 512), 2, "0"), ((5024, 32), 177, "4"), ((5280, 576), 2, "2"), ((6032, 528), 2, "0"),
            ((5760, 64), 177, "4")]

# Thrown sweets in creation order: n, (x, y), picture, initial_dx, _dy, _dr.
THROWN = [
    (1, (7520, 736), "cherry.png", "-100", "-600", "40"),
    (2, (7424, 688), "pastry_cupcake.png", "-100", "-500", "150"),
    (3, (7712, 704), "pastry_starcookie02.png", "-100", "-650", "-130"),
    (4, (8000, 704), "pastry_starcookie01.png", "-100", "-650", "-60"),
    (5, (7920, 704), "pastry_croissant.png", "-100", "-620", "200"),
    (6, (8144, 704), "pastry_poptart02.png", "-90", "-500", "-80"),
    (7, (7824, 704), "pastry_poptart01.png", "-100", "-450", "90"),
    (8, (8416, 736), "pastry_cupcake.png", "-70", "-400", "150"),
    (9, (8288, 720), "pastry_donut.png", "-80", "-550", "220"),
    (10, (8944, 720), "pastry_pie.png", "-95", "-500", "-150"),
    (11, (8864, 704), "pastry_cookie01.png", "-100", "-580", "-100"),
    (12, (8736, 752), "pastry_cookie02.png", "-105", "-640", "-43"),
    (13, (9072, 704), "pastry_macaroon.png", "-100", "-450", "-70"),
    (14, (9376, 736), "cherry.png", "-100", "-600", "40"),
    (15, (9184, 672), "pastry_cupcake.png", "-70", "-400", "150"),
    (16, (9792, 720), "cherry.png", "-100", "-600", "40"),
    (17, (10768, 752), "pastry_cupcake.png", "-100", "-540", "150"),
    (18, (9984, 688), "pastry_starcookie02.png", "-100", "-650", "-130"),
    (19, (9696, 688), "pastry_starcookie01.png", "-100", "-650", "-60"),
    (20, (10208, 688), "pastry_croissant.png", "-100", "-620", "200"),
    (21, (10432, 688), "pastry_poptart02.png", "-90", "-500", "-80"),
    (22, (9872, 672), "pastry_poptart01.png", "-100", "-490", "90"),
    (23, (10272, 784), "pastry_cupcake.png", "-70", "-400", "150"),
    (24, (10496, 784), "pastry_donut.png", "-80", "-550", "220"),
    (25, (10560, 720), "cherry.png", "-100", "-600", "40"),
    (26, (10800, 752), "pastry_pie.png", "-95", "-500", "-150"),
    (27, (10128, 800), "pastry_cookie01.png", "-100", "-580", "-100"),
    (28, (11840, 736), "cherry.png", "-100", "-600", "40"),
    (29, (11440, 704), "pastry_cupcake.png", "-100", "-500", "150"),
    (30, (12416, 768), "pastry_starcookie02.png", "-100", "-650", "-130"),
    (31, (12016, 704), "pastry_starcookie01.png", "-100", "-650", "-60"),
    (32, (11152, 784), "pastry_croissant.png", "-100", "-620", "200"),
    (33, (12160, 704), "pastry_poptart02.png", "-90", "-500", "-80"),
    (34, (11056, 784), "pastry_poptart01.png", "-100", "-450", "90"),
    (35, (12288, 768), "pastry_cupcake.png", "-70", "-400", "150"),
    (36, (12512, 768), "pastry_donut.png", "-80", "-550", "220"),
    (37, (11648, 688), "pastry_cupcake.png", "-100", "-540", "150"),
    (38, (12864, 736), "pastry_poptart02.png", "-90", "-500", "-80"),
    (39, (12672, 736), "pastry_poptart01.png", "-100", "-490", "90"),
]
SWEET_SIZE = {"cherry.png": (64, 96)}  # every other sweet is shown 64 by 64

FLAG = (13368, 72)
TRIGGER_X = FLAG[0] + 184
START = (144, 400)
CAGES = [(None, 2688, 256), (None, 8192, 240), ("rescue", 4592, 112)]
SAVE_POINT = (6512, 320)

# ---- the coins -----------------------------------------------------------------


def diamond(cx, cy, d=48):
    return [(cx, cy - d), (cx - d, cy), (cx + d, cy), (cx, cy + d)]


def cross(x0, y):
    """A row of four with two coins above and two below its middle pair."""
    mid = [x0 + 64, x0 + 128]
    return [(x, y - 64) for x in mid] + [(x0 + 64 * k, y) for k in range(4)] + [(x, y + 64) for x in mid]


def pairs(firsts):
    return [(x + dx, y) for x, y in firsts for dx in (0, 64)]


GROUPS = [
    [(520, 232), (600, 232), (680, 232), (552, 296), (632, 296), (712, 296)],
    [(984, 280)],
    [(1528, 184), (1592, 184), (1592, 248), (1656, 248)],
    G.block(1752, 408, 2, 2),
    cross(1864, 216),
    diamond(3256, 280),
    diamond(3656, 312),
    cross(4136, 312),
    G.block(4776, 168, 2, 3),
    diamond(5352, 104),
    diamond(5672, 504),
    diamond(6200, 104),
    pairs([(7320, 248), (7512, 344), (7704, 248), (7848, 248)]),
    pairs([(8440, 120), (8632, 216), (8824, 120), (9016, 200)]),
    G.block(9480, 248, 4, 2),
    G.block(10008, 248, 4, 2),
    G.block(10760, 344, 4, 2),
    G.block(11480, 120, 4, 2),
    G.block(12136, 264, 4, 2),
]


def coin_positions():
    return [p for g in GROUPS for p in g]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def binder(gate):
        at, rot, (xs, ys), hovers, again, _, _ = gate
        custom = GATE_HOVER + ([("hover_offset", again)] if again else []) if hovers else []
        return L.rect(None, "binder", 32, 32, *at, WHITE, G.no_body(), custom, xs=xs, ys=ys, rot=rot, visible=False)

    def gate_canes(gate):
        lower, upper = gate[5], gate[6]
        return [C.cane(L, lower, 0, [("ai", "bind")]), C.cane(L, upper, 180, [("ai", "bind")])]

    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [binder(GATES[0]), L.flag(*FLAG), L.pole(None, FLAG[0] + 64, 328), L.pole_top(None, FLAG[0] + 64, 24)]
    npcs += gate_canes(GATES[0])
    npcs += [C.cane(L, at, rot, []) for at, rot in LEANING]
    npcs.append(C.cane(L, *ROTATING))
    for gate in GATES[1:]:
        npcs += [binder(gate)] + gate_canes(gate)
    npcs += [C.cane(L, at, rot, [("ai", "hover"), ("hover_pct", "0.14"), ("hover_speed", "15"),
                                 ("hover_offset", off)]) for at, rot, off in HOVERING]
    npcs += [C.thrown(L, key, at, SWEET_SIZE.get(key, (64, 64)), dx, dy, dr) for _, at, key, dx, dy, dr in THROWN]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = [L.coin(None, x, y) for x, y in coin_positions()]
    doc = G.document(NAME, C.assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                        "Coins": coins, "Boundries": L.bounds()}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert [n for n, *_ in THROWN] == list(range(1, 40))
    npcs = doc["layers"][1]["objects"]
    # Each bound cane's binder, nearest across, is its own gate's, 336 to 368 away.
    binders = [o for o in npcs if o["class"] == "binder"]
    for o in npcs:
        if ["ai", "bind"] not in o["custom"]:
            continue
        b = min(binders, key=lambda b: abs(o["x"] - b["x"]))
        assert 336 <= math.hypot(o["x"] - b["x"], o["y"] - b["y"]) <= 368, o["name"]
    # Every sweet starts out of sight: its top edge at or below the screen's bottom.
    for _, (x, y), key, *_ in THROWN:
        assert y - SWEET_SIZE.get(key, (64, 64))[1] / 2 >= 640, "sweet at %s shows" % ((x, y),)
    coins = coin_positions()
    assert len(coins) == len(set(coins)) == 113
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    xs, ys = [x for x, _ in coins], [y for _, y in coins]
    assert (min(xs), max(xs), min(ys), max(ys)) == (520, 12328, 56, 552)
    assert len([c for g in GROUPS[:12] for c in g]) == 57


if __name__ == "__main__":
    sys.exit(G.main(build()))
