#!/usr/bin/env python3
"""Writes root/Level01.json, the second prototype of the early test level
"Level01", a module at the top of the game's data (outside levels/, where
the name "Level01" finds the third prototype); --root Level01 plays it.

It carries its scenery in six layers of its own, then a short course of three
pipe gates, seven flapping birds and eight spiked balls, one cage, a trigger
that sets the scroll speed to 1400, foreground decoration and grass, a score
display and an invisible floor and ceiling fixed to the screen. Nothing in it
wins the level.
Run it from anywhere:  python3 tools/levels/make_level01_root.py  (--check compares)
"""

import os
import sys

import levelgen as G
import level01_parts as P
from levelgen import WHITE, body, no_body, shape

NAME = "Level01"

LAYERS = [(n, sx, sy, rep) for n, (sx, sy), _, rep in P.SCENERY_LAYERS] + [
    ("Player", 1, 0, False),
    ("NPCs", 1, 0, False),
    ("Triggers", 1, 0, False),
    ("Trail", 1, 0, False),
    ("fg", 1.5, 0, True),
    ("Grass", 1.8, 0, True),
    ("Hud", 0, 0, False),
    ("Boundries", 0, 0, False),
]
LAYER_COUNTS = [1, 5, 5, 2, 4, 4, 2, 24, 1, 0, 7, 4, 2, 2]
CANVAS_WIDTH = 30000

SHEETS = [
    ("crab_xml", [(2, 340, 216, 167), (2, 171, 216, 167), (2, 2, 216, 167)], 256, 512),
    ("bug_xml", [(2, 68, 68, 64), (2, 2, 68, 64)], 128, 256),
    ("level-sprites_xml", [(68, 2, 64, 194), (2, 2, 64, 198)], 256, 256),
]
FURTHER = ["paralax_mountain_png", "paralax1_png", "paralax2_png", "paralax3_png", "pipe_png", "pipe_down_png",
           "enemy_bird_png", "spikedball_png", "tree_sprite_png", "rock_sprite_png", "grass_large_png", "grass_png"]

PIPE = (200, 600, 3.125, 3.03030303030303)  # the 64 by 198 pictures shown 200 by 600
BIRD = (90, 58, 2.25, 2.23076923076923)
BALL = (96, 96, 2, 2.08695652173913)
BIRD_CUSTOM = [("ai", "flap"), ("flap_speed", "200"), ("flap_variance", "0.00"), ("stomp", "above")]

# NPCs in creation order: name, kind, x, y, rotation, binder properties.
SWING = [("ai", "sin_rotate"), ("sin_rotate_speed", "0.003"), ("sin_rotate_angle", "5")]
NPCS = [
    ("img_1", "lower", 1188, 684, 0, None),
    ("img_2", "upper", 1188, -84, 0, None),
    ("rect_7", "binder", 1180, 300, -10, []),
    ("img_14", "lower", 1684, 684, 0, None),
    ("img_15", "upper", 1684, -84, 0, None),
    ("img_22", "lower", 2260, 620, 0, None),
    ("img_23", "upper", 2260, -160, 0, None),
    ("rect_24", "binder", 2252, 220, 5, SWING),
    ("rect_35", "binder", 1676, 300, 15, []),
    ("img_36", "bird", 4525, 429, 0, None),
    ("img_45", "bird", 4669, 381, 0, None),
    ("img_46", "bird", 4813, 333, 0, None),
    ("img_47", "bird", 4957, 285, 0, None),
    ("img_48", "bird", 5101, 221, 0, None),
    ("img_55", "bird", 2861, 317, 0, None),
    ("img_56", "bird", 3149, 317, 0, None),
    ("img_59", "ball", 3584, 304, 0, None),
    ("img_60", "ball", 3584, 448, 0, None),
    ("img_61", "ball", 3984, 80, 0, None),
    ("img_62", "ball", 3984, 208, 0, None),
    ("img_67", "ball", 6016, 560, 0, None),
    ("img_69", "ball", 6528, 464, 0, None),
    ("img_70", "ball", 7072, 368, 0, None),
    ("img_71", "ball", 7664, 240, 0, None),
]
# Gates: binder, pipes, the opening between the pipes' pictures.
GATES = [("rect_7", ("img_1", "img_2"), (216, 384)), ("rect_35", ("img_14", "img_15"), (216, 384)),
         ("rect_24", ("img_22", "img_23"), (140, 320))]

START = (5293, 189)
CAGE = ("rescue 1", 1389, 317)


def assets():
    sheets = {k: P.sheet(rects, w, h) for k, rects, w, h in SHEETS}
    return P.table(sheets, P.given_pictures() + P.further(FURTHER))


def npc(name, kind, x, y, rot, props):
    if kind in ("lower", "upper"):
        w, h, xs, ys = PIPE
        asset = "pipe_png" if kind == "lower" else "pipe_down_png"
        return P.image(name, asset, "NPC", w, h, x, y, P.kinematic(P.hazard("Rectangle")), [("ai", "bind")], xs=xs,
                       ys=ys)
    if kind == "binder":
        return P.rect(name, "binder", 24, 24, x, y, WHITE, no_body(), props, xs=PIPE[2], ys=PIPE[3], rot=rot)
    if kind == "bird":
        w, h, xs, ys = BIRD
        phys = body(True, "dynamic", shapes=[P.hazard("Rectangle")])
        return P.image(name, "enemy_bird_png", "NPC", w, h, x, y, phys, BIRD_CUSTOM, xs=xs, ys=ys)
    w, h, xs, ys = BALL
    return P.image(name, "spikedball_png", "", w, h, x, y, P.kinematic(P.hazard("Round", radius=40)), xs=xs, ys=ys)


def build():
    content = P.scenery("")
    trigger_body = body(True, sensor=True, shapes=[P.hazard("Rectangle")])
    bounds = []
    for name, y, friction in (("floor", 658, 0.7), ("ceiling", -24, 0)):
        phys = body(True, shapes=[shape("Rectangle", 0, friction, G.CAT_HAZARD, G.CAT_HERO)])
        bounds.append(P.rect(name, "", 1202, 42, 505, y, WHITE, phys, visible=False))
    content.update({
        "Player": [P.hero_start(*START, size=90, radius=45), P.cage(*CAGE, size=90, radius=45)],
        "NPCs": [npc(*n) for n in NPCS],
        "Triggers": [P.rect("rect_1", "Trigger", 250, 776, 5773, 324, WHITE, trigger_body,
                            [("level_speed", "1400"), ("level_speed_time", "1000")])],
        "fg": P.fg(),
        "Grass": P.grass(),
        "Hud": P.score_texts(),
        "Boundries": bounds,
    })
    doc = P.document(NAME, assets(), LAYERS, content, CANVAS_WIDTH, [])
    check(doc)
    return doc


def check(doc):
    assert P.counts(doc) == LAYER_COUNTS, P.counts(doc)
    P.check_images(doc)
    at = {n[0]: n for n in NPCS}
    for binder, (low, up), (top, bottom) in GATES:
        b, lo, hi = at[binder], at[low], at[up]
        assert lo[2] - b[2] == hi[2] - b[2] == 8, "%s stands 8 left of its pipes" % binder
        assert (hi[3] + PIPE[1] / 2, lo[3] - PIPE[1] / 2) == (top, bottom), "gate of %s" % binder
        assert top < b[3] < bottom, "%s stands in its opening" % binder


def main():
    path = os.path.join(G.ROOT, "root", NAME + ".json")
    return G.write_outputs([(path, G.layout_text(build()))])


if __name__ == "__main__":
    sys.exit(main())
