#!/usr/bin/env python3
"""Writes levels/Level01.json, the third and last prototype of the early test
level "Level01": the one load_layout("Level01") finds.

A 30000-unit level carrying its own parallax scenery, nine pipe gates (six
hovering), seven fixed pipe pairs, seven flapping birds, four spiked balls,
three cages, 181 coins, four rock walls, two speed triggers and the flag. Its
triggers and bounds are of the hazard category: the hero meets them only
while it is not invincible. The sky rectangle bears the class "Coin"; having
no body it is never collected (the game counts only bodies it touches).
Run it from anywhere:  python3 tools/levels/make_level01.py  (--check compares)
"""

import sys

import levelgen as G
import level01_parts as P
from levelgen import WHITE, body, no_body, shape

NAME = "Level01"

LAYERS = [(n, sx, sy, rep) for n, _, (sx, sy), rep in P.SCENERY_LAYERS] + [
    ("NPCs", 1, 1, False),
    ("Player", 1, 1, False),
    ("Coins", 1, 1, False),
    ("Walls", 1, 1, False),
    ("Triggers", 1, 0, False),
    ("Trail", 1, 0, False),
    ("fg", 1.5, 1.5, True),
    ("Hud", 0, 0, False),
    ("Boundries", 1, 1, True),
]
LAYER_COUNTS = [1, 5, 5, 2, 4, 4, 55, 4, 181, 4, 3, 0, 7, 2, 8]
PROPERTIES = [("star1", "500"), ("star2", "800"), ("star3", "1500")]

# coin_xml: six frames on a 128 by 128 sheet; frame 6 repeats frame 2.
COIN_SHEET = ([(30, 2, 40, 41), (72, 2, 34, 42), (2, 47, 26, 43), (108, 2, 6, 41), (2, 2, 26, 43), (72, 2, 34, 42)],
              128, 128)
COIN_FILE = "coins.png"  # the sheet's picture, ours to name
FURTHER = ["pipe_png", "pipe_down_png", "enemy_bird_png", "spikedball_png", "paralax_mountain_png", "paralax1_png",
           "paralax2_png", "paralax3_png", "tree_sprite_png", "rock_sprite_png", "grass_large_png", "grass_png",
           "rock texture 1_png"]
ROCK = "rock texture 1_png"

# ---- NPCs ------------------------------------------------------------------------

PIPE = (200, 600, 3.125, 3.03030303030303)  # the 64 by 198 pictures shown 200 by 600
PIPE_GATE1_UP = (192, 608, 3, 3.07070707070707)
SWING = [("ai", "sin_rotate"), ("sin_rotate_speed", "0.003"), ("sin_rotate_angle", "5")]


def hover(offset):
    return [("ai", "hover"), ("hover_pct", "0.3"), ("hover_speed", "10"), ("hover_type", "sin"),
            ("hover_offset", offset)]


# Gates: binder (name, w, h, x, y, rotation, visible, properties), lower
# pipe (name, x, y), upper pipe (name, x, y), the opening (top, bottom).
GATES = [
    (("rect_7", 16, 32, 1176, 304, -10, False, []), ("img_1", 1188, 684), ("img_2", 1184, -80), (224, 384)),
    (("rect_35", 32, 32, 1680, 304, 15, False, []), ("img_14", 1684, 684), ("img_15", 1684, -84), (216, 384)),
    (("rect_24", 24, 24, 2252, 220, 5, False, SWING), ("img_22", 2260, 620), ("img_23", 2260, -164), (136, 320)),
    (("rect_141", 16, 32, 21144, 336, 0, True, hover("5")), ("img_139", 21156, 732), ("img_140", 21156, -52),
     (248, 432)),
    (("rect_155", 24, 24, 21612, 332, 0, True, hover("4")), ("img_153", 21620, 748), ("img_154", 21620, -56),
     (244, 448)),
    (("rect_148", 24, 24, 22076, 348, 0, False, hover("3")), ("img_146", 22084, 748), ("img_147", 22084, -52),
     (248, 448)),
    (("rect_172", 32, 32, 22576, 336, 0, False, hover("2")), ("img_170", 22580, 748), ("img_171", 22580, -52),
     (248, 448)),
    (("rect_179", 24, 24, 23068, 332, 0, False, hover("1")), ("img_177", 23076, 748), ("img_178", 23076, -52),
     (248, 448)),
    (("rect_188", 24, 24, 23564, 332, 0, False, hover("0")), ("img_186", 23572, 748), ("img_187", 23572, -52),
     (248, 448)),
]

