#!/usr/bin/env python3
"""Writes levels/Level13.json, the thirteenth playable level (the dark cave).

Seven runs of four pipe gates, tilted the way each run steps (down and
clockwise, or up and anticlockwise), and a rising diagonal of fifteen
flapping chickens between the third and fourth run. The level is dark: an
empty top layer "darkness" and the property `darkness` "true" ask the game
for its shade with light about the hero. Runs, the diagonal and the coin
pairs in the gates are kept as their placement rules, the rest as tables
in the order the level makes its objects.
Run it from anywhere:  python3 tools/levels/make_level13.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, RED, WHITE, shape, body, no_body, solid_rect

NAME = "Level13"
LAYER_SET = G.LAYERS + [("darkness", 1, 1, False)]  # empty, above everything
LAYER_COUNTS = [1, 102, 4, 1, 87, 0, 0, 0, 0, 6, 0]
PROPERTIES = [("star1", "7000"), ("star2", "17000"), ("star3", "30000"), ("background", "Cave BG"),
              ("darkness", "true")]


def assets():
    std = {r["name"]: r for r in G.standard_assets()}  # no grass in the cave
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        G.asset_record("explosion_png", "explosion.png", "", 64, 64),
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high cave floor shown 96 high
CAVE_STRIPS = [("img_58", 480, 672), ("img_59", 1440, 672)]

# ---- the pipe runs ----------------------------------------------------------------

PIPE = (128, 512, 4, 4)  # the 32 by 128 pipe shown four times over
UPPER_ABOVE, LOWER_BELOW = 352, 368  # pipe centres from the binder
# Run kinds: x step, binder y step, binder rotation.
DESCENDING = (176, 80, 25)
ASCENDING = (160, -64, -25)
# Runs in creation order: kind, first binder (x, y), the four binders' numbers.
RUNS = [
    (DESCENDING, (1152, 208), (1091, 1148, 1175, 1178)),
    (DESCENDING, (2368, 224), (1187, 1190, 1193, 1196)),
    (DESCENDING, (3584, 240), (1216, 1219, 1222, 1225)),
    (ASCENDING, (7392, 480), (1232, 1239, 1246, 1249)),
    (DESCENDING, (8192, 272), (1260, 1263, 1266, 1269)),
    (ASCENDING, (9344, 416), (1276, 1279, 1282, 1285)),
    (DESCENDING, (10144, 208), (1288, 1291, 1294, 1297)),
]


def gates():
    """Every gate in creation order: binder number, (x, y), rotation, run index."""
    out = []
    for r, ((dx, dy, rot), (x0, y0), numbers) in enumerate(RUNS):
        out += [(n, (x0 + k * dx, y0 + k * dy), rot, r) for k, n in enumerate(numbers)]
    return out


# ---- the chicken diagonal ------------------------------------------------------------

DIAGONAL = [5680, 592, 96, -32]  # first x, first y, x step, y step
DIAGONAL_NAMES = ["circle_%d" % n for n in list(range(1332, 1338)) + list(range(1351, 1357)) + [1372, 1373, 1374]]

# ---- the fixed groups -----------------------------------------------------------------

FLAG = (11464, 72)
POLE = ("img_961", 11528, 328)
POLE_TOP = ("img_959", 11528, 24)
TRIGGER_X = 11648
START = (128, 512)
CAGES = [("rescue 1", 912, 224), ("circle_177", 8048, 256), ("rescue", 6464, 48)]  # not in x order
SAVE = (4832, 352)

# ---- the pick-ups -----------------------------------------------------------------

# A pair's first coin from its binder, gate by gate along each run (runs by index).
PAIR_OFFSETS = {
    0: [(-40, -8), (-24, -8), (-40, -24), (-24, -8)],
    1: [(-24, -8), (-8, -8), (-24, -24), (-8, -8)],
    2: [(-40, -8), (-24, -8), (-40, -24), (-24, -8)],
    3: [(-24, 24), (-40, 24), (-40, 24), (-24, 24)],
    4: [(-40, -8), (-24, -8), (-40, -24), (-24, -8)],
    5: [(-40, 24)] * 4,
    6: [(-40, -8), (-24, -8), (-40, -24), (-24, -8)],
}
PAIR_RUN_ORDER = [0, 1, 2, 4, 6, 3, 5]  # runs 1, 2, 3, 5, 7, 4, 6
PAIR_NAMES = [
    (892, 893), (912, 913), (916, 917), (918, 919),
    (930, 931), (932, 933), (934, 935), (936, 937),
    (939, 940), (941, 942), (943, 944), (945, 946),
    (950, 951), (952, 953), (954, 955), (956, 957),
    (963, 964), (965, 966), (967, 968), (969, 970),
    (973, 974), (978, 979), (983, 984), (986, 987),
    (991, 992), (993, 994), (995, 996), (997, 998),
]
# Coin squares: the four names, top-left coin.
SQUARES_FIRST = [((138, 865, 870, 871), (600, 168)), ((875, 876, 877, 878), (728, 168)),
                 ((886, 887, 888, 889), (2104, 152))]
SQUARES_LAST = [((1011, 1012, 1013, 1014), (3144, 312)), ((1015, 1016, 1017, 1018), (3272, 248)),
                ((1022, 1023, 1024, 1025), (8920, 424)), ((1026, 1027, 1028, 1029), (9048, 424))]
CHESTS = [("circle_80", 3432, 152), ("circle_1039", 5384, 456), ("circle_1055", 9224, 472)]


def pair_coins():
    """The gate pairs in creation order: ((x, y), (x, y)) each."""
    by_run = {}
    for n, (bx, by), rot, r in gates():
        by_run.setdefault(r, []).append((bx, by, rot))
    out = []
    for r in PAIR_RUN_ORDER:
        for (bx, by, rot), (a, b) in zip(by_run[r], PAIR_OFFSETS[r]):
            drop = 32 if rot > 0 else -32
            out.append(((bx + a, by + b), (bx + a + 64, by + b + drop)))
    return out


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)
    w, h, xs, ys = PIPE

    def pipe(name, asset, at):
        return L.image(name, asset, "NPC", w, h, *at, xs, ys, solid_rect(), [("ai", "bind")])

    def gate(n, at, rot):
        bx, by = at
        scale = 1 if n == 1091 else 4
        return [L.rect("rect_%d" % n, "binder", 32, 32, bx, by, WHITE, no_body(), xs=scale, ys=scale, rot=rot,
                       visible=False),
                pipe("img_%d" % (n + 1), "pipe_d_png", (bx, by - UPPER_ABOVE)),
                pipe("img_%d" % (n + 2), "pipe_u_png", (bx, by + LOWER_BELOW))]

    def chicken(name, at):
        phys = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        custom = [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", "-200"),
                  ("points", "200"), ("flap_speed", "150"), ("ag", "3")]
        return L.ellipse(name, "NPC", 96, 96, *at, RED, phys, custom, xs=4, ys=4)

    x0, y0, dx, dy = DIAGONAL
    triggers = [L.flag_trigger(TRIGGER_X)]
    npcs = [L.flag(*FLAG), L.pole(*POLE), L.pole_top(*POLE_TOP)]
    npcs += [o for n, at, rot, _ in gates() for o in gate(n, at, rot)]
    npcs += [chicken(name, (x0 + dx * k, y0 + dy * k)) for k, name in enumerate(DIAGONAL_NAMES)]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]

    def square(names, at):
        return [L.coin("img_%d" % n, x, y) for n, (x, y) in zip(names, G.block(*at, 2, 2))]

    coins = [c for names, at in SQUARES_FIRST for c in square(names, at)]
    for (na, nb), (a, b) in zip(PAIR_NAMES, pair_coins()):
        coins += [L.coin("img_%d" % na, *a), L.coin("img_%d" % nb, *b)]
    coins += [c for names, at in SQUARES_LAST for c in square(names, at)]
    coins += [L.chest(name, x, y, "chest") for name, x, y in CHESTS]
    bounds = L.bounds(strips=CAVE_STRIPS, ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Positions the level's own coin table gives, against the pair rule.
PAIRS_AS_LISTED = {892: (1112, 200), 937: (2952, 488), 957: (8760, 536), 974: (7432, 472), 998: (9848, 216)}


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    gs = gates()
    assert len(gs) == 28 and gs[-1][:2] == (1297, (10672, 448)) and gs[19][1] == (8720, 512)
    # Each pipe belongs to the binder at its own x; every other binder is at least 160 away in x.
    xs_ = [at[0] for _, at, _, _ in gs]
    assert min(b - a for a, b in zip(xs_, xs_[1:])) >= 160
    # The openings as placed: highest at gates 1 and 25, lowest at gate 20.
    tops = [at[1] - UPPER_ABOVE + 256 for _, at, _, _ in gs]
    assert min(tops) == 112 and [i + 1 for i, t in enumerate(tops) if t == 112] == [1, 25] and max(tops) == 416
    coins = {}
    for (na, nb), (a, b) in zip(PAIR_NAMES, pair_coins()):
        coins[na], coins[nb] = a, b
    for n, at in PAIRS_AS_LISTED.items():
        assert coins[n] == at, "pair coin img_%d at %s" % (n, coins[n])
    # Each pair stays within 24 of its binder's height and 56 of its x.
    for (a, b), (n, (bx, by), _, _) in zip(pair_coins(), [g for r in PAIR_RUN_ORDER for g in gs if g[3] == r]):
        for cx, cy in (a, b):
            assert abs(cy - by) <= 24 and abs(cx - bx) <= 56, "pair of rect_%d" % n
    objs = [o for l in doc["layers"] if l["name"] == "Coins" for o in l["objects"]]
    assert sum(20 if o["custom"] else 1 for o in objs) == 144
    for o in objs:
        assert (o["x"] - o["width"] / 2) % 16 == 0 and (o["y"] - o["height"] / 2) % 16 == 0, o["name"]
    centres = [(o["x"], o["y"]) for o in objs]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            assert math.dist(a, b) >= 64, "pick-ups %s and %s overlap" % (a, b)
    # No coin on the stretch of the diagonal.
    x0, _, dx, _ = DIAGONAL
    assert not [c for c in centres if x0 <= c[0] <= x0 + 14 * dx]


if __name__ == "__main__":
    sys.exit(G.main(build()))
