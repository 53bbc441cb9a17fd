#!/usr/bin/env python3
"""Writes the small layouts the shared level test is tried on: "Rules Base", a
short course that keeps every rule of a playable level, and copies of it
that each break one rule ("Rules Moved Body": an obstacle's outline lies
beside its picture; "Rules No Flag": the flag is gone; "Rules Bad Category":
a coin carries the hazard category; "Rules Upside Down": flown upside down,
but its bounds are the right way up).

Run:    python3 tests/data/levels/make_rule_fixtures.py  (--check compares)
"""

import copy
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "levels"))
import levelgen as G  # noqa: E402
from levelgen import CAT_HAZARD, CAT_HERO, polygon, solid  # noqa: E402

# A pipe picture 128 by 512 and its outline, relative to the picture's centre.
OUTLINE = [(-64, -256), (64, -256), (64, 256), (-64, 256)]


def base():
    L = G.Level("Rules Base")
    npcs = [L.flag(1100, 72), L.pole(None, 1164, 328), L.pole_top(None, 1164, 24),
            L.image("pipe", "pipe_u_png", "NPC", 128, 512, 600, 700, 4, 4, solid(polygon(OUTLINE)))]
    content = {"Triggers": [L.flag_trigger(1284)], "NPCs": npcs, "Player": [L.start(80, 320)],
               "Coins": [L.coin("coin", 400, 300)], "Boundries": L.bounds()}
    doc = G.document("Rules Base", G.asset_table(G.standard_assets()), content,
                         [("star1", "100"), ("star2", "200"), ("star3", "300"), ("background", "Forest BG")])
    G.check_frame(doc, [1, 4, 1, 0, 1, 0, 0, 0, 0, 6])
    return doc


def variant(name, change, properties=()):
    doc = copy.deepcopy(base())
    doc["name"] = name
    doc["properties"] += [list(p) for p in properties]
    objects = {o["name"]: (l["objects"], o) for l in doc["layers"] for o in l["objects"]}
    change(objects)
    return doc


def moved_body(objects):
    shape = objects["pipe"][1]["physics"]["shapes"][0]
    shape["shape"] = [c + 300 if i % 2 == 0 else c for i, c in enumerate(shape["shape"])]


def no_flag(objects):
    layer, flag = objects["Flag"]
    layer.remove(flag)


def bad_category(objects):
    objects["coin"][1]["physics"]["shapes"][0]["categoryBits"] = CAT_HAZARD
    objects["coin"][1]["physics"]["shapes"][0]["maskBits"] = CAT_HERO


def upside_down(objects):
    pass  # the property alone: the floor should now lie on top


def main():
    docs = [base(), variant("Rules Moved Body", moved_body), variant("Rules No Flag", no_flag),
            variant("Rules Bad Category", bad_category),
            variant("Rules Upside Down", upside_down, [("gravity_reverse", "1")])]
    return G.write_layouts(docs, folder=HERE)


if __name__ == "__main__":
    sys.exit(main())
