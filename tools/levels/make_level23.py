#!/usr/bin/env python3
"""Writes levels/Level23.json, the turret level.

Red flower turrets shoot fireballs along a forest course: from the ends of
pipes that stand on the floor and hang from the ceiling (firing up and
down), from the left ends of pipes lying across the way (firing toward the
hero with a spread), from three hovering groups whose turrets and pipes
swing as the level scrolls, and in columns of three along five slanted
pipes (firing straight at the hero). Coins lie in diamonds, twin
diamonds, a grid, octagons and chevron trains.
Run it from anywhere:  python3 tools/levels/make_level23.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import body, shape, no_body, RED, CAT_HAZARD, CAT_HERO, CAT_PICKUP

NAME = "Level23"
LAYER_COUNTS = [1, 145, 4, 1, 131, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "8000"), ("star2", "31000"), ("star3", "35000"), ("background", "Forest 2 BG")]

FLAG_X = 20584


def assets():
    return G.asset_table(G.standard_assets() + [G.asset_record("pipe_png", "pipe.png", "", 32, 128)])


# ---- the turrets and their pipes -------------------------------------------------

TURRET_BASE = [("sprite", "npc_flower")]
TURRET_FIRE = [("bullet_type", "fireball"), ("sprite_color", "red")]
SPREAD = [("fire_angle", "180"), ("fire_range", "15")]
ROTATION = {"up": 0, "down": 180, "left": 270, "random": 270}


def turret_physics():
    # Drawn as a disc, but no body: only the fireballs touch the hero.
    return body(False, "kinematic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=40)])


def pipe_physics():
    return G.solid(shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO))


def hover(pct):
    return [("ai", "hover"), ("hover_pct", pct), ("hover_speed", "5"), ("offset_by_player", "1")]


# Editor names the level keeps (the rest get names of our own).
NAMES = {
    # (kind, x, y): name
    ("pipe", 2912, 240): "img_1209", ("pipe", 2976, 80): "img_1212",
    ("pipe", 7648, 864): "img_1453", ("turret", 7640, 552): "circle_1452",
    ("pipe", 7888, -224): "img_1455", ("turret", 7880, 72): "circle_1454",
    ("pipe", 8848, 160): "img_1351", ("pipe", 8848, 544): "img_1353",
    ("pipe", 10544, 864): "img_1478", ("pipe", 10544, -224): "img_1480",
    ("turret", 10536, 552): "circle_1477", ("turret", 10536, 72): "circle_1479",
    ("turret", 11960, 472): "circle_1545",
    ("pipe", 13392, 192): "img_1790", ("pipe", 14048, 544): "img_1637", ("pipe", 14816, 176): "img_1681",
    ("pipe", 15504, 560): "img_1713", ("pipe", 16272, 192): "img_1714",
    ("turret", 13240, 72): "circle_1911", ("turret", 13288, 216): "circle_1912", ("turret", 13336, 360): "circle_1913",
    ("turret", 14648, 56): "circle_1921", ("turret", 14712, 200): "circle_1922", ("turret", 14760, 344): "circle_1923",
    ("turret", 16120, 88): "circle_1931", ("turret", 16168, 232): "circle_1932", ("turret", 16216, 376): "circle_1933",
    ("turret", 14008, 344): "circle_1935", ("turret", 13960, 472): "circle_1936",
    ("turret", 13912, 600): "circle_1937",
    ("turret", 15448, 360): "circle_1946", ("turret", 15400, 488): "circle_1947", ("turret", 15352, 616): "circle_1948",
}

# Pipe turrets: turret x, y, fire mode, scale; the pipe stands 8 to the right,
# 312 below a floor turret's y and 312 (or 296, or 312 from a touching disc)
# above a ceiling turret's, as each group lists it.
# (turret x, turret y, mode, scale, pipe y)
PIPE_TURRETS = {
    2264: (2264, 104, "down", 1, -208),
    4024: (4024, 552, "up", 1, 864), 4264: (4264, 88, "down", 1, -224), 4472: (4472, 552, "up", 1, 864),
    4648: (4648, 88, "down", 1, -224), 4888: (4888, 552, "up", 1, 864), 5064: (5064, 88, "down", 1, -224),
    7640: (7640, 552, "up", 1, 864), 7880: (7880, 72, "down", 4, -224), 8056: (8056, 552, "up", 4, 864),
    8296: (8296, 72, "down", 4, -224),
    11960: (11960, 472, "up", 4, 784),
    12440: (12440, 152, "down", 4, -160), 12600: (12600, 152, "down", 4, -160),
    12776: (12776, 152, "down", 4, -160), 12936: (12936, 152, "down", 4, -160),
}
for i in range(6):  # the double columns, floor then ceiling at each x
    x = 10536 + 208 * i
    PIPE_TURRETS[(x, "up")] = (x, 552, "up", 4, 864)
    PIPE_TURRETS[(x, "down")] = (x, 72, "down", 4, -224)
for i in range(6):  # floor pairs, each ceiling pair 96 further on
    x = 17272 + 208 * i
    PIPE_TURRETS[x] = (x, 568, "up", 4, 880)
    PIPE_TURRETS[x + 96] = (x + 96, 88, "down", 4, -208)
for i in range(6):  # raised floor pairs, each lowered ceiling pair 16 further on
    x = 18728 + 208 * i
    PIPE_TURRETS[x] = (x, 472, "up", 4, 784)
    PIPE_TURRETS[x + 16] = (x + 16, 104, "down", 4, -192)

# Side pipe turrets: the turret 312 left of its lying pipe, 8 off its axis.
# key: (turret x, y, scale, pipe x, pipe y, rotation, hover pct of turret, of pipe)
SIDE = {
    "A1": (1080, 104, 1, 1392, 112, 90, None, None),
    "A2": (1480, 472, 4, 1792, 464, 90, None, None),
    "A3": (2600, 232, 4, 2912, 240, 90, None, None),
    "A4": (2664, 72, 4, 2976, 80, 90, None, None),
    "B1": (5752, 328, 4, 6064, 320, 270, ".25", "0.25"),
    "B2 upper": (6760, 152, 4, 7072, 144, 270, ".25", "0.15"),
    "B2 lower": (6760, 520, 4, 7072, 528, 270, ".25", "0.15"),
    "B3 lower": (8536, 552, 4, 8848, 544, 270, ".15", "0.15"),
    "B3 upper": (8536, 152, 4, 8848, 160, 270, ".15", "0.15"),
}

# Slanted pipes: x, y, rotation; and the left-firing columns beside them.
SLANTED = {1: (13392, 192, 340), 2: (14048, 544, 20), 3: (14816, 176, 340), 4: (15504, 560, 20),
           5: (16272, 192, 340)}
COLUMNS = {
    1: [(13240, 72), (13288, 216), (13336, 360)],
    2: [(14008, 344), (13960, 472), (13912, 600)],
    3: [(14648, 56), (14712, 200), (14760, 344)],
    4: [(15448, 360), (15400, 488), (15352, 616)],
    5: [(16120, 88), (16168, 232), (16216, 376)],
}

# ---- the coins -------------------------------------------------------------------

KINDS = {
    "diamond": [(0, -48), (48, 0), (0, 48), (-48, 0)],
    "twin": [(-80, -48), (-32, 0), (-80, 48), (-128, 0), (80, -48), (128, 0), (80, 48), (32, 0), (0, 64), (0, -64)],
    "grid": [(-120, -32), (-40, -32), (40, -32), (120, -32), (-120, 32), (-40, 32), (40, 32), (120, 32)],
    "octagon": [(-64, -24), (0, -24), (-64, 24), (0, 24), (64, -24), (64, 24), (-32, -72), (32, -72), (-32, 72),
                (32, 72)],
    "chevrons": [(96, -48), (128, 0), (96, 48), (32, -48), (64, 0), (32, 48), (-32, -48), (0, 0), (-32, 48),
                 (-96, -48), (-64, 0), (-96, 48), (-128, 0)],
}


def names(*runs):
    """Editor names from runs: a number, or (first, last) for a range."""
    out = []
    for r in runs:
        out += ["img_%d" % n for n in (range(r[0], r[1] + 1) if isinstance(r, tuple) else [r])]
    return out


# In creation order: kind, centre, members (slice of the kind's list), names; a chest is ("chest", x, y, name).
FORMATIONS = [
    ("diamond", (456, 232), None, names(138, (865, 867))),
    ("twin", (1368, 296), None, names((870, 873), (875, 878), 881, 882)),
    ("twin", (2904, 472), None, names((885, 894))),
    ("diamond", (3608, 280), None, names((898, 901))),
    ("twin", (8104, 312), None, names((904, 913))),
    ("grid", (9968, 264), None, names(916, 918, 920, 921, (924, 927))),
    ("octagon", (15896, 512), slice(0, 4), names((954, 957))),
    ("chevrons", (16888, 328), None, names((965, 967), (977, 979), (982, 987), 990)),
    ("chevrons", (19304, 296), None, names((993, 1005))),
    ("octagon", (15896, 512), slice(4, 10), names(1010, 1011, 1015, 1016, 1021, 1022)),
    ("octagon", (15512, 128), None, names((1026, 1035))),
    ("octagon", (14392, 496), None, names((1054, 1063))),
    ("octagon", (14056, 112), None, names((1067, 1076))),
    ("chevrons", (17816, 328), None, names((1092, 1104))),
    ("chest", (6488, 328), None, ["circle_91"]),
    ("diamond", (4856, 312), None, names((1113, 1116))),
    ("chest", (13272, 536), None, ["circle_1125"]),
]

# ---- the objects -----------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def named(kind, x, y):
        return NAMES.get((kind, x, y))

    def turret(x, y, mode, scale, extra=()):
        custom = TURRET_BASE + [("refire_delay", "700" if (x, y) == (11960, 472) else "1000"),
                                ("fire_mode", mode)] + TURRET_FIRE + list(extra)
        return L.ellipse(named("turret", x, y), "NPC", 80, 80, x, y, RED, turret_physics(), custom, xs=scale,
                         ys=scale, rot=ROTATION[mode])

    def pipe(x, y, rot=0, cls="", custom=()):
        return L.image(named("pipe", x, y), "pipe_png", cls, 128, 512, x, y, 4, 4, pipe_physics(), custom, rot=rot)

    def pair_turret(key):
        x, y, mode, scale, _ = PIPE_TURRETS[key]
        return turret(x, y, mode, scale)

    def pair_pipe(key):
        x, _, _, _, py = PIPE_TURRETS[key]
        return pipe(x + 8, py)

    def pair(key):
        return [pair_turret(key), pair_pipe(key)]

    def side_turret(key):
        x, y, scale, _, _, _, pct, _ = SIDE[key]
        return turret(x, y, "random", scale, SPREAD + (hover(pct) if pct else []))

    def side_pipe(key):
        _, _, _, px, py, rot, _, pct = SIDE[key]
        return pipe(px, py, rot, "NPC" if pct else "", hover(pct) if pct else ())

    def staggered(x0, lag):
        out = []
        for i in (0, 2, 1, 3, 5, 4):  # not in course order
            x = x0 + 208 * i
            out += pair(x) + pair(x + lag)
        return out

    def slanted(c):
        return pipe(*SLANTED[c])

    def column(c, members=slice(None)):
        return [turret(x, y, "left", 4) for x, y in COLUMNS[c][members]]

    triggers = [L.flag_trigger(FLAG_X + 184)]
    npcs = [L.flag(FLAG_X, 72), L.pole("img_961", FLAG_X + 64, 328), L.pole_top("img_959", FLAG_X + 64, 24)]
    npcs += [side_turret("A1")]
    npcs += [pair_turret(x) for x in (4024, 4264, 4472, 4648, 4888, 5064, 2264)]
    npcs += pair(7640) + pair(7880) + pair(8056) + pair(8296)
    for i in (0, 2, 1, 3, 5, 4):  # the double columns, not in course order
        x = 10536 + 208 * i
        npcs += pair((x, "up")) + pair((x, "down"))
    npcs += pair(11960) + pair(12440)
    npcs += [pair_pipe(x) for x in (12600, 12776, 12936)]
    npcs += [slanted(c) for c in (2, 3, 4, 5)]
    npcs += staggered(17272, 96) + staggered(18728, 16)
    npcs += [slanted(1)] + [side_turret(k) for k in ("A2", "A3", "A4", "B1", "B2 upper", "B2 lower")]
    npcs += [side_pipe(k) for k in ("B1", "B2 upper", "B2 lower")]
    npcs += [pair_pipe(x) for x in (4264, 4648, 5064, 4024, 4472, 4888)]
    npcs += [side_pipe(k) for k in ("A3", "A4")] + [pair_pipe(2264)] + [side_pipe(k) for k in ("A1", "A2")]
    npcs += [side_turret(k) for k in ("B3 lower", "B3 upper")] + [side_pipe(k) for k in ("B3 upper", "B3 lower")]
    npcs += [pair_turret(x) for x in (12600, 12776, 12936)]
    npcs += column(1) + column(3) + column(5) + column(2, slice(0, 2))
    npcs += column(2, slice(2, 3)) + column(4)

    player = [L.start(112, 448), L.cage("rescue 1", 3440, 272), L.cage("circle_201", 7776, 304),
              L.cage("circle_203", 10544, 304)]
    save = [L.save_point(9504, 288)]
    coins = []
    for kind, (cx, cy), members, coin_names in FORMATIONS:
        if kind == "chest":
            coins.append(L.chest(coin_names[0], cx, cy, "chest"))
            continue
        offsets = KINDS[kind][members] if members else KINDS[kind]
        assert len(offsets) == len(coin_names), kind
        coins += [L.coin(n, cx + dx, cy + dy) for n, (dx, dy) in zip(coin_names, offsets)]
    bounds = L.bounds()
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables ---------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    turrets = [o for o in npcs if o["custom"] and o["custom"][0] == ["sprite", "npc_flower"]]
    pipes = [o for o in npcs if o["assetName"] == "pipe_png"]
    assert len(turrets) == 76 and len(pipes) == 66, (len(turrets), len(pipes))
    modes = [dict(o["custom"])["fire_mode"] for o in turrets]
    assert [modes.count(m) for m in ("up", "down", "random", "left")] == [24, 28, 9, 15]
    assert sum(o["xScale"] == 1 for o in turrets) == 9
    assert sum(dict(o["custom"]).get("refire_delay") == "700" for o in turrets) == 1
    assert sum(dict(o["custom"]).get("ai") == "hover" for o in npcs) == 10
    # Every place in the layer the tables give: index (from 1) -> (x, y).
    at = {1: (FLAG_X, 72), 4: (1080, 104), 11: (2264, 104), 13: (7648, 864), 47: (12448, -160),
          51: (14048, 544), 54: (16272, 192), 55: (17272, 568), 59: (17688, 568), 79: (18728, 472),
          83: (19144, 472), 101: (19576, 104), 103: (13392, 192), 104: (1480, 472), 112: (7072, 528),
          113: (4272, -224), 119: (2912, 240), 123: (1792, 464), 124: (8536, 552), 127: (8848, 544),
          128: (12600, 152), 131: (13240, 72), 134: (14648, 56), 137: (16120, 88), 140: (14008, 344),
          142: (13912, 600), 145: (15352, 616)}
    for i, xy in at.items():
        assert (npcs[i - 1]["x"], npcs[i - 1]["y"]) == xy, (i, xy, npcs[i - 1]["name"])
    coins = layers["Coins"]
    assert sum(o["objType"] == "ObjectImage" for o in coins) == 129
    assert (coins[0]["name"], coins[0]["x"], coins[0]["y"]) == ("img_138", 456, 184)
    by_name = {o["name"]: (o["x"], o["y"]) for o in coins}
    assert by_name["img_881"] == (1368, 360) and by_name["img_882"] == (1368, 232)
    assert by_name["img_990"] == (16760, 328) and by_name["img_1010"] == (15960, 488)
    xs = [o["x"] for o in coins if o["objType"] == "ObjectImage"]
    ys = [o["y"] for o in coins if o["objType"] == "ObjectImage"]
    assert (min(xs), max(xs), min(ys), max(ys)) == (408, 19432, 40, 584), (min(xs), max(xs), min(ys), max(ys))
    centres = [(o["x"], o["y"]) for o in coins]
    for i, (ax, ay) in enumerate(centres):
        for bx, by in centres[i + 1:]:
            assert (ax - bx) ** 2 + (ay - by) ** 2 >= 48 ** 2, ((ax, ay), (bx, by))


if __name__ == "__main__":
    sys.exit(G.main(build()))
