#!/usr/bin/env python3
"""Writes levels/Level1POC.json, the proof-of-concept course.

A test level outside the play order: 22 pipe gates (five bobbing), four
fireball bars turned by the scroll, ten enemies, three cages, two save points,
a supersize star, 145 coins, two speed triggers and the flag, with a score
text of its own on a screen-fixed layer "Hud". The course is kept as tables
and every object is built from them; make_levelpoc.py builds the re-skinned
copy from the same tables.
Run it from anywhere:  python3 tools/levels/make_level1poc.py  (--check compares)
"""

import math
import re
import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, CLEAR, RED, WHITE, YELLOW, body, no_body, shape

NAME = "Level1POC"
LAYER_COUNTS = [3, 103, 4, 2, 145, 1, 0, 0, 0, 6, 1]
PROPERTIES = [("star1", "500"), ("star2", "800"), ("star3", "1500"), ("background", "Underwater BG")]
LAYERS = G.LAYERS + [("Hud", 0, 0, False)]

# Editor names borne by a coin and by a pipe or the star.
REPEATS = ("img_778", "img_779", "img_784", "img_785", "img_789", "img_790", "img_813", "img_819", "img_820",
           "img_833", "img_834")

# ---- assets -------------------------------------------------------------------

# The twelve-frame coin sheet: two turns, each running back through the
# three-quarter view (frames 6 and 12 repeat 2 and 8).
COIN_SHEET_12 = (286, 47, [
    (228, 2, 40, 41), (150, 2, 34, 42), (86, 2, 26, 43), (278, 2, 6, 41), (58, 2, 26, 43), (150, 2, 34, 42),
    (186, 2, 40, 41), (114, 2, 34, 42), (30, 2, 26, 43), (270, 2, 6, 41), (2, 2, 26, 43), (114, 2, 34, 42),
])
LEVEL_SPRITES = (256, 256, [(68, 2, 64, 194), (2, 2, 64, 198)])
TREES = (1810, 447, [
    (744, 2, 522, 409), (1354, 2, 91, 403), (1530, 366, 36, 58), (518, 2, 103, 417), (1626, 2, 110, 357),
    (1268, 2, 84, 409), (2, 2, 142, 443), (670, 2, 72, 412), (146, 2, 47, 439), (322, 2, 194, 419),
    (1530, 2, 94, 362), (623, 2, 45, 413), (1447, 2, 81, 391), (1738, 2, 70, 357), (195, 2, 125, 421),
])
COIN_SPIN_MS = 1000  # one run of the twelve frames: two turns a second


def sheets(coin):
    w, h, rects = coin
    return {"coin_xml": G.sprite_sheet(rects, w, h),
            "level-sprites_xml": G.sprite_sheet(LEVEL_SPRITES[2], *LEVEL_SPRITES[:2]),
            "trees_xml": G.sprite_sheet(TREES[2], *TREES[:2])}


def object_assets(coin_file, coin_frames):
    """The seven records the objects name: plain pictures with no class, body
    or custom key (every object carries its own), and the coin frame."""
    return [
        G.picture_record("pipe_d_png", "pipe_d.png", 32, 128),
        G.picture_record("pipe_u_png", "pipe_u.png", 32, 128),
        G.asset_record("coin1.png", coin_file, "", 40, 41, frame=1, sheet="coin_xml",
                       sequences=[{"name": "normal", "start": 1, "count": coin_frames, "time": COIN_SPIN_MS}]),
        G.picture_record("pole_png", "pole.png", 16, 8),
        G.picture_record("pole_top_png", "pole_top.png", 48, 48),
        G.picture_record("star_png", "star.png", 26, 24),
        G.picture_record("ground_green_png", "ground_green.png", 960, 92),
    ]


def assets():
    table = {"spriteSheetData": sheets(COIN_SHEET_12)}
    for rec in object_assets("coin_sheet_12.png", len(COIN_SHEET_12[2])):
        table[rec["name"]] = rec
    return table


# ---- the course ---------------------------------------------------------------