# Fixed pairs: lower (name, x, y), upper (name, x, y), opening.
PAIRS = [
    (("img_82", 16244, 748), ("img_87", 16252, -132), (168, 448)),
    (("img_117", 16756, 748), ("img_118", 16764, -132), (168, 448)),
    (("img_90", 17220, 732), ("img_91", 17212, -132), (168, 432)),
    (("img_121", 17716, 716), ("img_122", 17708, -132), (168, 416)),
    (("img_95", 18228, 732), ("img_96", 18236, -132), (168, 432)),
    (("img_128", 18804, 748), ("img_129", 18812, -100), (200, 448)),
    (("img_131", 19316, 780), ("img_132", 19324, -84), (216, 480)),
]

BIG_BIRD = (96, 64, 2.4, 2.46153846153846)
BIRD = (90, 58, 2.25, 2.23076923076923)
BIRDS = [("bird1", BIG_BIRD, 3280, 320, None), ("img_217", BIG_BIRD, 3456, 320, None),
         ("img_222", BIRD, 4749, 509, "birds"), ("img_231", BIRD, 4893, 445, "birds"),
         ("img_232", BIRD, 5053, 397, "birds"), ("img_233", BIRD, 5197, 349, "birds"),
         ("img_234", BIRD, 5341, 301, "birds")]
BALLS = [("img_59", 3584, 304), ("img_60", 3584, 448), ("img_61", 3984, 80), ("img_62", 3984, 208)]

# Finish: each rectangle keeps the scale of the bird picture placed before it.
FINISH_SCALE = (2.25, 2.23076923076923)
POLE_BASE = ("rect_238", 48, 47, 24360, 616, (0.6470588235294118, 0.16470588235294117, 0.16470588235294117, 1))
POLE = ("rect_241", 15, 590, 24360, 295, (0.7529411764705882, 0.7529411764705882, 0.7529411764705882, 1))
FLAG = ("Flag", 65, 42, 24320, 309, (0, 0, 1, 1))

NPC_ORDER = ["img_1", "img_2", "rect_7", "img_14", "img_15", "img_22", "img_23", "rect_24", "rect_35", "bird1",
             "img_59", "img_60", "img_61", "img_62", "img_82", "img_87", "img_90", "img_91", "img_95", "img_96",
             "img_117", "img_118", "img_121", "img_122", "img_128", "img_129", "img_131", "img_132", "img_139",
             "img_140", "rect_141", "img_146", "img_147", "rect_148", "img_153", "img_154", "rect_155", "img_170",
             "img_171", "rect_172", "img_177", "img_178", "rect_179", "img_186", "img_187", "rect_188", "img_217",
             "img_222", "img_231", "img_232", "img_233", "img_234", "rect_238", "rect_241", "Flag"]


def pipe(name, asset, cls, x, y, size=PIPE):
    w, h, xs, ys = size
    return P.image(name, asset, cls, w, h, x, y, P.kinematic(P.hazard("Rectangle")),
                   [("ai", "bind")] if cls else [], xs=xs, ys=ys)


