#!/usr/bin/env python3
"""Writes levels/Level12.json, the twelfth playable level (the dragon's sky).

Hovering tower gates and turning fire bars, three corridors of flower
turrets, a flock of flapping chickens and a row of swinging fireballs lead
to the fight with the dragon and its four riders; the flag group waits
beyond the view until the dragon is beaten. A small far dragon crosses the
sky over the chickens. The course is kept as placement rules and tables in
the order the level makes its objects, and every object is built from them.
Run it from anywhere:  python3 tools/levels/make_level12.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import CAT_HERO, CAT_PICKUP, CAT_SENSOR, RED, WHITE, shape, body, no_body, solid_rect

NAME = "Level12"
# This level's own layer set: no power-ups, walls, trail or foreground; the
# flag group in a layer the fight stops, the far dragon at half the scroll,
# the boss fixed to the view.
LAYER_SET = [
    ("Triggers", 1, 0, False),
    ("Flag", 1, 1, False),
    ("distant_boss", 0.5, 1, False),
    ("NPCs", 1, 1, False),
    ("Boss", 0, 0, False),
    ("Player", 1, 1, False),
    ("Save", 1, 1, False),
    ("Coins", 1, 1, False),
    ("Boundries", 2, 1, True),
]
LAYER_COUNTS = [1, 5, 1, 96, 5, 4, 2, 74, 6]
PROPERTIES = [("star1", "7000"), ("star2", "26200"), ("star3", "32400"), ("background", "Sky BG")]


def assets():
    return G.asset_table(G.standard_assets() + [
        G.asset_record("Icy_tower_png", "Icy-tower.png", "NPC", 64, 392, physics=G.asset_rect()),
    ])


TOWER_SIZES = {  # the 64 by 392 tower picture: width, height, xScale, yScale
    "gate": (80, 512, 1.25, 1.30612244897959),
    "bar": (80, 400, 1.25, 1.02040816326531),
    "turret": (64, 400, 1, 1.02040816326531),
}
SCALE_BIG = (1.25, 1.30612244897959)
SCALE_SMALL = (1.25, 1.02040816326531)
SCALE_ONE = (1, 1.02040816326531)

# ---- tower gates and fire bars -------------------------------------------------

# Gates: binder name, (x, y), rotation, hover_offset; standing tower name,
# (x, y); hanging tower name, (x, y). A1 to A3, then B1 to B3.
GATES = {
    "A1": ("rect_138", (1232, 320), -3, "5", "img_1144", (1240, 672), "img_1154", (1240, -80)),
    "A2": ("rect_1118", (1520, 368), 6, "4", "img_1147", (1544, 720), "img_1153", (1544, 0)),
    "A3": ("rect_1124", (1856, 336), -4, "3", "img_1148", (1864, 688), "img_1152", (1864, -48)),
    "B1": ("rect_1241", (4400, 304), -3, "5", "img_1244", (4408, 672), "img_1249", (4408, -96)),
    "B2": ("rect_1242", (4688, 368), 6, "4", "img_1245", (4712, 736), "img_1248", (4712, 0)),
    "B3": ("rect_1243", (5024, 336), -4, "3", "img_1246", (5032, 672), "img_1247", (5032, -64)),
}
B_SHIFT = 3168  # group B stands this far right of group A

# Fire bars by x: tower name, y, rotation; pivot name, y, rotate_speed,
# rotate_base; first fireball's number (the four count up, top to bottom);
# fireball yScale. The arm hangs below the pivot at 64, 128, 192, 256.
BARS = {
    2408: ("img_1141", 600, 0, "circle_134", 392, "50", "270", 130, SCALE_SMALL),
    3144: ("img_1191", 584, 0, "circle_1196", 376, "50", "320", 1403, SCALE_BIG),
    2808: ("img_1198", 40, 180, "circle_1203", 248, "-50", "150", 1199, SCALE_SMALL),
    3544: ("img_1210", 56, 180, "circle_1215", 264, "-50", "270", 1413, SCALE_BIG),
    3960: ("img_1219", 584, 0, "circle_1224", 376, "50", "240", 1408, SCALE_BIG),
}
ARM = (64, 128, 192, 256)
PIVOT_STROKE = (0.8784313725490196, 0.8784313725490196, 0.8784313725490196, 1)

# ---- flower-turret corridors -----------------------------------------------------

# By corridor: first slot x, turret y, turret rotation, turret body type,
# refire_delay, bullet_type, fire_angle, tower y, tower rotation.
CORRIDORS = {
    1: (5808, 480, 0, "kinematic", "2000", "fireball_gravity", "270", 712, 0),
    2: (7024, 144, 180, "static", "1500", "fireball", "90", -88, 180),
    3: (8016, 480, 0, "kinematic", "1500", "fireball_gravity", "270", 712, 0),
}
SLOT_STEP = 128
TURRET_NAMES = {
    1: ["circle_250", "circle_1553", "circle_1555", "circle_1556", "circle_1559", "circle_1560"],
    2: ["circle_1285", "circle_1565", "circle_1569", "circle_1570", "circle_1572", "circle_1573"],
    3: ["circle_1487", "circle_1488", "circle_1489", "circle_1490", "circle_1491", "circle_1492"],
}
TURRET_TOWER_NAMES = {
    1: ["img_1253", "img_1262", "img_1265", "img_1271", "img_1273", "img_1275"],
    2: ["img_1284", "img_1291", "img_1296", "img_1298", "img_1305", "img_1307"],
    3: ["img_1317", "img_1319", "img_1321", "img_1323", "img_1325", "img_1327"],
}

# ---- chickens and hovering fireballs --------------------------------------------

# In creation order: name, kind, (x, y), then speed_x, speed_dx, speed_y for a
# chicken or hover_offset for a fireball (None: absent).
FLOCK = [
    ("circle_213", "fireball", (12384, 368), "0"),
    ("circle_214", "fireball", (12752, 368), "1"),
    ("circle_215", "fireball", (13104, 368), "2"),
    ("circle_216", "fireball", (13504, 368), "3"),
    ("circle_164", "chicken", (10240, 208), ("200", "-400", None)),
    ("circle_207", "chicken", (10608, 416), ("200", "-400", None)),
    ("circle_208", "chicken", (10800, 528), ("-300", None, None)),
    ("circle_209", "chicken", (11232, 336), ("200", "-400", "20")),
    ("circle_210", "chicken", (11504, 144), ("200", "-400", "200")),
    ("circle_211", "chicken", (11808, 320), ("200", "-400", "160")),
    ("circle_1362", "fireball", (13904, 368), "2"),
    ("circle_1363", "fireball", (14304, 368), "3"),
]

# ---- the end: boss, riders, flag group ---------------------------------------------

BOSS_START = ("boss start", 15704, 328, 976, 784)
SLOW_DOWN = ("rect_12", 17152, 328, 608, 752)
FLAG = (17704, 72)
POLE = ("img_961", 17768, 328)
POLE_TOP = ("img_959", 17768, 24)
TRIGGER_X = 17888
DISTANT_DRAGON = ("circle_1", 5712, 272)
BOSS = ("boss1", -200, 296)
# Stored out of view; the boss code places them on the dragon.
RIDERS = [("boss_rider1", -160, 16), ("boss_rider2", -160, -80), ("boss_rider3", -240, -32),
          ("boss_rider4", -240, 48)]
ALWAYS = ("always_active", "1")

START = (80, 496)
CAGES = [("rescue 1", 2048, 320, []), ("circle_191", 7856, 304, []), ("circle_194", 11696, 128, [("hero_id", "17")])]
SAVE = (9184, 272)
BOSS_SAVE = ("circle_22", 14720, 320)

# ---- the pick-ups -----------------------------------------------------------------


def square(x, y):
    """Four coins: top left, top right, bottom left, bottom right."""
    return G.block(x, y, 2, 2)


def pairs(xs, y):
    return [(x + d, y) for x in xs for d in (0, 64)]


# Coin formations in creation order: names, centres.
FORMATIONS = [
    (["img_138", "img_865", "img_866", "img_867", "img_869", "img_870", "img_871", "img_872"], G.block(696, 232, 4, 2)),
    (["img_878", "img_879"], pairs([1368], 344)),
    (["img_882", "img_883"], pairs([1656], 328)),
    (["img_885", "img_886", "img_888", "img_889"], square(2216, 104)),
    (["img_892", "img_893", "img_894", "img_895"], square(2344, 104)),
    (["img_898", "img_899", "img_900", "img_901", "img_902", "img_904"], square(2888, 344) + [(3016, 344), (3016, 408)]),
    (["img_907", "img_908", "img_909", "img_910", "img_911", "img_913"], square(3256, 280) + [(3384, 280), (3384, 344)]),
    (["img_940", "img_941", "img_943", "img_944", "img_946", "img_947", "img_951", "img_952"],
     pairs([5784 + 208 * k for k in range(4)], 216)),
    (["img_953", "img_954", "img_955", "img_956", "img_964", "img_965", "img_966", "img_967"],
     pairs([7000, 7192, 7400, 7592], 424)),
    (["img_971", "img_972", "img_973", "img_974", "img_975", "img_976", "img_977", "img_978"],
     pairs([8008 + 208 * k for k in range(4)], 200)),
    (["img_982", "img_983", "img_985", "img_986", "img_988", "img_989", "img_996", "img_997", "img_998", "img_999",
      "img_1000", "img_1001"], [(10376 + 64 * k + d, 136 + 64 * k) for k in range(6) for d in (0, 64)]),
]
# After the coins, in creation order: name, kind, x, y, generator speed.
EXTRAS = [
    ("rect_254", "generator", 3968, 544, "-4"),
    ("rect_1024", "generator", 4896, -48, "4"),
    ("circle_256", "chest", 3144, 152, None),
    ("circle_1028", "chest", 4856, 360, None),
    ("circle_1029", "chest", 11320, 168, None),
    ("rect_1045", "generator", 12816, -64, "4"),
]

# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def tower(name, kind, at, rot, custom=()):
        w, h, xs, ys = TOWER_SIZES[kind]
        return L.image(name, "Icy_tower_png", "NPC", w, h, *at, xs, ys, solid_rect(), custom, rot=rot)

    def round_body(radius, body_type="static", enabled=True, category=CAT_PICKUP, mask=CAT_HERO):
        return body(enabled, body_type, sensor=True, shapes=[shape("Round", 0.4, 0.6, category, mask, radius=radius)])

    def binder(gate):
        name, at, rot, offset = GATES[gate][:4]
        xs, ys = (1, 1) if gate == "A1" else SCALE_SMALL
        custom = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin"),
                  ("hover_offset", offset), ("offset_by_player", "1")]
        return L.rect(name, "binder", 32, 32, *at, WHITE, no_body(), custom, xs=xs, ys=ys, rot=rot, visible=False)

    def standing(gate):
        g = GATES[gate]
        return tower(g[4], "gate", g[5], 0, [("ai", "bind")])

    def hanging(gate):
        g = GATES[gate]
        return tower(g[6], "gate", g[7], 180, [("ai", "bind")])

    def bar_tower(x):
        name, y, rot = BARS[x][:3]
        return tower(name, "bar", (x, y), rot)

    def pivot(x):
        _, _, _, name, y, speed, base = BARS[x][:7]
        custom = [("sprite", "fireball"), ("ai", "rotate"), ("rotate_speed", speed), ("rotate_base", base),
                  ("offset_by_player", "true")]
        return L.ellipse(name, "binder", 48, 48, x, y, RED, round_body(24), custom, stroke=PIVOT_STROKE,
                         stroke_width=3, xs=SCALE_SMALL[0], ys=SCALE_SMALL[1])

    def arm(x):
        _, _, _, _, y, _, _, first, (xs, ys) = BARS[x]
        return [L.ellipse("circle_%d" % (first + k), "NPC", 48, 48, x, y + d, RED, round_body(24),
                          [("sprite", "fireball"), ("ai", "bind")], xs=xs, ys=ys) for k, d in enumerate(ARM)]

    def turret(c, k):
        x0, y, rot, body_type, refire, bullet, angle = CORRIDORS[c][:7]
        xs, ys = SCALE_BIG if k == 0 or c == 3 else (1, 1.02040816326531)
        custom = [("sprite", "npc_flower"), ("refire_delay", refire), ("fire_mode", "random"), ("bullet_type", bullet),
                  ("sprite_color", "red"), ("fire_angle", angle), ("fire_range", "20")]
        return L.ellipse(TURRET_NAMES[c][k], "NPC", 64, 64, x0 + SLOT_STEP * k, y, RED,
                         round_body(32, body_type, enabled=False), custom, xs=xs, ys=ys, rot=rot)

    def turret_tower(c, k):
        x0, ty, trot = CORRIDORS[c][0], CORRIDORS[c][7], CORRIDORS[c][8]
        return tower(TURRET_TOWER_NAMES[c][k], "turret", (x0 + SLOT_STEP * k, ty), trot)

    def flock(name, kind, at, extra):
        if kind == "fireball":
            custom = [("sprite", "fireball"), ("ai", "hover"), ("speed_x", "-200"), ("points", "200"),
                      ("hover_pct", "0.3"), ("hover_speed", "30"), ("hover_offset", extra), ("offset_by_player", "true")]
            phys = round_body(48)
        else:
            speed_x, speed_dx, speed_y = extra
            custom = [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", speed_x),
                      ("points", "200"), ("flap_speed", "150")]
            custom += [(k, v) for k, v in (("speed_dx", speed_dx), ("speed_y", speed_y)) if v is not None]
            phys = round_body(48, "dynamic")
        return L.ellipse(name, "NPC", 96, 96, *at, RED, phys, custom, xs=SCALE_BIG[0], ys=SCALE_BIG[1])

    def trigger(spec, custom):
        name, x, y, w, h = spec
        phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_SENSOR, CAT_HERO)])
        return L.rect(name, "Trigger", w, h, x, y, WHITE, phys, custom, stroke_width=3, alpha=0, visible=False)

    # NPCs, in the layer's creation order.
    npcs = [binder("A1"), bar_tower(2408)] + arm(2408) + [pivot(2408), binder("A2"), binder("A3")]
    npcs += [standing(g) for g in ("A1", "A2", "A3")] + [hanging(g) for g in ("A3", "A2", "A1")]
    npcs += [bar_tower(3144), pivot(3144), bar_tower(2808)] + arm(2808) + [pivot(2808)]
    npcs += [bar_tower(3544), pivot(3544), bar_tower(3960), pivot(3960)]
    npcs += [binder(g) for g in ("B1", "B2", "B3")] + [standing(g) for g in ("B1", "B2", "B3")]
    npcs += [hanging(g) for g in ("B3", "B2", "B1")]
    npcs.append(turret(2, 0))
    npcs += [flock(*f) for f in FLOCK]
    npcs += arm(3144) + arm(3960) + arm(3544)
    npcs += [turret(1, 0)] + [turret(3, k) for k in range(6)]
    npcs += [turret_tower(2, k) for k in range(6)] + [turret_tower(3, k) for k in range(6)]
    npcs += [turret(1, k) for k in range(1, 6)] + [turret(2, k) for k in range(1, 6)]
    npcs += [turret_tower(1, k) for k in range(6)]

    triggers = [trigger(BOSS_START, [("boss_battle", "1"), ("level_speed", "1000"), ("level_speed_time", "400")])]
    flag_phys = body(False, shapes=[shape("Round", 0, 0, 0, 0, radius=56)])
    flag_group = [L.ellipse("Flag", "NPC", 112, 112, *FLAG, G.FLAG_BLUE, flag_phys, [("sprite", "flag"), ALWAYS]),
                  L.pole(*POLE), L.pole_top(*POLE_TOP), L.flag_trigger(TRIGGER_X),
                  trigger(SLOW_DOWN, [("level_speed", "300"), ("level_speed_time", "400")])]
    name, x, y = DISTANT_DRAGON
    far_phys = round_body(16, category=0, mask=0)
    far_phys["gravityScale"] = 0
    distant = [L.ellipse(name, "NPC", 32, 32, x, y, RED, far_phys,
                         [("sprite", "boss_dragon"), ("ai", "hover"), ("hover_speed", "20"), ("hover_pct", "0.02"),
                          ALWAYS])]
    name, x, y = BOSS
    boss = [L.ellipse(name, "NPC", 304, 304, x, y, RED, round_body(152, enabled=False),
                      [("sprite", "boss_dragon"), ("stomp", "above"), ALWAYS])]
    boss += [L.ellipse(name, "NPC", 96, 96, x, y, RED, round_body(48, enabled=False),
                       [("sprite", "enemy_chicken"), ALWAYS]) for name, x, y in RIDERS]
    player = [L.start(*START)] + [L.cage(name, x, y, custom) for name, x, y, custom in CAGES]
    name, x, y = BOSS_SAVE
    save = [L.save_point(*SAVE),
            L.ellipse(name, "NPC", 256, 256, x, y, G.YELLOW, round_body(128, "kinematic"),
                      [("sprite", "save_point"), ("boss_save_point", "1")])]
    coins = [L.coin(n, x, y) for names, at in FORMATIONS for n, (x, y) in zip(names, at)]
    for name, kind, x, y, speed in EXTRAS:
        coins.append(L.coin_generator(name, x, y, "10", "400", speed) if kind == "generator" else
                     L.chest(name, x, y, "chest"))
    content = {"Triggers": triggers, "Flag": flag_group, "distant_boss": distant, "NPCs": npcs, "Boss": boss,
               "Player": player, "Save": save, "Coins": coins, "Boundries": L.bounds()}
    doc = G.document(NAME, assets(), content, PROPERTIES, layer_set=LAYER_SET)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    # Places the stretches share in the NPC layer (counted from 1).
    place = {o["name"]: n for n, o in enumerate(npcs, 1)}
    assert place["circle_1285"] == 37 and place["circle_213"] == 38 and place["circle_1403"] == 50
    assert place["circle_250"] == 62 and place["img_1275"] == 96 and place["rect_1243"] == 30
    # Group B is group A moved right.
    for a, b in (("A1", "B1"), ("A2", "B2"), ("A3", "B3")):
        assert GATES[b][1][0] - GATES[a][1][0] == B_SHIFT and GATES[b][5][0] - GATES[a][5][0] == B_SHIFT
    # Each bound object's binder is the one nearest in x, and the only one within 32.
    binders = [o for o in npcs if o["class"] == "binder"]
    bound = [o for o in npcs if ["ai", "bind"] in o["custom"]]
    assert len(binders) == 11 and len(bound) == 32
    for o in bound:
        near = [b for b in binders if abs(b["x"] - o["x"]) <= 32]
        assert len(near) == 1, "%s: %d binders within 32" % (o["name"], len(near))
    # The gates' openings as placed.
    for g, (_, (bx, by), _, _, _, (sx, sy), _, (hx, hy)) in GATES.items():
        assert 336 <= sy - by <= 368 and 368 <= by - hy <= 400 and sx - bx in (8, 24) and sx == hx, g
        assert 208 <= (sy - 256) - (hy + 256) <= 256, g
    # The flag group: measured from the flag's x.
    assert POLE[1] - FLAG[0] == 64 and TRIGGER_X - FLAG[0] == 184 and SLOW_DOWN[1] - FLAG[0] == -552
    assert BOSS_START[1] - FLAG[0] == -2000
    # The boss save point lies 368 before the boss trigger's left edge.
    assert (BOSS_START[1] - BOSS_START[3] / 2) - (BOSS_SAVE[1] + 128) == 368
    coins = [at for _, ats in FORMATIONS for at in ats]
    assert len(coins) == len(set(coins)) == 68
    assert all(len(n) == len(a) for n, a in FORMATIONS)
    for i, a in enumerate(coins):
        for b in coins[i + 1:]:
            assert math.dist(a, b) >= 64, "coins %s and %s overlap" % (a, b)
    for o in layers["Coins"]:
        assert (o["x"] - o["width"] / 2) % 16 == 0 and (o["y"] - o["height"] / 2) % 16 == 0, o["name"]
    assert sum(1 for o in layers["Coins"] if o["class"] == "Coin") == 71
    always = [o["name"] for l in doc["layers"] for o in l["objects"] if ["always_active", "1"] in o["custom"]]
    assert sorted(always) == sorted(["Flag", "circle_1", "boss1"] + [r[0] for r in RIDERS])


if __name__ == "__main__":
    sys.exit(G.main(build()))
