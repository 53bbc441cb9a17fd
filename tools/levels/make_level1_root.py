#!/usr/bin/env python3
"""Writes root/Level1.json, the first export of "Level1": the
proof-of-concept course with its forest scenery inside the layout (no
background), a module at the top of the game's data that --root Level1
plays; load_layout("Level1") finds the level of levels/.

Ten scenery layers (the forest of "Forest BG", object for object, in this
export's creation order), then the course: 22 pipe gates, four fire bars, ten
enemies, three cages, two save points, 145 coins, a supersize power-up, two
speed triggers and the finish, with the player start near the end of the
course (x 20416), and an in-level score text.
Run it from anywhere:  python3 tools/levels/make_level1_root.py  (--check compares)
"""

import os
import sys

import levelgen as G
import make_backgrounds as B
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, CLEAR, RED, WHITE, body, no_body, shape

NAME = "Level1"
PROPERTIES = [("star1", "500"), ("star2", "800"), ("star3", "1500")]

LAYERS = [
    ("Sky", 0, 0, False),
    ("paralax_trees6", 0.4, 0.88, True),
    ("paralax_trees5", 0.5, 0.88, True),
    ("paralax_trees4", 0.6, 0.88, True),
    ("paralax_trees3", 0.65, 0.88, True),
    ("paralax_trees2", 0.7, 0.88, True),
    ("paralax_trees1", 0.8, 0.88, True),
    ("paralax3", 0.8, 0.88, True),
    ("paralax2", 0.9, 0.9, True),
    ("paralax1", 0.95, 1, True),
    ("Triggers", 1, 0, False),
    ("NPCs", 1, 1, False),
    ("Player", 1, 1, False),
    ("Save", 1, 1, False),
    ("Coins", 1, 1, False),
    ("Powerups", 1, 1, False),
    ("Walls", 1, 1, False),
    ("Trail", 1, 0, False),
    ("fg", 1.5, 1.5, True),
    ("Boundries", 2, 1, True),
    ("Hud", 0, 0, False),
]
LAYER_COUNTS = [1, 13, 14, 11, 10, 5, 4, 2, 2, 4, 3, 103, 4, 2, 145, 1, 0, 0, 0, 6, 1]

# The twelve-frame coin sheet of this export; its picture is ours to name.
COIN_SHEET = ("coin_xml", 286, 47, [(228, 2, 40, 41), (150, 2, 34, 42), (86, 2, 26, 43), (278, 2, 6, 41),
                                    (58, 2, 26, 43), (150, 2, 34, 42), (186, 2, 40, 41), (114, 2, 34, 42),
                                    (30, 2, 26, 43), (270, 2, 6, 41), (2, 2, 26, 43), (114, 2, 34, 42)])
COIN_FILE = "coin_sheet_wide.png"

# ---- scenery ---------------------------------------------------------------------

# Tree rows in creation order: picture, shown size, then (x, y, mirrored).
TREES = {
    "paralax_trees6": [("tree9.png", 96, 592, [(320, 248, 0), (800, 264, 1), (1808, 296, 0), (1408, 296, 1)]),
                       ("tree21.png", 64, 608, [(560, 240, 1), (1072, 240, 0), (160, 288, 0), (1648, 256, 1),
                                                (1264, 288, 0)]),
                       ("tree6.png", 80, 560, [(424, 264, 0), (1144, 280, 0), (1528, 280, 0)]),
                       ("tree25.png", 64, 544, [(960, 256, 0)])],
    "paralax_trees5": [("tree24.png", 80, 576, [(632, 272, 0), (136, 288, 1), (1000, 272, 0), (1544, 256, 1),
                                                (776, 288, 1)]),
                       ("tree15.png", 160, 544, [(1216, 272, 0)]),
                       ("tree25.png", 48, 592, [(1816, 280, 0)]),
                       ("tree25.png", 80, 560, [(408, 264, 0)]),
                       ("tree10.png", 80, 592, [(280, 264, 0), (1400, 264, 0)]),
                       ("tree24.png", 80, 560, [(1720, 280, 0)]),
                       ("tree9.png", 80, 560, [(1912, 264, 0), (872, 232, 0), (520, 264, 1)])],
    "paralax_trees4": [("tree9.png", 96, 576, [(96, 256, 0), (1104, 256, 1)]),
                       ("tree21.png", 80, 576, [(504, 256, 0), (280, 272, 1), (1240, 256, 0)]),
                       ("tree10.png", 96, 592, [(752, 280, 0), (1040, 264, 1), (384, 280, 0), (1712, 280, 0)]),
                       ("tree15.png", 96, 608, [(1488, 240, 0)]),
                       ("tree21.png", 80, 576, [(1368, 272, 1)])],
    "paralax_trees3": [("tree10.png", 128, 592, [(336, 264, 0)]),
                       ("tree19.png", 128, 560, [(576, 264, 0)]),
                       ("tree21.png", 96, 544, [(112, 240, 0), (1600, 256, 1)]),
                       ("tree10.png", 128, 592, [(1184, 296, 1)]),
                       ("tree19.png", 128, 560, [(1040, 280, 0)]),
                       ("tree9.png", 112, 576, [(1384, 256, 0)]),
                       ("tree19.png", 144, 656, [(1832, 280, 0)]),
                       ("tree21.png", 112, 592, [(904, 232, 0)]),
                       ("tree6.png", 128, 576, [(1472, 240, 0)])],
    "paralax_trees2": [("tree4.png", 112, 624, [(392, 232, 0), (776, 296, 1), (1480, 248, 0)]),
                       ("tree23.png", 176, 624, [(200, 232, 0), (1192, 296, 1)])],
    "paralax_trees1": [("tree3.png", 288, 592, [(816, 216, 0), (4208, 264, 1)]),
                       ("tree1.png", 832, 640, [(2096, 240, 0), (5712, 240, 1)])],
}
ROCKS = [("rock_green1_png", 240, 80, 1608, 600), ("rock_green2_png", 368, 112, 296, 584),
         ("rock_green1_png", 240, 80, 2392, 584), ("rock_green2_png", 368, 112, 4296, 520)]


