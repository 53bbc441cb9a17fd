#!/usr/bin/env python3
"""Writes levels/Level2.json, the second playable level (the forest).

The course is kept as tables (tree gates, fire bars, loose trees, the log,
pipes and flowers, coin formations) and every object of the file is built
from them. Run it from anywhere:  python3 tools/levels/make_level2.py
Check the committed file against the tables:  make_level2.py --check
Objects the design leaves unnamed get the names of levelgen.Names.
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, RED, WHITE, shape, body, polygon, solid, solid_rect

NAME = "Level2"
LAYER_COUNTS = [1, 54, 3, 1, 61, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "16000"), ("star3", "21000"), ("background", "Forest BG")]

# ---- assets -------------------------------------------------------------------

# Body outlines of the tree pictures, in the pictures' own pixels.
TREE_LOG_OUTLINE = [(-32, -62), (-22, -63), (21, -63), (31, -62), (31, 61), (22, 63), (-24, 63), (-32, 61)]
TREE2_OUTLINE = [
    [(-72, 148), (-46, 4), (49, 6), (72, 146)],
    [(-46, 1), (-43, -38), (43, -141), (50, -92), (49, 8)],
    [(-43, -41), (-44, -147), (-16, -148), (42, -141)],
]
TREE2DOWN_OUTLINE = [
    [(-72, -150), (70, -150), (70, -118), (56, -44), (-44, 22), (-68, -98)],
    [(-45, 22), (56, -46), (48, 45), (-44, 149)],
    [(-43, 148), (47, 46), (49, 126), (47, 149)],
]


def assets():
    tree = lambda outline: G.asset_body(*[polygon(p) for p in outline])
    return G.asset_table(G.standard_assets() + [
        G.asset_record("tree_png", "tree.png", "NPC", 64, 128, physics=tree([TREE_LOG_OUTLINE]),
                       custom=[("ai", "bind")]),
        G.asset_record("tree2_png", "tree2.png", "", 144, 299, physics=tree(TREE2_OUTLINE)),
        G.asset_record("tree2down_png", "tree2down.png", "", 144, 301, physics=tree(TREE2DOWN_OUTLINE)),
    ])


# ---- the course ---------------------------------------------------------------

# Gate tree outlines at their shown size, relative to the tree's centre.
UPPER_TREE = [
    [(-88, -240), (86, -238), (86, -187), (68, -71), (-54, 36), (-83, -155)],
    [(-55, 36), (68, -73), (59, 73), (-54, 238)],
    [(-53, 237), (57, 73), (60, 200), (57, 238)],
]
LOWER_TREE = [
    [(-96, 238), (-61, 6), (65, 10), (96, 234)],
    [(-61, 2), (-57, -62), (57, -227), (67, -147), (65, 14)],
    [(-57, -65), (-59, -237), (-21, -238), (56, -227)],
]
UPPER_REACH = 238  # how far a gate tree's body reaches towards the passage

# Tree gates by number: binder name, binder (x, y), rotation, upper tree
# (x, y), lower tree (x, y), the upper and lower tree's offsets from the
# binder, passage and its mid (checked below), hover offset (None: still).
GATES = [
    (1, "rect_258", (976, 272), 2, (984, -80), (976, 640), (8, -352), (0, 368), 244, 280, None),
    (2, "rect_1153", (1376, 288), -2, (1384, -80), (1376, 656), (8, -368), (0, 368), 260, 288, None),
    (3, "rect_1159", (1808, 208), 3, (1832, -176), (1840, 608), (24, -384), (32, 400), 308, 216, None),
    (4, "rect_1166", (2240, 368), 4, (2264, 0), (2256, 720), (24, -368), (16, 352), 244, 360, None),
    (5, "rect_1171", (2656, 304), -4, (2664, -16), (2672, 688), (8, -320), (16, 384), 228, 336, None),
    (6, "rect_74", (7712, 336), -3, (7720, -16), (7720, 688), (8, -352), (8, 352), 228, 336, "5"),
    (7, "rect_1244", (8144, 384), -3, (8168, 0), (8160, 736), (24, -384), (16, 352), 260, 368, "4"),
    (8, "rect_1249", (8624, 320), -3, (8632, -64), (8640, 704), (8, -384), (16, 384), 292, 320, "3"),
    (9, "rect_1256", (9072, 224), -3, (9096, -144), (9104, 592), (24, -368), (32, 368), 260, 224, "2"),
    (10, "rect_1266", (10000, 352), -2, (10008, -16), (10016, 688), (8, -368), (16, 336), 228, 336, None),
]
HOVER = [("ai", "hover"), ("hover_pct", "0.1"), ("hover_speed", "10"), ("hover_type", "sin")]

# Fire bars: pivot name, pivot (x, y), the arm's direction in the layout
# (+1 down, -1 up), rotate_speed, rotate_base. Four fireballs 64 apart.
FIREBARS = [
    (1, "circle_68", (3512, 392), +1, "50", "270"),
    (2, "circle_1097", (3896, 184), -1, "-50", "180"),
]
FIREBALL_STEP = 64
FIREBALLS = 4
PIVOT_STROKE = (0.8784313725490196, 0.8784313725490196, 0.8784313725490196, 1)

# The two loose trees: name, asset, shown size, (x, y), rotation, scales, outline.
RISING_TREE = ("img_1636", "tree2_png", (112, 496), (4536, 584), 45, (0.777777777777778, 1.65886287625418), [
    [(-56, 246), (-36, 6), (38, 10), (56, 242)],
    [(-36, 2), (-33, -64), (33, -235), (39, -152), (38, 14)],
    [(-33, -67), (-34, -245), (-12, -246), (33, -235)],
])
HANGING_TREE = ("img_1638", "tree2down_png", (96, 496), (4912, 136), -45, (0.666666666666667, 1.64784053156146), [
    [(-48, -248), (47, -246), (47, -193), (37, -73), (-29, 37), (-45, -160)],
    [(-30, 37), (37, -75), (32, 75), (-29, 246)],
    [(-29, 245), (31, 75), (33, 207), (31, 246)],
])
# The log: a tree lying on its side, of no class and with no behaviour.
LOG = ("img_1235", (5984, 520), 90, (0.5, 4.125), (32, 528),
       [(-16, -256), (-11, -260), (10, -260), (16, -256), (16, 252), (11, 260), (-12, 260), (-16, 252)])

# Big pipes: name, (x, y), rotation; and the flower on each, by its offset
# from the pipe (the log's flowers by their offset from the log).
PIPES = {16: ("img_76", (11264, 736), 0), 17: ("img_1366", (12000, 736), 0), 18: ("img_1339", (12928, -160), 180)}
STANDING_FIRE = [("fire_mode", "random"), ("bullet_type", "fireball_gravity"), ("refire_delay", "1500"),
                 ("fire_angle", "270"), ("fire_range", "20"), ("num_shots", "1")]
TURRET_FIRE = [("fire_mode", "turret"), ("bullet_type", "fireball"), ("refire_delay", "1200"), ("num_shots", "1")]
STANDING_SCALE = (1.33333333333333, 1.60535117056856)
FLOWERS = {
    # row: [(offset from its log or pipe, rotation, scales, firing)]
    10: [((-112, -88), 0, STANDING_SCALE, STANDING_FIRE), ((128, -88), 0, STANDING_SCALE, STANDING_FIRE)],
    16: [((0, -304), 0, STANDING_SCALE, STANDING_FIRE)],
    17: [((0, -304), 0, STANDING_SCALE, STANDING_FIRE)],
    18: [((0, 304), 180, (4, 4), TURRET_FIRE)],
}


def base_of(row):
    return LOG[1] if row == 10 else PIPES[row][1]


# What the layer "NPCs" builds, in order.
NPC_ORDER = (
    [("binder", 1), "finish", ("firebar", 1), ("firebar", 2)]
    + [("binder", n) for n in (2, 3, 4, 5)]
    + ["log"]
    + [("binder", n) for n in (6, 7, 8, 9, 10)]
    + [("pipe", 16), ("flowers", 18), ("pipe", 18), ("pipe", 17)]
    + [("upper", 1), ("lower", 1)]
    + [("upper", n) for n in (2, 3, 4, 5)]
    + [("lower", n) for n in (2, 3, 4, 5)]
    + ["rising", "hanging"]
    + [part for n in (6, 7, 8, 9, 10) for part in (("upper", n), ("lower", n))]
    + [("flowers", 10), ("flowers", 16), ("flowers", 17)]
)

FLAG = (14328, 72)
POLE = ("img_961", 14392, 328)
POLE_TOP = ("img_959", 14392, 24)
TRIGGER_X = 14512
START = (144, 448)
CAGES = [("rescue", 9536, 48), ("circle_91", 6000, 80)]
SAVE_POINT = (6688, 304)

# ---- the coin trail -----------------------------------------------------------------

ARCH_COLUMNS = list(range(2856, 3736 + 1, 80))
ARCH_ROWS = {88: ARCH_COLUMNS[3:9], 152: ARCH_COLUMNS[1:11], 216: ARCH_COLUMNS[:3] + ARCH_COLUMNS[9:]}
# Formations in creation order, each as its coin centres. Blocks run row by
# row from the top, each row left to right.
COIN_FORMATIONS = [
    ("start block", [(x, y) for y in (248, 312) for x in (440, 504, 568)]),
    ("gate coins", [(984, 280), (1368, 280), (1800, 216), (2232, 360), (2664, 312)]),
    ("arch", [(x, y) for y in (88, 152, 216) for x in ARCH_ROWS[y]]),
    ("high block", [(x, y) for y in (72, 136) for x in (4344, 4408)]),
    ("stair", [(5592, 152), (5512, 232), (5592, 232), (5432, 312), (5512, 312)]),
    ("singles", [(7896, 376), (8392, 376), (8888, 280), (9272, 232), (10024, 344)]),
    ("turret block 1", [(x, y) for y in (120, 184) for x in (11112, 11256, 11400)]),
    ("turret block 2", [(x, y) for y in (120, 184) for x in (11848, 11992, 12136)]),
]
FORMATION_SIZES = [6, 5, 22, 4, 5, 5, 6, 6]
FIRST_COIN = "img_138"
# Ring generators, made after the coins: name, centre, num_coins, radius, speed.
RINGS = [("rect_116", (7216, 272), "6", "160", "3.5"), ("rect_1094", (13552, 240), "6", "160", "-4")]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)
    gates = {g[0]: g for g in GATES}

    def binder(n):
        _, name, (x, y), rot, _, _, _, _, _, _, hover = gates[n]
        scale = (1, 1) if n <= 5 else (0.5, 4.125)
        custom = HOVER + [("hover_offset", hover), ("offset_by_player", "true")] if hover else []
        return [L.rect(name, "binder", 32, 32, x, y, WHITE, G.no_body(), custom, xs=scale[0], ys=scale[1], rot=rot,
                       visible=False)]

    def tree(n, upper):
        g = gates[n]
        x, y = g[4] if upper else g[5]
        if upper:
            return [L.image(None, "tree2down_png", "NPC", 176, 480, x, y, 1.22222222222222, 1.59468438538206,
                            solid(*[polygon(p) for p in UPPER_TREE]), [("ai", "bind")])]
        return [L.image(None, "tree2_png", "NPC", 192, 480, x, y, 1.33333333333333, 1.60535117056856,
                        solid(*[polygon(p) for p in LOWER_TREE]), [("ai", "bind")])]

    def fire_body(radius=24):
        return body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO,
                                                                  radius=radius)])

    def firebar(n):
        _, name, (px, py), down, speed, base = FIREBARS[n - 1]
        # Top to bottom: outwards on a downward arm, inwards on an upward one.
        ks = range(1, FIREBALLS + 1) if down > 0 else range(FIREBALLS, 0, -1)
        out = [L.ellipse(None, "NPC", 48, 48, px, py + down * FIREBALL_STEP * k, RED, fire_body(),
                         [("sprite", "fireball"), ("ai", "bind")]) for k in ks]
        out.append(L.ellipse(name, "binder", 48, 48, px, py, RED, fire_body(),
                             [("sprite", "fireball"), ("ai", "rotate"), ("rotate_speed", speed),
                              ("rotate_base", base), ("offset_by_player", "true")],
                             stroke=PIVOT_STROKE, stroke_width=3))
        return out

    def loose(t):
        name, asset, (w, h), (x, y), rot, (xs, ys), outline = t
        return [L.image(name, asset, "NPC", w, h, x, y, xs, ys, solid(*[polygon(p) for p in outline]), rot=rot)]

    def log():
        name, (x, y), rot, (xs, ys), (w, h), outline = LOG
        return [L.image(name, "tree_png", "", w, h, x, y, xs, ys, solid(polygon(outline)), rot=rot)]

    def pipe(row):
        name, (x, y), rot = PIPES[row]
        return [L.image(name, "pipe_u_png", "NPC", 128, 512, x, y, 4, 4, solid_rect(), rot=rot)]

    def flowers(row):
        bx, by = base_of(row)
        off_phys = body(False, "kinematic", sensor=True,
                        shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=32)])
        return [L.ellipse(None, "NPC", 64, 64, bx + dx, by + dy, RED, off_phys,
                          [("sprite", "npc_flower"), ("sprite_color", "red")] + fire, xs=xs, ys=ys, rot=rot)
                for (dx, dy), rot, (xs, ys), fire in FLOWERS[row]]

    def finish():
        return [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]

    # Layers are built back to front, as the game builds them.
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = []
    for item in NPC_ORDER:
        if item == "finish":
            npcs += finish()
        elif item == "log":
            npcs += log()
        elif item == "rising":
            npcs += loose(RISING_TREE)
        elif item == "hanging":
            npcs += loose(HANGING_TREE)
        else:
            kind, n = item
            npcs += {"binder": binder, "firebar": firebar, "pipe": pipe, "flowers": flowers,
                     "upper": lambda n: tree(n, True), "lower": lambda n: tree(n, False)}[kind](n)
    player = [L.start(*START)] + [L.cage(*c) for c in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = []
    for _, points in COIN_FORMATIONS:
        for x, y in points:
            coins.append(L.coin(FIRST_COIN if not coins else None, x, y))
    coins += [L.coin_generator(name, x, y, n, r, s) for name, (x, y), n, r, s in RINGS]
    bounds = L.bounds()

    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Boundries": bounds}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, unique=("Flag", "Flag Trigger", "Hero", "ceiling", "save1", "rescue"))
    for n, _, (bx, by), _, up, low, uoff, loff, passage, mid, _ in GATES:
        assert (up[0] - bx, up[1] - by) == uoff and (low[0] - bx, low[1] - by) == loff, "gate %d: offsets" % n
        assert low[1] - up[1] - 2 * UPPER_REACH == passage, "gate %d: passage" % n
        assert (up[1] + low[1]) / 2 == mid, "gate %d: mid" % n
    # Every bound object's nearest binder in x is its own group's anchor.
    npcs = doc["layers"][1]["objects"]
    binders = [o for o in npcs if o["class"] == "binder"]
    bound = [o for o in npcs if ["ai", "bind"] in o["custom"]]
    assert len(binders) == 12 and len(bound) == 28
    for o in bound:
        d = sorted((abs(o["x"] - b["x"]), b["name"]) for b in binders)
        assert d[0][0] < d[1][0], "%s: two binders equally near" % o["name"]
    # No object without its own ai is bound: pipes, the loose trees and the log stay put.
    for o in npcs:
        if o["assetName"] in ("pipe_u_png", "tree_png") or o["name"] in ("img_1636", "img_1638"):
            assert not any(k == "ai" for k, _ in o["custom"]), o["name"]
    counts = [len(p) for _, p in COIN_FORMATIONS]
    assert counts == FORMATION_SIZES, "formation sizes %s" % counts
    coins = [p for _, pts in COIN_FORMATIONS for p in pts]
    assert len(set(coins)) == len(coins) == 59
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    # One coin in each still gate's gap, in the first five 8 from the binder each way.
    for (cx, cy), n in zip(COIN_FORMATIONS[1][1] + [COIN_FORMATIONS[5][1][-1]], (1, 2, 3, 4, 5, 10)):
        _, _, (bx, by), _, up, low, *_ = gates_by(n)
        assert n == 10 or (abs(cx - bx) == 8 and abs(cy - by) == 8), "gate %d coin" % n
        assert up[1] + UPPER_REACH < cy - 24 and cy + 24 < low[1] - UPPER_REACH, "gate %d coin outside the gap" % n


def gates_by(n):
    return next(g for g in GATES if g[0] == n)


if __name__ == "__main__":
    sys.exit(G.main(build()))
