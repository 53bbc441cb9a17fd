#!/usr/bin/env python3
"""Writes levels/LevelPOC.json, the re-skinned copy of the proof-of-concept course.

The same course as Level1POC (make_level1poc.py keeps its tables), with its
own differences: chickens for enemies, worth 200 a stomp; gate 10 bobbing in
step with gate 11 (offset "5", set once); a six-frame coin sheet; the unused
bushes picture first among its records; a score box of its own size.
Run it from anywhere:  python3 tools/levels/make_levelpoc.py  (--check compares)
"""

import sys

import levelgen as G
import make_level1poc as P

NAME = "LevelPOC"
SCORE_BOX = (181, 60, 122, 46)
COIN_SHEET_6 = (144, 47, [r for r in G.COIN_SHEET[3]])


def assets():
    table = {"spriteSheetData": P.sheets(COIN_SHEET_6)}
    table["bushes_png"] = G.picture_record("bushes_png", "bushes.png", 426, 138)
    for rec in P.object_assets("coin_sheet.png", len(COIN_SHEET_6[2])):
        table[rec["name"]] = rec
    return table


class Copy(P.Course):
    enemy_sprite, enemy_points = "enemy_chicken", "200"


def build():
    content = Copy(NAME).content(hover_offsets={"rect_411": ("5",)}, score_box=SCORE_BOX)
    doc = G.document(NAME, assets(), content, P.PROPERTIES, layer_set=P.LAYERS)
    check(doc)
    return doc


def check(doc):
    P.check(doc)
    original = P.build()
    mine = [o for l in doc["layers"] for o in l["objects"]]
    theirs = [o for l in original["layers"] for o in l["objects"]]
    differ = {o["name"] for o, t in zip(mine, theirs) if o != t}
    assert differ == set(P.ENEMIES) | {"rect_411", "score"}, "differs: %s" % sorted(differ)


if __name__ == "__main__":
    sys.exit(G.main(build()))