def scenery(L, a):
    out = {"Sky": [B.rect(L.names.next(None, "rect"), 960, 720, 480, 344, B.c8(46, 139, 87), B.c8(143, 188, 139), 2,
                          stroke=(1, 1, 1, 1), cls="Coin")]}
    for lname, rows in TREES.items():
        out[lname] = [B.image(a, L.names.next(None, "img"), pic, w, h, x, y, mirror=bool(m))
                      for pic, w, h, spots in rows for x, y, m in spots]
    out["paralax3"] = B.strip(a, "layer_hill_grass_dark_png", 144, 568, [L.names.next(None, "img") for _ in "ab"])
    out["paralax2"] = B.strip(a, "layer_hill_green_png", 160, 592, [L.names.next(None, "img") for _ in "ab"])
    out["paralax1"] = [B.image(a, L.names.next(None, "img"), k, w, h, x, y) for k, w, h, x, y in ROCKS]
    return out


# ---- the course ------------------------------------------------------------------

# Triggers in creation order: name, x, y, width, height, alpha, properties.
TRIGGERS = [
    (None, 17120, 352, 256, 768, 1, [("level_speed", "1400"), ("level_speed_time", "2000")]),
    (None, 20728, 336, 496, 768, 1, [("level_speed", "300"), ("level_speed_time", "1000")]),
    ("Flag Trigger", 22208, 320, 224, 640, 0, [("level_win", "1")]),
]

# Gates by number: binder (x, y), rotation, pipes' x, top and bottom pipe
# centre y, the opening, the hover offset (None: no properties).
GATES = {
    1: ((976, 272), 0, 976, -64, 640, (192, 384), None),
    2: ((1232, 256), 0, 1232, -80, 624, (176, 368), None),
    3: ((1488, 320), 0, 1488, -16, 688, (240, 432), None),
    4: ((1872, 240), 20, 1872, -96, 608, (160, 352), None),
    5: ((2640, 240), -30, 2640, -96, 608, (160, 352), None),
    6: ((3024, 224), 10, 3024, -112, 592, (144, 336), None),
    7: ((7456, 256), -15, 7456, -80, 624, (176, 368), None),
    8: ((7840, 240), -35, 7840, -96, 608, (160, 352), None),
    9: ((8256, 304), 10, 8256, -32, 672, (224, 416), None),
    10: ((11632, 352), -3, 11648, -16, 720, (240, 464), "0"),
    11: ((11984, 336), 2, 11984, -32, 704, (224, 448), "5"),
    12: ((12320, 352), -1, 12320, -16, 720, (240, 464), "10"),
    13: ((12640, 352), -3, 12656, -16, 720, (240, 464), "15"),
    14: ((13024, 352), 4, 13040, -16, 720, (240, 464), "20"),
    15: ((14208, 400), -10, 14208, 80, 736, (336, 480), None),
    16: ((15376, 288), -20, 15392, -80, 640, (176, 384), None),
    17: ((16272, 304), 0, 16288, -16, 624, (240, 368), None),
    18: ((18640, 272), 0, 18656, -96, 656, (160, 400), None),
    19: ((19040, 272), 0, 19056, -96, 656, (160, 400), None),
    20: ((19376, 272), 0, 19392, -96, 656, (160, 400), None),
    21: ((19712, 288), 0, 19728, -80, 672, (176, 416), None),
    22: ((20080, 256), 0, 20096, -112, 640, (144, 384), None),
}
PIPE_HALF = 256