def npc_objects():
    made = {}
    for n, (binder, low, up, _) in enumerate(GATES):
        name, w, h, x, y, rot, visible, props = binder
        scale = (3, 3.07070707070707) if n == 0 else PIPE[2:]  # the scale of the picture placed before it
        made[name] = P.rect(name, "binder", w, h, x, y, WHITE, no_body(), props, xs=scale[0], ys=scale[1], rot=rot,
                            visible=visible)
        made[low[0]] = pipe(low[0], "pipe_png", "NPC", low[1], low[2])
        made[up[0]] = pipe(up[0], "pipe_down_png", "NPC", up[1], up[2], PIPE_GATE1_UP if n == 0 else PIPE)
    for low, up, _ in PAIRS:
        made[low[0]] = pipe(low[0], "pipe_png", "", low[1], low[2])
        made[up[0]] = pipe(up[0], "pipe_down_png", "", up[1], up[2])
    for name, (w, h, xs, ys), x, y, ag in BIRDS:
        custom = [("ai", "flap"), ("flap_speed", "200"), ("flap_variance", "0.00"), ("stomp", "above"),
                  ("speed_x", "-100")] + ([("ag", ag)] if ag else [])
        made[name] = P.image(name, "enemy_bird_png", "NPC", w, h, x, y, body(True, "dynamic",
                                                                              shapes=[P.hazard("Rectangle")]),
                             custom, xs=xs, ys=ys)
    for name, x, y in BALLS:
        made[name] = P.image(name, "spikedball_png", "", 96, 96, x, y, P.kinematic(P.hazard("Round", radius=40)),
                             xs=2, ys=2.08695652173913)
    for (name, w, h, x, y, fill), cls, texture in ((POLE_BASE, "", ""), (POLE, "", ROCK), (FLAG, "NPC", "")):
        made[name] = P.rect(name, cls, w, h, x, y, fill, no_body(), xs=FINISH_SCALE[0], ys=FINISH_SCALE[1],
                            texture=texture)
    assert sorted(made) == sorted(NPC_ORDER), "the creation order names every NPC once"
    return [made[n] for n in NPC_ORDER]


START = (272, 400)
# Cages in creation order: name, x, y, size and radius.
CAGES = [("rescue 1", 2496, 224, 96, 48), ("circle_57", 20880, 336, 96, 48), ("circle_58", 6173, 237, 90, 45)]

# ---- coins -----------------------------------------------------------------------

# The winding run across the open middle: (x, y) in course order.
WINDING = [
    (7252, 148), (7380, 180), (7508, 228), (7620, 292), (7748, 356), (7844, 404), (7972, 436),
    (8100, 436), (8244, 436),
    (8356, 404), (8484, 354), (8596, 308), (8692, 244), (8804, 212), (8932, 196), (9028, 164), (9140, 148),
    (9284, 148), (9412, 180), (9540, 212), (9668, 228), (9780, 212), (9908, 196), (10020, 180), (10132, 148),
    (10244, 148), (10340, 180), (10452, 196), (10548, 196), (10660, 180), (10772, 148),
    (10868, 132), (10980, 132), (11092, 132), (11204, 116), (11316, 100), (11428, 84), (11556, 84),
    (11700, 148), (11796, 228), (11892, 324), (11988, 404),
]
# It is made out of course order: these twelve, then the one at 7748, then
# these thirteen, then the rest from 10340 on.
WINDING_FIRST = [7252, 7508, 7972, 8244, 8484, 8692, 8932, 9140, 9412, 9668, 9908, 10132]
WINDING_THIRD = [7380, 7620, 7844, 8100, 8356, 8596, 8804, 9028, 9284, 9540, 9780, 10020, 10244]

# The trail that carries the winding run on, low under the first hanging wall
# and up over the second rising one.
TRAIL = [(12132, 436), (12276, 452), (12420, 468), (12548, 468), (12676, 468), (12836, 452), (12980, 420),
         (13092, 404), (13204, 404), (13332, 372), (13460, 340), (13540, 276), (13636, 228), (13764, 196),
         (13892, 180), (14020, 180), (14148, 180), (14260, 180)]


def grid(columns, rows):
    """A block row by row from the top, each row left to right."""
    return [(x, y) for y in rows for x in columns]


def winding_in_creation_order():
    at = dict(WINDING)
    order = WINDING_FIRST + [7748] + WINDING_THIRD
    rest = [x for x, _ in WINDING if x >= 10340]
    xs = order + rest
    assert sorted(xs) == [x for x, _ in WINDING], "the winding run is made whole, once"
    return [(x, at[x]) for x in xs]


