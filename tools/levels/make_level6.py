#!/usr/bin/env python3
"""Writes levels/Level6.json, the sixth playable level (the second forest).

Pipe gates that sway with the scroll, with the clock or stand still, stacks
of three pipes whose middle one hovers, five flapping chickens, a supersize
power-up in a gate and two brick walls that a supersized hero smashes: a red
heart with a grey outline and a checkerboard of six blocks. The course, the
walls and the coins are kept as tables and every object is built from them.
Run it from anywhere:  python3 tools/levels/make_level6.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, RED, WHITE, shape, body, solid

NAME = "Level6"
LAYER_COUNTS = [1, 137, 3, 1, 74, 1, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "28000"), ("star3", "35200"), ("background", "Forest 2 BG")]

# ---- assets -------------------------------------------------------------------


def assets():
    return G.asset_table(G.standard_assets() + [
        G.asset_record("pipe_png", "pipe.png", "", 32, 128, physics=G.asset_rect()),
        G.asset_record("Strawberry_png", "Strawberry.png", "", 64, 64),
        G.asset_record("tree_png", "tree.png", "", 64, 128),
        G.asset_record("BtnRed_png", "BtnRed.png", "", 856, 240),
        G.asset_record("BtnGrey_png", "BtnGrey.png", "", 856, 240),
    ])


# ---- the pipe course ------------------------------------------------------------

GATE_PIPE = (128, 512, 4, 4)
STACK_PIPE = (128, 256, 4, 2)


def scroll_sway(offset):
    return [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin"),
            ("hover_offset", offset), ("offset_by_player", "1")]


CLOCK_SWAY = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin"),
              ("hover_offset", "0")]
STACK_HOVER = [("ai", "hover"), ("hover_pct", "0.23"), ("hover_speed", "5"), ("hover_type", "linear"),
               ("offset_by_player", "true")]
LIGHT = 0.03  # the density of the pipes around the power-up and between the walls

# Gates: pipes x, binder (x, y), binder scales, rotation, binder properties,
# upper pipe y, lower pipe y, pipe density.
GATES = {
    1008: ((992, 304), (4, 4), -3, scroll_sway("0"), -64, 672, 1),
    1344: ((1344, 336), (1, 1), 2, scroll_sway("5"), -32, 704, 1),
    1680: ((1680, 304), (4, 4), -1, scroll_sway("10"), -64, 672, 1),
    2016: ((2000, 336), (4, 4), -3, scroll_sway("15"), -32, 704, 1),
    4976: ((4976, 320), (4, 4), -6, scroll_sway("0"), -64, 672, 1),
    5312: ((5312, 336), (4, 2), 3, scroll_sway("5"), -32, 704, 1),
    5648: ((5648, 304), (4, 4), 1, scroll_sway("10"), -64, 672, 1),
    5984: ((5968, 336), (4, 4), 4, scroll_sway("15"), -32, 704, 1),
    7568: ((7568, 336), (4, 4), -6, (), -48, 688, LIGHT),
    8992: ((8992, 320), (4, 4), -6, CLOCK_SWAY, -64, 672, LIGHT),
    9216: ((9216, 304), (4, 4), -6, CLOCK_SWAY, -64, 672, LIGHT),
    9472: ((9472, 304), (4, 4), -6, CLOCK_SWAY, -64, 672, LIGHT),
    11824: ((11808, 304), (4, 2), 10, (), -64, 672, 1),
    12192: ((12176, 224), (4, 4), -4, (), -144, 592, 1),
    12544: ((12528, 384), (4, 4), 12, (), 16, 752, 1),
    12864: ((12848, 304), (4, 4), -9, (), -64, 672, 1),
    13200: ((13184, 176), (4, 4), -15, (), -192, 544, 1),
}
# Stacks: x, middle pipe y, bottom pipe y, top pipe y.
STACKS = {3200: (320, 720, -80), 3792: (336, 720, -80), 4336: (336, 720, -80), 11168: (336, 736, -64)}
# What the course makes, in order, by kind and x.
COURSE_ORDER = (
    [("gate", x) for x in (1344, 1008, 1680, 2016)] + [("stack", 3200), ("stack", 3792)]
    + [("gate", x) for x in (5312, 4976, 5648, 5984, 8992, 9216, 9472)] + [("stack", 11168), ("stack", 4336)]
    + [("gate", x) for x in (11824, 12192, 12544, 12864, 13200, 7568)]
)

# ---- chickens and brick walls ----------------------------------------------------

CHICKENS = [(2976, 176), (2656, 512), (3056, 496), (7392, 512), (13696, 368)]
TILE = (48, 48, 0.0560747663551402, 0.2)  # the 856 by 240 button pictures shown as 48 by 48 bricks
TILE_ASSET = {"R": "BtnRed_png", "G": "BtnGrey_png"}

# Wall 1, the heart: each cell's object number (counted in the layer from 1)
# and colour; "." is an empty cell.
HEART_X = list(range(8136, 8520 + 1, 48))
HEART_Y = list(range(104, 440 + 1, 48))
HEART = """
 .     .     108G  .     .     .     112G  .     .
 .     107G  82R   109G  .     111G  87R   113G  .
 103G  80R   81R   89R   110G  91R   86R   78R   101G
 102G  79R   84R   88R   90R   92R   85R   77R   100G
 .     104G  83R   93R   94R   75R   76R   99G   .
 .     .     105G  95R   73R   74R   98G   .     .
 .     .     .     106G  72R   97G   .     .     .
 .     .     .     .     96G   .     .     .     .
