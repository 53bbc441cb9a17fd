#!/usr/bin/env python3
"""Writes levels/Level1.json, the first playable level.

The layout file is committed; this script is the recipe it comes from. The
course is kept as tables (gates, chickens, coin groups, cages) and every
object of the file is built from them, so a number is changed in one place.
Run it from anywhere:  python3 tools/levels/make_level1.py
Then check it:         build/wingbeat-layout-check levels/Level1.json

Numbers are written as the tables hold them (Python's shortest round-trip
form keeps literals such as 9.80000019073486 or 1.04347826086957 as typed);
whole numbers are written without a decimal point.

Objects the level design leaves unnamed get editor-style names: "img_N",
"rect_N" or "circle_N", N counting every object of the file in build order.
"""

import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, RED, WHITE, body, no_body, shape

NAME = "Level1"

# ---- the tables -------------------------------------------------------------

LAYER_COUNTS = [1, 69, 4, 1, 75, 0, 0, 0, 0, 6]

PROPERTIES = [("star1", "8000"), ("star2", "16000"), ("star3", "29000"), ("background", "Tropics BG")]

# Gates by x: binder (x, y), binder rotation, upper pipe (x, y), lower pipe
# (x, y), the gap's top and bottom, its size and centre (checked against the
# pipes below), and the hover offset of a swinging binder (None: stands still).
GATES = [
    # gate  binder        rot  upper          lower         gap top, bottom, size, centre  hover
    (1, (1616, 288), 10, (1616, -96), (1616, 688), 160, 432, 272, 296, None),
    (2, (1968, 256), -4, (1968, -128), (1968, 656), 128, 400, 272, 264, None),
    (3, (2320, 240), 5, (2320, -144), (2320, 640), 112, 384, 272, 248, None),
    (4, (2656, 320), 5, (2656, -48), (2656, 688), 208, 432, 224, 320, None),
    (5, (2960, 256), -8, (2960, -112), (2960, 624), 144, 368, 224, 256, None),
    (6, (3216, 208), 2, (3232, -160), (3232, 608), 96, 352, 256, 224, None),
    (7, (3552, 288), 6, (3552, -80), (3552, 656), 176, 400, 224, 288, None),
    (8, (3872, 352), 10, (3872, -16), (3872, 720), 240, 464, 224, 352, None),
    (9, (6896, 322), -3, (6906, -64), (6914, 738), 192, 482, 290, 337, "5"),
    (10, (7370, 304), -3, (7374, -106), (7388, 702), 150, 446, 296, 298, "3"),
    (11, (7796, 310), 1, (7798, -98), (7812, 710), 158, 454, 296, 306, "3"),
    (12, (8692, 290), 7, (8692, -94), (8692, 690), 162, 434, 272, 298, None),
    (13, (10032, 240), 10, (10032, -144), (10032, 640), 112, 384, 272, 248, None),
    (14, (10464, 368), 3, (10464, -16), (10464, 768), 240, 512, 272, 376, None),
    (15, (10972, 314), -2, (10972, -38), (10972, 682), 218, 426, 208, 322, None),
    (16, (11360, 224), 1, (11360, -128), (11360, 592), 128, 336, 208, 232, None),
    (17, (11808, 208), -10, (11808, -144), (11808, 576), 112, 320, 208, 216, None),
    (18, (12160, 304), 20, (12160, -96), (12160, 704), 160, 448, 288, 304, None),
    (19, (12560, 308), -20, (12560, -96), (12560, 704), 160, 448, 288, 304, None),
]
PIPE_HALF = 256  # half the shown pipe height (128 x 4)

# Chickens by x: (x, y), diameter, radius, speed_x, points, ag (flock tag).
CHICKENS = [
    (1, (4912, 400), 96, 48, "-200", "200", "3"),
    (2, (5040, 368), 96, 48, "-200", "200", "3"),
    (3, (5168, 336), 96, 48, "-200", "200", "3"),
    (4, (5296, 304), 96, 48, "-200", "200", "3"),
    (5, (13608, 546), 96, 48, "-100", "200", "4"),
    (6, (13750, 520), 96, 48, "-100", "200", "4"),
    (7, (13886, 484), 96, 48, "-100", "200", "4"),
    (8, (14094, 442), 96, 48, "-100", "200", "4"),
    (9, (14352, 462), 308, 154, "-100", "600", "4"),
]

