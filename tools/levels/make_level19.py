#!/usr/bin/env python3
"""Writes levels/Level19.json, the nineteenth playable level (underwater).

Two squads of hovering seahorses near the start, then a long run of spinning
crosses of bars: single crosses at mid-height, gates of an upper and a lower
cross that turn in step, and one lone cross on the top edge. Crosses turn and
seahorses bob with the camera. Coins come as 2 by 2 blocks up to the single
crosses and as rows of four through the gates, with five chests between.
Set pieces are kept by their rules, in the level's creation order.
Run it from anywhere:  python3 tools/levels/make_level19.py  (--check compares)
"""

import math
import sys

import levelgen as G
from levelgen import RED, shape, body, solid_rect

NAME = "Level19"
LAYER_COUNTS = [1, 69, 4, 1, 101, 0, 0, 0, 0, 6]
PROPERTIES = [("star1", "7000"), ("star2", "22000"), ("star3", "37500"), ("background", "Underwater BG")]


def assets():
    std = {r["name"]: r for r in G.standard_assets()}  # no grass under water
    return G.asset_table([std[k] for k in ("star_png", "coin1.png", "pipe_d_png", "pipe_u_png", "pole_png",
                                           "pole_top_png")] + [
        # The bar picture's file keeps the editor's spelling.
        G.asset_record("tree_png", "obsticle.png", "", 128, 256),
        G.asset_record("cave_stage_png", "cave_stage.png", "", 960, 130),
    ])


CAVE_Y_SCALE = 0.738461538461539  # the 130-high floor strip shown 96 high
STRIPS = [(None, 480, 672), (None, 1440, 672)]

# ---- the course ---------------------------------------------------------------

SEAHORSE_SQUADS = [(1200, 288), (1744, 480)]  # first seahorse; four 112 apart


def seahorse_custom(k):
    return [("sprite", "enemy_seahorse"), ("ai", "hover"), ("speed_x", "-50"), ("points", "200"),
            ("sprite_color", "red"), ("offset_by_player", "true"), ("stomp", "above"), ("hover_speed", "10"),
            ("hover_type", "sin"), ("hover_pct", "0.3"), ("hover_offset", "0" if k == 0 else "-%d" % k)]


# Set pieces in creation order. A cross: ("cross", x, y, first angle, speed),
# its bars at the angle and 90 more, both at x. A gate: ("gate", X, upper y,
# upper 45-degree bar's offset from X, lower's); the lower cross is 544 below.
COURSE = [
    ("cross", 2896, 320, 0, "70"),
    ("cross", 4256, 320, 45, "80"),
    ("cross", 3536, 320, 0, "-70"),
    ("cross", 4992, 336, 45, "-70"),
    ("gate", 6000, 96, 16, 32),
    ("gate", 6832, 80, 16, 32),
    ("cross", 8144, 320, 0, "-70"),
    ("gate", 9616, 96, 16, 32),
    ("gate", 9984, 96, 16, 32),
    ("gate", 10352, 96, 32, 32),
    ("cross", 8928, 304, 0, "70"),
    ("gate", 11168, 208, 16, 32),
    ("gate", 11536, 208, 16, 32),
    ("gate", 11904, 208, 32, 32),
    ("gate", 12736, 0, 16, 32),
    ("gate", 13104, 0, 16, 32),
    ("gate", 13472, 0, 32, 32),
    ("lone", 12304, 0, 16, None),  # an upper cross alone on the top edge
]
GATE_DROP = 544

# ---- the fixed groups -----------------------------------------------------------

FLAG = (14344, 72)
TRIGGER_X = 14528
START = (272, 416)
CAGES = [("rescue 1", 848, 208), (None, 7152, 352), (None, 9968, 336)]
SAVE = (7360, 352)

# ---- the coins -------------------------------------------------------------------

# Groups in creation order: kind, anchor (its top-left coin).
GROUPS = [("block", 600, 184), ("block", 1432, 88), ("block", 1560, 88), ("block", 2296, 216),
          ("block", 2424, 216), ("block", 2840, 56), ("block", 3496, 520), ("block", 3864, 296),
          ("block", 4216, 24), ("block", 4584, 280), ("block", 5496, 296),
          ("row", 5864, 344), ("row", 6296, 344), ("row", 6744, 344), ("row", 9512, 344), ("row", 10248, 344),
          ("row", 10664, 376), ("row", 10664, 440), ("row", 11064, 472), ("row", 11432, 472),
          ("row", 11800, 472), ("row", 12600, 248), ("row", 13000, 248), ("row", 13384, 248)]