def coin_runs():
    """Every coin in creation order as (x, y, body shape)."""
    rnd, box = "Round", "Rectangle"
    runs = [
        (grid((2932, 2996, 3060), (84, 148, 212)), rnd),
        ([(3828, 436), (3988, 436), (4148, 436)], rnd),
        (winding_in_creation_order(), rnd),
        (grid((14452, 14548, 14644), (100, 164, 228, 292)), box),
        (grid((15538, 15634, 15730), (260, 324, 388, 452)), box),
        (grid((15828, 15924, 16020), (260, 324, 388, 452)), box),
        (grid((16468, 16532), (244, 308, 372, 436)), box),
        # The 2 by 4 block between the first pipe pairs, whole: the coin at
        # (17028, 372) once.
        (grid((16964, 17028), (244, 308, 372, 436)), box),
        (grid((17460, 17524), (246, 310, 374, 438)), box),
        (grid((17940, 18004), (244, 308, 372, 436)), box),
        (grid((18452, 18516), (244, 308, 372, 436)), box),
        (grid((19026, 19090), (246, 310, 374, 438)), box),
        (TRAIL, rnd),
        ([(x, 324) for x in range(20004, 20565, 80)] + [(20660, 324), (20724, 324)], rnd),
        (grid((1974, 2038), (196, 260, 324)), rnd),
        # The first block, its two right columns row by row, then its left
        # column; one coin stands 2 right of its column.
        ([(1430, 228), (1492, 228), (1430, 292), (1494, 292), (1430, 356), (1492, 356), (1366, 228), (1366, 292),
          (1366, 356)], rnd),
    ]
    return [(x, y, kind) for coins, kind in runs for x, y in coins]


def coin_names():
    """Our editor names: img_10 and img_400 on for the first 103, then the
    second group from img_319 (the coin at (17028, 372)) to img_544, the
    layer's last, with img_537 the coin off its column."""
    first = ["img_10"] + ["img_%d" % n for n in range(400, 502)]
    second = ["img_%d" % n for n in range(319, 388)] + ["img_%d" % n for n in (534, 535, 536, 537, 538, 539, 542,
                                                                               543, 544)]
    return first + second


def coin_objects():
    out = []
    for name, (x, y, kind) in zip(coin_names(), coin_runs()):
        radius = 20 if kind == "Round" else 0
        phys = body(True, shapes=[shape(kind, 0, 0, G.CAT_PICKUP, G.CAT_SENSOR, radius=radius)])
        out.append(P.image(name, "coin1.png", "Coin", 40, 41, x, y, phys))
    return out


# ---- the closing layers -------------------------------------------------------------

RISING_BODY = [(-1201, 198), (1159, -198), (1166, -198), (1201, -144), (1201, -118), (1101, 186), (-1108, 198),
               (-1201, 198)]
HANGING_BODY = [(-500, -149), (197, -155), (260, -155), (374, 73), (374, 97), (351, 114), (348, 114), (-498, -148)]
WALLS = [
    ("poly_76", "rising", 10345, 462,
     [(9144, 659), (11506, 264), (11526, 266), (11534, 272), (11542, 290), (11546, 320), (11539, 646)]),
    ("poly_4", "hanging", 12910, 137,
     [(12410, -12), (13232, 244), (13260, 250), (13284, 234), (13284, 210), (13170, -18)]),
    ("poly_10", "rising", 13961, 494,
     [(12744, 675), (15106, 280), (15126, 282), (15134, 288), (15142, 306), (15146, 336), (15139, 662)]),
    ("poly_11", "hanging", 15742, 25,
     [(15226, -140), (16048, 116), (16076, 122), (16100, 106), (16100, 82), (15986, -146)]),
]
WALL_KIND = {"rising": (2418, 411, 3, RISING_BODY), "hanging": (1084, 402, 1, HANGING_BODY)}


def wall(name, kind, x, y, outline):
    w, h, stroke_width, body_outline = WALL_KIND[kind]
    o = G.object_head(name, "ObjectPolygon", "", w, h, x, y)
    o["styleProps"] = G.style_props(WHITE, P.STROKE_BLACK, stroke_width)
    o["fillProps"] = P.fill_props(ROCK)
    o["gradientProps"] = G.gradient_props(0, G.CLEAR)
    o["pointProps"] = {"outputType": "Display", "xPoints": [px for px, _ in outline],
                       "yPoints": [py for _, py in outline]}
    return G.finish_object(o, body(True, shapes=[P.hazard("Polygon", points=body_outline)]), ())


# Triggers: name, size, place, alpha, properties.
TRIGGERS = [
    ("rect_1", 250, 776, 5773, 324, 1, [("level_speed", "1400"), ("level_speed_time", "2000")]),
    ("rect_12", 500, 776, 19690, 324, 1, [("level_speed", "300"), ("level_speed_time", "1000")]),
    ("Flag Trigger", 222, 592, 24479, 296, 0, [("level_win", "1")]),
]


