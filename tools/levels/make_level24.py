#!/usr/bin/env python3
"""Writes levels/Level24.json, the sky level that ends with the serpent.

Hovering pipes and trees, crossed bars turning with the camera, four pipe
gates in a row and a fifth on the game clock lead to four brick walls built
around the level's two supersize power-ups (the first inside a box open to
the left, the second above a bar), three more crossed bars, then the boss
save point and the serpent's fight over an empty course. The flag group
waits in its own layer, which the fight holds on the screen; the serpent's
head waits above the screen in a layer fixed to it.
The course is kept as tables in the order the level makes its objects.
Run it from anywhere:  python3 tools/levels/make_level24.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, CAT_SENSOR, WHITE, YELLOW, body, no_body, shape, solid_rect

NAME = "Level24"
# The standard set with the flag group after the hero and the serpent on top.
LAYER_SET = G.LAYERS[:3] + [("Flag", 1, 1, False)] + G.LAYERS[3:] + [("Boss", 0, 0, False)]
LAYER_COUNTS = [1, 143, 4, 5, 2, 147, 2, 0, 0, 0, 6, 1]
PROPERTIES = [("star1", "8000"), ("star2", "24000"), ("star3", "29000"), ("background", "Sky BG")]
# Three coins bear the names of a pole picture and of gate 1's two pipes.
REPEATS = ("img_961", "img_1137", "img_1138")

# The longboat's hull and bow, four convex pieces about the picture's centre.
LONGBOAT = [
    [(-151, -22), (-142, -37), (-129, -39), (-108, -23), (-128, 45)],
    [(-115, 12), (128, 12), (116, 36), (69, 50), (5, 54), (-128, 45)],
    [(92, 10), (101, -8), (122, -16), (126, 12)],
    [(101, -9), (98, -33), (123, -52), (131, -49), (151, -26)],
]


def assets():
    boat = G.asset_body(*[G.polygon(p, CAT_HAZARD, CAT_HERO | CAT_HAZARD | CAT_PICKUP) for p in LONGBOAT])
    return G.asset_table(G.standard_assets() + [
        G.asset_record("pipe_png", "pipe.png", "", 32, 128, physics=G.asset_rect()),
        G.asset_record("Strawberry_png", "Strawberry.png", "", 64, 64),
        G.asset_record("tree_png", "tree.png", "", 64, 128),
        G.asset_record("longboat_png", "longboat.png", "", 302, 112, physics=boat),
        G.asset_record("obsticle_png", "obsticle.png", "", 128, 256),
        G.asset_record("obsticle2_png", "obsticle2.png", "", 128, 256),
    ])


# ---- pipe gates, hovering pipes, trees and bars -----------------------------------------

GATE_PIPE = (128, 512, 4, 4)  # the 32 by 128 pipe shown four times over
PLAIN_PIPE = (128, 256, 4, 2)
TREE_SIZES = {"small": (112, 352, 1.75, 2.75), "large": (128, 368, 2, 2.875)}
BAR = (32, 576, 0.25, 2.25)

# Gates in creation order: number along the course, binder name, x, binder y,
# rotation, (xScale, yScale), hover_offset, offset by player, upper pipe (name,
# y), lower pipe (name, y), pipe density. Gates 2 to 4 come after the trees.
GATES = {
    1: ("rect_1136", 5600, 352, -6, (1, 1), "6", True, ("img_1137", -32), ("img_1138", 704), 1),
    5: ("rect_1701", 7568, 336, -6, (4, 4), "0", False, ("img_1702", -48), ("img_1703", 688), 0.03),
    2: ("rect_2025", 5792, 320, 4, (2, 2.875), "5", True, ("img_2026", -64), ("img_2027", 672), 1),
    3: ("rect_2029", 5984, 304, 2, (4, 4), "4", True, ("img_2030", -64), ("img_2031", 672), 1),
    4: ("rect_2033", 6160, 336, 3, (4, 4), "3", True, ("img_2034", -32), ("img_2035", 704), 1),
}
GATES_FIRST = (1, 5)
GATES_AFTER_TREES = (2, 3, 4)
OPENING = 224

# Hovering-pipe sets: x, hover_speed, moving pipe (name, y), fixed lower, fixed upper.
HOVER_SETS = [
    (1040, "10", ("img_1895", 336), ("img_1896", 736), ("img_1897", -64)),
    (1552, "8", ("img_1907", 336), ("img_1908", 736), ("img_1909", -64)),
]

# Trees and their fixed pipes in creation order: name, kind, x, y, tree size, hover_offset.
TREES = [
    ("img_1928", "tree", 2136, -32, "small", None),
    ("img_1934", "tree", 2136, 656, "small", "3"),
    ("img_1949", "tree", 2544, 120, "large", None),
    ("img_1953", "pipe", 2544, 576, None, None),
    ("img_1961", "pipe", 3328, 64, None, None),
    ("img_1963", "tree", 3328, 552, "large", None),
]

# Crossed bar pairs in creation order: centre, bar at 135, bar at 45.
BARS = [
    ((2928, 512), "img_145", "img_2273"),
    ((3712, 544), "img_2279", "img_2280"),
    ((4752, 528), "img_2287", "img_2288"),
    ((4272, 128), "img_2292", "img_2293"),
    ((11152, 512), "img_2488", "img_2489"),
    ((11728, 128), "img_2491", "img_2492"),
    ((12208, 544), "img_2494", "img_2495"),
]

# ---- brick walls -------------------------------------------------------------------

BRICK = (48, 48, 0.375, 0.1875)  # the 128 by 256 picture shown as a 48 square

# Each wall as a grid: its columns (x), then by row (y) the brick numbers, 0 for none.
WALLS = [
    ((8072, 8136, 8200, 8264, 8328, 8392, 8456), [
        (104, (0, 2692, 2684, 2685, 2686, 2687, 0)),
        (168, (2675, 2676, 2677, 2678, 2679, 2680, 2681)),
        (232, (2670, 2671, 0, 0, 0, 2665, 2666)),
        (296, (0, 0, 0, 0, 0, 2662, 2663)),
        (360, (0, 0, 0, 0, 0, 2659, 2660)),
        (424, (2522, 2529, 0, 0, 0, 2656, 2657)),
        (488, (2634, 2635, 2637, 2638, 2640, 2641, 2644)),
        (552, (0, 2693, 2646, 2647, 2649, 2650, 0)),
    ]),
    ((9256, 9320, 9384, 9448, 9512, 9576, 9640, 9704, 9768), [
        (312, (2698, 2703, 2707, 2709, 2713, 2715, 2717, 2719, 2724)),
        (376, (2699, 2704, 2708, 2710, 2714, 2716, 2718, 2720, 2725)),
    ]),
    ((10056, 10104, 10200, 10248), [
        (104, (2730, 2731, 2741, 2742)),
        (152, (2733, 2734, 2743, 2744)),
        (376, (2748, 2749, 2752, 2753)),
        (424, (2750, 2751, 2754, 2755)),
        (520, (2759, 2760, 2763, 2764)),
        (568, (2761, 2762, 2765, 2766)),
    ]),
    ((10472, 10520, 10616, 10664), [
        (104, (2793, 2794, 2797, 2798)),
        (152, (2795, 2796, 2799, 2800)),
        (232, (2784, 2785, 2788, 2789)),
        (280, (2786, 2787, 2790, 2791)),
        (520, (2771, 2772, 2775, 2776)),
        (568, (2773, 2774, 2777, 2778)),
    ]),
]


def wall_bricks(wall):
    """A wall's bricks in creation order, which is the order of their numbers."""
    xs, rows = wall
    found = [(n, (x, y)) for y, ns in rows for x, n in zip(xs, ns) if n]
    return sorted(found)


