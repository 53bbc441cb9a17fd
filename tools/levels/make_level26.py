#!/usr/bin/env python3
"""Writes levels/Level26.json, the pong level of the retro world, from the
retro kit (retro.py): nine self-playing courts in two sections (x 1024 to
4816 and 8480 to 11520) with fifteen balls, risers climbing through them,
two pipe pairs, a flock of jousters, seven diamond chains, a zigzag row and
five big coins, up to a red flag at x 12200. The level has no `atari`: its
big coins burst into ordinary coins. The first six objects of "NPCs" keep
scale 1 (the others 4), which changes nothing of how they show or collide.
Run it from anywhere:  python3 tools/levels/make_level26.py  (--check compares)
"""

import sys

import retro as R

NAME = "Level26"
LAYER_COUNTS = [1, 54, 4, 1, 60, 0, 0, 0, 0, 3]
PROPERTIES = [("star1", "7000"), ("star2", "26000"), ("star3", "30000"), ("background", R.BACKGROUND)]
FLAG_X = 12200
START = (112, 464)
CAGES = [("rescue 1", 832, 256), ("rescue", 4512, 128), ("circle_222", 7328, 272)]
SAVE = (6080, 320)

# ---- obstacles and enemies, in creation order -----------------------------------------
# (kind, name, fields...): paddle x, y, pong_speed; ball x, y, dx, dy; line x, y;
# jouster x, y, speed_x; riser x, y (all climb at 100); pipes (names), x, lower y, upper y.
FIRST_SIX = [  # scale 1
    ("jouster", "circle_1153", 6784, 512, "-100"),
    ("riser", "circle_1180", 3936, 736),
    ("paddle", "rect_1209", 1024, 336, "10"),
    ("line", "rect_1219", 1394, 320),
    ("line", "rect_1265", 2930, 320),
    ("ball", "rect_1266", 3120, 400, "-180", "140"),
]
BEFORE_FLAG = [("pipes", ("img_1289", "img_1290"), 5216, 592, -80)]
AFTER_FLAG = [
    ("paddle", "rect_1386", 2560, 432, "8"),
    ("paddle", "rect_1387", 3312, 208, "16"),
    ("ball", "rect_1426", 1168, 416, "-170", "240"),
    ("ball", "rect_1428", 1904, 496, "170", "-200"),
    ("paddle", "rect_1430", 1792, 336, "10"),
    ("line", "rect_1436", 3682, 320),
    ("paddle", "rect_1438", 4064, 208, "16"),
    ("line", "rect_1452", 4434, 320),
    ("paddle", "rect_1453", 4816, 208, "9"),
    ("ball", "rect_1457", 4288, 96, "-200", "200"),
    ("ball", "rect_1458", 3744, 528, "-170", "220"),
    ("pipes", ("img_1464", "img_1465"), 5552, 528, -144),
    ("riser", "circle_1469", 4144, 784),
    ("riser", "circle_1470", 4464, 752),
    ("riser", "circle_1472", 3552, 768),
    ("jouster", "circle_1476", 7024, 176, "-130"),
    ("jouster", "circle_1477", 7200, 400, "100"),
    ("jouster", "circle_1478", 7520, 192, "-100"),
    ("jouster", "circle_1479", 7616, 560, "50"),
    ("jouster", "circle_1480", 7840, 368, "-100"),
    ("jouster", "circle_1481", 8112, 240, "-100"),
    ("paddle", "rect_1487", 8480, 352, "10"),
    ("line", "rect_1488", 8850, 336),
    ("ball", "rect_1489", 9136, 384, "-200", "200"),
    ("line", "rect_1490", 9618, 336),
    ("ball", "rect_1491", 10064, 592, "-170", "220"),
    ("line", "rect_1492", 10386, 336),
    ("paddle", "rect_1494", 10016, 448, "20"),
    ("paddle", "rect_1495", 10768, 224, "20"),
    ("ball", "rect_1496", 8688, 304, "-170", "240"),
    ("ball", "rect_1497", 9136, 224, "70", "-40"),
    ("paddle", "rect_1499", 9248, 352, "20"),
    ("ball", "rect_1500", 9696, 80, "-150", "-120"),
    ("ball", "rect_1501", 10528, 416, "-180", "-10"),
    ("ball", "rect_1502", 10336, 192, "-170", "220"),
    ("line", "rect_1503", 11138, 336),
    ("paddle", "rect_1504", 11520, 224, "20"),
    ("ball", "rect_1505", 10992, 448, "-200", "200"),
    ("ball", "rect_1506", 11184, 240, "-100", "270"),
    ("ball", "rect_1508", 11296, 368, "-240", "40"),
    ("jouster", "circle_1515", 7760, 128, "50"),
    ("jouster", "circle_1516", 8992, 432, "-130", "no ag"),
    ("riser", "circle_1519", 10208, 768),
]
RISER_SPEED = "-100"

