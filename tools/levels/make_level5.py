#!/usr/bin/env python3
"""Writes levels/Level5.json, the fifth playable level (the desert).

The course is twelve pairs of cacti and a swarm of drifting cactus enemies;
nothing in it has a behaviour of its own. The pairs are kept by their
placement rules, the coins as blocks, and every object is built from them.
Run it from anywhere:  python3 tools/levels/make_level5.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, RED, shape, body, solid_rect

NAME = "Level5"
LAYER_COUNTS = [1, 38, 4, 1, 99, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "33000"), ("star3", "38000"), ("background", "Desert BG")]


def assets():
    return G.asset_table(G.standard_assets() + [
        G.asset_record("cactus_png", "cactus.png", "", 64, 128, physics=G.asset_rect()),
    ])


# ---- the course ---------------------------------------------------------------

CACTUS_SIZE = (48, 480)
CACTUS_SCALE = (0.75, 3.75)  # the 64 by 128 picture shown 48 by 480

# Cactus pairs by number: kind, x, y where the kind's rule needs it.
#  descending (rotation -20): rising (x, 432), hanging (x + 336, 160)
#  upright (rotation 0): hanging at y, rising at y + 720, both at x; rising first
#  climbing (rotation 20): hanging (x, y), rising (x + 304, y + drop)
PAIRS = [
    (1, "descending", 1048, None, None),
    (2, "descending", 2040, None, None),
    (3, "upright", 3032, -128, None),
    (4, "upright", 3400, -16, None),
    (5, "descending", 3928, None, None),
    (6, "descending", 4920, None, None),
    (7, "climbing", 10008, 144, 368),
    (8, "climbing", 10840, 112, 352),
    (9, "upright", 11752, 32, None),
    (10, "upright", 12120, -112, None),
    (11, "climbing", 12776, 160, 368),
    (12, "climbing", 13608, 128, 352),
]
UPRIGHT_SPAN = 720


def pair_cacti(pair):
    """The pair's two cacti in creation order: ((x, y), rotation) each."""
    _, kind, x, y, drop = pair
    if kind == "descending":
        return [((x, 432), -20), ((x + 336, 160), -20)]
    if kind == "upright":
        return [((x, y + UPRIGHT_SPAN), 0), ((x, y), 0)]
    return [((x, y), 20), ((x + 304, y + drop), 20)]


# The swarm in creation order: (x, y), speed_y.
ENEMIES = [
    ((8064, 512), "-100"), ((7920, 224), "100"),
    ((8336, 368), "20"), ((8352, 176), "-60"),
    ((8624, 320), "10"), ((8608, 80), "-120"), ((8576, 560), "90"),
    ((8880, 544), "85"), ((8896, 160), "-65"),
    ((9152, 176), "0"), ((9168, 432), "10"),
]

FLAG = (14824, 72)
POLE = ("img_961", 14888, 328)
POLE_TOP = ("img_959", 14888, 24)
TRIGGER_X = 15008
START = (272, 464)
CAGES = [(8688, 512), (6592, 208), (1680, 272)]  # made right to left
SAVE_POINT = (5904, 336)

# ---- the pick-ups -----------------------------------------------------------------

# Coin blocks in increasing x: top-left coin (x0, y0), columns; two rows each.
BLOCKS = [
    ((760, 88), 4), ((1672, 88), 4), ((2680, 488), 2), ((2744, 360), 2), ((2808, 232), 2),
    ((3192, 312), 2), ((3832, 72), 2), ((4520, 360), 2), ((4584, 232), 2), ((4648, 104), 2),
    ((6296, 296), 3), ((6808, 472), 3), ((7192, 88), 3), ((8216, 216), 3), ((10488, 120), 2),
    ((11240, 72), 2), ((11912, 312), 2), ((12696, 504), 2), ((13208, 104), 2), ((13272, 248), 2),
]
BLOCK_ROWS = 2
CHESTS = [(872, 280), (12296, 104)]
GENERATOR = ((9616, 304), "12", "200", "3")


def coin_positions():
    return [p for (x0, y0), cols in BLOCKS for p in G.block(x0, y0, cols, BLOCK_ROWS)]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def cactus(at, rot):
        return L.image(None, "cactus_png", "", *CACTUS_SIZE, *at, *CACTUS_SCALE, solid_rect(), rot=rot)

    def enemy(at, speed_y):
        phys = body(True, sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        return L.ellipse(None, "NPC", 96, 96, *at, RED, phys,
                         [("sprite", "enemy_cactus"), ("speed_x", "-200"), ("points", "200"), ("ag", "3"),
                          ("speed_y", speed_y)], xs=CACTUS_SCALE[0], ys=CACTUS_SCALE[1])

    pairs = {p[0]: p for p in PAIRS}
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [cactus(at, rot) for n in range(1, 7) for at, rot in pair_cacti(pairs[n])]
    npcs += [enemy(at, vy) for at, vy in ENEMIES]
    npcs += [cactus(at, rot) for n in range(7, 13) for at, rot in pair_cacti(pairs[n])]
    player = [L.start(*START)] + [L.cage(None, x, y) for x, y in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = [L.coin(None, x, y) for x, y in coin_positions()]
    coins += [L.chest(None, x, y, "chest") for x, y in CHESTS]
    (gx, gy), num, radius, speed = GENERATOR
    coins.append(L.coin_generator(None, gx, gy, num, radius, speed))
    bounds = L.bounds()
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Boundries": bounds}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# The pairs as the level lists them: first cactus, second cactus.
PAIR_PLACES = {
    1: ((1048, 432), (1384, 160)), 2: ((2040, 432), (2376, 160)), 3: ((3032, 592), (3032, -128)),
    4: ((3400, 704), (3400, -16)), 5: ((3928, 432), (4264, 160)), 6: ((4920, 432), (5256, 160)),
    7: ((10008, 144), (10312, 512)), 8: ((10840, 112), (11144, 464)), 9: ((11752, 752), (11752, 32)),
    10: ((12120, 608), (12120, -112)), 11: ((12776, 160), (13080, 528)), 12: ((13608, 128), (13912, 480)),
}
# Lanes of the tilted pairs, to the nearest unit.
LANES = {1: 361, 2: 361, 5: 361, 6: 361, 7: 364, 8: 358, 11: 364, 12: 358}


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    objs = [o for l in doc["layers"] for o in l["objects"]]
    assert not any(k == "ai" for o in objs for k, _ in o["custom"]), "an object has a behaviour"
    for p in PAIRS:
        got = tuple(at for at, _ in pair_cacti(p))
        assert got == PAIR_PLACES[p[0]], "pair %d at %s" % (p[0], got)
        if p[0] in LANES:
            (ax, ay), (bx, by) = got
            c, s = math.cos(math.radians(20)), math.sin(math.radians(20))
            lane = abs(bx - ax) * c + abs(by - ay) * s - CACTUS_SIZE[0]
            assert round(lane) == LANES[p[0]], "pair %d: lane %.1f" % (p[0], lane)
    coins = coin_positions()
    assert len(coins) == len(set(coins)) == 96
    assert all((x - 8) % 16 == 0 and (y - 8) % 16 == 0 for x, y in coins), "a coin off the 16 grid"
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    # The staircases: each step one column right and two rows up.
    for first in (2, 7):
        for (a, _), (b, _) in zip(BLOCKS[first:first + 2], BLOCKS[first + 1:first + 3]):
            assert (b[0] - a[0], b[1] - a[1]) == (64, -128), "staircase at %s" % (a,)


if __name__ == "__main__":
    sys.exit(G.main(build()))
