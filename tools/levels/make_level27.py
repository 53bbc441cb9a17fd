#!/usr/bin/env python3
"""Writes levels/Level27.json, the third retro level, from the retro kit
(retro.py): pipe pairs with coin triangles in their gaps, two pipe gates
that swing with the scroll on their invisible binders, two pong sections,
a field of risers around a coin ring, a duck that climbs out of the floor,
a jouster flock and three coin chests, up to a red flag at x 12680. Only
here does the coin asset carry a body, the same one each coin's own record
gives; the level property `atari` bursts the chests into retro coins.
Run it from anywhere:  python3 tools/levels/make_level27.py  (--check compares)
"""

import sys

import retro as R

NAME = "Level27"
LAYER_COUNTS = [1, 55, 4, 1, 64, 0, 0, 0, 0, 3]
PROPERTIES = [("star1", "8000"), ("star2", "28000"), ("star3", "35000"), ("background", R.BACKGROUND),
              ("atari", "1")]
FLAG_X = 12680
START = (96, 512)
CAGES = [("rescue 1", 1264, 304), (None, 4560, 464), (None, 7552, 176)]
SAVE = (6080, 320)

# ---- obstacles and enemies, in creation order (after the first pair and the finish) ----
# pipes: (lower, upper names), x, lower y, upper y; gate: (lower, upper, binder names), x,
# lower y, upper y, binder y, hover_offset; paddle x, y (pong_speed 10); sweep x, y;
# line x, y; ball x, y, dx, dy; riser x, y, speed_y; jouster x, y, speed_x; chaser x, y, colour.
FIRST_PAIR = ("pipes", ("img_1289", "img_1290"), 976, 592, -96)
COURSE = [
    ("pipes", ("img_1541", "img_1542"), 1488, 688, 0),
    ("pipes", ("img_1544", "img_1545"), 1968, 752, 64),
    ("gate", ("img_1550", "img_1551", "rect_105"), 2544, 720, 32, 384, "5"),
    ("gate", ("img_1556", "img_1557", "rect_1558"), 3008, 640, -48, 304, "4"),
    ("paddle", "rect_110", 3456, 352),
    ("line", "rect_111", 3826, 336),
    ("ball", "rect_112", 3888, 112, "-200", "200"),
    ("sweep", "rect_113", 4224, 336),
    ("line", "rect_119", 4594, 320),
    ("ball", "rect_120", 4496, 368, "200", "200"),
    ("paddle", "rect_124", 4992, 336),
    ("line", "rect_131", 5362, 320),
    ("ball", "rect_132", 5312, 496, "-100", "300"),
    ("paddle", "rect_133", 5760, 336),
    ("riser", "circle_140", 6944, 704, "-100"),
    ("riser", "circle_141", 7136, 752, "-100"),
    ("riser", "circle_142", 7472, 736, "-100"),
    ("pipes", ("img_1581", "img_1582"), 6800, 576, -128),
    ("pipes", ("img_1583", "img_1584"), 7296, 512, -192),
    ("riser", "circle_1596", 7680, 704, "-200"),
    ("riser", "circle_1597", 8192, 432, "-10"),
    ("riser", "circle_1598", 7792, 752, "-80"),
    ("paddle", "rect_1600", 8272, 336),
    ("line", "rect_1601", 8642, 320),
    ("ball", "rect_1602", 8704, 96, "-200", "200"),
    ("sweep", "rect_1603", 9040, 320),
    ("riser", "circle_1606", 8784, 544, "-50"),
    ("jouster", "circle_151", 10032, 496, "-100"),
    ("jouster", "circle_152", 10272, 160, "-130"),
    ("jouster", "circle_153", 10448, 384, "100"),
    ("jouster", "circle_154", 10768, 176, "-100"),
    ("jouster", "circle_155", 10864, 544, "50"),
    ("jouster", "circle_156", 11088, 352, "-100"),
    ("jouster", "circle_157", 11360, 224, "-100"),
    ("jouster", "circle_158", 11008, 112, "50"),
    ("pipes", ("img_1621", "img_1622"), 11856, 640, -64),
    ("pipes", ("img_1624", "img_1625"), 12224, 736, 32),
    ("pipes", ("img_1627", "img_1628"), 11504, 608, -96),
    ("chaser", "circle_147", 9456, 784, "yellow"),
    ("ball", "rect_1646", 5264, 96, "100", "200"),  # plays in the first pong section
]

# ---- coins ---------------------------------------------------------------------------

CHAIN_STEP = 80  # the middle row's coins 160 apart
TRIANGLE_ORDER = "apex left right"
# In creation order: a diamond chain (first coin) or a coin triangle (apex).
FORMATIONS = [("chain", 320, 232), ("triangle", 976, 216), ("triangle", 1504, 312), ("triangle", 2272, 360),
              ("triangle", 2784, 376), ("chain", 3664, 200), ("chain", 5216, 184), ("chain", 6304, 248),
              ("triangle", 6800, 184), ("chain", 9264, 152), ("triangle", 11520, 216), ("triangle", 11872, 264),
              ("triangle", 12224, 360)]
RINGS = [(1968, 608), (7280, 352)]  # each around the lower pipe of a pair
CHESTS = [(3192, 296), (11096, 232), (7880, 168)]


def build():
    K = R.Kit(NAME, R.PINK, R.COIN_SCALE)

    def make(piece):
        kind, name, *f = piece
        return {
            "pipes": lambda: K.pipe_pair(name, *f),
            "gate": lambda: K.pipe_gate(name, *f),
            "paddle": lambda: [K.paddle(name, *f, "10")],
            "sweep": lambda: [K.sweep_paddle(name, *f)],
            "line": lambda: [K.court_line(name, *f)],
            "ball": lambda: [K.ball(name, *f)],
            "riser": lambda: [K.riser(name, *f)],
            "jouster": lambda: [K.jouster(name, *f)],
            "chaser": lambda: [K.chaser(name, *f)],
        }[kind]()

    triggers = [K.flag_trigger(FLAG_X)]
    npcs = make(FIRST_PAIR) + K.finish(FLAG_X)
    npcs += [o for p in COURSE for o in make(p)]
    player = [K.L.start(*START)] + [K.L.cage(name, x, y) for name, x, y in CAGES]
    save = [K.L.save_point(*SAVE)]
    coins = []
    for kind, x, y in FORMATIONS:
        at = R.diamond_chain(x, y, CHAIN_STEP) if kind == "chain" else R.triangle(x, y, TRIANGLE_ORDER)
        coins += [K.coin(None, *c) for c in at]
    coins += [K.coin_generator(None, *r) for r in RINGS]
    coins += [K.chest(None, *c) for c in CHESTS]
    bounds = K.bounds((536, 2128), (536, 688, 2064, 96), 688)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = R.document(K, content, PROPERTIES, LAYER_COUNTS, coin_body_on_asset=True)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    layer = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs, coins = layer["NPCs"], layer["Coins"]
    assert [o["name"] for o in npcs[2:4]] == ["rect_1362", "Flag"]
    assert npcs[-1]["name"] == "rect_1646"
    # A gate's gap is 176 high, its middle 8 above the binder.
    for p in COURSE:
        if p[0] == "gate":
            _, _, x, lower, upper, binder, _ = p
            assert lower - upper - 512 == 176 and (lower + upper) / 2 == binder - 8
    singles = sum(1 for o in coins if o["class"] == "Coin" and not o["custom"])
    assert singles == 59 and len(coins) == 64
    assert all(o["x"] <= 12288 for o in coins)


if __name__ == "__main__":
    sys.exit(R.G.main(build()))