# Gates in course order: binder (name, x, y, rotation, scale), hover offsets
# as assigned (empty: the gate stands still), down pipe, up pipe.
GATES = [
    (1, ("rect_258", 976, 272, 0, 1), (), ("img_19", 976, -64), ("img_266", 976, 640)),
    (2, ("rect_397", 1232, 256, 0, 4), (), ("img_398", 1232, -80), ("img_399", 1232, 624)),
    (3, ("rect_402", 1488, 320, 0, 4), (), ("img_403", 1488, -16), ("img_404", 1488, 688)),
    (4, ("rect_428", 1872, 240, 20, 4), (), ("img_429", 1872, -96), ("img_430", 1872, 608)),
    (5, ("rect_435", 2640, 240, -30, 4), (), ("img_436", 2640, -96), ("img_437", 2640, 608)),
    (6, ("rect_439", 3024, 224, 10, 4), (), ("img_440", 3024, -112), ("img_441", 3024, 592)),
    (7, ("rect_511", 7456, 256, -15, 4), (), ("img_512", 7456, -80), ("img_513", 7456, 624)),
    (8, ("rect_514", 7840, 240, -35, 4), (), ("img_515", 7840, -96), ("img_516", 7840, 608)),
    (9, ("rect_524", 8256, 304, 10, 4), (), ("img_525", 8256, -32), ("img_526", 8256, 672)),
    # The editor left gate 10's first offset in place and set it again: "0" stands.
    (10, ("rect_411", 11632, 352, -3, 4), ("5", "0"), ("img_412", 11648, -16), ("img_413", 11648, 720)),
    (11, ("rect_379", 11984, 336, 2, 4), ("5",), ("img_380", 11984, -32), ("img_381", 11984, 704)),
    (12, ("rect_777", 12320, 352, -1, 4), ("10",), ("img_778", 12320, -16), ("img_779", 12320, 720)),
    (13, ("rect_783", 12640, 352, -3, 4), ("15",), ("img_784", 12656, -16), ("img_785", 12656, 720)),
    (14, ("rect_788", 13024, 352, 4, 4), ("20",), ("img_789", 13040, -16), ("img_790", 13040, 720)),
    (15, ("rect_818", 14208, 400, -10, 4), (), ("img_819", 14208, 80), ("img_820", 14208, 736)),
    (16, ("rect_828", 15376, 288, -20, 4), (), ("img_829", 15392, -80), ("img_830", 15392, 640)),
    (17, ("rect_832", 16272, 304, 0, 4), (), ("img_833", 16288, -16), ("img_834", 16288, 624)),
    (18, ("rect_899", 18640, 272, 0, 4), (), ("img_900", 18656, -96), ("img_901", 18656, 656)),
    (19, ("rect_910", 19040, 272, 0, 4), (), ("img_911", 19056, -96), ("img_912", 19056, 656)),
    (20, ("rect_914", 19376, 272, 0, 4), (), ("img_915", 19392, -96), ("img_916", 19392, 656)),
    (21, ("rect_919", 19712, 288, 0, 4), (), ("img_920", 19728, -80), ("img_921", 19728, 672)),
    (22, ("rect_923", 20080, 256, 0, 4), (), ("img_924", 20096, -112), ("img_925", 20096, 640)),
]
GATE_GAPS = {**{g: 192 for g in range(1, 10)}, **{g: 224 for g in range(10, 15)}, 15: 144, 16: 208, 17: 128,
             **{g: 240 for g in range(18, 23)}}
PIPE_H = 512

# Fireball bars in course order: pivot name, x, y, category, rotate_speed,
# rotate_base, the order its properties were assigned in, and its arms:
# (fireball names in creation order, their y).
BARS = [
    ("circle_1025", 9192, 328, CAT_HAZARD, "-50", "90", ("sprite", "ai", "speed", "base", "offset"),
     [(("circle_613", "circle_614", "circle_616", "circle_734"), (392, 456, 520, 584))]),
    ("circle_1034", 9928, 328, CAT_PICKUP, "50", "270", ("sprite", "ai", "speed", "base", "offset"),
     [(("circle_744", "circle_745", "circle_746", "circle_747"), (392, 456, 520, 584))]),
    ("circle_1036", 10696, 392, CAT_PICKUP, "50", "0", ("sprite", "speed", "base", "offset", "ai"),
     [(("circle_755", "circle_756", "circle_757", "circle_758"), (456, 520, 584, 648)),
      (("circle_764", "circle_765", "circle_766", "circle_767"), (136, 200, 264, 328))]),
    ("circle_1039", 14792, 312, CAT_HAZARD, "-50", "90", ("sprite", "speed", "base", "ai", "offset"),
     [(("circle_872", "circle_873", "circle_874", "circle_875"), (376, 440, 504, 568))]),
]
PIVOT_STROKE = (0.8784313725490196, 0.8784313725490196, 0.8784313725490196, 1)
THIRD = 0.666666666666667

