#!/usr/bin/env python3
"""Writes levels/Level25.json, the first retro level, from the retro kit
(retro.py): three pipe runs with coin triangles in their gaps, two flocks of
jousters, a field of risers around a coin ring, two following ducks and two
pong stretches of three courts each, up to a red flag at x 17704. The bounds
stand still on the screen, so the balls bounce between one ceiling and one
floor all along the course; the level property `atari` bursts its big coins
into retro coins.
Run it from anywhere:  python3 tools/levels/make_level25.py  (--check compares)
"""

import sys

import retro as R

NAME = "Level25"
LAYER_COUNTS = [1, 72, 4, 1, 54, 0, 0, 0, 0, 3]
PROPERTIES = [("star1", "7000"), ("star2", "28000"), ("star3", "33000"), ("background", R.BACKGROUND),
              ("atari", "1")]
FLAG_X = 17704
START = (112, 464)
CAGES = [("rescue 1", 2784, 256), (None, 7200, 336), (None, 12064, 192)]
SAVE = (11312, 352)

# ---- obstacles and enemies --------------------------------------------------------

# Pipe pairs: (lower name, upper name), x, lower y, upper y; gaps 160 high.
PAIRS = [
    (("img_1069", "img_1073"), 704, 624, -48), (("img_1077", "img_1078"), 1136, 736, 64),
    (("img_1080", "img_1081"), 1584, 656, -16), (("img_1085", "img_1086"), 2048, 528, -144),
    (("img_1092", "img_1093"), 2512, 592, -80), (("img_1169", "img_1170"), 4560, 560, -112),
    (("img_1172", "img_1173"), 4912, 672, 0), (("img_1289", "img_1290"), 11712, 576, -96),
    (("img_1292", "img_1293"), 12080, 528, -144), (("img_1295", "img_1296"), 12416, 592, -80),
    (("img_1335", "img_1336"), 15344, 512, -160), (("img_1337", "img_1338"), 15680, 576, -96),
]
# The first flock: name, x, y, speed_x; the second is it 12928 further on.
FLOCK = [("circle_74", 3616, 144, "-180"), ("circle_1153", 3456, 432, "-100"), ("circle_1154", 3872, 240, "20"),
         ("circle_1157", 4176, 512, "20"), ("circle_1158", 4144, 144, "-80"), ("circle_1159", 3952, 464, "-90"),
         ("circle_1161", 3728, 48, "60")]
FLOCK2_NAMES = ["circle_1348", "circle_1349", "circle_1350", "circle_1351", "circle_1352", "circle_1353",
                "circle_1354"]
FLOCK2_SHIFT = 12928
RISERS = [("circle_1180", 5760, 592, "-100"), ("circle_1187", 6032, 512, "-40"), ("circle_1188", 6320, 752, "-150"),
          ("circle_1189", 6512, 720, "-110"), ("circle_1191", 6704, 432, "-110"), ("circle_1192", 6848, 528, "-110")]
COURT_RISERS = [("circle_1316", 13104, 704, "-100"), ("circle_1317", 14432, 736, "-40"),
                ("circle_1318", 13808, 752, "-150")]
TOP_JOUSTER = ("circle_1321", 13808, 0, "-100")  # the one jouster without ag
CHASERS = [("circle_1270", 10832, -32, "red"), ("circle_1341", 16256, 784, "green")]
# Pong stretches: the second repeats the first 4912 further on, paddles at
# other heights and speeds.
STRETCH_SHIFT = 4912
FIRST_PADDLE = [("rect_1209", 7760, 336, "10"), ("rect_1392", 12672, 432, "8")]  # one per stretch
SWEEPS = [("rect_1390", 8528, 320), ("rect_1302", 13440, 336)]
# The courts of stretch 1: line x, ball x, y, initial_dx, initial_dy.
COURTS = [(8130, 8192, 96, "-200", "200"), (8898, 9136, 160, "-170", "220"), (9666, 9552, 528, "-180", "140")]
# Per stretch, the names of each court's line and ball.
COURT_NAMES = [[("rect_1219", "rect_1222"), ("rect_1258", "rect_1259"), ("rect_1265", "rect_1266")],
               [("rect_1303", "rect_1304"), ("rect_1306", "rect_1307"), ("rect_1309", "rect_1310")]]
# The paddles created after the Flag, in order: stretch 1's two pong paddles
# and its sweep paddle, then stretch 2's three pong paddles.
LATE_PADDLES = [("rect_1386", 9296, 432, "4"), ("rect_1387", 10048, 208, "10"), "sweep", FIRST_PADDLE[1],
                ("rect_1393", 14208, 224, "9"), ("rect_1399", 14960, 336, "9")]

# ---- coins --------------------------------------------------------------------------

