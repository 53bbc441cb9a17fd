#!/usr/bin/env python3
"""Writes levels/Level3.json, the third playable level (the forest again).

Its frame is Level2's but for the places of the finish, the start and the
cages, and it has no save point. The course (flower turrets, chickens,
hovering tree gates, rotating bars) and the coin trail are kept as tables.
Run it from anywhere:  python3 tools/levels/make_level3.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, RED, WHITE, shape, body, polygon, solid, solid_rect

NAME = "Level3"
LAYER_COUNTS = [1, 32, 3, 0, 111, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "17000"), ("star3", "27400"), ("background", "Forest BG")]

# ---- assets -------------------------------------------------------------------

# This level's own pictures, at the sizes its objects' scales imply.
TREE_SIZE = (146, 311)
BAR_SIZE = (116, 242)


def assets():
    extra = [
        G.asset_record("tree2_png", "tree2.png", "", *TREE_SIZE, physics=G.asset_rect()),
        G.asset_record("tree2down_png", "tree2down.png", "", *TREE_SIZE, physics=G.asset_rect()),
        G.asset_record("obsticle_png", "obsticle.png", "", *BAR_SIZE),
    ]
    standard = G.standard_assets()  # star, coin, ground, pipe_d, pipe_u, pole, pole_top
    return G.asset_table(standard[:4] + extra + standard[4:])


# ---- the course ---------------------------------------------------------------

TREE_SCALE = (1.0958904109589, 1.69774919614148)
TREE_BELOW = [
    [(-80, 230), (-50, -37), (55, -11), (80, 264), (-80, 264)],
    [(-48, -264), (-19, -264), (47, -250), (55, -191), (55, -11), (-50, -38)],
]
TREE_ABOVE = [
    [(-79, -262), (75, -264), (77, -206), (55, -3), (-49, 25)],
    [(-50, 25), (53, -1), (55, 174), (-48, 172)],
]

# Flower turrets: flower name, flower (x, y), refire_delay, flower scales, pipe (x, y).
TURRETS = [
    (1, "circle_1655", (1472, 480), "2000", (1.0958904109589, 1.69774919614148), (1472, 784)),
    (2, "circle_1713", (2176, 496), "2000", (0.275862068965517, 2.0495867768595), (2176, 800)),
    (3, "circle_1738", (2832, 496), "1500", (6, 4), (2832, 800)),
    (4, "circle_1743", (3456, 496), "1500", (6, 4), (3456, 800)),
]
# Chickens from left to right: name, (x, y).
CHICKENS = [("circle_79", (3888, 416)), ("circle_1413", (4048, 368)), ("circle_1414", (4208, 320))]
# Hovering tree gates: binder name, binder (x, y), hover_offset, the trees' x
# (the trees stand 408 below and 424 above the binder).
GATES = [
    (1, "rect_83", (4864, 304), "3", 4864),
    (2, "rect_1441", (5104, 304), "2", 5104),
    (3, "rect_1455", (5344, 304), "1", 5360),
    (4, "rect_1462", (5568, 304), "0", 5568),
]
TREE_BELOW_DY, TREE_ABOVE_DY = 408, -424
# Rotating bars from left to right: name, (x, y), height, yScale, rotate_speed, rotate_base.
BARS = [
    ("img_1689", (7104, 312), 464, 1.91735537190083, "30", "90"),
    ("img_1695", (7568, 296), 240, 0.991735537190083, "30", "90"),
    ("img_1703", (8160, 112), 256, 1.05785123966942, "30", "0"),
    ("img_1704", (8160, 496), 256, 1.05785123966942, "30", "0"),
    ("img_1705", (8800, 184), 496, 2.0495867768595, "-25", "90"),
    ("img_1706", (9328, 552), 496, 2.0495867768595, "25", "90"),
]
BAR_X_SCALE = 0.275862068965517

# What the layer "NPCs" builds after the finish, in order.
NPC_ORDER = (
    [("chicken", i) for i in range(3)]
    + [("binder", n) for n in (1, 2, 3, 4)]
    + [part for n in (1, 2, 3, 4) for part in (("below", n), ("above", n))]
    + [("flower", 1), ("pipe", 1)]
    + [("bar", i) for i in range(6)]
    + [part for n in (2, 3, 4) for part in (("flower", n), ("pipe", n))]
)

FLAG = (10536, 72)
POLE = ("img_961", 10600, 328)
POLE_TOP = ("img_959", 10600, 24)
TRIGGER_X = 10720
START = (112, 496)
CAGES = [("circle_1524", 4480, 240), ("circle_210", 7872, 304)]

# ---- the coin trail -----------------------------------------------------------------

# The closing staircase, falling to the right: each column's rows.
STAIR_COLUMNS = [(9848, (152, 216)), (9912, (152, 216, 280)), (9976, (216, 280, 344)), (10040, (280, 344))]
# Formations by number, each as its coin centres, row by row from the top,
# each row left to right; the handle names one coin of each.
FORMATIONS = {
    1: [(x, y) for y in (200, 264) for x in range(648, 1096 + 1, 64)],
    2: [(x, y) for y in (168, 232) for x in range(1512, 1704 + 1, 64)],
    3: [(x, y) for y in (72, 136) for x in range(2488, 2680 + 1, 64)],
    4: [(x, y) for y in (200, 264) for x in range(3208, 3400 + 1, 64)],
    # The outer rows, then the middle one that reaches a column further at each end.
    5: ([(x, 216) for x in range(3912, 4296 + 1, 64)] + [(x, 344) for x in range(3912, 4296 + 1, 64)]
        + [(x, 280) for x in range(3848, 4360 + 1, 64)]),
    # Column pairs 1-2, 5-6, 9-10 at 232 and 296; 3-4 and 7-8 at 264 and 328.
    6: [(5912 + 64 * c, y) for y in (232, 264, 296, 328) for c in range(10)
        if (c // 2 % 2 == 0) == (y in (232, 296))],
    7: [(x, y) for y in (344, 280) for x in range(8040, 8360 + 1, 64)],  # the lower row first
    8: [(x, y) for y in (312, 376) for x in range(9048, 9176 + 1, 64)],
    9: [(x, y) for y in (152, 216, 280, 344) for x, ys in STAIR_COLUMNS if y in ys],
}
FORMATION_SIZES = {1: 16, 2: 8, 3: 8, 4: 8, 5: 23, 6: 20, 7: 12, 8: 6, 9: 10}
HANDLES = {(648, 200): "img_1139", (1512, 168): "img_1192", (2488, 72): "img_1171", (3208, 200): "img_1182",
           (3848, 280): "img_1126", (5912, 232): "img_1236", (8040, 280): "img_1106", (9048, 312): "img_1322",
           (9848, 152): "img_1065"}
# The coins are made in the order of their editor names' numbers: four of
# formation 9 and eight of formation 7 first, then the formations by their
# handles' numbers, the rest of 7 and 9 before formation 8, which ends the list.
COIN_ORDER = [(9, 0, 4), (7, 0, 8), (5, 0, None), (1, 0, None), (3, 0, None), (4, 0, None), (2, 0, None),
              (6, 0, None), (7, 8, None), (9, 4, None), (8, 0, None)]
LAST_COIN_NAME = 1327  # the names run from the first handle's number to this


def coin_positions():
    return [p for f, start, end in COIN_ORDER for p in FORMATIONS[f][start:end]]


def coin_names(coins):
    """Editor names rising with the order the coins are made in: each handle
    keeps its name and the coins after it take the next numbers."""
    number = {p: int(n[len("img_"):]) for p, n in HANDLES.items()}
    assert coins[0] in number, "the first coin made is a handle"
    names, n = [], None
    for p in coins:
        n = number.get(p, None if n is None else n + 1)
        assert not names or n > int(names[-1][len("img_"):]), "coin %s: name %d does not rise" % (p, n)
        names.append("img_%d" % n)
    assert n <= LAST_COIN_NAME, "coin names run to img_%d" % n
    return names


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)
    gates = {g[0]: g for g in GATES}
    turrets = {t[0]: t for t in TURRETS}

    def chicken(i):
        name, (x, y) = CHICKENS[i]
        phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        return L.ellipse(name, "NPC", 96, 96, x, y, RED, phys,
                         [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", "-200"),
                          ("points", "200"), ("flap_speed", "150"), ("ag", "3")])

    def binder(n):
        _, name, (x, y), offset, _ = gates[n]
        custom = [("ai", "hover"), ("hover_pct", "0.15"), ("hover_speed", "15"), ("hover_type", "sin"),
                  ("hover_offset", offset), ("offset_by_player", "true")]
        return L.rect(name, "binder", 32, 32, x, y, WHITE, G.no_body(), custom, rot=-3, visible=False)

    def tree(n, below):
        _, _, (_, by), _, tx = gates[n]
        asset, dy, outline = ("tree2_png", TREE_BELOW_DY, TREE_BELOW) if below else \
            ("tree2down_png", TREE_ABOVE_DY, TREE_ABOVE)
        return L.image(None, asset, "NPC", 160, 528, tx, by + dy, *TREE_SCALE, solid(*[polygon(p) for p in outline]),
                       [("ai", "bind")])

    def flower(n):
        _, name, (x, y), delay, (xs, ys), _ = turrets[n]
        off_phys = body(False, "kinematic", sensor=True,
                        shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=32)])
        return L.ellipse(name, "NPC", 64, 64, x, y, RED, off_phys,
                         [("sprite", "npc_flower"), ("refire_delay", delay), ("fire_mode", "random"),
                          ("bullet_type", "fireball_gravity"), ("sprite_color", "red"), ("fire_angle", "270"),
                          ("fire_range", "20"), ("num_shots", "1")], xs=xs, ys=ys)

    def pipe(n):
        x, y = turrets[n][5]
        return L.image(None, "pipe_u_png", "NPC", 192, 512, x, y, 6, 4, solid_rect())

    def bar(i):
        name, (x, y), h, ys, speed, base = BARS[i]
        return L.image(name, "obsticle_png", "NPC", 32, h, x, y, BAR_X_SCALE, ys, solid_rect(),
                       [("ai", "rotate"), ("offset_by_player", "1"), ("rotate_speed", speed), ("rotate_base", base)])

    make = {"chicken": chicken, "binder": binder, "below": lambda n: tree(n, True),
            "above": lambda n: tree(n, False), "flower": flower, "pipe": pipe, "bar": bar}

    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)] + [make[k](n) for k, n in NPC_ORDER]
    player = [L.start(*START)] + [L.cage(*c) for c in CAGES]
    coins = [L.coin(name, *p) for name, p in zip(coin_names(coin_positions()), coin_positions())]
    bounds = L.bounds()
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": [],
                                      "Coins": coins, "Boundries": bounds}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert {f: len(p) for f, p in FORMATIONS.items()} == FORMATION_SIZES
    coins = coin_positions()
    assert len(coins) == len(set(coins)) == 111, "coins repeat or go missing"
    assert sorted(coins) == sorted(p for pts in FORMATIONS.values() for p in pts)
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    assert all(h in coins for h in HANDLES)
    # Each tree's nearest binder in x is its own gate's.
    for n, _, (bx, _), _, tx in GATES:
        d = sorted((abs(tx - g[2][0]), g[0]) for g in GATES)
        assert d[0][1] == n and d[0][0] < d[1][0], "gate %d: trees nearer another binder" % n
    # The flowers stand 48 above their pipes' tops.
    for _, _, (fx, fy), _, _, (px, py) in TURRETS:
        assert fx == px and py - 256 - fy == 48


if __name__ == "__main__":
    sys.exit(G.main(build()))
