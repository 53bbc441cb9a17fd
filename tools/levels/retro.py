"""The retro kit that Levels 25, 26 and 27 (make_level25.py, make_level26.py,
make_level27.py) are built from: their asset table, their layer set with the
bounds fixed on the screen, and one record maker for each recurring piece
(pipe pairs and gates, jousters, risers, chasers, pong paddles, sweeping
paddles, balls and court lines, gold coins, big coins, chests, coin rings,
the finish with its grey divider and red flag, the bounds).

Every maker writes the whole record: the kind's constant fields with the
instance's own, so the files hold every field of every object. A level's
few departures from a kind are keyword arguments (`scale`, `ag`).
"""

import levelgen as G
from levelgen import CAT_HAZARD, CAT_HERO, CAT_PICKUP, CAT_SENSOR, MASK_COIN, WHITE, RED, GREEN, GOLD, shape, body

# The bounds stand still on the screen (speed x 0): one ceiling and one floor
# serve the whole course and keep the balls in play wherever a court is.
LAYERS = G.LAYERS[:-1] + [("Boundries", 0, 1, True)]
BACKGROUND = "Atari BG"

PINK = (1, 0.5019607843137255, 0.5019607843137255, 1)
DIVIDER_GREY = (0.8274509803921568, 0.8274509803921568, 0.8274509803921568, 1)
GROUND = (0.8235294117647058, 0.8235294117647058, 0.25098039215686274, 1)

MASK_PADDLE = CAT_HERO | CAT_HAZARD  # the hero and the balls
MASK_BALL = CAT_HERO | CAT_HAZARD | CAT_SENSOR  # the hero, paddles, balls, floor and ceiling
MASK_BOUNDS = CAT_HERO | CAT_HAZARD  # the hero and the balls

PIPE = "pipe_atari_png"
PIPE_SIZE = (128, 512)
COIN = "atari_gold1.png"
# The 28 x 26 retro coin shown 64 x 48 (a coin) or 128 x 80 (a big coin).
COIN_SCALE = (2.28571428571429, 1.84615384615385)
BIG_SCALE = (4.57142857142857, 3.07692307692308)

ATARI_SHEET = ("atari_gold_xml", 64, 64, [(32, 30, 28, 26), (2, 30, 28, 26), (32, 2, 28, 26), (2, 2, 28, 26)])


# ---- assets -------------------------------------------------------------------------


def assets(coin_body):
    """The asset table of the three levels; only Level27's coin asset
    carries a body (`coin_body`), the same one its coin objects describe."""
    key, sw, sh, rects = G.COIN_SHEET
    akey, aw, ah, arects = ATARI_SHEET
    sheets = {key: G.sprite_sheet(rects, sw, sh), akey: G.sprite_sheet(arects, aw, ah)}
    round_coin = G.asset_body(shape("Round", 0, 0, CAT_PICKUP, MASK_COIN, radius=20), sensor=True)
    gold = G.asset_body(shape("Rectangle", 0, 0, CAT_PICKUP, MASK_COIN), sensor=True) if coin_body else None
    records = [
        G.asset_record("star_png", "star.png", "", 26, 24, default="", play=False),
        G.asset_record("coin1.png", "coin_sheet.png", "Coin", rects[0][2], rects[0][3], frame=1, sheet=key,
                       sequences=[{"name": "normal", "start": 1, "count": len(rects), "time": 500}],
                       physics=round_coin),
        G.asset_record("pole_png", "pole.png", "", 16, 8),
        G.asset_record("pole_top_png", "pole_top.png", "", 48, 48),
        G.asset_record(PIPE, "pipe_atari.png", "", 32, 128),
        G.asset_record(COIN, "atari_gold.png", "Coin", 28, 26, frame=1, sheet=akey, frame_count=4,
                       sequences=[{"name": "normal", "start": 1, "count": 2, "time": 500},
                                  {"name": "unlocked", "start": 3, "count": 2, "time": 500}],
                       physics=gold),
    ]
    table = {"spriteSheetData": sheets}
    for r in records:
        table[r["name"]] = r
    return table