# ---- the end: the boss set-up and the flag group -------------------------------------

BOSS_TRIGGER = ("rect_120", 13976, 328, 976, 784)
SLOW_DOWN = ("rect_118", 16720, 312, 608, 752)
FLAG = (18184, 72)
POLE = ("img_961", 18248, 328)
POLE_TOP = ("img_959", 18248, 24)
TRIGGER_X = 18368
BOSS = ("boss3", 624, -272)  # screen units: above the view
BOSS_SAVE = ("circle_23", 12752, 320)

# ---- the hero start, cages, save point and power-ups ---------------------------------

START = (80, 528)
CAGES = [("circle_190", 2944, 128), ("circle_203", 4144, 464), ("rescue", 9296, 560)]
SAVE = (6528, 352)
POWERUPS = [("circle_135", 8248, 344, "1"), ("circle_126", 9624, 152, "5")]

# ---- the coins ---------------------------------------------------------------------------

# Formation kinds: the columns each row holds, top row first.
KINDS = {
    "2x2": [range(0, 2)] * 2,
    "3x2": [range(0, 3)] * 2,
    "4x2": [range(0, 4)] * 2,
    "6x2": [range(0, 6)] * 2,
    "stair": [range(3, 5), range(2, 5), range(1, 4), range(0, 3), range(0, 2)],
    "cross": [range(1, 5), range(0, 6), range(1, 5)],
}
# In creation order: kind, anchor (top left centre), first and last coin number.
FORMATIONS = [
    ("2x2", 856, 520, 138, 961), ("stair", 1208, 120, 969, 992), ("6x2", 1720, 328, 999, 1012),
    ("3x2", 2264, 248, 1021, 1026), ("2x2", 2648, 328, 1030, 1033), ("2x2", 3416, 248, 1037, 1040),
    ("2x2", 4264, 440, 1044, 1052), ("4x2", 3688, 200, 1055, 1068), ("cross", 5096, 296, 1072, 1091),
    ("cross", 6936, 280, 1094, 1107), ("4x2", 7720, 296, 1113, 1121), ("4x2", 8696, 248, 1125, 1132),
    ("4x2", 8824, 376, 1134, 1141), ("4x2", 10072, 232, 1148, 1155), ("4x2", 10472, 376, 1157, 1164),
    ("4x2", 11064, 216, 1166, 1173), ("4x2", 11608, 472, 1175, 1182), ("4x2", 12120, 200, 1184, 1191),
]
FIRST_AFTER_138 = 958  # the second coin's number; the others count on from the one before
GRID = 64