# Fire bars by number: pivot (x, y), category, rotate_speed, rotate_base,
# fireball centres y in creation order (their column is the pivot's x).
BARS = {
    1: ((9192, 328), CAT_HAZARD, "-50", "90", [392, 456, 520, 584]),
    2: ((9928, 328), CAT_PICKUP, "50", "270", [392, 456, 520, 584]),
    3: ((10696, 392), CAT_PICKUP, "50", "0", [456, 520, 584, 648, 136, 200, 264, 328]),  # lower four first
    4: ((14792, 312), CAT_HAZARD, "-50", "90", [376, 440, 504, 568]),
}
THIRD = 0.666666666666667
PIVOT_STROKE = (0.8784313725490196, 0.8784313725490196, 0.8784313725490196, 1)

# Enemies: name, x, y, scale, ai, speed_x.
FLAPPERS = {4176: ("enemy1", 288, 4, "-200"), 4496: (None, 496, THIRD, "-50"), 4640: (None, 464, THIRD, "-50"),
            4784: (None, 432, THIRD, "-50"), 4928: (None, 400, THIRD, "-50"), 5536: (None, 368, THIRD, "-75"),
            5808: (None, 448, THIRD, "-150"), 6064: (None, 496, THIRD, "-90")}
HOVERERS = {15824: 304, 16080: 304}

FLAG = (22024, 72)
POLE = (22088, 328)
POLE_TOP = (22086, 16)

# What the layer NPCs builds, in order.
NPC_ORDER = ([("gate", 1), ("flapper", 4176)] + [("gate", n) for n in (2, 3, 11, 10, 4, 5, 6, 7, 8, 9)] +
             [("balls", 1), ("balls", 2), ("balls", 3)] + [("gate", n) for n in range(12, 18)] + [("balls", 4)] +
             [("hoverer", 16080), ("hoverer", 15824)] + [("gate", n) for n in range(18, 23)] + ["finish"] +
             [("flapper", x) for x in (4496, 4640, 4784, 4928, 5536, 6064, 5808)] +
             [("pivot", n) for n in (1, 2, 3, 4)])


def gate(L, n):
    (bx, by), rot, px, top_y, bottom_y, _, offset = GATES[n]
    custom = [] if offset is None else [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"),
                                        ("hover_type", "sin"), ("hover_offset", offset)]
    scale = 1 if n == 1 else 4
    binder = L.rect(None, "binder", 32, 32, bx, by, WHITE, no_body(), custom, xs=scale, ys=scale, rot=rot,
                    visible=False)
    pipes = [L.image(None, asset, "NPC", 128, 512, px, py, 4, 4, G.solid_rect(), [("ai", "bind")])
             for asset, py in (("pipe_d_png", top_y), ("pipe_u_png", bottom_y))]
    return [binder] + pipes


def ball_body(category, radius):
    return body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, category, CAT_HERO, radius=radius)])


def fireballs(L, n):
    (x, _), category, *_, ys = BARS[n]
    return [L.ellipse(None, "NPC", 48, 48, x, y, RED, ball_body(category, 24), [("sprite", "fireball"), ("ai", "bind")],
                      xs=4, ys=4) for y in ys]


def pivot(L, n):
    (x, y), category, speed, base, _ = BARS[n]
    custom = [("sprite", "fireball"), ("ai", "rotate"), ("rotate_speed", speed), ("rotate_base", base),
              ("offset_by_player", "true")]
    return L.ellipse(None, "binder", 48, 48, x, y, RED, ball_body(category, 24), custom, xs=THIRD, ys=THIRD,
                     stroke=PIVOT_STROKE, stroke_width=3)


def enemy_body(kind):
    return body(True, kind, sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])


def flapper(L, x):
    name, y, scale, speed_x = FLAPPERS[x]
    custom = [("sprite", "enemy_dark"), ("ai", "flap"), ("stomp", "above"), ("speed_x", speed_x), ("points", "50"),
              ("flap_speed", "150"), ("ag", "3")]
    return L.ellipse(name, "NPC", 96, 96, x, y, RED, enemy_body("dynamic"), custom, xs=scale, ys=scale)