CHESTS = [(3224, 312), (5000, 568), (8520, 296), (12312, 344), (13864, 504)]


def group_coins(kind, x, y):
    """A group's coins in the order the level makes them."""
    if kind == "block":
        return [(x + 64, y), (x, y), (x + 64, y + 64), (x, y + 64)]
    return [(x + 64, y), (x, y), (x + 192, y), (x + 128, y)]


# ---- the objects --------------------------------------------------------------


def build():
    L = G.Level(NAME)

    def seahorse(x, y, k):
        phys = body(True, "dynamic", sensor=True,
                    shapes=[shape("Round", 0.4, 0.6, G.CAT_PICKUP, G.CAT_HERO, radius=48)])
        return L.ellipse(None, "NPC", 96, 96, x, y, RED, phys, seahorse_custom(k))

    def bar(x, y, angle, speed):
        custom = [("ai", "rotate"), ("rotate_speed", speed), ("offset_by_player", "1")]
        return L.image(None, "tree_png", "NPC", 32, 576, x, y, 0.25, 2.25, solid_rect(), custom, rot=angle)

    def cross(x45, x135, y, angle, speed):
        return [bar(x45, y, angle, speed), bar(x135, y, angle + 90, speed)]

    npcs = [L.flag(*FLAG), L.pole(None, FLAG[0] + 64, 328), L.pole_top(None, FLAG[0] + 64, 24)]
    for x0, y in SEAHORSE_SQUADS:
        npcs += [seahorse(x0 + 112 * k, y, k) for k in range(4)]
    for piece in COURSE:
        kind, x, y, a, b = piece
        if kind == "cross":
            npcs += cross(x, x, y, a, b)
        elif kind == "gate":
            npcs += cross(x - a, x, y, 45, "-70") + cross(x - b, x, y + GATE_DROP, 45, "-70")
        else:
            npcs += cross(x - a, x, y, 45, "-70")

    triggers = [L.flag_trigger(TRIGGER_X)]
    player = [L.start(*START)] + [L.cage(name, x, y) for name, x, y in CAGES]
    save = [L.save_point(*SAVE)]
    coins = [L.coin(None, *at) for g in GROUPS for at in group_coins(*g)]
    coins += [L.chest(None, x, y, "chest") for x, y in CHESTS]
    bounds = L.bounds(strips=STRIPS, ground="cave_stage_png", ground_y_scale=CAVE_Y_SCALE)
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Boundries": bounds}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


# ---- consistency of the tables -------------------------------------------------

# Bars at their layer positions (from 1) as the level lists them: x, y, rotation.
NPCS_AS_LISTED = {12: (2896, 320, 0), 14: (4256, 320, 45), 16: (3536, 320, 0), 19: (4992, 336, 135),
                  20: (5984, 96, 45), 23: (6000, 640, 135), 28: (8144, 320, 0), 41: (10352, 640, 135),
                  42: (8928, 304, 0), 44: (11152, 208, 45), 52: (11872, 208, 45), 56: (12720, 0, 45),
                  66: (13440, 544, 45), 68: (12288, 0, 45), 69: (12304, 0, 135)}


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    npcs = layers["NPCs"]
    for pos, (x, y, rot) in NPCS_AS_LISTED.items():
        o = npcs[pos - 1]
        assert (o["x"], o["y"], o["rotation"]) == (x, y, rot), "bar at %d: %s" % (pos, (o["x"], o["y"]))
    bars = [o for o in npcs if o["assetName"] == "tree_png"]
    assert len(bars) == 58 and min(o["x"] for o in bars) == 2896 and max(o["x"] for o in bars) == 13472
    speeds = [dict(o["custom"])["rotate_speed"] for o in bars]
    assert speeds.count("70") == 4 and speeds.count("80") == 2 and speeds.count("-70") == 52
    objs = layers["Coins"]
    coins = [o for o in objs if not o["custom"]]
    assert len(coins) == 96 and sum(20 if o["custom"] else 1 for o in objs) == 196
    assert min(o["y"] for o in coins) == 24 and max(o["y"] for o in coins) == 584
    assert min(o["x"] for o in objs) == 600 and max(o["x"] for o in objs) == 13864
    assert sum(20 if o["custom"] else 1 for o in objs if o["x"] <= 5560) == 84
    centres = [(o["x"], o["y"]) for o in objs]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            assert math.dist(a, b) >= 64, "pick-ups %s and %s overlap" % (a, b)


if __name__ == "__main__":
    sys.exit(G.main(build()))
