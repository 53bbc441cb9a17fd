#!/usr/bin/env python3
"""Writes "levels/Level20 (Copy).json", a scratch copy of the desert level's
frame: one layer holding a single pipe gate at the far end of a 30720-unit
canvas, no start, trigger or bounds, and the level properties of Level20
with its companion layout and the hero flown at mid-screen.
Run it from anywhere:  python3 tools/levels/make_level20_copy.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import WHITE, no_body, solid_rect

NAME = "Level20 (Copy)"
PROPERTIES = [("star1", "500"), ("star2", "800"), ("star3", "1500"), ("background", "Desert BG"),
              ("reverse_level", "Level20_r"), ("restrict_x_pct", "0.5")]
CANVAS_WIDTH = 30720
# Two coin turns on one sheet: frames 1-6 and 7-12 ("unlocked").
COIN_SHEET = [(228, 2, 40, 41), (150, 2, 34, 42), (86, 2, 26, 43), (278, 2, 6, 41), (58, 2, 26, 43),
              (150, 2, 34, 42), (186, 2, 40, 41), (114, 2, 34, 42), (30, 2, 26, 43), (270, 2, 6, 41),
              (2, 2, 26, 43), (114, 2, 34, 42)]
GATE = ("rect_258", (30144, 320), ("img_19", (30160, -32)), ("img_266", (30160, 672)))


def assets():
    std = {r["name"]: r for r in G.standard_assets()}
    coin = dict(std["coin1.png"])
    coin["sequenceData"] = [{"name": "normal", "start": 1, "count": 6, "time": 500},
                            {"name": "unlocked", "start": 7, "count": 6, "time": 500}]
    table = {"spriteSheetData": {"coin_xml": G.sprite_sheet(COIN_SHEET, 286, 47)}}
    for r in [std["star_png"], coin] + [std[k] for k in ("ground_green_png", "pipe_d_png", "pipe_u_png",
                                                          "pole_png", "pole_top_png")]:
        table[r["name"]] = r
    return table


def build():
    L = G.Level(NAME)
    binder, at, (up, up_at), (low, low_at) = GATE
    npcs = [L.rect(binder, "binder", 32, 32, *at, WHITE, no_body(), visible=False),
            L.image(up, "pipe_d_png", "NPC", 128, 512, *up_at, 4, 4, solid_rect(), [("ai", "bind")]),
            L.image(low, "pipe_u_png", "NPC", 128, 512, *low_at, 4, 4, solid_rect(), [("ai", "bind")])]
    doc = G.document(NAME, assets(), {"NPCs": npcs}, PROPERTIES, only=["NPCs"])
    doc["canvasWidth"] = CANVAS_WIDTH
    doc["parallaxInfinite"] = False
    check(doc)
    return doc


def check(doc):
    (layer,) = doc["layers"]
    binder, up, low = layer["objects"]
    # The opening is 192 high and centred on the binder; the pipes end 496 before the canvas does.
    assert low["y"] - up["y"] - 512 == 192 and (up["y"] + low["y"]) / 2 == binder["y"]
    assert CANVAS_WIDTH - (up["x"] + up["width"] / 2) == 496


if __name__ == "__main__":
    sys.exit(G.main(build()))
