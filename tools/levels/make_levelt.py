#!/usr/bin/env python3
"""Writes levels/LevelT.json, a short test layout with one thing of each kind
next to the start: a pipe gate, a flapping chicken, a cage, a save point, a
coin and a star power-up, then nothing but the bounds up to the flag at x
22024. The chicken, the cage, the save point, the coin and the power-up lie
below the floor, out of the hero's reach, as the layout was saved.
Run it from anywhere:  python3 tools/levels/make_levelt.py  (--check compares)
"""

import sys

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, RED, WHITE, body, no_body, shape, solid_rect

NAME = "LevelT"
LAYER_COUNTS = [1, 7, 2, 1, 1, 1, 0, 0, 0, 6]
PROPERTIES = [("star1", "500"), ("star2", "800"), ("star3", "1500"), ("background", "Underwater BG")]
SMALL = 0.666666666666667

GATE = ("rect_258", (976, 272), ("img_19", (976, -64)), ("img_266", (976, 640)))
ENEMY = ("enemy1", (336, 800))
FLAG = (22024, 72)
POLE = ("img_961", 22088, 328)
POLE_TOP = ("img_959", 22086, 16)
TRIGGER_X = 22208
START = (160, 480)
CAGE = ("rescue 1", 496, 800, "2")
SAVE = (80, 880)
COIN = ("img_138", 712, 792)
POWERUP = ("img_813", 864, 800, "9")


def assets():
    # The standard seven; the coin keeps only its "normal" turn, the one
    # sequence its six-frame sheet holds.
    return G.asset_table(G.standard_assets())


def build():
    L = G.Level(NAME)
    binder, at, (up, up_at), (low, low_at) = GATE
    npcs = [L.rect(binder, "binder", 32, 32, *at, WHITE, no_body(), visible=False),
            L.image(up, "pipe_d_png", "NPC", 128, 512, *up_at, 4, 4, solid_rect(), [("ai", "bind")]),
            L.image(low, "pipe_u_png", "NPC", 128, 512, *low_at, 4, 4, solid_rect(), [("ai", "bind")])]
    name, at = ENEMY
    chicken = body(True, "dynamic", sensor=True, shapes=[shape("Round", 0.4, 0.6, CAT_PICKUP, CAT_HERO, radius=48)])
    npcs.append(L.ellipse(name, "NPC", 96, 96, *at, RED, chicken,
                          [("sprite", "enemy_chicken"), ("stomp", "above"), ("ai", "flap"), ("speed_x", "-200"),
                           ("points", "200"), ("flap_speed", "150"), ("ag", "3")], xs=4, ys=4))
    name, px, py = POLE_TOP
    npcs += [L.flag(*FLAG, xs=4, ys=4), L.pole(*POLE),
             L.image(name, "pole_top_png", "", 32, 32, px, py, SMALL, SMALL, no_body())]
    phys = body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, CAT_HERO)])
    triggers = [L.rect("Flag Trigger", "Trigger", 224, 640, TRIGGER_X, 320, WHITE, phys, [("level_win", "1")],
                       stroke_width=3, alpha=0, visible=False)]
    name, x, y, hero_id = CAGE
    player = [L.start(*START), L.cage(name, x, y, [("hero_id", hero_id)])]
    save = [L.save_point(*SAVE)]
    coins = [L.coin(*COIN)]
    name, x, y, d = POWERUP
    star = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, CAT_HERO, radius=32)])
    powerups = [L.image(name, "star_png", "powerup", 64, 64, x, y, 2.46153846153846, 2.66666666666667, star,
                        [("grow_duration", d)])]
    content = {"Triggers": triggers, "NPCs": npcs, "Player": player, "Save": save, "Coins": coins,
               "Powerups": powerups, "Boundries": L.bounds()}
    doc = G.document(NAME, assets(), content, PROPERTIES)
    check(doc)
    return doc


def check(doc):
    G.check_frame(doc, LAYER_COUNTS)
    layers = {l["name"]: l["objects"] for l in doc["layers"]}
    # The pick-ups, the cage, the save point and the chicken lie wholly below y 640.
    low = [o for n in ("NPCs", "Player", "Save", "Coins", "Powerups") for o in layers[n]
           if o["name"] not in ("rect_258", "img_19", "img_266", "Flag", "img_961", "img_959", "Hero")]
    assert len(low) == 5
    for o in low:
        r = o["physics"]["shapes"][0]["radius"]
        assert o["y"] - r > 640, o["name"]
    # The gate's opening: 192 high, the binder 16 above its middle.
    (_, (_, by), (_, (_, uy)), (_, (_, ly))) = GATE
    assert ly - uy - 512 == 192 and (uy + 256 + ly - 256) / 2 - by == 16


if __name__ == "__main__":
    sys.exit(G.main(build()))