# Enemies by name: kind, x, y, scale, speed_x.
ENEMIES = {
    "enemy1": ("flap", 4176, 288, 4, "-200"),
    "circle_981": ("flap", 4496, 496, THIRD, "-50"),
    "circle_982": ("flap", 4640, 464, THIRD, "-50"),
    "circle_983": ("flap", 4784, 432, THIRD, "-50"),
    "circle_984": ("flap", 4928, 400, THIRD, "-50"),
    "circle_999": ("flap", 5536, 368, THIRD, "-75"),
    "circle_1001": ("flap", 5808, 448, THIRD, "-150"),
    "circle_1000": ("flap", 6064, 496, THIRD, "-90"),
    "circle_884": ("hover", 15824, 304, 4, "-30"),
    "circle_881": ("hover", 16080, 304, 4, "-30"),
}
LATE_ENEMIES = ("circle_981", "circle_982", "circle_983", "circle_984", "circle_999", "circle_1000", "circle_1001")

TRIGGERS = [
    ("rect_1", 17120, 352, 256, 768, 1, [("level_speed", "1400"), ("level_speed_time", "2000")]),
    ("rect_12", 20728, 336, 496, 768, 1, [("level_speed", "300"), ("level_speed_time", "1000")]),
    ("Flag Trigger", 22208, 320, 224, 640, 0, [("level_win", "1")]),
]
FLAG = (22024, 72)
POLE = ("img_961", 22088, 328)
POLE_TOP = ("img_959", 22086, 16)
START = (160, 480)
CAGES = [("rescue 1", 2160, 272, "2"), ("circle_85", 5216, 224, "3"), ("circle_122", 10272, 544, "3")]
SAVE_POINTS = [("circle_342", 6560, 272), ("circle_10", 11264, 368)]
STAR = ("img_813", 13872, 320, "9")

# The score text of layer Hud: box (width, height) and centre on the screen.
SCORE_BOX = (188, 58, 126, 45)
SCORE_HIGHLIGHT = (1, 0.7529411764705882, 1, 1)
SCORE_SHADOW = (0.5019607843137255, 0, 0.5019607843137255, 1)

# ---- the coins ----------------------------------------------------------------

# Formations in course order: column x values, row y values, names column by
# column from the left, each column from the top.
def cols(x0, step, n):
    return [x0 + step * i for i in range(n)]


def names(spec):
    """"img_1-3 img_7" -> img_1, img_2, img_3, img_7."""
    out = []
    for part in spec.split():
        a, _, b = part.partition("-")
        lo = int(a[4:])
        out += ["img_%d" % n for n in range(lo, int(b) + 1 if b else lo + 1)]
    return out


FORMATIONS = [
    ([984], [264], "img_138"), ([1224], [264], "img_555"), ([1496], [328], "img_556"), ([1880], [248], "img_558"),
    (cols(3288, 80, 6), [216, 296], "img_848-851 img_565 img_567 img_575 img_576 img_580 img_581 img_842 img_843"),
    (cols(4936, 80, 3), [264], "img_585 img_586 img_591"),
    (cols(6776, 80, 2), [264, 328], "img_618 img_616 img_615 img_617"),
    (cols(6920, 80, 5), [264, 328], "img_604 img_597 img_590 img_598 img_595 img_599 img_596 img_600 img_606 "
                                    "img_601"),
    ([7464], [264], "img_832"), ([7848], [248], "img_833"), ([8248], [312], "img_834"),
    (cols(9080, 80, 4), [488, 552], "img_612 img_610 img_609 img_611 img_624 img_622 img_621 img_623"),
    (cols(9560, 80, 2), [296, 360], "img_644 img_642 img_641 img_643"),
    (cols(9800, 80, 4), [88, 152], "img_631 img_629 img_628 img_630 img_635 img_633 img_632 img_634"),
    # from the hovering gates to the flag
    (cols(13304, 64, 4), [472, 536], "img_657 img_666-668 img_676-679"),
    (cols(13480, 64, 4), [296, 360], "img_686-689 img_692-695"),
    ([13688, 13752, 13832, 13896], [120, 184], "img_670-673 img_681-684"),
    ([15000, 15064], cols(136, 64, 8), "img_701 img_702 img_705 img_706 img_717 img_718 img_721 img_722 "
                                       "img_703 img_704 img_707 img_708 img_719 img_720 img_723 img_724"),
    (cols(16536, 64, 6), [104], "img_730 img_731 img_735 img_738-740"),
    (cols(16808, 64, 6), [184], "img_748-753"),
    (cols(17400, 144, 16), [296], "img_759 img_769 img_771 img_772 img_776-779 img_783-790"),
    (cols(19720, 144, 4), [296], "img_793-796"),
    ([20280], [360], "img_797"),
    (cols(20360, 64, 8), [424, 488], "img_804 img_810 img_805 img_811 img_806 img_812 img_807 img_813 "
                                     "img_816 img_820 img_817 img_821 img_818 img_822 img_819 img_823"),
]


