#!/usr/bin/env python3
"""Writes "levels/Level1 (Copy).json", a copy of the early proof-of-concept
course kept beside the levels: 22 pipe gates (five hover on the clock, thirteen
lean with their binders), four fireball bars turning with the camera, ten
stompable dark enemies, three cages, two save points, one star power-up and
145 coins, two speed triggers and the flag at x 22024. Its triggers are of the
hazard category, as the early levels had them, and its sheet table assigns the
coin sheet twice (kept as the list of assignments; the last stands).
Run it from anywhere:  python3 tools/levels/make_level1_copy.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, RED, WHITE, body, no_body, shape, solid_rect

NAME = "Level1 (Copy)"
LAYER_COUNTS = [3, 103, 4, 2, 145, 1, 0, 0, 0, 6]
PROPERTIES = [("star1", "500"), ("star2", "800"), ("star3", "1500"), ("background", "Underwater BG")]

# ---- the asset table -------------------------------------------------------------

# Two turns of the coin on one sheet: frames 1-6 and 7-12.
COIN_SHEET = [(228, 2, 40, 41), (150, 2, 34, 42), (86, 2, 26, 43), (278, 2, 6, 41), (58, 2, 26, 43),
              (150, 2, 34, 42), (186, 2, 40, 41), (114, 2, 34, 42), (30, 2, 26, 43), (270, 2, 6, 41),
              (2, 2, 26, 43), (114, 2, 34, 42)]
LEVEL_SPRITES = [(68, 2, 64, 194), (2, 2, 64, 198)]
TREES = [(744, 2, 522, 409), (1354, 2, 91, 403), (1530, 366, 36, 58), (518, 2, 103, 417), (1626, 2, 110, 357),
         (1268, 2, 84, 409), (2, 2, 142, 443), (670, 2, 72, 412), (146, 2, 47, 439), (322, 2, 194, 419),
         (1530, 2, 94, 362), (623, 2, 45, 413), (1447, 2, 81, 391), (1738, 2, 70, 357), (195, 2, 125, 421)]
# The sheet key the editor assigned again: both assignments stay, in order.
SHEETS = [("coin_xml", COIN_SHEET, 286, 47), ("level-sprites_xml", LEVEL_SPRITES, 256, 256),
          ("coin_xml", COIN_SHEET, 286, 47), ("trees_xml", TREES, 1810, 447)]
# Our choice of file for the twelve-frame packing: the shared coin sheet is
# packed with one turn, and a packing names its own picture.
COIN_FILE = "coin_sheet12.png"


def assets():
    std = {r["name"]: r for r in G.standard_assets()}
    coin = dict(std["coin1.png"])
    coin["file"] = COIN_FILE
    coin["sequenceData"] = [{"name": "normal", "start": 1, "count": 6, "time": 500},
                            {"name": "unlocked", "start": 7, "count": 6, "time": 500}]
    table = {"spriteSheetData": [[key, G.sprite_sheet(rects, w, h)] for key, rects, w, h in SHEETS]}
    for r in [std["star_png"], coin] + [std[k] for k in ("ground_green_png", "pipe_d_png", "pipe_u_png",
                                                          "pole_png", "pole_top_png")]:
        table[r["name"]] = r
    return table


# ---- the pipe gates -----------------------------------------------------------------

PIPE = (128, 512, 4, 4)
# In creation order: gate number, binder name (None: ours), binder (x, y), rotation,
# hover_offsets (none: standing), top pipe name, (x, y), bottom pipe name, (x, y).
GATES = [
    (1, "rect_258", (976, 272), 0, (), "img_19", (976, -64), "img_266", (976, 640)),
    (2, None, (1232, 256), 0, (), None, (1232, -80), None, (1232, 624)),
    (3, None, (1488, 320), 0, (), None, (1488, -16), None, (1488, 688)),
    (4, None, (11984, 336), 2, ("5",), None, (11984, -32), None, (11984, 704)),
    (5, "rect_411", (11632, 352), -3, ("5", "0"), None, (11648, -16), None, (11648, 720)),
    (6, None, (1872, 240), 20, (), None, (1872, -96), None, (1872, 608)),
    (7, None, (2640, 240), -30, (), None, (2640, -96), None, (2640, 608)),
    (8, None, (3024, 224), 10, (), None, (3024, -112), None, (3024, 592)),
    (9, None, (7456, 256), -15, (), None, (7456, -80), None, (7456, 624)),
    (10, None, (7840, 240), -35, (), None, (7840, -96), None, (7840, 608)),
    (11, None, (8256, 304), 10, (), None, (8256, -32), None, (8256, 672)),
    (12, None, (12320, 352), -1, ("10",), "img_778", (12320, -16), "img_779", (12320, 720)),
    (13, None, (12640, 352), -3, ("15",), "img_784", (12656, -16), "img_785", (12656, 720)),
    (14, None, (13024, 352), 4, ("20",), "img_789", (13040, -16), "img_790", (13040, 720)),
    (15, None, (14208, 400), -10, (), "img_819", (14208, 80), "img_820", (14208, 736)),
    (16, None, (15376, 288), -20, (), None, (15392, -80), None, (15392, 640)),
    (17, None, (16272, 304), 0, (), "img_833", (16288, -16), "img_834", (16288, 624)),
    (18, None, (18640, 272), 0, (), None, (18656, -96), None, (18656, 656)),
    (19, None, (19040, 272), 0, (), None, (19056, -96), None, (19056, 656)),
    (20, None, (19376, 272), 0, (), None, (19392, -96), None, (19392, 656)),
    (21, None, (19712, 288), 0, (), None, (19728, -80), None, (19728, 672)),
    (22, None, (20080, 256), 0, (), None, (20096, -112), None, (20096, 640)),
]

# ---- fireball bars and enemies ------------------------------------------------------

GREY_STROKE = (0.8784313725490196, 0.8784313725490196, 0.8784313725490196, 1)
SMALL = 0.666666666666667
# Bars: binder name, (x, y), category, properties in the order assigned; the
# fireballs' places in creation order (64 apart in the binder's column).
BARS = {
    1: ("circle_1025", (9192, 328), CAT_HAZARD,
        [("sprite", "fireball"), ("ai", "rotate"), ("rotate_speed", "-50"), ("rotate_base", "90"),
         ("offset_by_player", "true")], [392, 456, 520, 584]),
    2: ("circle_1034", (9928, 328), CAT_PICKUP,
        [("sprite", "fireball"), ("ai", "rotate"), ("rotate_speed", "50"), ("rotate_base", "270"),
         ("offset_by_player", "true")], [392, 456, 520, 584]),
    3: ("circle_1036", (10696, 392), CAT_PICKUP,
        [("sprite", "fireball"), ("rotate_speed", "50"), ("rotate_base", "0"), ("offset_by_player", "true"),
         ("ai", "rotate")], [456, 520, 584, 648, 136, 200, 264, 328]),
    4: ("circle_1039", (14792, 312), CAT_HAZARD,
        [("sprite", "fireball"), ("rotate_speed", "-50"), ("rotate_base", "90"), ("ai", "rotate"),
         ("offset_by_player", "true")], [376, 440, 504, 568]),
}
FIREBALL_FIRST, FIREBALL_LAST = 613, 875  # names rise in creation order; those between are ours

# Enemies in creation order: name, (x, y), small, kind, speed_x.
ENEMIES = [
    ("enemy1", (4176, 288), False, "flap", "-200"),
    ("circle_881", (16080, 304), False, "hover", "-30"),
    ("circle_884", (15824, 304), False, "hover", "-30"),
    ("circle_981", (4496, 496), True, "flap", "-50"),
    ("circle_982", (4640, 464), True, "flap", "-50"),
    ("circle_983", (4784, 432), True, "flap", "-50"),
    ("circle_984", (4928, 400), True, "flap", "-50"),
    ("circle_999", (5536, 368), True, "flap", "-75"),
    ("circle_1000", (6064, 496), True, "flap", "-90"),
    ("circle_1001", (5808, 448), True, "flap", "-150"),
]

# ---- the fixed groups ---------------------------------------------------------------

SPEED_TRIGGERS = [("rect_1", 256, 768, (17120, 352), "1400", "2000"), ("rect_12", 496, 768, (20728, 336), "300", "1000")]
TRIGGER_X = 22208
FLAG = (22024, 72)
POLE = ("img_961", 22088, 328)
POLE_TOP = ("img_959", 22086, 16)
START = (160, 480)
CAGES = [("rescue 1", 2160, 272, "2"), ("circle_85", 5216, 224, "3"), ("circle_122", 10272, 544, "3")]
SAVES = [("circle_342", 6560, 272), ("circle_10", 11264, 368)]
POWERUP = ("img_813", 13872, 320, "9")

# ---- the coins ------------------------------------------------------------------------


def grid(x0, y0, xs, ys):
    """Centres by (column, row): xs and ys are the offsets of the columns and rows."""
    return {(c, r): (x0 + dx, y0 + dy) for c, dx in enumerate(xs) for r, dy in enumerate(ys)}


def steps(n, step):
    return [step * k for k in range(n)]


def block_order(g, cols):
    """A 2 x 2 batch of the first half: top right, bottom left, bottom right, top left."""
    a, b = cols
    return [g[(b, 0)], g[(a, 1)], g[(b, 1)], g[(a, 0)]]


def batch_order(g, cols, rows=(0, 1)):
    """A 2 x 2 batch of the second half: column by column, the upper coin first."""
    return [g[(c, r)] for c in cols for r in rows]


def coin_places():
    """Every coin in creation order, as (x, y)."""
    f5 = grid(3288, 216, steps(6, 80), steps(2, 80))
    f6 = [(4936 + 80 * k, 264) for k in range(3)]
    f7 = grid(6776, 264, steps(2, 80), steps(2, 64))
    f8 = grid(6920, 264, steps(5, 80), steps(2, 64))
    f12 = grid(9080, 488, steps(4, 80), steps(2, 64))
    f13 = grid(9560, 296, steps(2, 80), steps(2, 64))
    f14 = grid(9800, 88, steps(4, 80), steps(2, 64))
    column = lambda g, c: [g[(c, 0)], g[(c, 1)]]
    first = [(984, 264), (1224, 264), (1496, 328), (1880, 248)]
    first += column(f5, 2) + column(f5, 3) + column(f5, 4)
    first += [f6[0], f6[1], f8[(1, 0)], f6[2], f8[(2, 0)], f8[(3, 0)]]
    first += [f8[(c, 1)] for c in range(5)] + [f8[(0, 0)], f8[(4, 0)]]
    first += block_order(f12, (0, 1)) + block_order(f7, (0, 1)) + block_order(f12, (2, 3))
    first += block_order(f14, (0, 1)) + block_order(f14, (2, 3)) + block_order(f13, (0, 1))

    f15 = grid(13304, 472, steps(4, 64), steps(2, 64))
    f16 = grid(13480, 296, steps(4, 64), steps(2, 64))
    f17 = grid(13688, 120, [0, 64, 144, 208], steps(2, 64))
    f18 = grid(15000, 136, steps(2, 64), steps(8, 64))
    second = batch_order(f15, (0, 1)) + batch_order(f17, (0, 1)) + batch_order(f15, (2, 3)) + batch_order(f17, (2, 3))
    second += batch_order(f16, (0, 1)) + batch_order(f16, (2, 3))
    for k in range(4):
        second += batch_order(f18, (0, 1), (2 * k, 2 * k + 1))
    second += [(16536 + 64 * k, 104) for k in range(6)] + [(16808 + 64 * k, 184) for k in range(6)]
    trail = [17400 + 144 * k for k in range(16)]
    trail += [trail[-1] + 160 + 144 * k for k in range(4)]
    second += [(x, 296) for x in trail] + [(20280, 360)]
    for x0 in (20360, 20616):
        second += [(x0 + 64 * c, y) for y in (424, 488) for c in range(4)]

    last = [(7464, 264), (7848, 248), (8248, 312)] + column(f5, 5) + column(f5, 0) + column(f5, 1)
    return first + second + last


# Names: the given ones by creation position (from 1); between them the
# numbers count on from the one before. The first half's names are ours but
# for img_138, img_833 and img_834.
COIN_NAMES = {1: 138, 48: 657, 106: 778, 107: 779, 109: 784, 110: 785, 114: 789, 115: 790, 128: 813, 132: 819,
              133: 820, 136: 823, 137: 832, 138: 833, 139: 834}
# Names the coins share with objects of other layers.
SHARED = ("img_778", "img_779", "img_784", "img_785", "img_789", "img_790", "img_813", "img_819", "img_820",
          "img_833", "img_834")


def coin_names(n):
    out, k = [], None
    for pos in range(1, n + 1):
        k = COIN_NAMES.get(pos, k + 1 if k is not None else None)
        out.append("img_%d" % k)
    return out


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME, repeats=SHARED)
    w, h, xs, ys = PIPE

    def hazard_trigger(name, tw, th, at, custom, alpha):
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO)])
        return L.rect(name, "Trigger", tw, th, *at, WHITE, phys, custom, stroke_width=3, alpha=alpha, visible=False)

    def gate(n, bname, at, rot, offsets, up, up_at, low, low_at):
        custom = []
        if offsets:
            custom = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin")]
            custom += [("hover_offset", o) for o in offsets]
        scale = 1 if n == 1 else 4
        return [L.rect(bname, "binder", 32, 32, *at, WHITE, no_body(), custom, xs=scale, ys=scale, rot=rot,
                       visible=False),
                L.image(up, "pipe_d_png", "NPC", w, h, *up_at, xs, ys, solid_rect(), [("ai", "bind")]),
                L.image(low, "pipe_u_png", "NPC", w, h, *low_at, xs, ys, solid_rect(), [("ai", "bind")])]

    def round_body(radius, body_type, category):
        return body(True, body_type, sensor=True, shapes=[shape("Round", 0.4, 0.6, category, CAT_HERO, radius=radius)])

    fireball_numbers = iter(list(range(FIREBALL_FIRST, FIREBALL_FIRST + 19)) + [FIREBALL_LAST])

    def fireballs(bar):
        _, (x, _), cat, _, ys_ = BARS[bar]
        return [L.ellipse("circle_%d" % next(fireball_numbers), "NPC", 48, 48, x, y, RED,
                          round_body(24, "kinematic", cat), [("sprite", "fireball"), ("ai", "bind")], xs=4, ys=4)
                for y in ys_]

    def bar_binder(bar):
        name, at, cat, custom, _ = BARS[bar]
        return L.ellipse(name, "binder", 48, 48, *at, RED, round_body(24, "kinematic", cat), custom,
                         stroke=GREY_STROKE, stroke_width=3, xs=SMALL, ys=SMALL)

    def enemy(name, at, small, kind, speed_x):
        if kind == "flap":
            custom = [("sprite", "enemy_dark"), ("stomp", "above"), ("ai", "flap"), ("speed_x", speed_x),
                      ("points", "50"), ("flap_speed", "150"), ("ag", "3")]
        else:
            custom = [("sprite", "enemy_dark"), ("stomp", "above"), ("ai", "hover"), ("hover_pct", "0.05"),
                      ("hover_speed", "40"), ("speed_x", speed_x), ("points", "50")]
        scale = SMALL if small else 4
        return L.ellipse(name, "NPC", 96, 96, *at, RED,
                         round_body(48, "dynamic" if kind == "flap" else "kinematic", CAT_PICKUP), custom,
                         xs=scale, ys=scale)

    triggers = [hazard_trigger(n, tw, th, at, [("level_speed", v), ("level_speed_time", t)], 1)
                for n, tw, th, at, v, t in SPEED_TRIGGERS]
    triggers.append(hazard_trigger("Flag Trigger", 224, 640, (TRIGGER_X, 320), [("level_win", "1")], 0))

    gates = {g[0]: gate(*g) for g in GATES}
    enemies = {e[0]: enemy(*e) for e in ENEMIES}
    npcs = gates[1] + [enemies["enemy1"]]
    npcs += [o for n in range(2, 12) for o in gates[n]]
    npcs += fireballs(1) + fireballs(2) + fireballs(3)
    npcs += [o for n in range(12, 18) for o in gates[n]]
    npcs += fireballs(4) + [enemies["circle_881"], enemies["circle_884"]]
    npcs += [o for n in range(18, 23) for o in gates[n]]
    name, px, py = POLE_TOP
    npcs += [L.flag(*FLAG, xs=4, ys=4), L.pole(*POLE),
             L.image(name, "pole_top_png", "", 32, 32, px, py, SMALL, SMALL, no_body())]
    npcs += [enemies[e[0]] for e in ENEMIES[3:]]
    npcs += [bar_binder(b) for b in (1, 2, 3, 4)]

    player = [L.start(*START)] + [L.cage(n, x, y, [("hero_id", i)]) for n, x, y, i in CAGES]
    save = [L.save_point(x, y, n) for n, x, y in SAVES]
    places = coin_places()
    coins = [L.coin(n, x, y) for n, (x, y) in zip(coin_names(len(places)), places)]
    name, x, y, d = POWERUP
    star = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO, radius=32)])
    powerups = [L.image(name, "star_png", "powerup", 64, 64, x, y, 2.46153846153846, 2.66666666666667, star,
                        [("grow_duration", d)])]
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Powerups": powerups, "Boundries": L.bounds()}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=SHARED)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    place = {o["name"]: n for n, o in enumerate(npcs, 1)}
    assert place["enemy1"] == 4 and place["Flag"] == 90 and place["circle_1025"] == 100 and place["circle_613"] == 35
    assert place["circle_875"] == 72 and place["circle_881"] == 73
    # Each gate's gap, and each pipe's binder nearest to it.
    gaps = sorted(g[8][1] - g[6][1] - 512 for g in GATES)
    assert gaps.count(192) == 9 and gaps.count(224) == 5 and gaps.count(240) == 5 and gaps[0] == 128, gaps
    binders = [o for o in npcs if o["class"] == "binder"]
    assert len(binders) == 26
    for o in npcs:
        if ["ai", "bind"] not in o["custom"]:
            continue
        d = sorted((math.dist((b["x"], b["y"]), (o["x"], o["y"])), b["name"]) for b in binders)
        assert d[0][0] < d[1][0], o["name"]
    # The coins: 145, 56 left of x 12000, none on another's place, none closer than 64.
    coins = layers["Coins"]
    at = [(o["x"], o["y"]) for o in coins]
    assert len(at) == len(set(at)) == 145 and sum(1 for x, _ in at if x < 12000) == 56
    for i, a in enumerate(at):
        for b in at[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s" % (a, b)
    names = [o["name"] for o in coins]
    assert len(set(names)) == 145
    given = {"img_778": (18264, 296), "img_779": (18408, 296), "img_784": (18696, 296), "img_785": (18840, 296),
             "img_789": (19416, 296), "img_790": (19560, 296), "img_813": (20552, 488), "img_819": (20808, 424),
             "img_820": (20616, 488), "img_833": (7848, 248), "img_834": (8248, 312), "img_138": (984, 264)}
    for n, p in given.items():
        assert at[names.index(n)] == p, n
    second = names[47:136]
    assert second[0] == "img_657" and second[-1] == "img_823"
    assert [int(n[4:]) for n in second] == sorted(int(n[4:]) for n in second)
    assert at[-1] == (3368, 296) and max(x for x, _ in at) == 20808


if __name__ == "__main__":
    sys.exit(G.main(build()))
