#!/usr/bin/env python3
"""Writes levels/Level14.json, the fourteenth playable level (the bobbing cave).

Twenty-three pipe gates in four stretches: six fixed gates, a run of five
that bob on one wave tied to the camera, seven fixed gates and a second
bobbing run spaced so its last four gates meet the hero at nearly one
height. Every gate leans by its binder's rotation. The level is dark (the
empty top layer "darkness" and the property `darkness`). Gates, coin
trails and gate pairs are kept as tables in the order the level makes
them; trails are expanded from their shapes.
Run it from anywhere:  python3 tools/levels/make_level14.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import WHITE, no_body, solid_rect

NAME = "Level14"
LAYER_SET = G.LAYERS + [("darkness", 1, 1, False)]  # empty, above everything
LAYER_COUNTS = [1, 72, 3, 1, 71, 0, 0, 0, 0, 6, 0]
PROPERTIES = [("star1", "7000"), ("star2", "16000"), ("star3", "20000"), ("background", "Cave BG"),
              ("darkness", "true")]


def assets():
    std = {r["name"]: r for r in G.standard_assets()}  # no grass in the cave
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high
CAVE_STRIPS = [("img_58", 480, 672), ("img_59", 1440, 672)]

# ---- the gates ----------------------------------------------------------------

PIPE = (128, 512, 4, 4)  # the 32 by 128 pipe shown four times over
FIXED = (336, 368)   # pipe centres above and below the binder: a 192 gap 16 below it
HOVER = (368, 368)   # a 224 gap centred on the binder
HOVER_PROPS = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin")]

# Gates in creation order: binder number, x, y, rotation, pipes' x from the
# binder, (upper, lower) pipe numbers or None for the next two, and for a
# bobbing gate its (hover_offset, offset_by_player).
GATES = [
    (258, 976, 272, 2, 0, (19, 266), None),
    (1066, 1504, 400, -5, 0, None, None),
    (1072, 2000, 320, -7, 16, None, None),
    (1104, 2480, 272, 4, 16, None, None),
    (1108, 2960, 448, -10, 16, None, None),
    (1119, 3424, 256, -8, 16, None, None),
    (69, 4720, 352, 2, 0, None, ("5", "1")),
    (72, 4208, 368, -3, 16, None, ("5", "true")),
    (75, 5280, 352, -1, 0, None, ("10", "1")),
    (78, 5824, 352, -3, 16, None, ("15", "1")),
    (81, 6368, 368, 4, 16, None, ("20", "1")),
    (1150, 7552, 304, 2, 0, None, None),
    (1173, 7888, 352, 3, 0, None, None),
    (1178, 8272, 304, -2, 0, None, None),
    (1181, 8608, 352, 4, 0, None, None),
    (1188, 8928, 432, 4, 0, None, None),
    (1192, 9264, 480, -4, 0, None, None),
    (1199, 9568, 400, -7, 0, None, None),
    (1217, 10288, 368, 2, 0, None, ("5", "1")),
    (1220, 9984, 384, -3, 16, None, ("5", "true")),
    (1223, 10608, 368, -1, 0, None, ("10", "1")),
    (1226, 10928, 368, -3, 16, None, ("15", "1")),
    (1229, 11264, 368, 4, 16, None, ("20", "1")),
]
SMALL_BINDERS = (258, 1066)  # the first two binders keep scale 1

# ---- the fixed groups -----------------------------------------------------------------

FLAG = (11944, 72)
POLE = ("img_961", 12008, 328)
POLE_TOP = ("img_959", 12008, 24)
TRIGGER_X = 12128
START = (320, 416)
CAGES = [("rescue 1", 3856, 144), ("circle_179", 9792, 416)]
SAVE = (6880, 320)
CHEST = ("circle_104", 5544, 360)

# ---- the coins -----------------------------------------------------------------


def zigzag(x0, y0, n):
    return [(x0 + 64 * k, y0 + (32 if k % 2 else 0)) for k in range(n)]


def row(x0, y0, n):
    return [(x0 + 64 * k, y0) for k in range(n)]


# A gate pair's first coin from its binder, by binder; the second is 64 right and 32 lower.
GATE_PAIR = {1072: (-24, -8), 1104: (-24, -8), 1108: (-24, -8), 1119: (-40, -8), 1150: (-40, -8),
             1173: (-40, -24), 1178: (-40, -8), 1181: (-24, -8), 1188: (-24, -8), 1192: (-40, -8),
             1199: (-40, -8)}


def gate_pair(n):
    g = next(g for g in GATES if g[0] == n)
    dx, dy = GATE_PAIR[n]
    return zigzag(g[1] + dx, g[2] + dy, 2)


# Trails in x order: their centres, and for each coin its number and its place in the layer.
TRAILS = [
    (zigzag(584, 248, 8), [(868, 4), (867, 3), (865, 2), (138, 1), (917, 18), (916, 17), (915, 16), (914, 15)]),
    (zigzag(1096, 328, 5), [(994, 46), (993, 45), (992, 44), (991, 43), (995, 47)]),
    ([(1480, 392), (1576, 440)], [(873, 6), (872, 5)]),  # the wide pair through the second gate
    ([(1640, 408), (1704, 376), (1768, 344), (1832, 344), (1896, 312)],
     [(1001, 51), (1000, 50), (999, 49), (998, 48), (1002, 52)]),
    (gate_pair(1072), [(878, 8), (877, 7)]),
    (gate_pair(1104), [(883, 10), (882, 9)]),
    (zigzag(2680, 344, 2), [(1013, 54), (1012, 53)]),
    (gate_pair(1108), [(888, 12), (887, 11)]),
    (gate_pair(1119), [(895, 14), (894, 13)]),
    (zigzag(3576, 152, 4), [(1018, 56), (1017, 55), (1021, 58), (1020, 57)]),
    (zigzag(3912, 360, 4), [(1025, 60), (1024, 59), (1027, 62), (1026, 61)]),
    (zigzag(4392, 344, 2), [(922, 20), (921, 19)]),
    (zigzag(4968, 344, 2), [(925, 22), (924, 21)]),
    (zigzag(6040, 344, 2), [(931, 24), (930, 23)]),
    (zigzag(7256, 312, 4), [(980, 42), (979, 41), (978, 40), (977, 39)]),
    (gate_pair(1150), [(940, 26), (939, 25)]),
    (gate_pair(1173), [(943, 28), (942, 27)]),
    (gate_pair(1178), [(946, 30), (945, 29)]),
    (gate_pair(1181), [(949, 32), (948, 31)]),
    (gate_pair(1188), [(952, 34), (951, 33)]),
    (gate_pair(1192), [(955, 36), (954, 35)]),
    (gate_pair(1199), [(958, 38), (957, 37)]),
    (row(11560, 184, 4), [(1030, 63), (1031, 64), (1033, 65), (1034, 66)]),
    (row(11544, 248, 4), [(1037, 67), (1038, 68), (1039, 69), (1040, 70)]),
]


def coin_places():
    """The coins in creation order: (number, (x, y))."""
    members = [(pos, n, at) for centres, names in TRAILS for at, (n, pos) in zip(centres, names)]
    assert all(len(c) == len(n) for c, n in TRAILS)
    members.sort()
    assert [m[0] for m in members] == list(range(1, 71))
    return [(n, at) for _, n, at in members]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)
    w, h, xs, ys = PIPE

    def pipe(n, asset, at):
        return L.image("img_%d" % n, asset, "NPC", w, h, *at, xs, ys, solid_rect(), [("ai", "bind")])

    def gate(n, bx, by, rot, dx, pipes, hover):
        above, below = HOVER if hover else FIXED
        up, low = pipes or (n + 1, n + 2)
        scale = 1 if n in SMALL_BINDERS else 4
        custom = HOVER_PROPS + [("hover_offset", hover[0]), ("offset_by_player", hover[1])] if hover else []
        return [L.rect("rect_%d" % n, "binder", 32, 32, bx, by, WHITE, no_body(), custom, xs=scale, ys=scale,
                       rot=rot, visible=False),
                pipe(up, "pipe_d_png", (bx + dx, by - above)),
                pipe(low, "pipe_u_png", (bx + dx, by + below))]

    gates = [gate(*g) for g in GATES]
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = gates[0] + [L.flag(*FLAG, xs=4, ys=4), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [o for g in gates[1:] for o in g]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = [L.coin("img_%d" % n, *at) for n, at in coin_places()] + [L.chest(*CHEST, "chest")]
    bounds = L.bounds(strips=CAVE_STRIPS, ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Gaps as the level lists them (upper pipe's bottom edge), by binder.
GAP_TOPS = {258: 192, 1066: 320, 1108: 368, 1192: 400, 69: 240, 81: 256, 1220: 272}
COINS_AS_LISTED = {940: (7512, 296), 943: (7848, 328), 955: (9224, 472), 878: (1976, 312), 958: (9528, 392)}


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    assert len(GATES) == 23 and sum(1 for g in GATES if g[6]) == 10
    for n, bx, by, rot, dx, pipes, hover in GATES:
        if n in GAP_TOPS:
            assert by - (HOVER if hover else FIXED)[0] + 256 == GAP_TOPS[n], n
    # Each pipe's binder is the nearest by x: other binders lie at least 288 away.
    xs_ = sorted(g[1] for g in GATES)
    assert min(b - a for a, b in zip(xs_, xs_[1:])) >= 288
    places = dict(coin_places())
    for n, at in COINS_AS_LISTED.items():
        assert places[n] == at, "coin img_%d at %s" % (n, places[n])
    assert min(y for _, y in places.values()) == 152 and max(y for _, y in places.values()) == 504
    assert max(x for x, _ in places.values()) == 11752
    objs = [o for l in doc["layers"] if l["name"] == "Coins" for o in l["objects"]]
    assert sum(20 if o["custom"] else 1 for o in objs) == 90
    centres = [(o["x"], o["y"]) for o in objs]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            assert math.dist(a, b) >= 64, "pick-ups %s and %s overlap" % (a, b)


if __name__ == "__main__":
    sys.exit(G.main(build()))
