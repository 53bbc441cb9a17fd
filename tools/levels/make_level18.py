#!/usr/bin/env python3
"""Writes levels/Level18.json, the eighteenth playable level (the pipe cave).

Forty-two pipe gates in eight runs: two gentle runs, a gap with the save
point, a third gentle run, then the steep part, where the gates step down
and up again 160 to 192 apart and lean with the slope (the runs are made
in the level's order, not along x), and a last gentle run before the flag.
Each gate is an invisible binder with a pipe 336 above it and one 368
below, both tied to it, so the gate leans by the binder's rotation; every
opening holds one coin. The level is dark (the empty top layer "darkness"
and the property `darkness` "1").
Run it from anywhere:  python3 tools/levels/make_level18.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import WHITE, no_body, solid_rect

NAME = "Level18"
LAYER_SET = G.LAYERS + [("darkness", 1, 1, False)]  # empty, above everything
LAYER_COUNTS = [1, 129, 4, 1, 71, 0, 0, 0, 0, 6, 0]
PROPERTIES = [("star1", "7000"), ("star2", "19000"), ("star3", "28000"), ("background", "Cave BG"),
              ("darkness", "1")]


def assets():
    std = {r["name"]: r for r in G.standard_assets()}
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "ground_green_png", "pipe_d_png", "pipe_u_png",
                                           "pole_png", "pole_top_png")] + [
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high
CAVE_STRIPS = [(None, 480, 672), (None, 1440, 672)]  # names of ours

# ---- the gates -------------------------------------------------------------------

PIPE = (128, 512, 4, 4)  # the 32 by 128 pipe shown four times over
ABOVE, BELOW = 336, 368  # pipe centres from the binder: a 192 opening 16 below it
SMALL_BINDERS = (258, 1071)  # the first two binders keep scale 1

# In creation order: binder number, x, y, rotation, (upper, lower) pipe numbers or None for the next two.
GATES = [
    (258, 880, 272, 12, (19, 266)), (1071, 1120, 336, 7, None), (1077, 1408, 272, -5, None),
    (1083, 1664, 224, 4, None), (1094, 1952, 272, -2, None), (1100, 2240, 176, 3, None),
    (1115, 2784, 272, 8, None), (1121, 3024, 336, 10, None), (1126, 3264, 400, 0, None),
    (1130, 3504, 368, -3, None), (1134, 3728, 304, -8, None),
    (1150, 6208, 192, 15, None), (1154, 6384, 256, 20, None), (1158, 6576, 320, 15, None),
    (1162, 6736, 384, 15, None), (1166, 6896, 432, 15, None), (1202, 7152, 432, -15, None),
    (1205, 7328, 384, -15, None),
    (1208, 7504, 336, -15, None), (1211, 7680, 288, -15, None), (1214, 7840, 240, -15, None),
    (1249, 8144, 208, 15, None), (1252, 8320, 272, 15, None), (1255, 8512, 336, 15, None),
    (1258, 8672, 400, 15, None), (1261, 8832, 448, 15, None),
    (1264, 9088, 448, -15, None), (1267, 9264, 400, -15, None), (1270, 9440, 352, -15, None),
    (1273, 9616, 304, -15, None), (1276, 9776, 256, -15, None),
    (1283, 10144, 288, 8, None), (1286, 10384, 384, 6, None), (1289, 10624, 432, 0, None),
    (1292, 10864, 384, -3, None), (1295, 11088, 304, -8, None),
    (1326, 4496, 288, 8, None), (1329, 4736, 384, 3, None), (1332, 5024, 288, -5, None),
    (1335, 5280, 288, 4, None), (1338, 5568, 352, -2, None), (1341, 5856, 256, 3, None),
]

# ---- the fixed groups ---------------------------------------------------------------

FLAG = (11464, 72)
POLE = ("img_961", 11528, 328)
POLE_TOP = ("img_959", 11528, 24)
TRIGGER_X = 11648
START = (192, 464)
CAGES = [("rescue 1", 2528, 256), ("circle_183", 5712, 304), ("rescue", 7984, 224)]
SAVE = (4112, 256)

# ---- the coins -----------------------------------------------------------------

# The first coins: a 4 x 2 block before gate 1, made as two 2 x 2 halves, then
# one coin in each of 34 gates, 8 off the binder in x and y: (number, binder, dx, dy).
FIRST_BLOCKS = [(472, 248, [138, 866, 868, 869]), (600, 248, [872, 873, 874, 875])]
GATE_COINS = [
    (878, 258, -8, 8), (879, 1071, -8, 8), (881, 1083, 8, -8), (882, 1094, -8, 8), (883, 1100, 8, -8),
    (884, 1115, -8, 8), (885, 1121, 8, -8), (886, 1126, 8, 8), (887, 1130, 8, 8), (888, 1134, -8, 8),
    (889, 1326, -8, 8), (890, 1329, 8, 8), (891, 1332, 8, 8), (892, 1335, 8, -8), (893, 1338, -8, -8),
    (894, 1341, -8, -8), (895, 1150, 8, 8), (896, 1154, -8, 8), (897, 1158, -8, 8), (898, 1162, 8, 8),
    (899, 1166, 8, 8), (901, 1249, 8, 8), (902, 1252, -8, 8), (903, 1255, -8, 8), (904, 1258, 8, 8),
    (905, 1261, 8, 8), (907, 1202, 8, 8), (908, 1205, -8, 8), (909, 1208, -8, 8), (910, 1211, 8, 8),
    (911, 1214, 8, 8), (913, 1264, 8, 8), (914, 1267, -8, 8), (915, 1270, -8, 8),
]
# The closing coins (names of ours): the trail's last seven in x order, four
# 2 x 2 blocks and one more, the chest, and the single coin of gate 3.
TRAIL = [(9624, 312), (9784, 264), (10152, 280), (10376, 392), (10632, 440), (10856, 392), (11080, 312)]
CLOSING_BLOCKS = [(2616, 232), (3864, 232), (6008, 168), (9928, 216), (11224, 232)]
CHEST = (7016, 456)
SINGLE = (1400, 280)
NAME_BASE = 3000  # names for the closing coins and strips start above every editor name kept


def coin_places():
    """The named coins in creation order: (number, (x, y))."""
    out = []
    for x, y, names in FIRST_BLOCKS:
        out += list(zip(names, G.block(x, y, 2, 2)))
    binders = {g[0]: (g[1], g[2]) for g in GATES}
    for n, b, dx, dy in GATE_COINS:
        bx, by = binders[b]
        out.append((n, (bx + dx, by + dy)))
    return out


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, name_base=NAME_BASE)
    w, h, xs, ys = PIPE

    def pipe(n, asset, at):
        return L.image("img_%d" % n, asset, "NPC", w, h, *at, xs, ys, solid_rect(), [("ai", "bind")])

    def gate(n, bx, by, rot, pipes):
        up, low = pipes or (n + 1, n + 2)
        scale = 1 if n in SMALL_BINDERS else 4
        return [L.rect("rect_%d" % n, "binder", 32, 32, bx, by, WHITE, no_body(), xs=scale, ys=scale, rot=rot,
                       visible=False),
                pipe(up, "pipe_d_png", (bx, by - ABOVE)),
                pipe(low, "pipe_u_png", (bx, by + BELOW))]

    gates = [gate(*g) for g in GATES]
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = gates[0] + [L.flag(*FLAG, xs=4, ys=4), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [o for g in gates[1:] for o in g]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = [L.coin("img_%d" % n, *at) for n, at in coin_places()]
    coins += [L.coin(None, *at) for at in TRAIL]
    coins += [L.coin(None, *at) for x, y in CLOSING_BLOCKS for at in G.block(x, y, 2, 2)]
    coins += [L.chest(None, *CHEST, "chest"), L.coin(None, *SINGLE)]
    bounds = L.bounds(strips=CAVE_STRIPS, ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert len(GATES) == 42
    # Each pipe's binder is the one at its x, and binders stand at least 160 apart in x,
    # so tying a pipe to the nearest binder by x finds its own.
    xs_ = sorted(g[1] for g in GATES)
    assert min(b - a for a, b in zip(xs_, xs_[1:])) >= 160 and xs_[-1] == 11088
    # Every gate holds exactly one coin in its opening.
    objs = [o for l in doc["layers"] if l["name"] == "Coins" for o in l["objects"]]
    assert sum(20 if o["custom"] else 1 for o in objs) == 90
    for n, bx, by, rot, _ in GATES:
        inside = [o for o in objs if not o["custom"] and math.dist((o["x"], o["y"]), (bx, by)) < 12]
        assert len(inside) == 1, "gate rect_%d holds %d coins" % (n, len(inside))
    centres = [(o["x"], o["y"]) for o in objs]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            assert math.dist(a, b) >= 64, "pick-ups %s and %s overlap" % (a, b)


if __name__ == "__main__":
    sys.exit(G.main(build()))