"""


def heart_tiles():
    """Wall 1's tiles in creation order: (colour, (x, y))."""
    cells = {}
    for y, line in zip(HEART_Y, HEART.strip("\n").split("\n")):
        for x, cell in zip(HEART_X, line.split()):
            if cell != ".":
                cells[int(cell[:-1])] = (cell[-1], (x, y))
    return [cells[n] for n in sorted(cells)]


# Wall 2, the checkerboard: 2 by 2 blocks 128 apart, tiles 48 apart in a block.
CHECKER_X = (10056, 10184)  # the blocks' left tile columns
CHECKER_Y = (136, 264, 392)  # the blocks' upper tile rows
# Blocks in creation order: column (0 left), row (0 top), colour.
CHECKER_BLOCKS = [(0, 2, "G"), (0, 1, "R"), (0, 0, "G"), (1, 1, "G"), (1, 0, "R"), (1, 2, "R")]


def checker_tiles():
    out = []
    for col, row, colour in CHECKER_BLOCKS:
        x, y = CHECKER_X[col], CHECKER_Y[row]
        ul, ur, lr, ll = (x, y), (x + 48, y), (x + 48, y + 48), (x, y + 48)
        # A grey block is laid from its upper left clockwise, a red one from its lower left anticlockwise.
        for at in ((ul, ur, lr, ll) if colour == "G" else (ll, lr, ur, ul)):
            out.append((colour, at))
    return out


# ---- the frame -------------------------------------------------------------------

FLAG = (13864, 72)
POLE = (13928, 328)
POLE_TOP = (13928, 24)
TRIGGER_X = 14048
START = (96, 528)
CAGES = [("rescue 1", 5472, 304), (None, 7200, 288)]
SAVE_POINT = (6528, 352)
POWERUP = ((7560, 328), [("grow_duration", "10"), ("sprite", "powerup_size")])

# ---- the pick-ups -----------------------------------------------------------------


def rows(xs, ys):
    return [(x, y) for y in ys for x in xs]


def cols(xs, ys):
    return [(x, y) for x in xs for y in ys]


# The coins in creation order.
COINS = (
    [(1128, 328), (1480, 376), (1816, 328)]
    + rows((2312, 2376, 2440), (296, 360))
    + [(3080, 120), (3304, 120), (3672, 520), (3896, 520)]
    + rows((4664, 4728, 4536, 4600), (280, 344))
    + [(5144, 328), (5800, 344)]
    + rows((7032, 7096, 6904, 6968), (280, 344))
    + cols((10728, 10792), (280, 344))
    + cols((11512, 11576, 11384, 11448), (280, 344))
    + [(12184, 232), (12536, 392), (12856, 312), (13192, 184)]
    + [(1192, 328), (1544, 376), (1880, 328)]
    + rows((2680, 2744, 2808), (296, 360))
    + [(3192, 120), (3784, 520), (5864, 344), (5208, 328)]
)
CHEST_AFTER = {61: (4104, 264), 74: (11816, 312)}  # chests by their place in the layer
COINS_AFTER_FIRST_CHEST = rows((488, 552, 616, 680), (248, 312)) + cols((10600, 10664), (280, 344))

# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def pipe_body(density=1):
        return solid(shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO, density=density))

    def gate(x):
        at, (bxs, bys), rot, custom, uy, ly, density = GATES[x]
        w, h, xs, ys = GATE_PIPE
        return [L.rect(None, "binder", 32, 32, *at, WHITE, G.no_body(), custom, xs=bxs, ys=bys, rot=rot,
                       visible=False),
                L.image(None, "pipe_d_png", "NPC", w, h, x, uy, xs, ys, pipe_body(density), [("ai", "bind")]),
                L.image(None, "pipe_u_png", "NPC", w, h, x, ly, xs, ys, pipe_body(density), [("ai", "bind")])]

    def stack(x):
        middle, bottom, top = STACKS[x]
        w, h, xs, ys = STACK_PIPE
        return [L.image(None, "pipe_png", "NPC", w, h, x, middle, xs, ys, pipe_body(), STACK_HOVER),
                L.image(None, "pipe_png", "", w, h, x, bottom, xs, ys, pipe_body()),
                L.image(None, "pipe_png", "", w, h, x, top, xs, ys, pipe_body())]

    def chicken(at):
        phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        custom = [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", "-200"),
                  ("points", "200"), ("flap_speed", "150"), ("ag", "3")]
        return L.ellipse(None, "NPC", 96, 96, *at, RED, phys, custom, xs=4, ys=4)

    def tile(colour, at):
        w, h, xs, ys = TILE
        return L.image(None, TILE_ASSET[colour], "NPC", w, h, *at, xs, ys, G.solid_rect())

    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(None, *POLE), L.pole_top(None, *POLE_TOP)]
    npcs += [o for kind, x in COURSE_ORDER for o in (gate(x) if kind == "gate" else stack(x))]
    npcs += [chicken(at) for at in CHICKENS]
    npcs += [tile(c, at) for c, at in heart_tiles() + checker_tiles()]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE_POINT)]
    coins = [L.coin(None, *at) for at in COINS]
    coins.append(L.chest(None, *CHEST_AFTER[61], "chest"))
    coins += [L.coin(None, *at) for at in COINS_AFTER_FIRST_CHEST]
    coins.append(L.chest(None, *CHEST_AFTER[74], "chest"))
    phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO, radius=56)])
    powerups = [L.ellipse(None, "powerup", 112, 112, *POWERUP[0], WHITE, phys, POWERUP[1])]
    bounds = L.bounds()
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Powerups": powerups, "Boundries": bounds}, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert len(COURSE_ORDER) == 21 and {x for k, x in COURSE_ORDER if k == "gate"} == set(GATES)
    binders = [g[0] for g in GATES.values()]
    for x, ((bx, by), _, _, _, uy, ly, _) in GATES.items():
        assert ly - uy == 736, "gate %d: the gap is not 224" % x
        assert x - bx in (0, 16), "gate %d: pipes off their binder" % x
        assert min(binders, key=lambda b: abs(b[0] - x)) == (bx, by), "gate %d: nearer another binder" % x
    for x, (middle, bottom, top) in STACKS.items():
        assert (bottom - 128) - (top + 128) == 544, "stack %d: free height" % x
    heart = heart_tiles()
    assert len(heart) == 42 and sum(c == "R" for c, _ in heart) == 24
    cells = {at: c for c, at in heart}
    red = {at for at, c in cells.items() if c == "R"}
    for at, c in cells.items():
        x, y = at
        assert cells.get((2 * 8328 - x, y)) == c, "the heart is not mirrored at %s" % (at,)
        if c == "G":
            assert {(x + 48, y), (x - 48, y), (x, y + 48), (x, y - 48)} & red, "grey %s touches no red" % (at,)
    for x, y in red:
        for n in ((x + 48, y), (x - 48, y), (x, y + 48), (x, y - 48)):
            assert n in cells, "red %s has an open edge" % ((x, y),)
    checker = checker_tiles()
    assert len(checker) == 24 and sum(c == "R" for c, _ in checker) == 12
    assert len({at for _, at in heart + checker}) == 66
    coins = COINS + COINS_AFTER_FIRST_CHEST
    assert len(coins) == len(set(coins)) == 72, "coins: %d" % len(coins)
    everything = coins + list(CHEST_AFTER.values())
    assert all((x - 8) % 16 == 0 and (y - 8) % 16 == 0 for x, y in everything), "a pick-up off the 16 grid"
    for i, a in enumerate(everything):
        for b in everything[i + 1:]:
            assert math.dist(a, b) >= 64, "pick-ups %s and %s overlap" % (a, b)


if __name__ == "__main__":
    sys.exit(G.main(build()))