def trigger(name, w, h, x, y, alpha, custom):
    phys = body(True, sensor=True, shapes=[P.hazard("Rectangle")])
    return P.rect(name, "Trigger", w, h, x, y, WHITE, phys, custom, alpha=alpha, visible=False, stroke_width=3)


# Bounds after the grass: name, class, size, place, friction.
BOUNDS = [("ceiling", "ceiling", 960, 76, 480, -42, 0), ("floor", "floor", 960, 82, 480, 681, 0.7),
          ("rect_27", "floor", 960, 82, 1440, 681, 0.7), ("rect_28", "ceiling", 960, 76, 1440, -42, 0)]


def bound(name, cls, w, h, x, y, friction):
    phys = body(True, shapes=[P.hazard("Rectangle", friction=friction)])
    return P.rect(name, cls, w, h, x, y, WHITE, phys, visible=False)


# ---- the document -------------------------------------------------------------------


def assets():
    rects, w, h = COIN_SHEET
    crab_key, crab_rects, cw, ch = P.CRAB_SHEET
    sheets = {"coin_xml": P.sheet(rects, w, h), crab_key: P.sheet(crab_rects, cw, ch)}
    coin_body = G.asset_body(shape("Round", 0, 0, G.CAT_PICKUP, G.CAT_SENSOR, radius=20))
    coin = G.asset_record("coin1.png", COIN_FILE, "Coin", 40, 41, frame=1, sheet="coin_xml",
                          sequences=[{"name": "normal", "start": 1, "count": 6, "time": 500}], physics=coin_body)
    return P.table(sheets, P.given_pictures() + [coin] + P.further(FURTHER))


def build():
    content = P.scenery("Coin")
    content.update({
        "NPCs": npc_objects(),
        "Player": [P.hero_start(*START)] + [P.cage(n, x, y, size, r) for n, x, y, size, r in CAGES],
        "Coins": coin_objects(),
        "Walls": [wall(*w) for w in WALLS],
        "Triggers": [trigger(*t) for t in TRIGGERS],
        "fg": P.fg(),
        "Hud": P.score_texts(),
        "Boundries": P.grass() + [bound(*b) for b in BOUNDS],
    })
    doc = P.document(NAME, assets(), LAYERS, content, 30000, PROPERTIES)
    check(doc)
    return doc


def check(doc):
    assert P.counts(doc) == LAYER_COUNTS and sum(LAYER_COUNTS) == 285, P.counts(doc)
    P.check_images(doc)
    # Gates and pairs: the openings between the pipes' pictures, each pipe
    # beside its own binder (the nearest one).
    binders = [g[0] for g in GATES]
    for binder, low, up, (top, bottom) in GATES:
        up_h = (PIPE_GATE1_UP if binder[0] == "rect_7" else PIPE)[1]
        assert (up[2] + up_h / 2, low[2] - PIPE[1] / 2) == (top, bottom), "gate of %s" % binder[0]
        for _, px, py in (low, up):
            near = min(binders, key=lambda b: (b[3] - px) ** 2 + (b[4] - py) ** 2)
            assert near is binder and 4 <= px - binder[3] <= 12, "a pipe of %s" % binder[0]
    for low, up, (top, bottom) in PAIRS:
        assert (up[2] + PIPE[1] / 2, low[2] - PIPE[1] / 2) == (top, bottom), "pair at %d" % low[1]
    coins = coin_runs()
    places = [(x, y) for x, y, _ in coins]
    assert len(coins) == 181 and len(set(places)) == 181, "181 coins, each once"
    assert [k for x, _, k in coins if k == "Rectangle"] == [k for x, _, k in coins if 14452 <= x <= 19090]
    assert sum(k == "Round" for _, _, k in coins) == 97
    assert min(x for x, _ in places) == 1366 and max(x for x, _ in places) == 20724
    assert places[103] == (17028, 372) and coin_names()[103] == "img_319" and coin_names()[-1] == "img_544"
    assert coin_names()[coin_runs().index((1494, 292, "Round"))] == "img_537"
    assert len(set(coin_names())) == 181


def main():
    return G.main(build())


if __name__ == "__main__":
    sys.exit(main())