# What the layer "NPCs" builds, in order: ("gate", n), ("enemy", n) or "finish".
NPC_ORDER = (
    [("gate", 1), "finish"]
    + [("gate", n) for n in range(2, 9)]
    + [("enemy", n) for n in (1, 2, 3, 4)]
    + [("gate", n) for n in (9, 10, 13, 14, 16, 17, 18, 19)]
    + [("enemy", 6), ("gate", 15)]
    + [("enemy", n) for n in (8, 5, 7, 9)]
    + [("gate", 11), ("gate", 12)]
)

# Coin groups in layer order: blocks (columns x0..x1 step 64, one row per y),
# rows, and the coins in the gates.
COIN_STEP = 64
GATE_COINS_1_8 = [(1624, 280), (1960, 264), (2328, 248), (2648, 312), (2952, 264), (3224, 216), (3544, 296),
                  (3864, 360)]
GATE_COINS_13_19 = [(10040, 248), (10472, 376), (10984, 312), (11368, 232), (11816, 200), (12152, 296),
                    (12568, 312)]
COIN_GROUPS = [
    # (group, kind, rows' y, x from, x to, points for "gates", coin count)
    (1, "block", (248, 312), 728, 920, None, 8),
    (2, "gates", None, 1624, 3864, GATE_COINS_1_8, 8),
    (3, "block", (280, 344), 6232, 6424, None, 8),
    (4, "block", (280,), 7112, 7176, None, 2),
    (5, "block", (296,), 7560, 7624, None, 2),
    (6, "block", (280, 344), 7976, 8296, None, 12),
    (7, "block", (136, 200), 9208, 9528, None, 12),
    (8, "gates", None, 10040, 12568, GATE_COINS_13_19, 7),
    (9, "block", (216, 280), 13000, 13192, None, 8),
    (10, "block", (184, 248), 15032, 15224, None, 8),
]

# Caged heroes after the start object: name (None: an editor name), x, y.
# No hero_id: the game picks who sits in each cage.
CAGES = [("rescue 1", 4464, 224), (None, 9824, 352), ("rescue", 12720, 320)]

START = (80, 512)
SAVE_POINT = ("save1", 5808, 288)

FLAG = (15562, 62)
POLE = (15626, 318)
POLE_TOP = (15624, 8)
TRIGGER = (15744, 320, 224, 640)

# Bounds: (name or None, class, x, y, friction, sleeping allowed); two tiles
# of 960 that the repeated layer spreads along the level. Unnamed ones count
# with everything else in the file.
BOUNDS = [
    ("ceiling", "ceiling", 480, -40, 0, False),
    ("floor", "floor", 480, 680, 0.7, True),
    (None, "floor", 1440, 680, 0.7, True),
    (None, "ceiling", 1440, -40, 0, False),
]
GROUND_STRIPS = [(None, 480, 672), (None, 1440, 672)]

# ---- the objects --------------------------------------------------------------


def trigger_objects(L):
    x, y, w, h = TRIGGER
    o = L.flag_trigger(x)
    assert (o["y"], o["width"], o["height"]) == (y, w, h), "the trigger table is not the finish's"
    return [o]


def finish_objects(L):
    return [
        L.flag(FLAG[0], FLAG[1], xs=4, ys=4),
        L.pole(None, POLE[0], POLE[1]),
        L.pole_top(None, POLE_TOP[0], POLE_TOP[1]),
    ]


def gate_objects(L, gate):
    n, (bx, by), rot, (ux, uy), (lx, ly), _, _, _, _, hover = gate
    scale = 1 if n in (1, 2) else 4
    custom = []
    if hover is not None:
        custom = [("ai", "hover"), ("hover_pct", "0.1"), ("hover_speed", "10"), ("hover_type", "sin"),
                  ("hover_offset", hover), ("offset_by_player", "true")]
    binder = L.rect(None, "binder", 32, 32, bx, by, WHITE, no_body(), custom, xs=scale, ys=scale, rot=rot,
                    visible=False)
    pipes = []
    for asset, (px, py) in (("pipe_d_png", (ux, uy)), ("pipe_u_png", (lx, ly))):
        pipes.append(L.image(None, asset, "NPC", 128, 512, px, py, 4, 4, G.solid_rect(), custom=[("ai", "bind")]))
    return [binder] + pipes


