#!/usr/bin/env python3
"""Writes levels/Level4.json, the fourth playable level (under water).

It sets a tenth of the usual gravity, which its background, built after
it, replaces with the usual one (under a tenth, one flap climbs higher than
the screen and no tap sequence clears the second gate), and it starts at
its own scroll speed. The course is tilted pipe gates (one swinging, one bobbing), a shoal
of seahorses that drift left and bob, a lone standing pipe and one rotating
bar; the coins sit in the gates' passages, in double rows and in blocks.
Everything is kept as tables and built from them.
Run it from anywhere:  python3 tools/levels/make_level4.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, RED, WHITE, shape, body, solid_rect

NAME = "Level4"
LAYER_COUNTS = [1, 111, 4, 2, 106, 0, 0, 0, 0, 6]
GRAVITY = [0, 0.980000019073486]  # a tenth of the other levels'; the background's holds
PROPERTIES = [("star1", "7000"), ("star2", "20000"), ("star3", "29500"), ("background", "Underwater BG"),
              ("default_level_speed", "260")]

# ---- assets -------------------------------------------------------------------


def assets():
    std = {r["name"]: r for r in G.standard_assets()}  # this level has no grass
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
        G.asset_record("obsticle2_png", "obsticle2.png", "", 128, 256),
        G.asset_record("obsticle_png", "obsticle.png", "", 128, 256),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high

# ---- the course ---------------------------------------------------------------

PIPE_SIZE = (128, 512, 4, 4)  # the 32 by 128 pipe shown four times over

LONE_PIPE = ("img_266", (848, 688))  # of no class: a plain solid, never bound

SWING = [("ai", "sin_rotate"), ("sin_rotate_speed", "1.7"), ("sin_rotate_angle", "20"), ("sin_rotate_base", "0"),
         ("offset_by_player", "true")]
BOB = [("ai", "hover"), ("hover_pct", "0.1"), ("hover_speed", "10"), ("hover_type", "sin"), ("hover_offset", "5"),
       ("offset_by_player", "true")]

# Pipe gates: number, binder name, binder (x, y), tilt, upper pipe (x, y),
# lower pipe (x, y), the binder's properties. G1 to G12 are the first
# stretch's, H1 to H12 the second's.
GATES = [
    ("G1", "rect_71", (1632, 304), 15, (1632, -80), (1632, 704), ()),
    ("G2", "rect_1121", (1920, 400), 15, (1920, 16), (1920, 800), ()),
    ("G3", "rect_77", (2224, 336), -10, (2224, -48), (2224, 736), ()),
    ("G4", "rect_1128", (2528, 320), -5, (2528, -64), (2528, 720), ()),
    ("G5", "rect_1134", (2816, 256), 15, (2816, -128), (2816, 656), ()),
    ("G6", "rect_1131", (3120, 352), 15, (3120, -32), (3120, 752), ()),
    ("G7", "rect_1149", (4240, 304), -3, (4256, -96), (4256, 720), SWING),
    ("G8", "rect_1179", (4784, 304), -3, (4800, -64), (4800, 688), BOB),
    ("G9", "rect_1210", (6064, 208), 15, (6064, -176), (6064, 608), ()),
    ("G10", "rect_1216", (6416, 464), 15, (6416, 80), (6416, 864), ()),
    ("G11", "rect_1221", (6736, 240), -10, (6752, -144), (6752, 640), ()),
    ("G12", "rect_1230", (7024, 288), 4, (7040, -96), (7040, 688), ()),
    ("H1", "rect_1237", (7360, 368), -15, (7376, -32), (7376, 768), ()),
    ("H2", "rect_1243", (7760, 160), 30, (7776, -208), (7776, 544), ()),
    ("H3", "rect_1272", (10064, 288), -15, (10064, -96), (10064, 688), ()),
    ("H4", "rect_1278", (10336, 192), 15, (10336, -192), (10336, 592), ()),
    ("H5", "rect_1283", (10592, 384), 4, (10592, 0), (10592, 784), ()),
    ("H6", "rect_1292", (10848, 272), 15, (10848, -112), (10848, 672), ()),
    ("H7", "rect_1296", (11120, 432), 8, (11120, 48), (11120, 832), ()),
    ("H8", "rect_1305", (11824, 208), 20, (11824, -176), (11824, 608), ()),
    ("H9", "rect_1308", (12096, 320), 8, (12096, -64), (12096, 720), ()),
    ("H10", "rect_1311", (12448, 384), -20, (12448, 0), (12448, 784), ()),
    ("H11", "rect_1314", (12704, 176), 15, (12704, -208), (12704, 576), ()),
    ("H12", "rect_1317", (12976, 432), 8, (12976, 48), (12976, 832), ()),
]
# The order the layer makes them in (the first stretch's not quite by x).
GATE_ORDER = ["G1", "G3", "G2", "G4", "G6", "G5", "G7", "G8", "G9", "G10", "G11", "G12"] + [
    "H%d" % n for n in range(1, 13)]

# Seahorses in creation order: (x, y), hover_speed, hover_offset or None.
# The first one is the one the level names; the first stretch's follow by x,
# then the second stretch's in the order the level makes them.
SEAHORSES_FIRST = [
    ((1120, 336), "10", None), ((1504, 432), "10", "4"), ((1808, 160), "10", "4"), ((2304, 288), "10", "4"),
    ((2640, 496), "10", "4"), ((2816, 400), "10", "1"), ((3280, 368), "12", None), ((4416, 128), "10", "2"),
    ((4432, 528), "10", None), ((4656, 400), "10", "3"), ((4864, 528), "10", "2"), ((5152, 368), "10", "5"),
    ((5408, 576), "10", "1"), ((5936, 464), "10", "1"), ((6416, 288), "10", None), ((6688, 544), "10", "7"),
    ((7040, 288), "10", None),
]
SEAHORSES_SECOND = [
    ((7472, 64), "10", None), ((10688, 528), "10", None), ((11936, 448), "10", None), ((12272, 80), "10", "1"),
    ((8304, 608), "10", "23"), ((8368, 144), "10", None), ((10448, 400), "10", None), ((9952, 512), "10", None),
    ((11088, 80), "10", None), ((11408, 128), "10", None), ((11504, 560), "10", None), ((12288, 544), "10", None),
    ((12608, 304), "10", None), ((12832, 80), "10", None), ((12992, 480), "10", None), ((13264, 512), "10", None),
    ((13488, 304), "10", None),
]
FIRST_SEAHORSE = "enemy1"

BAR = ("img_1413", (8720, 312), (32, 592, 0.25, 2.3125))  # the 128 by 256 picture shown as a thin bar
BAR_AI = [("ai", "rotate"), ("rotate_speed", "20"), ("rotate_base", "60"), ("offset_by_player", "1")]

FLAG = (13848, 72)
POLE = ("img_961", 13912, 344)
POLE_TOP = ("img_959", 13912, 24)
TRIGGER_X = 14032
START = (128, 432)
# Cages in creation order: name, (x, y), properties.
CAGES = [("circle_118", (11568, 272), [("hero_id", "7")]), ("circle_113", (5824, 160), []),
         ("rescue", (8720, 112), [])]
SAVE_POINTS = [("save1", (3680, 288)), ("circle_19", (9456, 320))]

# ---- the pick-ups -----------------------------------------------------------------


def columns(xs, ys):
    """A block made column by column from the left, upper coin first."""
    return [(x, y) for x in xs for y in ys]


def double_row(x0, y0):
    """Ten coins: five 64 apart at y0 and five 48 lower, 32 to the right;
    each row made second, third, first, fourth, fifth from the left."""
    order = (1, 2, 0, 3, 4)
    return [(x0 + 64 * k, y0) for k in order] + [(x0 + 32 + 64 * k, y0 + 48) for k in order]


OPENING_ROW = double_row(520, 184)  # its first three upper coins come first, in the order 584, 648, 520
# The coins in creation order, as the level groups them.
COINS = (
    [(1640, 296)]
    + [(6072, 216), (6424, 472), (6728, 232), (7016, 296), (7352, 360), (7752, 168)]
    + columns((8072, 8120), (168, 216))
    + [(10072, 296), (10344, 184), (10600, 392), (10856, 264), (11128, 424)]
    + columns((9736, 9784), (264, 312))
    + columns((11368, 11416), (248, 296))
    + columns((13208, 13272, 13336, 13400), (136, 200))
    + OPENING_ROW[:3] + OPENING_ROW[3:]
    + double_row(1144, 200)
    + [(1592, 296)]
    + [(1944, 392), (1896, 392), (2248, 344), (2200, 344), (2552, 328), (2504, 328), (2824, 248), (2776, 248),
       (3144, 360), (3096, 360), (4824, 312), (4776, 312)]
    + double_row(5112, 216)
    + [(6024, 216), (6376, 472), (6776, 232), (7064, 296), (7400, 360), (7800, 168)]
    + columns((9832, 9880), (264, 312))
    + [(10296, 184), (10040, 312), (10552, 392), (10808, 264), (11080, 424)]
    + columns((11320,), (248, 296))
    + [(11848, 216), (11800, 216), (12120, 312), (12072, 312), (12488, 392), (12440, 392), (12728, 184),
       (12680, 184), (13000, 440), (12952, 440)]
    + columns((13464,), (136, 200))
)
CHESTS = [(8712, 552), (4232, 312)]  # under the bar's pivot; in the swinging gate
CHEST_SPRITE = "chest_no_cloud"

# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)
    gates = {g[0]: g for g in GATES}
    w, h, xs, ys = PIPE_SIZE

    def pipe(name, asset, cls, at, custom=()):
        return L.image(name, asset, cls, w, h, *at, xs, ys, solid_rect(), custom)

    def gate(n):
        _, name, at, tilt, upper, lower, custom = gates[n]
        scale = 1 if n == "G1" else 4
        return [L.rect(name, "binder", 32, 32, *at, WHITE, G.no_body(), custom, xs=scale, ys=scale, rot=tilt,
                       visible=False),
                pipe(None, "pipe_d_png", "NPC", upper, [("ai", "bind")]),
                pipe(None, "pipe_u_png", "NPC", lower, [("ai", "bind")])]

    def seahorse(name, at, speed, offset):
        phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        custom = [("sprite", "enemy_seahorse"), ("ai", "hover"), ("speed_x", "-50"), ("points", "200"),
                  ("sprite_color", "red"), ("offset_by_player", "true"), ("stomp", "above"), ("hover_speed", speed),
                  ("hover_type", "sin"), ("hover_pct", "0.3")]
        if offset is not None:
            custom.append(("hover_offset", offset))
        return L.ellipse(name, "NPC", 96, 96, *at, RED, phys, custom, xs=4, ys=4)

    triggers = [L.flag_trigger(TRIGGER_X)]
    first, *others = SEAHORSES_FIRST
    npcs = [pipe(LONE_PIPE[0], "pipe_u_png", "", LONE_PIPE[1]), seahorse(FIRST_SEAHORSE, *first)]
    npcs += [L.flag(*FLAG, xs=4, ys=4), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [o for n in GATE_ORDER for o in gate(n)]
    npcs += [seahorse(None, *s) for s in others + SEAHORSES_SECOND]
    name, at, (bw, bh, bxs, bys) = BAR
    npcs.append(L.image(name, "obsticle_png", "NPC", bw, bh, *at, bxs, bys, solid_rect(), BAR_AI))
    player = [L.start(*START)] + [L.cage(name, *at, custom) for name, at, custom in CAGES]
    save = [L.save_point(*at, name=name) for name, at in SAVE_POINTS]
    coins = [L.coin(None, x, y) for x, y in COINS]
    coins += [L.chest(None, x, y, CHEST_SPRITE) for x, y in CHESTS]
    bounds = L.bounds(ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    doc = G.document(NAME, assets(), {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save,
                                      "Coins": coins, "Boundries": bounds}, PROPERTIES, gravity=GRAVITY)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Passage length along the pipes and level clearance at the tilt, by gate.
PASSAGES = {"G7": (304, 297), "G8": (240, 233), "H1": (288, 245), "H2": (240, 144)}
PIPE_HALF = 256


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    binders = [g[2] for g in GATES]
    for n, _, (bx, by), tilt, (ux, uy), (lx, ly), _ in GATES:
        assert ux == lx and ux - bx in (0, 16), "%s: pipes off their binder's line" % n
        # Each pipe's binder is the one nearest to it in x, never another gate's.
        for px in (ux, lx):
            nearest = min(binders, key=lambda b: abs(b[0] - px))
            assert nearest == (bx, by), "%s: a pipe nearer another binder in x" % n
        passage = (ly - PIPE_HALF) - (uy + PIPE_HALF)
        want, clearance = PASSAGES.get(n, (272, None))
        assert passage == want, "%s: passage %d" % (n, passage)
        a = math.radians(tilt)
        level = passage * math.cos(a) - 128 * abs(math.sin(a))
        assert level > 140, "%s: level clearance %.0f" % (n, level)
        if clearance is not None:
            assert round(level) == clearance, "%s: level clearance %.0f" % (n, level)
    seahorses = SEAHORSES_FIRST + SEAHORSES_SECOND
    assert len(seahorses) == 34 and sum(o is not None for _, _, o in SEAHORSES_FIRST) == 12
    assert len(COINS) == len(set(COINS)) == 104, "coins: %d" % len(COINS)
    assert COINS.count((520, 184)) == 1 and COINS.index((520, 184)) == 34, "the first coin of the level"
    close = {(10040, 312), (10072, 296)}  # the one gate pair that is not level: 32 apart and 16 down
    for i, a in enumerate(COINS):
        for b in COINS[i + 1:]:
            assert math.dist(a, b) >= 48 or {a, b} == close, "coins %s and %s overlap" % (a, b)
        assert a[1] - 24 >= 0 and a[1] + 24 <= 624, "coin %s outside the water" % (a,)


if __name__ == "__main__":
    sys.exit(G.main(build()))
