#!/usr/bin/env python3
"""Writes "levels/Level01 copy.json", the first prototype of the early test
level "Level01" (its layout name; the file keeps the module name).

A short course on a 20000-unit canvas: a sky fixed behind the play, four pipe
pairs (two still, two bound by name to an invisible pivot that hovers or
swings), the start and three cages, a score display inside the level and an
invisible floor and ceiling fixed to the screen. No coins, triggers or
finish: a run ends only with the last hero's death.
Run it from anywhere:  python3 "tools/levels/make_level01_copy.py"  (--check compares)
"""

import os
import sys

import levelgen as G
import level01_parts as P
from levelgen import CLEAR, WHITE, body, no_body, shape

MODULE = "Level01 copy"
NAME = "Level01"
CANVAS_WIDTH = 20000

LAYERS = [
    ("Background", 0, 0, False),
    ("NPCs", 1, 0, False),
    ("Coins", 1, 0, False),
    ("Triggers", 1, 0, False),
    ("Trail", 0, 0, False),
    ("Player", 1, 0, False),
    ("Hud", 0, 0, False),
    ("Boundries", 0, 0, False),
]
LAYER_COUNTS = [1, 10, 0, 0, 0, 4, 2, 2]

# The pipe pictures' own outlines (asset bodies) and the outlines of the
# pipes as placed, 170 by 440: P the standing pipe, D the hanging one.
ASSET_P = [(-30, -97), (29, -97), (29, -72), (26, 99), (-26, 99), (-30, -72)]
ASSET_D = [(-32, 69), (-28, -99), (27, -99), (32, 99), (-32, 99)]
OUTLINE_P = [(-80, -216), (77, -216), (77, -160), (69, 220), (-69, 220), (-80, -160)]
OUTLINE_D = [(-85, 153), (-74, -220), (72, -220), (85, 220), (-85, 220)]

PIPE_SIZE = (170, 440)
SCALE = (2.65625, 2.22222222222222)  # the 64 by 198 pictures shown 170 by 440

# NPCs in creation order: a pipe (name, class, asset, x, y, custom) or a
# pivot ("pivot", name, x, y, rotation, custom).
NPCS = [
    ("img_62", "NPC", "pipe_png", 4693, 736, [("ai", "bind"), ("bind_to", "b1")]),
    ("img_63", "NPC", "pipe_down_png", 4693, 96, [("ai", "bind"), ("bind_to", "b1")]),
    ("pivot", "b1", 4685, 433, 15, [("ai", "sin_rotate"), ("sin_rotate_speed", "0.002"), ("sin_rotate_angle", "20")]),
    ("img_119", "", "pipe_png", 1893, 684, []),
    ("img_120", "", "pipe_down_png", 1893, 12, []),
    ("img_133", "", "pipe_png", 2293, 716, []),
    ("img_136", "", "pipe_down_png", 2293, 108, []),
    ("img_163", "NPC", "pipe_png", 981, 668, [("ai", "bind"), ("bind_to", "circle_165")]),
    ("img_164", "NPC", "pipe_down_png", 981, 28, [("ai", "bind"), ("bind_to", "circle_165")]),
    ("pivot", "circle_165", 981, 365, 0,
     [("ai", "hover"), ("hover_type", "sin"), ("hover_pct", "0.12"), ("hover_speed", "20")]),
]

# The openings each pair leaves between its pipes' pictures (top, bottom).
OPENINGS = {981: (248, 448), 1893: (232, 464), 2293: (328, 496), 4693: (316, 516)}

START = (621, 269)
CAGES = [("rescue 1", 3901, 205), ("rescue_2", 6861, 333), ("rescue_3", 15069, 333)]

# Bounds fixed to the screen: name, y, friction.
BOUNDS = [("floor", 658, 0.7), ("ceiling", -24, 0)]
BOUND_SIZE = (1202, 42)
BOUND_X = 505

SKY_FILL = (0, 0, 0.5450980392156862, 1)  # dark blue (0, 0, 139)
SKY_END = (0.5294117647058824, 0.807843137254902, 0.9215686274509803, 1)  # sky blue (135, 206, 235)


def assets():
    def pipe(key, file, outline):
        phys = G.asset_body(P.hazard("Polygon", points=outline))
        return G.asset_record(key, file, "NPC", 64, 198, default="", play=False, physics=phys)

    return P.table({}, [pipe("pipe_png", "pipe.png", ASSET_P), pipe("pipe_down_png", "pipe_down.png", ASSET_D)])


def npc(item):
    if item[0] == "pivot":
        _, name, x, y, rot, custom = item
        phys = body(True, shapes=[shape("Round", 0, 0, 0, 0, radius=13)])
        return P.ellipse(name, "NPC", 26, 26, x, y, WHITE, phys, custom, xs=SCALE[0], ys=SCALE[1], rot=rot,
                         visible=False)
    name, cls, asset, x, y, custom = item
    outline = OUTLINE_P if asset == "pipe_png" else OUTLINE_D
    return P.image(name, asset, cls, PIPE_SIZE[0], PIPE_SIZE[1], x, y, P.kinematic(P.hazard("Polygon", points=outline)),
                   custom, xs=SCALE[0], ys=SCALE[1])


def bound(name, y, friction):
    phys = body(True, shapes=[shape("Rectangle", 0, friction, G.CAT_SENSOR, G.CAT_HERO)])
    return P.rect(name, "", BOUND_SIZE[0], BOUND_SIZE[1], BOUND_X, y, WHITE, phys, visible=False)


def build():
    sky = P.rect("rect_1", "", 961, 638, 496, 335, SKY_FILL, no_body(), grad=G.gradient_props(2, SKY_END))
    content = {
        "Background": [sky],
        "NPCs": [npc(i) for i in NPCS],
        "Player": [P.hero_start(*START, size=90, radius=45)] +
                  [P.cage(n, x, y, size=90, radius=45) for n, x, y in CAGES],
        "Hud": P.score_texts(),
        "Boundries": [bound(*b) for b in BOUNDS],
    }
    doc = P.document(NAME, assets(), LAYERS, content, CANVAS_WIDTH, [])
    check(doc)
    return doc


def check(doc):
    assert P.counts(doc) == LAYER_COUNTS, P.counts(doc)
    P.check_images(doc)
    # Each pair's opening, from the pictures' edges.
    pipes = [i for i in NPCS if i[0] != "pivot"]
    for x, (top, bottom) in OPENINGS.items():
        up = next(p for p in pipes if p[3] == x and p[2] == "pipe_down_png")
        low = next(p for p in pipes if p[3] == x and p[2] == "pipe_png")
        assert (up[4] + PIPE_SIZE[1] / 2, low[4] - PIPE_SIZE[1] / 2) == (top, bottom), "pair at %d" % x
    # A pipe bound by name names a pivot of the layer.
    pivots = {i[1] for i in NPCS if i[0] == "pivot"}
    for p in pipes:
        for k, v in p[5]:
            assert k != "bind_to" or v in pivots, p[0]


def main():
    doc = build()
    path = os.path.join(G.ROOT, "levels", MODULE + ".json")
    return G.write_outputs([(path, G.layout_text(doc))])


if __name__ == "__main__":
    sys.exit(main())