def coin_places():
    """Every coin's (name, x, y) in the order the layer creates them: by the
    number in the name."""
    out = []
    for xs, ys, spec in FORMATIONS:
        places = [(x, y) for x in xs for y in ys]
        ns = names(spec)
        assert len(ns) == len(places), "formation at %s: %d names for %d places" % (xs[0], len(ns), len(places))
        out += [(n, x, y) for n, (x, y) in zip(ns, places)]
    return sorted(out, key=lambda c: int(re.sub(r"\D", "", c[0])))


# ---- the objects --------------------------------------------------------------


class Course:
    """The builders of the course's objects; a copy of the level changes the
    enemies' skin and score and the hover offsets it hands in."""

    enemy_sprite, enemy_points = "enemy_dark", "50"

    def __init__(self, name):
        self.L = G.Level(name, repeats=REPEATS)

    def gate(self, g, hover_offsets):
        L = self.L
        _, (bname, bx, by, rot, scale), _, (dname, dx, dy), (uname, ux, uy) = g
        custom = []
        if hover_offsets:
            custom = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin")]
            custom += [("hover_offset", o) for o in hover_offsets]
        binder = L.rect(bname, "binder", 32, 32, bx, by, WHITE, no_body(), custom, xs=scale, ys=scale, rot=rot,
                        visible=False)
        pipe_body = G.solid(shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO))
        down = L.image(dname, "pipe_d_png", "NPC", 128, PIPE_H, dx, dy, 4, 4, pipe_body, [("ai", "bind")])
        up = L.image(uname, "pipe_u_png", "NPC", 128, PIPE_H, ux, uy, 4, 4, pipe_body, [("ai", "bind")])
        return [binder, down, up]

    @staticmethod
    def fire_body(category):
        return body(True, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, category, CAT_HERO, radius=24)])

    def fireballs(self, bar):
        _, x, _, cat, _, _, _, arms = bar
        return [self.L.ellipse(n, "NPC", 48, 48, x, y, RED, self.fire_body(cat), [("sprite", "fireball"),
                                                                                  ("ai", "bind")], xs=4, ys=4)
                for ns, ys in arms for n, y in zip(ns, ys)]

    def pivot(self, bar):
        name, x, y, cat, speed, base, order, _ = bar
        props = {"sprite": ("sprite", "fireball"), "ai": ("ai", "rotate"), "speed": ("rotate_speed", speed),
                 "base": ("rotate_base", base), "offset": ("offset_by_player", "true")}
        return self.L.ellipse(name, "binder", 48, 48, x, y, RED, self.fire_body(cat), [props[k] for k in order],
                              stroke=PIVOT_STROKE, stroke_width=3, xs=THIRD, ys=THIRD)

    def enemy(self, name):
        kind, x, y, scale, speed_x = ENEMIES[name]
        head = [("sprite", self.enemy_sprite), ("stomp", "above")]
        if kind == "flap":
            custom = head + [("ai", "flap"), ("speed_x", speed_x), ("points", self.enemy_points),
                             ("flap_speed", "150"), ("ag", "3")]
        else:
            custom = head + [("ai", "hover"), ("hover_pct", "0.05"), ("hover_speed", "40"), ("speed_x", speed_x),
                             ("points", self.enemy_points)]
        phys = body(True, "dynamic" if kind == "flap" else "kinematic", sensor=True,
                    shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
        return self.L.ellipse(name, "NPC", 96, 96, x, y, RED, phys, custom, xs=scale, ys=scale)

    def trigger(self, t):
        name, x, y, w, h, alpha, custom = t
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO)])
        return self.L.rect(name, "Trigger", w, h, x, y, WHITE, phys, custom, stroke_width=3, alpha=alpha,
                           visible=False)

    def finish(self):
        L = self.L
        flag = L.flag(*FLAG, xs=4, ys=4)
        pole = L.pole(*POLE)
        top = L.image(POLE_TOP[0], "pole_top_png", "", 32, 32, *POLE_TOP[1:], THIRD, THIRD, no_body())
        return [flag, pole, top]

    def star(self, name):
        _, x, y, grow = STAR
        phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO, radius=32)])
        return self.L.image(name, "star_png", "powerup", 64, 64, x, y, 2.46153846153846, 2.66666666666667, phys,
                            [("grow_duration", grow)])

    def score(self, box):
        w, h, x, y = box
        o = self.L.common("score", "ObjectText", "text", "", w, h, x, y)
        o["textProps"] = G.text_props("000000", 40, True, SCORE_HIGHLIGHT, SCORE_SHADOW)
        o["styleProps"] = G.style_props((0, 0, 0, 1), (1, 0, 1, 1), 0)
        o["fillProps"] = G.fill_props()
        o["gradientProps"] = G.gradient_props(0, CLEAR)
        return G.finish_object(o, no_body())

    def npcs(self, hover_offsets):
        gates = {g[1][0]: self.gate(g, hover_offsets.get(g[1][0], g[2])) for g in GATES}
        bars = {b[0]: b for b in BARS}
        out = gates["rect_258"] + [self.enemy("enemy1")]
        for b in ("rect_397", "rect_402", "rect_379", "rect_411", "rect_428", "rect_435", "rect_439", "rect_511",
                  "rect_514", "rect_524"):
            out += gates[b]
        for b in ("circle_1025", "circle_1034", "circle_1036"):
            out += self.fireballs(bars[b])
        for b in ("rect_777", "rect_783", "rect_788", "rect_818", "rect_828", "rect_832"):
            out += gates[b]
        out += self.fireballs(bars["circle_1039"])
        out += [self.enemy("circle_881"), self.enemy("circle_884")]
        for b in ("rect_899", "rect_910", "rect_914", "rect_919", "rect_923"):
            out += gates[b]
        out += self.finish()
        out += [self.enemy(n) for n in LATE_ENEMIES]
        out += [self.pivot(b) for b in BARS]
        return out

    def content(self, hover_offsets=None, star_name=STAR[0], score_box=SCORE_BOX):
        L = self.L
        return {
            "Triggers": [self.trigger(t) for t in TRIGGERS],
            "NPCs": self.npcs(hover_offsets or {}),
            "Player": [L.start(*START)] + [L.cage(n, x, y, [("hero_id", h)]) for n, x, y, h in CAGES],
            "Save": [L.save_point(x, y, n) for n, x, y in SAVE_POINTS],
            "Coins": [L.coin(n, x, y) for n, x, y in coin_places()],
            "Powerups": [self.star(star_name)],
            "Boundries": L.bounds(),
            "Hud": [self.score(score_box)],
        }


