#!/usr/bin/env python3
"""Writes levels/Level20.json and levels/Level20_r.json: the desert level
flown at mid-screen, whose second course on the layer "reverse" (parallax
-1) comes at the hero from behind, and the small layout its `reverse_level`
names (three hanging pipes and no binder).

Gates of two bound cacti, spinning trees, coin blocks, chests and two coin
rings are kept as tables in the order the level makes them.
Run it from anywhere:  python3 tools/levels/make_level20.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import WHITE, no_body, solid_rect

NAME = "Level20"
LAYER_SET = G.LAYERS[:2] + [("reverse", -1, 1, False)] + G.LAYERS[2:]
LAYER_COUNTS = [1, 62, 84, 4, 1, 0, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "10000"), ("star2", "37000"), ("star3", "42000"), ("background", "Desert BG"),
              ("reverse_level", "Level20_r"), ("restrict_x_pct", "0.5")]


def assets():
    return G.asset_table(G.standard_assets() + [G.asset_record("tree_png", "tree.png", "", 64, 128),
                                                G.asset_record("cactus_png", "cactus.png", "", 64, 128)])


# ---- the forward course -----------------------------------------------------------

# Gates: binder x, y, rotation, scale, cacti x, upper y, lower y, coin or None.
BIG = (1.75, 4)
GATES = [
    (2528, 208, -3, (1, 1), 2520, -144, 576, (2536, 216)),
    (2752, 176, 6, (1, 1), 2760, -160, 544, (2760, 184)),
    (2976, 176, 6, (1, 1), 2968, -160, 544, (2968, 184)),
    (10448, 400, -3, BIG, 10440, 64, 768, (10456, 408)),
    (10784, 336, 4, BIG, 10776, 0, 704, (10776, 344)),
    (11088, 416, -1, BIG, 11080, 80, 784, None),  # a caged hero waits in its gap
    (12048, 384, 4, BIG, 12024, 48, 752, (12024, 392)),
    (12336, 416, -1, BIG, 12344, 80, 784, (12344, 408)),
    (13424, 400, -1, BIG, 13416, 64, 768, (13432, 408)),
    (13680, 400, -1, BIG, 13672, 64, 768, (13688, 408)),
    (14080, 192, -1, BIG, 14072, -144, 560, (14072, 184)),
]
# Trees in creation order: x, y, rotation, rotate_speed.
TREES = [(3824, 168, 70, "50"), (4832, 536, 110, "-60"), (6432, 488, 110, "-60"), (7536, 376, 110, "-50"),
         (5440, 88, 110, "10"), (8224, 120, 110, "-55"), (8688, 536, 110, "-90")]
BLOCK = [(13848, 264), (13912, 264), (13848, 328), (13912, 328)]
RINGS = [(6704, 48, "4"), (8368, 608, "-4")]

# ---- the reverse course -----------------------------------------------------------

# Gates by their row: cacti x, binder x, lower y, upper y, binder y, rotation, pick-up ("coin"/"chest", x, y).
REVERSE_GATES = {
    1: (-248, -240, 704, -32, 336, -3, ("coin", -248, 328)),
    2: (-536, -536, 768, 48, 396, -3, ("coin", -536, 392)),
    3: (-776, -792, 768, 64, 424, -3, ("coin", -792, 424)),
    17: (-10392, -10400, 768, 64, 400, -3, ("coin", -10392, 408)),
    18: (-10776, -10784, 720, 16, 352, -1, ("coin", -10792, 360)),
    19: (-11672, -11680, 624, -80, 256, 5, ("coin", -11688, 264)),
    20: (-12008, -12016, 752, 48, 384, 3, None),
    21: (-12312, -12320, 768, 64, 400, -3, None),
    22: (-12552, -12560, 736, 32, 368, -8, ("coin", -12552, 360)),
    23: (-13688, -13696, 656, -48, 288, -8, ("chest", -13688, 296)),
    24: (-13960, -13968, 752, 48, 384, -8, ("coin", -13960, 392)),
}
# Trees in creation order: x, y, rotation, rotate_speed, has a body.
REVERSE_TREES = [(-4264, 508, 40, "10", True), (-3640, 28, 85, "-20", False), (-2960, 520, 120, "30", False),
                 (-5256, 280, 40, "-110", True), (-5848, 520, 40, "40", True), (-6096, -44, 40, "40", True),
                 (-7576, -20, 40, "800", True)]
# Six-coin blocks: first column, upper row.
REVERSE_BLOCKS = [(-2392, 152), (-3736, 360), (-4232, 104), (-5624, 136), (-6392, 248)]
REVERSE_ROW = [-9656, -9592, -9400, -9336]
REVERSE_ROW_Y = 360
REVERSE_ROW_CHEST = (-9496, 360)

# ---- the fixed groups -----------------------------------------------------------

FLAG = (15544, 72)
TRIGGER_X = 15728
START = (192, 384)
CAGES = [("rescue 1", 2352, 240), (None, 9328, 288), (None, 11088, 416)]
SAVE = (9584, 288)


def build():
    L = G.Level(NAME)
    always = [("always_active", "1")]

    def binder(x, y, rot, scale, custom=()):
        return L.rect(None, "binder", 32, 32, x, y, WHITE, no_body(), list(custom), xs=scale[0], ys=scale[1],
                      rot=rot, visible=False)

    def cactus(x, y, custom=()):
        return L.image(None, "cactus_png", "NPC", 112, 512, x, y, 1.75, 4, solid_rect(), [("ai", "bind")] + list(custom))

    def tree(x, y, rot, speed, has_body=True):
        custom = [("ai", "rotate"), ("rotate_speed", speed), ("always_active", "1"), ("offset_by_player", "1")]
        return L.image(None, "tree_png", "NPC", 64, 432, x, y, 1, 3.375, solid_rect() if has_body else no_body(),
                       custom, rot=rot)

    # Forward course.
    npcs = [L.flag(*FLAG), L.pole(None, FLAG[0] + 64, 328), L.pole_top(None, FLAG[0] + 64, 24)]
    npcs += [binder(g[0], g[1], g[2], g[3]) for g in GATES[:3]]
    npcs += [tree(*t) for t in TREES]
    npcs += [cactus(g[4], g[6]) for g in GATES[:3]] + [cactus(g[4], g[5]) for g in GATES[:3]]
    for g in GATES[3:]:
        npcs += [binder(g[0], g[1], g[2], g[3]), cactus(g[4], g[6]), cactus(g[4], g[5])]
    npcs += [L.coin(None, *g[7]) for g in GATES if g[7]]
    npcs += [L.coin(None, *at) for at in BLOCK]
    npcs += [L.chest(None, 2872, 184, "chest")]
    npcs += [L.coin_generator(None, x, y, "12", "300", s) for x, y, s in RINGS]
    npcs += [L.chest(None, 10600, 360, "chest"), L.chest(None, 5832, 280, "chest")]

    # Reverse course.
    R = REVERSE_GATES

    def rgate_binder(n):
        cx, bx, low, up, by, rot, _ = R[n]
        return binder(bx, by, rot, (1, 1) if n <= 3 else BIG, always)

    rev = [rgate_binder(n) for n in (1, 2, 3)]
    rev += [tree(*t) for t in REVERSE_TREES]
    rev += [cactus(R[n][0], R[n][2], always) for n in (3, 2, 1)]
    rev += [cactus(R[n][0], R[n][3], always) for n in (3, 2, 1)]
    for n in (17, 18, 21, 22, 19, 20, 23, 24):
        rev += [rgate_binder(n), cactus(R[n][0], R[n][2], always), cactus(R[n][0], R[n][3], always)]
    rev += [L.coin(None, *R[n][6][1:]) for n in (1, 2, 3)]
    for x, y in REVERSE_BLOCKS:
        rev += [L.coin(None, x + 64 * c, y + 64 * r) for r in (0, 1) for c in (0, 1, 2)]
    rev += [L.coin(None, x, REVERSE_ROW_Y) for x in REVERSE_ROW]
    rev += [L.coin(None, *R[n][6][1:]) for n in (17, 18, 19, 22, 24)]
    rev += [L.chest(None, *R[23][6][1:], "chest"), L.chest(None, *REVERSE_ROW_CHEST, "chest")]

    triggers = [L.flag_trigger(TRIGGER_X)]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    content = {"Triggers": triggers, "NPCs": npcs, "reverse": rev, "Player": player, "Save": save,
               "Boundries": L.bounds()}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- the companion layout -----------------------------------------------------------

# Two coin turns on one sheet: frames 1-6 and 7-12 ("unlocked").
COIN_SHEET_R = [(228, 2, 40, 41), (150, 2, 34, 42), (86, 2, 26, 43), (278, 2, 6, 41), (58, 2, 26, 43),
                (150, 2, 34, 42), (186, 2, 40, 41), (114, 2, 34, 42), (30, 2, 26, 43), (270, 2, 6, 41),
                (2, 2, 26, 43), (114, 2, 34, 42)]
PIPES_R = [(29104, 112), (28656, 48), (28192, 160)]  # made right to left


def build_r():
    L = G.Level("Level20_r")
    std = {r["name"]: r for r in G.standard_assets()}
    coin = dict(std["coin1.png"])
    coin["sequenceData"] = [{"name": "normal", "start": 1, "count": 6, "time": 500},
                            {"name": "unlocked", "start": 7, "count": 6, "time": 500}]
    table = {"spriteSheetData": {"coin_xml": G.sprite_sheet(COIN_SHEET_R, 286, 47)}}
    for r in [std["star_png"], coin] + [std[k] for k in ("ground_green_png", "pipe_d_png", "pipe_u_png",
                                                          "pole_png", "pole_top_png")]:
        table[r["name"]] = r
    # No binder here: the pipes keep their places and lose their `ai`.
    pipes = [L.image(None, "pipe_d_png", "NPC", 128, 512, x, y, 4, 4, solid_rect(), [("ai", "bind")])
             for x, y in PIPES_R]
    props = [("star1", "500"), ("star2", "800"), ("star3", "1500"), ("background", "Desert BG"),
             ("reverse_level", "Level20_r"), ("restrict_x_pct", "0.5")]
    doc = G.document("Level20_r", table, {"NPCs": pipes}, props, only=["NPCs"])
    doc["canvasWidth"] = 30720
    doc["parallaxInfinite"] = False
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    rev = layers["reverse"]
    assert all(o["x"] < 0 for o in rev) and min(o["x"] for o in rev) == -13968 and max(o["x"] for o in rev) == -240
    assert sum(20 if o["custom"] else 1 for o in rev if o["class"] == "Coin") == 82
    assert sum(1 for o in rev if dict(o["custom"]).get("always_active")) == 40
    fwd = [o for o in layers["NPCs"] if o["class"] == "Coin"]
    assert len(fwd) == 17 and sum(20 if o["custom"] else 1 for o in fwd) == 74
    # Each cactus's binder is the nearest of its own layer by x.
    for objs in (layers["NPCs"], rev):
        binders = [o for o in objs if o["class"] == "binder"]
        for c in (o for o in objs if o["assetName"] == "cactus_png"):
            d = sorted(abs(b["x"] - c["x"]) for b in binders)
            assert d[0] <= 24 and d[1] >= 200, c["x"]


if __name__ == "__main__":
    sys.exit(G.write_layouts([build(), build_r()]))