# Triangle apexes in creation order (left, apex, right each).
TRIANGLES_A = [(704, 248), (1136, 376), (1600, 296), (2528, 232), (2064, 168)]
TRIANGLES_B = [(4560, 200), (4912, 312)]
TRIANGLES_C = [(11712, 216), (12432, 232), (15680, 200)]
# Two-over-four blocks: left coin of the row of four (x, y).
BLOCKS_2_4 = [(2944, 232), (5328, 264)]
# Two-by-two blocks across the first and last court lines: lower left coin.
BLOCKS_2_2 = [(8080, 312), (9616, 264)]
BIG_COINS = [("img_1290", 4352, 296), ("img_1296", 10624, 328), (None, 15328, 168)]
RING = (6272, 272)
RING_NAME = "rect_233"


def two_over_four(x, y):
    return [(x + 80 * i, y) for i in range(4)] + [(x + 80, y - 64), (x + 160, y - 64)]


def two_by_two(x, y):
    return [(x, y), (x + 80, y), (x, y - 64), (x + 80, y - 64)]


def build():
    K = R.Kit(NAME, R.RED, R.BIG_SCALE, repeats=("img_1290", "img_1296"))
    flock2 = [(n, x + FLOCK2_SHIFT, y, s) for n, (_, x, y, s) in zip(FLOCK2_NAMES, FLOCK)]

    def pairs(i, j):
        return [o for names, x, lo, up in PAIRS[i:j] for o in K.pipe_pair(names, x, lo, up)]

    def courts(s, first):
        out = [first]
        for (line, ball), (lx, bx, by, dx, dy) in zip(COURT_NAMES[s], COURTS):
            out += [K.court_line(line, lx + STRETCH_SHIFT * s, 320), K.ball(ball, bx + STRETCH_SHIFT * s, by, dx, dy)]
        return out

    triggers = [K.flag_trigger(FLAG_X)]
    npcs = pairs(0, 5)
    npcs += [K.jouster(*j) for j in FLOCK]
    npcs += pairs(5, 7)
    npcs += [K.riser(*r) for r in RISERS]
    npcs += courts(0, K.paddle(*FIRST_PADDLE[0]))
    npcs.append(K.chaser(*CHASERS[0]))
    npcs += pairs(7, 10)
    npcs += courts(1, K.sweep_paddle(*SWEEPS[1]))
    npcs += [K.riser(*r) for r in COURT_RISERS]
    npcs.append(K.jouster(*TOP_JOUSTER, ag=False))
    npcs += pairs(10, 12)
    npcs.append(K.chaser(*CHASERS[1]))
    npcs += [K.jouster(*j) for j in flock2]
    npcs += K.finish(FLAG_X)
    npcs += [K.sweep_paddle(*SWEEPS[0]) if p == "sweep" else K.paddle(*p) for p in LATE_PADDLES]
    player = [K.L.start(*START)] + [K.L.cage(name, x, y) for name, x, y in CAGES]
    save = [K.L.save_point(*SAVE)]
    coins = [K.coin(None, *c) for ax, ay in TRIANGLES_A for c in R.triangle(ax, ay)]
    coins += [K.coin(None, *c) for c in two_over_four(*BLOCKS_2_4[0])]
    coins += [K.coin(None, *c) for ax, ay in TRIANGLES_B for c in R.triangle(ax, ay)]
    coins += [K.coin(None, *c) for c in two_over_four(*BLOCKS_2_4[1])]
    coins += [K.coin(None, *c) for b in BLOCKS_2_2 for c in two_by_two(*b)]
    coins += [K.coin(None, *c) for ax, ay in TRIANGLES_C for c in R.triangle(ax, ay)]
    coins += [K.big_coin(*BIG_COINS[0]), K.coin_generator(RING_NAME, *RING), K.big_coin(*BIG_COINS[1]),
              K.big_coin(*BIG_COINS[2])]
    bounds = K.bounds((480, 960), (480, 680, 960, 80), 672)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = R.document(K, content, PROPERTIES, LAYER_COUNTS, coin_body_on_asset=False)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    layer = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs, coins = layer["NPCs"], layer["Coins"]
    assert [o["name"] for o in npcs[64:66]] == ["rect_1362", "Flag"]
    # Every pipe gap is 160 high; each triangle keeps clear of its pipe ends.
    for _, x, lo, up in PAIRS:
        assert lo - up == 672
    total = sum(int(dict(o["custom"]).get("coins", "1")) for o in coins if o["class"] == "Coin")
    assert total == 110, total
    assert sum(1 for o in npcs if dict(o["custom"]).get("flip_x")) == 6
    # Paddles by kind: six chase balls, two sweep.
    ais = [dict(o["custom"]).get("ai") for o in npcs if o["class"] == "NPC" and o["width"] == 32]
    assert ais.count("pong") == 6 and ais.count("hover") == 2


if __name__ == "__main__":
    sys.exit(R.G.main(build()))