def build():
    doc = G.document(NAME, assets(), Course(NAME).content(), PROPERTIES, layer_set=LAYERS)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS, repeats=REPEATS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    assert sum(len(o) for o in layers.values()) == 265
    for g in GATES:
        n, (_, bx, by, _, _), _, (_, dx, dy), (_, ux, uy) = g
        assert uy - dy - PIPE_H == GATE_GAPS[n], "gate %d: gap %d" % (n, uy - dy - PIPE_H)
        assert dx == ux and 0 <= dx - bx <= 16, "gate %d: pipes off their binder" % n
        assert dy < by - 64 and uy > by + 64, "gate %d: binder outside its gap" % n
    coins = coin_places()
    assert len(coins) == 145 and len({c[0] for c in coins}) == 145
    spots = [(x, y) for _, x, y in coins]
    assert len(set(spots)) == 145
    for i, a in enumerate(spots):
        for b in spots[i + 1:]:
            assert abs(a[0] - b[0]) >= 64 or abs(a[1] - b[1]) >= 64, "coins %s and %s overlap" % (a, b)
    xs = [x for x, _ in spots]
    assert not [x for x in xs if 10040 < x < 13304], "a coin among the hovering gates"
    # Created: the first stretch's 47, the 89 of the second, the first stretch's last nine.
    assert [c[0] for c in coins[:47]][-1] == "img_644" and coins[47][0] == "img_657"
    assert [c[0] for c in coins[136:]] == ["img_832", "img_833", "img_834", "img_842", "img_843", "img_848",
                                          "img_849", "img_850", "img_851"]
    assert all(x <= 10040 for x in xs[:47] + xs[136:]) and all(x >= 13304 for x in xs[47:136])
    # Every fireball's nearest binder along x is its own pivot.
    binders = [o for o in layers["NPCs"] if o["class"] == "binder"]
    for o in layers["NPCs"]:
        if ("ai", "bind") in map(tuple, o["custom"]):
            near = sorted(binders, key=lambda b: abs(b["x"] - o["x"]))
            assert abs(near[1]["x"] - o["x"]) - abs(near[0]["x"] - o["x"]) >= 200, "%s: two binders near" % o["name"]
            assert math.dist((near[0]["x"], near[0]["y"]), (o["x"], o["y"])) <= 400, "%s: far binder" % o["name"]


if __name__ == "__main__":
    sys.exit(G.main(build()))
