#!/usr/bin/env python3
"""Writes "root/Loading Screen.json", the first loading screen: 480 by 320,
black, parallax off, the maker's logo and trademark line. A module at the top
of the game's data (--root "Loading Screen" shows it); load_layout("Loading
Screen") finds the screen of levels/.
Run it from anywhere:  python3 tools/levels/make_loading_root.py  (--check compares)
"""

import os
import sys

import levelgen as G
from levelgen import WHITE, no_body

NAME = "Loading Screen"
BLACK = (0, 0, 0, 1)
SCALE = (0.775280898876405, 0.723880597014925)  # the 623 by 134 logo shown 483 by 97
TRADEMARK = "Quorvane is a trademark."


def build():
    logo = G.finish_object(G.object_head("img_1", "ObjectImage", "", 483, 97, 254, 151, *SCALE,
                                         asset="quorvane_logo_png"), no_body())
    line = G.object_head("text_2", "ObjectText", "", 105, 12, 398, 300, *SCALE)
    line["textProps"] = G.text_props(TRADEMARK, 11, False, WHITE, WHITE, font="system")
    line["styleProps"] = G.style_props(BLACK, WHITE, 0)
    line["fillProps"] = G.fill_props()
    line["gradientProps"] = G.gradient_props(0, G.CLEAR)
    line = G.finish_object(line, no_body())
    assets = {"spriteSheetData": {},
              "quorvane_logo_png": G.picture_record("quorvane_logo_png", "quorvane-logo.png", 623, 134)}
    doc = {
        "name": NAME,
        "engine": G.engine_record(background=BLACK),
        "assets": assets,
        "parallaxEnabled": False,
        "layers": [{"name": "New Layer", "cullingMethod": 0, "objects": [logo, line]}],
        "canvasWidth": 480,
        "canvasHeight": 320,
        "properties": [],
    }
    assert abs(623 * SCALE[0] - 483) < 0.01 and abs(134 * SCALE[1] - 97) < 0.01
    return doc


def main():
    path = os.path.join(G.ROOT, "root", NAME + ".json")
    return G.write_outputs([(path, G.layout_text(build()))])


if __name__ == "__main__":
    sys.exit(main())