def formation_places(kind, ax, ay):
    """A formation's centres in our order: column by column from the left, down
    the first column, up the next and so on, so each coin is its neighbour's."""
    rows = KINDS[kind]
    columns = sorted({c for r in rows for c in r})
    out = []
    for k, c in enumerate(columns):
        ys = [r for r, cols in enumerate(rows) if c in cols]
        for r in (ys if k % 2 == 0 else reversed(ys)):
            out.append((ax + GRID * c, ay + GRID * r))
    return out


def coin_names(taken):
    """Each formation's names: its first and last as given, between them rising
    numbers from the one before (img_958 after img_138), passing any name
    another object bears."""
    out = []
    for i, (kind, ax, ay, first, last) in enumerate(FORMATIONS):
        n = len(formation_places(kind, ax, ay))
        names, k = [first], (FIRST_AFTER_138 if i == 0 else first + 1)
        while len(names) < n - 1:
            if "img_%d" % k not in taken:
                names.append(k)
            k += 1
        assert k <= last, "formation %d: no room for its names" % (i + 1)
        out.append(names + [last])
    return out


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, repeats=REPEATS)

    def img(name, asset, cls, size, at, phys, custom=(), rot=0):
        w, h, xs, ys = size
        return L.image(name, asset, cls, w, h, *at, xs, ys, phys, custom, rot=rot)

    def gate(n):
        bname, x, by, rot, (xs, ys), offset, by_player, (up, uy), (low, ly), density = GATES[n]
        custom = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin"),
                  ("hover_offset", offset)] + ([("offset_by_player", "1")] if by_player else [])
        pipe = G.solid(shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO, density=density))
        return [L.rect(bname, "binder", 32, 32, x, by, WHITE, no_body(), custom, xs=xs, ys=ys, rot=rot,
                       visible=False),
                img(up, "pipe_d_png", "NPC", GATE_PIPE, (x, uy), pipe, [("ai", "bind")]),
                img(low, "pipe_u_png", "NPC", GATE_PIPE, (x, ly), pipe, [("ai", "bind")])]

    def fixed_pipe(name, at):
        return img(name, "pipe_png", "", PLAIN_PIPE, at, solid_rect())

    def hover_set(x, speed, moving, lower, upper):
        custom = [("ai", "hover"), ("hover_pct", "0.23"), ("hover_speed", speed), ("hover_type", "linear"),
                  ("offset_by_player", "true")]
        return [img(moving[0], "pipe_png", "NPC", PLAIN_PIPE, (x, moving[1]), solid_rect(), custom),
                fixed_pipe(lower[0], (x, lower[1])), fixed_pipe(upper[0], (x, upper[1]))]

    def tree(name, kind, x, y, size, offset):
        if kind == "pipe":
            return fixed_pipe(name, (x, y))
        custom = [("ai", "hover"), ("hover_speed", "10"), ("hover_pct", "0.3"), ("hover_type", "linear"),
                  ("offset_by_player", "1")] + ([("hover_offset", offset)] if offset else [])
        return img(name, "tree_png", "NPC", TREE_SIZES[size], (x, y), solid_rect(), custom)

    def bars(at, a, b):
        custom = [("ai", "rotate"), ("rotate_speed", "80"), ("offset_by_player", "1")]
        return [img(a, "obsticle_png", "NPC", BAR, at, solid_rect(), custom, rot=135),
                img(b, "obsticle_png", "NPC", BAR, at, solid_rect(), custom, rot=45)]

    def trigger(spec, custom, category=CAT_SENSOR):
        name, x, y, w, h = spec
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, category, CAT_HERO)])
        return L.rect(name, "Trigger", w, h, x, y, WHITE, phys, custom, stroke_width=3, alpha=0, visible=False)

    def round_body(radius, body_type, sensor, category, mask, bounce=0, friction=0, enabled=True):
        return body(enabled, body_type, sensor=sensor,
                    shapes=[shape("Round", bounce, friction, category, mask, radius=radius)])

    npcs = [o for n in GATES_FIRST for o in gate(n)]
    npcs += [o for s in HOVER_SETS for o in hover_set(*s)]
    npcs += [tree(*t) for t in TREES]
    npcs += [o for n in GATES_AFTER_TREES for o in gate(n)]
    npcs += [o for b in BARS for o in bars(*b)]
    npcs += [img("img_%d" % n, "obsticle2_png", "NPC", BRICK, at, solid_rect()) for w in WALLS
             for n, at in wall_bricks(w)]

    triggers = [trigger(BOSS_TRIGGER, [("boss_battle", "3"), ("level_speed", "1000"), ("level_speed_time", "400")])]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    flag = [L.ellipse("Flag", "NPC", 112, 112, *FLAG, G.FLAG_BLUE, round_body(56, "static", False, 0, 0, enabled=False),
                      [("sprite", "flag"), ("always_active", "1")]),
            L.pole(*POLE), L.pole_top(*POLE_TOP),
            # Of the hazard category: met only by a hero that is not invincible.
            trigger(("Flag Trigger", TRIGGER_X, 320, 224, 640), [("level_win", "1")], category=CAT_HAZARD),
            trigger(SLOW_DOWN, [("level_speed", "300"), ("level_speed_time", "400")])]
    name, x, y = BOSS_SAVE
    save = [L.save_point(*SAVE),
            L.ellipse(name, "NPC", 256, 256, x, y, YELLOW, round_body(128, "kinematic", True, CAT_PICKUP, CAT_HERO, 0.4, 0.6),
                      [("sprite", "save_point"), ("boss_save_point", "1")])]
    taken = {o["name"] for o in npcs + triggers + player + flag + save} - set(REPEATS)
    coins = [L.coin("img_%d" % n, x, y) for (kind, ax, ay, _, _), names in zip(FORMATIONS, coin_names(taken))
             for n, (x, y) in zip(names, formation_places(kind, ax, ay))]
    powerups = [L.ellipse(name, "powerup", 112, 112, x, y, WHITE, round_body(56, "static", True, CAT_PICKUP, CAT_HERO),
                          [("grow_duration", d), ("sprite", "powerup_size")]) for name, x, y, d in POWERUPS]
    name, x, y = BOSS
    boss = [L.ellipse(name, "NPC", 160, 160, x, y, WHITE, round_body(80, "static", False, CAT_HAZARD, CAT_HERO),
                      [("always_active", "1"), ("sprite", "boss_snake")])]
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Flag": flag, "Save": save, "Coins": coins,
               "Powerups": powerups, "Boundries": L.bounds(), "Boss": boss}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    assert npcs[0]["name"] == "rect_1136" and npcs[40]["name"] == "img_2495" and npcs[41]["name"] == "img_2522"
    assert npcs[-1]["name"] == "img_2800"
    # Every gate's opening is 224 high, and its pipes stand at its binder's x.
    for n, (_, x, by, _, _, _, _, (_, uy), (_, ly), _) in GATES.items():
        assert (ly - 256) - (uy + 256) == OPENING, "gate %d" % n
    # The walls: 36, 18, 24 and 24 bricks; the box is symmetric about y 328 and
    # open on its left between y 256 and 400.
    counts = [len(wall_bricks(w)) for w in WALLS]
    assert counts == [36, 18, 24, 24], counts
    box = {at for _, at in wall_bricks(WALLS[0])}
    assert box == {(x, 656 - y) for x, y in box}
    assert not any(x < 8200 and 256 < y < 400 for x, y in box)
    bricks = [n for w in WALLS for n, _ in wall_bricks(w)]
    assert bricks == sorted(bricks) and bricks[0] == 2522 and bricks[-1] == 2800
    # The coins: 147 on the 64 grid, none closer than 64, none past x 12312.
    coins = layers["Coins"]
    assert len(coins) == 147 and coins[0]["name"] == "img_138" and coins[-1]["name"] == "img_1191"
    assert (coins[0]["x"], coins[0]["y"]) == (856, 520) and (coins[-1]["x"], coins[-1]["y"]) == (12312, 200)
    at = [(o["x"], o["y"]) for o in coins]
    for i, a in enumerate(at):
        for b in at[i + 1:]:
            assert math.dist(a, b) >= GRID, "coins %s and %s overlap" % (a, b)
    assert max(x for x, _ in at) == 12312 and 120 <= min(y for _, y in at) and max(y for _, y in at) <= 584
    numbers = [int(o["name"][4:]) for o in coins]
    assert numbers == sorted(numbers) and len(set(numbers)) == 147
    # Worked places of the formations: 2's corners, 10's ends, 18's bottom right.
    for p in ((1464, 120), (1208, 376), (6936, 344), (7256, 344), (12312, 264)):
        assert p in at, p
    # The flag group measured from the flag: pole at +64, trigger at +184, the
    # slow-down's left edge 1840 before the trigger's.
    assert POLE[1] - FLAG[0] == 64 and TRIGGER_X - FLAG[0] == 184
    assert (TRIGGER_X - 112) - (SLOW_DOWN[1] - SLOW_DOWN[3] / 2) == 1840
    # Nothing of the course beyond the boss save point's right edge.
    edge = BOSS_SAVE[1] + 128
    for lname in ("NPCs", "Player", "Save", "Coins", "Powerups"):
        assert all(o["x"] + o["width"] / 2 <= edge for o in layers[lname]), lname


if __name__ == "__main__":
    sys.exit(G.main(build()))
