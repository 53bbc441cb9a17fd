#!/usr/bin/env python3
"""Writes levels/Level30.json, the chicken boss's level.

A course of ice towers, leaning, standing and hanging, with two pairs of
pong courts whose paddles return bouncing balls, a gate of towers that
stops the balls too, and a run of hovering towers; coins, chests and three
coin rings along it. Then a save point, the boss trigger, the chicken in its
flying machine waiting above the screen, and the flag group held back in
its own layer until the fight is won.
Run it from anywhere:  python3 tools/levels/make_level30.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import body, shape, no_body, WHITE, RED, YELLOW, CAT_HAZARD, CAT_HERO, CAT_PICKUP, CAT_SENSOR

NAME = "Level30"
LAYER_SET = G.LAYERS[:3] + [("Flag", 1, 1, False), ("Boss", 0, 0, False)] + G.LAYERS[3:]
LAYER_COUNTS = [1, 44, 4, 5, 1, 2, 94, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "8000"), ("star2", "28000"), ("star3", "36000"), ("background", "Sky BG")]
REPEATS = ("img_959", "img_961")  # the pole and its top share their names with two coins

TOWER_Y_SCALE = 1.30612244897959  # the 392-high tower shown 512 high
MASK_BALL = CAT_HERO | CAT_HAZARD | CAT_SENSOR  # balls meet the hero, hazards and the bounds
MASK_STOPS_BALLS = CAT_HERO | CAT_HAZARD


def assets():
    return G.asset_table(G.standard_assets() + [
        G.asset_record("Icy_tower_png", "Icy-tower.png", "", 64, 392),
        G.asset_record("paddle_png", "paddle.png", "", 32, 128),
        G.asset_record("ball_png", "ball.png", "", 32, 32),
    ])


# ---- the course (layer NPCs, in creation order) --------------------------------------

# (kind, name, x, y, rotation or None)
COURSE = [
    ("tower", "img_1085", 632, 576, 20),
    ("divider", "rect_80", 2610, 336, True),
    ("paddle", "img_1110", 2240, 208),
    ("paddle", "img_1112", 3008, 448),
    ("ball", "img_90", 2512, 256),
    ("tower", "img_1133", 952, 80, 160),
    ("tower", "img_1136", 1544, 512, 330),
    ("tower", "img_1138", 1656, -32, 150),
    ("divider", "rect_1145", 3378, 320, True),
    ("paddle", "img_1147", 3776, 432),
    ("ball", "img_1148", 3280, 240),
    ("ball", "img_1151", 2736, 368),
    ("ball", "img_1152", 3248, 512),
    ("ball", "img_1153", 3472, 464),
    ("gate", "img_1156", 4232, 416, 0),
    ("gate", "img_1158", 4696, 160, 180),
    ("gate", "img_1160", 5144, 432, 0),
    ("ball", "img_1163", 3584, 528),
    ("tower", "img_1168", 6152, 720, 21),
    ("tower", "img_1170", 5640, 16, 110),
    ("tower", "img_1171", 5672, 544, 20),
    ("tower", "img_1176", 6312, 32, 185),
    ("paddle", "img_1180", 7200, 448),
    ("divider", "rect_1181", 7570, 320, False),
    ("paddle", "img_1182", 7968, 432),
    ("ball", "img_1183", 7776, 416),
    ("ball", "img_1184", 7440, 512),
    ("ball", "img_1185", 7664, 464),
    ("ball", "img_1186", 7776, 528),
    ("divider", "rect_1193", 8338, 304, False),
    ("paddle", "img_1194", 8736, 288),
    ("ball", "img_1195", 8128, 80),
    ("ball", "img_1196", 8384, 144),
    ("ball", "img_1198", 8624, 224),
    ("wide", "img_1205", 9280, 480, 21),
    ("wide", "img_1212", 9824, 144, 140),
    ("hover", "img_1230", 10848, 608, 0),
    ("hover", "img_1238", 11216, 0, 180),
    ("hover", "img_1278", 11552, 592, 0),
    ("hover", "img_1279", 11920, -16, 180),
    ("hover", "img_1285", 12320, 608, 0),
    ("hover", "img_1286", 12688, 0, 180),
    ("hover", "img_1287", 13024, 592, 0),
    ("hover", "img_1288", 13504, 16, 180),
]

HOVER = [("ai", "hover"), ("hover_speed", "8"), ("hover_pct", "0.3"), ("hover_type", "linear"),
         ("offset_by_player", "1")]

# ---- the coins (layer Coins) ------------------------------------------------------------


def names(*runs):
    """Editor names from runs: a number, or (first, last) for a range."""
    out = []
    for r in runs:
        out += ["img_%d" % n for n in (range(r[0], r[1] + 1) if isinstance(r, tuple) else [r])]
    return out


COIN_GROUPS = {
    1: ([(824, 280), (840, 344), (904, 312), (888, 248), (856, 408), (872, 472), (936, 440), (920, 376)],
        names(138, (865, 867), (870, 873))),
    2: ([(1208, 280), (1272, 280), (1192, 344), (1256, 344)], names((891, 894))),
    3: ([(1560, 184), (1512, 232), (1608, 232), (1560, 280), (1656, 280), (1608, 328), (1704, 328), (1656, 376)],
        names((898, 901), (905, 908))),
    4: ([(2552, 360), (2616, 360), (2680, 360), (2584, 408), (2648, 408), (2584, 312), (2648, 312)],
        names((911, 915), 917, 918)),
    5: ([(4216, 72), (4280, 72), (4248, 120), (4248, 24)], names(927, 928, 930, 932)),
    6: ([(4664, 520), (4728, 520), (4696, 568), (4696, 472)], names((942, 945))),
    7: ([(5128, 88), (5192, 88), (5160, 136), (5160, 40)], names((947, 950))),
    8: ([(5768, 216), (5832, 216), (5800, 264), (5800, 168)], names((952, 955))),
    9: ([(6232, 376), (6296, 376), (6264, 424), (6264, 328)], names((959, 962))),
    10: ([(7016, 136), (7080, 136), (7080, 200), (7016, 200)], names(966, (968, 970))),
    11: ([(9032, 88), (9096, 88), (9096, 152), (9032, 152), (9160, 88), (9224, 88), (9224, 152), (9160, 152)],
         names((984, 991))),
    12: ([(9704, 472), (9768, 472), (9768, 536), (9704, 536), (9832, 472), (9896, 472), (9896, 536), (9832, 536)],
         names((993, 1000))),
    13: ([(10488, 296), (10552, 296), (10552, 360), (10488, 360), (10616, 296), (10680, 296), (10680, 360),
          (10616, 360)], names((1020, 1027))),
    14: ([(11016, 296), (11080, 296), (11080, 360), (11016, 360)], names((1011, 1014))),
    15: ([(13416, 472), (13480, 472), (13480, 536), (13416, 536), (13544, 472), (13608, 472), (13608, 536),
          (13544, 536)], names((973, 976), (978, 981))),
}
GROUP_ORDER = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 11, 12, 14, 13]
# Chests and coin generators, in creation order: kind, name, x, y.
EXTRAS = [("chest", "circle_143", 1368, 152), ("ring", "rect_145", 7520, 272), ("chest", "circle_1045", 5400, 344),
          ("chest", "circle_1047", 10328, 152), ("chest", "circle_1051", 12136, 296),
          ("ring", "rect_1052", 8272, 320), ("ring", "rect_1054", 8816, 320)]

# ---- the finish, the boss and the save points -------------------------------------------

FLAG_X = 19536


def build():
    L = G.Level(NAME, repeats=REPEATS)

    def static_rect(category, mask):
        return G.solid(shape("Rectangle", 0, 0, category, mask))

    def trigger(name, w, h, x, y, category, custom):
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, category, CAT_HERO)])
        return L.rect(name, "Trigger", w, h, x, y, WHITE, phys, custom, stroke_width=3, alpha=0, visible=False)

    def course_object(kind, name, x, y, extra=None):
        if kind in ("tower", "gate", "wide"):
            w, xs = (128, 2) if kind == "wide" else (80, 1.25)
            mask = MASK_STOPS_BALLS if kind == "gate" else CAT_HERO
            return L.image(name, "Icy_tower_png", "", w, 512, x, y, xs, TOWER_Y_SCALE, static_rect(CAT_HAZARD, mask),
                           rot=extra)
        if kind == "hover":
            return L.image(name, "Icy_tower_png", "NPC", 64, 512, x, y, 1, TOWER_Y_SCALE,
                           static_rect(CAT_HAZARD, CAT_HERO), HOVER, rot=extra)
        if kind == "paddle":
            return L.image(name, "paddle_png", "NPC", 32, 128, x, y, 1, 1, static_rect(CAT_HAZARD, MASK_STOPS_BALLS),
                           [("ai", "pong"), ("pong_speed", "12")])
        if kind == "ball":
            phys = body(True, "dynamic", shapes=[shape("Round", 1, 0, CAT_HAZARD, MASK_BALL, radius=16)])
            phys["gravityScale"] = 0
            return L.image(name, "ball_png", "ball", 32, 32, x, y, 1, 1, phys,
                           [("initial_dx", "-170"), ("initial_dy", "-200")])
        assert kind == "divider", kind
        scaled = extra
        return L.rect(name, "", 4, 640, x, y, WHITE, no_body(), xs=1.25 if scaled else 1,
                      ys=TOWER_Y_SCALE if scaled else 1)

    triggers = [trigger("boss", 976, 784, 14840, 296, CAT_SENSOR,
                        [("boss_battle", "2"), ("level_speed", "1000"), ("level_speed_time", "400")])]
    npcs = [course_object(*c) for c in COURSE]
    player = [L.start(64, 480), L.cage("rescue 1", 1984, 304), L.cage("circle_187", 5632, 224),
              L.cage("circle_189", 11712, 320)]
    flag_phys = body(False, shapes=[shape("Round", 0, 0, 0, 0, radius=56)])
    flag = [L.ellipse("Flag", "NPC", 112, 112, FLAG_X, 68, G.FLAG_BLUE, flag_phys,
                      [("sprite", "flag"), ("always_active", "1")]),
            L.pole("img_961", FLAG_X + 64, 324), L.pole_top("img_959", FLAG_X + 64, 20),
            trigger("Flag Trigger", 224, 640, FLAG_X + 184, 316, CAT_HAZARD, [("level_win", "1")]),
            trigger("rect_7", 608, 752, 17904, 296, CAT_HAZARD, [("level_speed", "300"), ("level_speed_time", "200")])]
    boss_phys = body(True, shapes=[shape("Round", 0.4, 0.6, CAT_HAZARD, CAT_HERO, radius=80)])
    boss = [L.ellipse("boss2", "NPC", 160, 160, 736, -176, RED, boss_phys,
                      [("sprite", "enemy_chicken"), ("stomp", "above"), ("always_active", "1"), ("anim", "boss_idle")])]
    save = [L.save_point(6688, 336), L.save_point(13904, 304, "circle_18")]
    save[1]["custom"].append(["boss_save_point", "1"])
    coins = []
    for g in GROUP_ORDER:
        places, coin_names = COIN_GROUPS[g]
        assert len(places) == len(coin_names), g
        coins += [L.coin(n, x, y) for n, (x, y) in zip(coin_names, places)]
    for kind, name, x, y in EXTRAS:
        coins.append(L.chest(name, x, y, "chest") if kind == "chest" else
                     L.coin_generator(name, x, y, "12", "200", "4"))
    # The bounds stop the balls as well as the hero (mask 3).
    bounds = []
    for name, cls, x, y, friction, sleeping in G.BOUNDS:
        phys = body(True, sleeping=sleeping, shapes=[shape("Rectangle", 0, friction, CAT_SENSOR, MASK_STOPS_BALLS)])
        bounds.append(L.rect(name, cls, 960, 80, x, y, WHITE, phys, visible=False))
    for name, x, y in G.GROUND_STRIPS:
        bounds.append(L.image(name, "ground_green_png", "", 960, 96, x, y, 1, G.GROUND_Y_SCALE, no_body()))
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Flag": flag, "Boss": boss, "Save": save,
               "Coins": coins, "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, unique=("Flag", "Flag Trigger", "Hero", "ceiling", "boss2"), repeats=REPEATS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    kinds = [c[0] for c in COURSE]
    assert [kinds.count(k) for k in ("tower", "gate", "wide", "hover", "paddle", "ball", "divider")] == \
        [8, 3, 2, 8, 6, 13, 4]
    coins = [o for o in layers["Coins"] if o["objType"] == "ObjectImage"]
    assert len(coins) == 87
    ys = [o["y"] for o in coins]
    xs = [o["x"] for o in coins]
    assert (min(xs), max(xs), min(ys), max(ys)) == (824, 13608, 24, 568)
    assert sum(o["class"] == "CoinGenerator" for o in layers["Coins"]) == 3
    # Nothing of the course or its coins reaches the boss save point's left edge.
    assert all(o["x"] < 13776 for o in layers["Coins"] + layers["NPCs"])


if __name__ == "__main__":
    sys.exit(G.main(build()))
