#!/usr/bin/env python3
"""Writes levels/Level10.json, the tenth playable level (the ice forest).

A slalom of ice towers standing and hanging, then slanted towers and bars
that turn with the camera, then three rows of fireballs swinging as waves
and a drifting swarm of them before the flag. The towers and fireballs are
kept by their placement rules, the coins as blocks in the order the level
makes them, and every object is built from these tables.
Run it from anywhere:  python3 tools/levels/make_level10.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, RED, shape, body

NAME = "Level10"
LAYER_NAMES = ["Triggers", "NPCs", "Player", "Save", "Coins", "Boundries"]
LAYER_COUNTS = [1, 53, 4, 2, 166, 6]
PROPERTIES = [("star1", "8000"), ("star2", "35000"), ("star3", "45000"), ("background", "Forest BG")]


def assets():
    return G.asset_table(G.standard_assets() + [
        G.asset_record("Icy_tower_png", "Icy-tower.png", "NPC", 64, 392, physics=G.asset_rect()),
    ])


# ---- the course ---------------------------------------------------------------

# The 64 by 392 tower picture shown short (76 by 544) or long (80 by 688).
SHORT_TOWER = (76, 544, 1.1875, 1.38775510204082)
LONG_TOWER = (80, 688, 1.25, 1.75510204081633)
FIREBALL_SCALE = (1.25, 1.75510204081633)  # the long tower's scales


def slalom():
    """The eight short towers, left to right: ((x, y), rotation). Upright and
    hanging alternate; the last four stand 16 lower."""
    out = []
    for i in range(8):
        low = 16 if i >= 4 else 0
        if i % 2 == 0:
            out.append(((646 + 432 * i, 432 + low), 0))
        else:
            out.append(((646 + 432 * i, 192 + low), 180))
    return out


SLANTED = [((4616, 472), 45), ((5112, 168), 135), ((5624, 488), 45), ((6152, 152), 135)]
# Rotating bars: (x, y), rotation as placed, rotate_speed, rotate_base or None.
ROTATING = [((7208, 312), 30, "40", None), ((8168, 296), -70, "-80", "0"), ((9128, 312), 70, "-60", None)]

ROW_STARTS = [(11280, 336), (12336, 320), (13344, 320)]
ROW_STEPS = [0, 160, 352, 544]
ROW_HOVER_PCT = "0.3"

# The swarm in creation order.
SWARM = [
    (14528, 112), (14704, 224), (14512, 272), (14864, 128), (14944, 544), (15104, 448), (14752, 512),
    (15472, 272), (15280, 352), (15744, 128), (15808, 240), (15888, 368), (15520, 544), (16208, 544),
    (16928, 404), (16690, 240), (16272, 128), (15200, 160), (15056, 176), (16016, 272), (16690, 582),
    (16754, 96), (16288, 272),
]
SWARM_HOVER_PCT = "0.05"
SWARM_OFFSET = "3"

FLAG = (17464, 72)
POLE = ("img_961", 17528, 328)
POLE_TOP = ("img_959", 17528, 24)
TRIGGER_X = 17648
START = (96, 496)
# Cages in creation order: name (None for an editor name), x, y.
CAGES = [("rescue 1", 9664, 192), (None, 3920, 496), ("rescue", 15712, 496)]
SAVE_POINTS = [("save1", 4192, 304), (None, 9984, 320)]

# ---- the pick-ups -----------------------------------------------------------------

# The slalom's eight 5 by 2 grids: x0, upper row y.
SLALOM_GRIDS = [(520, 72), (968, 504), (1400, 56), (1832, 504), (2264, 56), (2696, 520), (3128, 56), (3544, 520)]


def staircase(x0, y0):
    """Nine coins, one step forward then one step down, at 45 degrees."""
    return [(x0 + 64 * math.ceil(k / 2), y0 + 64 * (k // 2)) for k in range(9)]


def blocks(*corners):
    """2 by 2 blocks, each row by row."""
    return [p for x0, y0 in corners for p in G.block(x0, y0, 2, 2)]


def grid4x2(x0, y0):
    """A 4 by 2 grid made as its left, then its right 2 by 2 block."""
    return blocks((x0, y0), (x0 + 128, y0))


SLALOM_COINS = [p for x0, y0 in SLALOM_GRIDS for p in G.block(x0, y0, 5, 2)]
TOWER_COINS = staircase(4808, 88) + staircase(5864, 120) + blocks((6616, 376), (7096, 104), (7656, 104))
ROW_COINS = grid4x2(11336, 264) + grid4x2(12424, 280) + grid4x2(13432, 280)
SWARM_COINS = grid4x2(14568, 328) + blocks((15560, 360)) + grid4x2(16776, 200)
ENTRY_COINS = grid4x2(10728, 248)  # before the rows, made last of the layer
# Chests in creation order: the swarm's, the towers' first, the slalom's, the towers' second.
CHESTS = [(16216, 392), (5448, 472), (2584, 344), (8632, 168)]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def tower(size, at, rot, custom=()):
        w, h, xs, ys = size
        return L.image(None, "Icy_tower_png", "NPC", w, h, *at, xs, ys, G.solid_rect(), custom, rot=rot)

    def fireball(name, at, pct, offset, scaled=True):
        phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        custom = [("sprite", "fireball"), ("ai", "hover"), ("speed_x", "-200"), ("points", "200"),
                  ("hover_pct", pct), ("hover_speed", "30"), ("hover_offset", offset), ("offset_by_player", "true")]
        xs, ys = FIREBALL_SCALE if scaled else (1, 1)
        return L.ellipse(name, "NPC", 96, 96, *at, RED, phys, custom, xs=xs, ys=ys)

    def row(n):
        x0, y = ROW_STARTS[n]
        return [((x0 + dx, y), str(k)) for k, dx in enumerate(ROW_STEPS)]

    triggers = [L.flag_trigger(TRIGGER_X)]
    first, *rest = row(0)
    npcs = [fireball("enemy1", first[0], ROW_HOVER_PCT, first[1], scaled=False)]
    npcs += [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [tower(SHORT_TOWER, at, rot) for at, rot in slalom()]
    npcs += [tower(LONG_TOWER, at, rot) for at, rot in SLANTED]
    for at, rot, speed, base in ROTATING:
        custom = [("ai", "rotate"), ("offset_by_player", "true"), ("rotate_speed", speed)]
        if base is not None:
            custom.append(("rotate_base", base))
        npcs.append(tower(LONG_TOWER, at, rot, custom))
    npcs += [fireball(None, at, ROW_HOVER_PCT, k) for at, k in rest + row(1) + row(2)]
    npcs += [fireball(None, at, SWARM_HOVER_PCT, SWARM_OFFSET) for at in SWARM]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(x, y, name) for name, x, y in SAVE_POINTS]
    coins = [L.coin(None, x, y) for x, y in SLALOM_COINS + TOWER_COINS + ROW_COINS + SWARM_COINS]
    coins += [L.chest(None, x, y, "chest") for x, y in CHESTS]
    coins += [L.coin(None, x, y) for x, y in ENTRY_COINS]
    bounds = L.bounds()
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Boundries": bounds}, PROPERTIES, only=LAYER_NAMES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# The slalom's towers as the level lists them.
SLALOM_PLACES = [(646, 432), (1078, 192), (1510, 432), (1942, 192), (2374, 448), (2806, 208), (3238, 448),
                 (3670, 208)]
# The swarm sorted by x (then y), as the level lists it.
SWARM_BY_X = [
    (14512, 272), (14528, 112), (14704, 224), (14752, 512), (14864, 128), (14944, 544), (15056, 176),
    (15104, 448), (15200, 160), (15280, 352), (15472, 272), (15520, 544), (15744, 128), (15808, 240),
    (15888, 368), (16016, 272), (16208, 544), (16272, 128), (16288, 272), (16690, 240), (16690, 582),
    (16754, 96), (16928, 404),
]


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert [l["name"] for l in doc["layers"]] == LAYER_NAMES
    assert [at for at, _ in slalom()] == SLALOM_PLACES
    assert sorted(SWARM) == SWARM_BY_X
    assert [x for x0, _ in ROW_STARTS for x in (x0 + d for d in ROW_STEPS)] == [
        11280, 11440, 11632, 11824, 12336, 12496, 12688, 12880, 13344, 13504, 13696, 13888]
    coins = SLALOM_COINS + TOWER_COINS + ROW_COINS + SWARM_COINS + ENTRY_COINS
    assert len(coins) == len(set(coins)) == 162
    assert staircase(5864, 120)[-1] == (6120, 376)
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    # No coin of the slalom touches a tower's rectangle.
    for (tx, ty), _ in slalom():
        w, h = SHORT_TOWER[:2]
        for cx, cy in SLALOM_COINS:
            assert abs(cx - tx) >= w / 2 + 20 or abs(cy - ty) >= h / 2 + 20, "coin %s on a tower" % ((cx, cy),)
    objs = {o["name"]: o for l in doc["layers"] for o in l["objects"]}
    assert objs["enemy1"]["xScale"] == 1 and objs["enemy1"]["x"] == 11280


if __name__ == "__main__":
    sys.exit(G.main(build()))