def hoverer(L, x):
    custom = [("sprite", "enemy_dark"), ("ai", "hover"), ("stomp", "above"), ("hover_pct", "0.05"),
              ("hover_speed", "40"), ("speed_x", "-30"), ("points", "50")]
    return L.ellipse(None, "NPC", 96, 96, x, HOVERERS[x], RED, enemy_body("kinematic"), custom, xs=4, ys=4)


def finish(L):
    return [L.flag(*FLAG, xs=4, ys=4), L.pole(None, *POLE),
            L.image(None, "pole_top_png", "", 32, 32, POLE_TOP[0], POLE_TOP[1], THIRD, THIRD, no_body())]


def npcs(L):
    out = []
    for item in NPC_ORDER:
        if item == "finish":
            out += finish(L)
            continue
        kind, key = item
        if kind == "gate":
            out += gate(L, key)
        elif kind == "balls":
            out += fireballs(L, key)
        elif kind == "pivot":
            out.append(pivot(L, key))
        elif kind == "flapper":
            out.append(flapper(L, key))
        else:
            out.append(hoverer(L, key))
    return out


START = (20416, 576)
CAGES = [("rescue 1", 2160, 272, "2"), (None, 5216, 224, "3"), (None, 10272, 544, "3")]
SAVE_POINTS = [(6560, 272), (11264, 368)]

# ---- coins -----------------------------------------------------------------------


def block(xs, ys):
    """Every crossing of columns and rows, row by row from the top."""
    return [(x, y) for y in ys for x in xs]


def columns(xs, ys):
    """Column by column, the upper coin first."""
    return [(x, y) for x in xs for y in ys]


def pieces(xs, ys):
    """A two-by-two piece: upper right, lower left, lower right, upper left."""
    (l, r), (u, d) = xs, ys
    return [(r, u), (l, d), (r, d), (l, u)]


C5_ROWS = (216, 296)
C7_ROWS = (264, 328)


def coin_places():
    """The 145 coins in creation order."""
    first = ([(984, 264), (1224, 264), (1496, 328), (1880, 248)] + columns((3448, 3528, 3608), C5_ROWS) +
             [(4936, 264), (5016, 264), (7000, 264), (5096, 264)] +
             [(7080, 264), (7160, 264)] + [(x, 328) for x in (6920, 7000, 7080, 7160, 7240)] +
             [(6920, 264), (7240, 264)] +
             pieces((9080, 9160), (488, 552)) + pieces((6776, 6856), C7_ROWS) + pieces((9240, 9320), (488, 552)) +
             pieces((9800, 9880), (88, 152)) + pieces((9960, 10040), (88, 152)) + pieces((9560, 9640), (296, 360)))
    second = (block(range(13304, 13497, 64), (472, 536)) + block(range(13480, 13673, 64), (296, 360)) +
              block((13688, 13752, 13832, 13896), (120, 184)) +
              block((15000, 15064), range(136, 585, 64)) +
              block(range(16536, 16857, 64), (104,)) + block(range(16808, 17129, 64), (184,)) +
              block(range(17400, 19561, 144), (296,)) +
              block(range(19720, 20153, 144), (296,)) + [(20280, 360)] + block(range(20360, 20809, 64), (424, 488)))
    last = [(7464, 264), (7848, 248), (8248, 312)] + columns((3688, 3288, 3368), C5_ROWS)
    assert (len(first), len(second), len(last)) == (47, 89, 9)
    return first + second + last


# ---- the closing layers ----------------------------------------------------------------


def powerup(L):
    phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO, radius=32)])
    return L.image(None, "star_png", "powerup", 64, 64, 13872, 320, 2.46153846153846, 2.66666666666667, phys,
                   [("grow_duration", "9")])


def score_text():
    o = G.object_head("score", "ObjectText", "", 188, 58, 126, 45)
    o["textProps"] = G.text_props("000000", 40, True, (1, 0.7529411764705882, 1, 1),
                                  (0.5019607843137255, 0, 0.5019607843137255, 1))
    o["styleProps"] = G.style_props((0, 0, 0, 1), (1, 0, 1, 1), 0)
    o["fillProps"] = G.fill_props()
    o["gradientProps"] = G.gradient_props(0, CLEAR)
    return G.finish_object(o, no_body())


# ---- the document -------------------------------------------------------------------