# ---- bodies --------------------------------------------------------------------------


def sensor_round(radius, body_type="static", category=CAT_PICKUP, mask=CAT_HERO, bounce=0.4, friction=0.6):
    return body(True, body_type, sensor=True, shapes=[shape("Round", bounce, friction, category, mask, radius=radius)])


def ball_body():
    rec = body(True, "dynamic", shapes=[shape("Rectangle", 1, 0, CAT_HAZARD, MASK_BALL)])
    rec["isFixedRotation"] = True
    rec["gravityScale"] = 0
    return rec


def coin_body():
    return body(True, sensor=True, shapes=[shape("Rectangle", 0, 0, CAT_PICKUP, MASK_COIN)])


# ---- the pieces ---------------------------------------------------------------------


class Kit:
    """Record makers for one level; `name` None takes an automatic name."""

    def __init__(self, level_name, riser_fill, generator_scale, repeats=()):
        self.L = G.Level(level_name, repeats=repeats)
        self.riser_fill = riser_fill
        self.generator_scale = generator_scale

    def pipe(self, name, x, y, gate=False):
        w, h = PIPE_SIZE
        return self.L.image(name, PIPE, "NPC" if gate else "", w, h, x, y, 4, 4, G.solid_rect(),
                            [("ai", "bind")] if gate else ())

    def pipe_pair(self, names, x, lower_y, upper_y):
        """Lower pipe first, then upper."""
        return [self.pipe(names[0], x, lower_y), self.pipe(names[1], x, upper_y)]

    def pipe_gate(self, names, x, lower_y, upper_y, binder_y, hover_offset):
        """Lower pipe, upper pipe, then the invisible binder that carries both."""
        custom = [("ai", "hover"), ("hover_pct", "0.2"), ("hover_speed", "10"), ("hover_type", "sin"),
                  ("hover_offset", hover_offset), ("offset_by_player", "1")]
        binder = self.L.rect(names[2], "binder", 32, 32, x, binder_y, WHITE, G.no_body(), custom, xs=4, ys=4,
                             visible=False)
        return [self.pipe(names[0], x, lower_y, gate=True), self.pipe(names[1], x, upper_y, gate=True), binder]

    def jouster(self, name, x, y, speed_x, ag=True, scale=4):
        custom = [("sprite", "atari_jouster"), ("stomp", "above"), ("ai", "flap"), ("speed_x", speed_x),
                  ("points", "200"), ("flap_speed", "150")]
        if ag:
            custom.append(("ag", "3"))
        if float(speed_x) > 0:
            custom.append(("flip_x", "1"))
        return self.L.ellipse(name, "NPC", 96, 96, x, y, RED, sensor_round(48, "dynamic"), custom, xs=scale,
                              ys=scale)

    def riser(self, name, x, y, speed_y, scale=4):
        custom = [("sprite", "atari_et"), ("stomp", "above"), ("speed_y", speed_y), ("points", "200")]
        return self.L.ellipse(name, "NPC", 96, 96, x, y, self.riser_fill, sensor_round(48), custom, xs=scale,
                              ys=scale)

    def chaser(self, name, x, y, color):
        custom = [("sprite", "atari_duck"), ("ai", "follow"), ("follow_speed", "5"), ("follow_no_rotate", "1"),
                  ("sprite_color", color)]
        return self.L.ellipse(name, "NPC", 96, 96, x, y, RED, sensor_round(48), custom, xs=4, ys=4)

    def _paddle(self, name, x, y, custom, scale):
        phys = body(True, shapes=[shape("Rectangle", 0, 0, CAT_HAZARD, MASK_PADDLE)])
        return self.L.rect(name, "NPC", 32, 96, x, y, WHITE, phys, custom, xs=scale, ys=scale)

    def paddle(self, name, x, y, pong_speed, scale=4):
        return self._paddle(name, x, y, [("ai", "pong"), ("pong_speed", pong_speed)], scale)

    def sweep_paddle(self, name, x, y):
        custom = [("ai", "hover"), ("hover_speed", "4"), ("hover_pct", "0.35"), ("hover_type", "linear"),
                  ("offset_by_player", "1"), ("hover_offset", "2")]
        return self._paddle(name, x, y, custom, 4)

    def ball(self, name, x, y, dx, dy, scale=4):
        return self.L.rect(name, "ball", 32, 32, x, y, WHITE, ball_body(), [("initial_dx", dx), ("initial_dy", dy)],
                           xs=scale, ys=scale)

    def court_line(self, name, x, y, scale=4):
        return self.L.rect(name, "", 4, 640, x, y, WHITE, G.no_body(), xs=scale, ys=scale)

    def coin(self, name, x, y):
        w, h = 64, 48
        return self.L.image(name, COIN, "Coin", w, h, x, y, *COIN_SCALE, coin_body())

    def big_coin(self, name, x, y):
        return self.L.image(name, COIN, "Coin", 128, 80, x, y, *BIG_SCALE, coin_body(), [("coins", "20")])

    def chest(self, name, x, y):
        phys = body(True, sensor=True, shapes=[shape("Round", 0, 0, CAT_PICKUP, MASK_COIN, radius=40)])
        return self.L.ellipse(name, "Coin", 80, 80, x, y, GREEN, phys, [("coins", "20"), ("sprite", "chest")],
                              xs=COIN_SCALE[0], ys=COIN_SCALE[1])

    def coin_generator(self, name, x, y):
        xs, ys = self.generator_scale
        custom = [("num_coins", "12"), ("radius", "200"), ("speed", "-3")]
        return self.L.rect(name, "CoinGenerator", 32, 32, x, y, GOLD, G.no_body(), custom, xs=xs, ys=ys,
                           visible=False)

    # ---- the frame ----

    def finish(self, flag_x):
        """The divider and the red "Flag", in that order (the "NPCs" part)."""
        divider = self.L.rect("rect_1362", "", 16, 640, flag_x + 64, 320, DIVIDER_GREY, G.no_body(), xs=4, ys=4)
        flag = self.L.rect("Flag", "NPC", 112, 80, flag_x, 40, RED, G.no_body(), xs=4, ys=4)
        return [divider, flag]

    def flag_trigger(self, flag_x):
        return self.L.flag_trigger(flag_x + 184)

    def bounds(self, ceiling, floor, strip_y):
        """ceiling (x, width), floor (x, y, width, height), the ground strip's y."""
        cx, cw = ceiling
        fx, fy, fw, fh = floor
        top = body(True, sleeping=False, shapes=[shape("Rectangle", 0, 0, CAT_SENSOR, MASK_BOUNDS)])
        bottom = body(True, shapes=[shape("Rectangle", 0, 0.7, CAT_SENSOR, MASK_BOUNDS)])
        return [self.L.rect("ceiling", "ceiling", cw, 80, cx, -40, WHITE, top, visible=False),
                self.L.rect("floor", "floor", fw, fh, fx, fy, WHITE, bottom, visible=False),
                self.L.rect("rect_60", "", 960, 96, 480, strip_y, GROUND, G.no_body())]


# ---- coin formations ----------------------------------------------------------------


def triangle(ax, ay, order="left apex right"):
    """A coin triangle's centres: apex (ax, ay), base coins 48 left and 32
    right of it, 48 below, in the creation order given."""
    at = {"left": (ax - 48, ay + 48), "apex": (ax, ay), "right": (ax + 32, ay + 48)}
    return [at[k] for k in order.split()]


def diamond_chain(x, y, step):
    """Seven coins: a middle row of three 2 * step apart, a pair 32 above and
    below midway between each two; first, upper, lower, middle, upper, lower, last."""
    return [(x, y), (x + step, y - 32), (x + step, y + 32), (x + 2 * step, y), (x + 3 * step, y - 32),
            (x + 3 * step, y + 32), (x + 4 * step, y)]


def document(kit, content, properties, counts, coin_body_on_asset):
    doc = G.document(kit.L.name, assets(coin_body_on_asset), content, properties, layer_set=LAYERS)
    G.check_frame(doc, counts, repeats=tuple(kit.L.names.repeats))
    return doc