def chicken_object(L, enemy):
    _, (x, y), size, radius, speed_x, points, ag = enemy
    phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=radius)])
    custom = [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", speed_x),
              ("points", points), ("flap_speed", "150"), ("ag", ag)]
    return L.ellipse(None, "NPC", size, size, x, y, RED, phys, custom, xs=4, ys=4)


def npc_objects(L):
    gates = {g[0]: g for g in GATES}
    chickens = {c[0]: c for c in CHICKENS}
    out = []
    for item in NPC_ORDER:
        if item == "finish":
            out += finish_objects(L)
        elif item[0] == "gate":
            out += gate_objects(L, gates[item[1]])
        else:
            out.append(chicken_object(L, chickens[item[1]]))
    return out


def player_objects(L):
    return [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]


def save_objects(L):
    name, x, y = SAVE_POINT
    assert name == "save1", "the save point keeps its editor name"
    return [L.save_point(x, y)]


def coin_positions():
    """Every coin centre, group by group; a block row by row, left to right."""
    out = []
    for group, kind, rows, x0, x1, points, count in COIN_GROUPS:
        if kind == "gates":
            got = list(points)
        else:
            got = [(x, y) for y in rows for x in range(x0, x1 + 1, COIN_STEP)]
        assert len(got) == count, "coin group %d has %d coins, not %d" % (group, len(got), count)
        assert got[0][0] == x0 and max(p[0] for p in got) == x1, "coin group %d spans the wrong x" % group
        out += got
    return out


def coin_objects(L):
    return [L.coin(None, x, y) for x, y in coin_positions()]


# ---- consistency of the tables -------------------------------------------------


def check_tables(doc):
    """The derived columns of the tables must follow from the placements."""
    for n, (bx, by), rot, (ux, uy), (lx, ly), top, bottom, size, centre, _ in GATES:
        assert uy + PIPE_HALF == top and ly - PIPE_HALF == bottom, "gate %d: gap edges" % n
        assert ly - uy - 2 * PIPE_HALF == size, "gate %d: gap size" % n
        assert (top + bottom) / 2 == centre, "gate %d: gap centre" % n
    # Each pipe's nearest binder across is its own gate's, and every other
    # binder lies at least a pipe's half height away.
    for n, _, _, up, low, *_ in GATES:
        for px, _ in (up, low):
            d = sorted((abs(px - g[1][0]), g[0]) for g in GATES)
            assert d[0][1] == n and d[0][0] <= 18 and d[1][0] >= 256, "gate %d: pipe pairs with gate %d" % (n, d[0][1])
    coins = coin_positions()
    assert len(set(coins)) == len(coins) == 75, "coins overlap"
    for i, (ax, ay) in enumerate(coins):
        for bx, by in coins[i + 1:]:
            assert (ax - bx) ** 2 + (ay - by) ** 2 >= COIN_STEP ** 2, "coins closer than a step"
    G.check_frame(doc, LAYER_COUNTS, unique=("Flag", "Flag Trigger", "Hero", "ceiling", "save1"))
    assert sum(LAYER_COUNTS) == 156


# ---- the document -----------------------------------------------------------------


def build():
    # Unnamed objects count from 1 in build order, which runs layer by layer.
    L = G.Level(NAME, name_base=0)
    content = {
        "Triggers": trigger_objects(L),
        "NPCs": npc_objects(L),
        "Player": player_objects(L),
        "Save": save_objects(L),
        "Coins": coin_objects(L),
        "Boundries": L.bounds(BOUNDS, GROUND_STRIPS),
    }
    doc = G.document(NAME, G.asset_table(G.standard_assets()), content, PROPERTIES)
    check_tables(doc)
    return doc


def main():
    return G.main(build())


if __name__ == "__main__":
    sys.exit(main())