def assets():
    a = B.Assets()
    key, sw, sh, rects = COIN_SHEET
    a.sheet(key, sw, sh, rects)
    a.sheet("level-sprites_xml", 256, 256, [(68, 2, 64, 194), (2, 2, 64, 198)])
    a.sheet("trees_xml", 1810, 447, [r[1:] for r in B.TREE_FRAMES])
    coin_body = G.asset_body(shape("Round", 0, 0, CAT_PICKUP, G.MASK_COIN, radius=20), sensor=True)
    a.records["coin1.png"] = G.asset_record("coin1.png", COIN_FILE, "Coin", 40, 41, frame=1, sheet=key,
                                            sequences=[{"name": "normal", "start": 1, "count": 6, "time": 500}],
                                            physics=coin_body)
    for rec in G.standard_assets():
        if rec["name"] != "coin1.png":
            a.records[rec["name"]] = rec
    for n, rec in enumerate(B.TREE_FRAMES, start=1):
        if rec[0]:
            a.frame(rec[0], "trees.png", "trees_xml", n)
    for file, w, h in (("layer_hill_grass_dark.png", 960, 151), ("layer_hill_green.png", 960, 166),
                       ("rock_green1.png", 241, 86), ("rock_green2.png", 373, 113)):
        a.picture(file, w, h)
    return a


def build():
    a = assets()
    L = G.Level(NAME, name_base=0, repeats={"score"})
    content = scenery(L, a)
    content["Triggers"] = [L.rect(n, "Trigger", w, h, x, y, WHITE,
                                  body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO)]),
                                  custom, stroke_width=3, alpha=alpha, visible=False)
                           for n, x, y, w, h, alpha, custom in TRIGGERS]
    content["NPCs"] = npcs(L)
    content["Player"] = [L.start(*START)] + [L.cage(n, x, y, [("hero_id", h)]) for n, x, y, h in CAGES]
    content["Save"] = [L.save_point(x, y, name=None) for x, y in SAVE_POINTS]
    content["Coins"] = [L.coin(None, x, y) for x, y in coin_places()]
    content["Powerups"] = [powerup(L)]
    content["Boundries"] = L.bounds(G.BOUNDS[:2] + [(None,) + b[1:] for b in G.BOUNDS[2:]],
                                    [(None, x, y) for _, x, y in G.GROUND_STRIPS])
    content["Hud"] = [score_text()]
    doc = G.document(NAME, a.table(), content, PROPERTIES, layer_set=LAYERS)
    check(doc)
    return doc


def check(doc):
    assert [len(l["objects"]) for l in doc["layers"]] == LAYER_COUNTS and sum(LAYER_COUNTS) == 331
    objs = {o["name"]: o for l in doc["layers"] for o in l["objects"]}
    for name in ("Flag", "Flag Trigger", "Hero", "enemy1", "rescue 1", "ceiling", "floor", "score"):
        assert name in objs, name
    assert len(doc["assets"]) - 1 == 23, "23 asset keys"
    for pic, w, h, spots in [r for rows in TREES.values() for r in rows]:
        assert len(spots) >= 1
    # Gate openings from the pipes' ends; each binder inside its opening.
    for n, ((bx, by), _, px, top_y, bottom_y, (top, bottom), _) in GATES.items():
        assert (top_y + PIPE_HALF, bottom_y - PIPE_HALF) == (top, bottom), "gate %d" % n
        assert top < by < bottom and 0 <= px - bx <= 16, "gate %d" % n
    # Each pipe's and each fireball's nearest binder is its own.
    binders = [(g[0], ("gate", n)) for n, g in GATES.items()] + [(b[0], ("bar", n)) for n, b in BARS.items()]
    bound = [((g[2], y), ("gate", n)) for n, g in GATES.items() for y in (g[3], g[4])] + \
            [((b[0][0], y), ("bar", n)) for n, b in BARS.items() for y in b[4]]
    for (x, y), own in bound:
        near = min(binders, key=lambda b: (b[0][0] - x) ** 2 + (b[0][1] - y) ** 2)
        assert near[1] == own, "%s at (%d, %d) is nearer another binder" % (own, x, y)
    coins = coin_places()
    assert len(coins) == 145 and len(set(coins)) == 145
    assert sum(1 for x, _ in coins if x < 12000) == 56 and min(x for x, _ in coins if x >= 12000) == 13304
    G.check_frame(doc, LAYER_COUNTS, unique=("Flag", "Flag Trigger", "Hero", "ceiling", "floor", "score"))


def main():
    path = os.path.join(G.ROOT, "root", NAME + ".json")
    return G.write_outputs([(path, G.layout_text(build()))])


if __name__ == "__main__":
    sys.exit(main())