# ---- coins ------------------------------------------------------------------------

CHAIN_STEP = 64  # the middle row's coins 128 apart
CHAINS = [(368, 248), (1280, 136), (2032, 136), (3552, 120), (6528, 344), (8720, 120), (10256, 152)]
BIG_COINS = [(2944, 440), (5200, 248), (5536, 200), (8128, 328), (11120, 280)]
ZIGZAG = (11632, 232)  # coin 1; six coins 64 apart, every other one 32 lower
ZIGZAG_ORDER = [2, 3, 1, 4, 5, 6]
# Two coins of chain E bear the names of the first pipe pair.
PIPE_NAMED_COINS = {(6720, 312): "img_1289", (6720, 376): "img_1290"}


def zigzag(x, y):
    at = {k: (x + 64 * (k - 1), y + (32 if k % 2 == 0 else 0)) for k in range(1, 7)}
    return [at[k] for k in ZIGZAG_ORDER]


def build():
    K = R.Kit(NAME, R.PINK, R.BIG_SCALE, repeats=("img_1289", "img_1290"))

    def make(piece, scale=4):
        kind, name, *f = piece
        if kind == "pipes":
            return K.pipe_pair(name, *f)
        if kind == "jouster":
            return [K.jouster(name, *f[:3], ag=len(f) < 4, scale=scale)]
        if kind == "riser":
            return [K.riser(name, *f, RISER_SPEED, scale=scale)]
        if kind == "paddle":
            return [K.paddle(name, *f, scale=scale)]
        if kind == "ball":
            return [K.ball(name, *f, scale=scale)]
        assert kind == "line", kind
        return [K.court_line(name, *f, scale=scale)]

    triggers = [K.flag_trigger(FLAG_X)]
    npcs = [o for p in FIRST_SIX for o in make(p, scale=1)]
    npcs += [o for p in BEFORE_FLAG for o in make(p)]
    npcs += K.finish(FLAG_X)
    npcs += [o for p in AFTER_FLAG for o in make(p)]
    player = [K.L.start(*START)] + [K.L.cage(name, x, y) for name, x, y in CAGES]
    save = [K.L.save_point(*SAVE)]
    coins = [K.coin(PIPE_NAMED_COINS.get(c), *c) for x, y in CHAINS for c in R.diamond_chain(x, y, CHAIN_STEP)]
    coins += [K.big_coin(None, *c) for c in BIG_COINS]
    coins += [K.coin(None, *c) for c in zigzag(*ZIGZAG)]
    bounds = K.bounds((536, 2128), (536, 688, 2064, 96), 688)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = R.document(K, content, PROPERTIES, LAYER_COUNTS, coin_body_on_asset=False)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    layer = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs, coins = layer["NPCs"], layer["Coins"]
    assert [o["name"] for o in npcs[8:10]] == ["rect_1362", "Flag"]
    assert [o["xScale"] for o in npcs[:7]] == [1] * 6 + [4]
    assert sum(1 for o in npcs if o["class"] == "ball") == 15
    assert sum(1 for o in npcs if dict(o["custom"]).get("ai") == "pong") == 11
    assert sum(1 for o in npcs if dict(o["custom"]).get("flip_x")) == 3
    total = sum(int(dict(o["custom"]).get("coins", "1")) for o in coins)
    assert total == 155, total
    # Every coin lies before the finish and inside the band.
    assert all(o["x"] < FLAG_X and 64 <= o["y"] - o["height"] / 2 and o["y"] + o["height"] / 2 <= 480 for o in coins)


if __name__ == "__main__":
    sys.exit(R.G.main(build()))
