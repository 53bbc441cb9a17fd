#!/usr/bin/env python3
"""Writes the layouts of the game's own front screens into levels/: the main
menu ("Main Menu", five pages on one canvas), the title scene behind it
("Title"), the in-play overlay ("HUD"), the lose screen ("LoseScreen") and
the two start-up screens ("Logo Screen", "Loading Screen").

The layout files are committed; this script is the recipe they come from.
Run it from anywhere:  python3 tools/levels/make_menus.py  (--check compares)
Then check them:       build/wingbeat-layout-check levels/*.json

Colours are stored as n/255 fractions; where a picture's own size is ours to
choose, it is the size the picture generator draws (tools/assetgen), so every
layout that names a picture agrees on it.
"""

import sys

import levelgen as G
from levelgen import FONT, GREY, key_of

BLACK_BG = [0, 0, 0, 1]


def c8(r, g, b, a=1.0):
    """A colour from 8-bit components, stored as n/255 fractions."""
    return (r / 255, g / 255, b / 255, a)


WHITE = (1, 1, 1, 1)
BLACK = (0, 0, 0, 1)
CLEAR = (1, 1, 1, 0)
CLEAR_BLACK = (0, 0, 0, 0)
PINK_HI = c8(255, 192, 255)
PINK_SH = c8(128, 0, 128)
LIGHT_HI, LIGHT_SH = c8(220, 220, 220), c8(128, 128, 128)
PALE_HI, PALE_SH = c8(224, 224, 224), c8(64, 64, 64)
BADGE_HI, BADGE_SH = c8(211, 211, 211), c8(64, 64, 64)
CYAN = c8(0, 255, 255)
MAGENTA = c8(255, 0, 255)

# Own sizes of the plain pictures, as the picture generator draws them.
PICTURES = {
    "BtnGreen.png": (856, 240), "BtnOrange.png": (856, 240), "BtnGrey.png": (856, 240),
    "BtnLeft.png": (130, 130), "BtnLeftClicked.png": (130, 130),
    "BtnSettings.png": (130, 130), "BtnSettingsClicked.png": (130, 130),
    "BtnFacebook.png": (130, 130), "BtnFacebookClicked.png": (130, 130),
    "BtnTwitter.png": (130, 130), "BtnTwitterClicked.png": (130, 130),
    "BtnCheck.png": (130, 130), "BtnCheckClicked.png": (130, 130),
    "BtnClose.png": (130, 130), "BtnCloseClicked.png": (130, 130),
    "BtnRoundGreen.png": (130, 130),
    "BtnHome.png": (128, 127), "BtnHomeClicked.png": (128, 127),
    "BtnLevelSelect.png": (128, 127), "BtnLevelSelectClicked.png": (128, 127),
    "BtnRetry.png": (128, 127), "BtnRetryClicked.png": (128, 127),
    "game_logo.png": (366, 160), "star.png": (32, 31), "padlock.png": (85, 134), "ad_icon.png": (128, 128),
    "map_player.png": (32, 32), "Enemy.png": (41, 41), "heart.png": (48, 41),
    "quorvane-logo.png": (623, 134),
    "cloud-sprite-small.png": (217, 158), "cloud-sprite-large.png": (374, 158), "bushes.png": (426, 138),
    "pipe_u.png": (50, 136), "pipe_d.png": (50, 136), "enemy_bird.png": (40, 26),
}

COIN_RECTS = G.COIN_SHEET[3]


def num(v):
    if isinstance(v, bool):
        return v
    if float(v) == int(v):
        return int(v)
    return float(v)


engine = G.engine_record


def object_physics(body="static", shapes=(), enabled=False, sleeping=True):
    return G.body(enabled, body, sleeping=sleeping, shapes=shapes)


def round_shape(radius, bounce, friction, density, category, mask):
    return G.shape("Round", num(bounce), num(friction), category, mask, num(radius), density=num(density))


class Assets(G.AssetTable):
    def picture(self, file):
        if file in self.records:  # a sheet frame, named by its frame file
            return file
        key = key_of(file)
        if key not in self.records:
            w, h = PICTURES[file]
            self.records[key] = G.picture_record(key, file, w, h)
        return key

    def sheet(self, key, rects, w, h):
        self.sheets[key] = G.sprite_sheet(rects, w, h)

    def coin(self, turning=True):
        """Frame 1 of the coin sheet, turning through its six frames."""
        if "coin_xml" not in self.sheets:
            self.sheet("coin_xml", COIN_RECTS, 144, 47)
        key = "coin1.png"
        if key not in self.records:
            self.records[key] = G.asset_record(
                key, "coin_sheet.png", "", 40, 41, frame=1, sheet="coin_xml", frame_count=12,
                sequences=[{"name": "normal", "start": 1, "count": 6, "time": 500}],
                default="normal" if turning else "", play=turning)
        return key

    def sheet_frame(self, key, file, sheet, frame, w, h):
        self.records[key] = G.asset_record(key, file, "", w, h, frame=frame, sheet=sheet, default="", play=False)
        return key


def style(radius=0, stroke_w=0, stroke=CLEAR, fill=WHITE):
    return G.style_props(fill, stroke, num(stroke_w), num(radius))


fill_props = G.fill_props
gradient = G.gradient_props


def text_props(words, size, embossed=True, highlight=PINK_HI, shadow=PINK_SH, font=FONT):
    return G.text_props(words, num(size), embossed, highlight, shadow, font)


def common(name, obj_type, cls, w, h, x, y, xs=1, ys=1, rot=0, ax=0.5, ay=0.5, alpha=1, visible=True, asset=""):
    return G.object_head(name, obj_type, cls, num(w), num(h), num(x), num(y), num(xs), num(ys), num(rot),
                         num(alpha), visible, asset, num(ax), num(ay))


def finish(o, physics=None, custom=()):
    return G.finish_object(o, physics or object_physics(), custom)


def shape(kind, name, w, h, x, y, fill=WHITE, end=None, direction=2, radius=0, stroke_w=1, stroke=CLEAR, cls="",
          physics=None, custom=(), **kw):
    o = common(name, kind, cls, w, h, x, y, **kw)
    o["styleProps"] = style(radius, stroke_w, stroke, fill)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient(direction if end else 0, end or WHITE)
    return finish(o, physics, custom)


def rect(name, w, h, x, y, **kw):
    return shape("ObjectRectangle", name, w, h, x, y, **kw)


def ellipse(name, w, h, x, y, **kw):
    return shape("ObjectEllipse", name, w, h, x, y, **kw)


def text(name, words, w, h, x, y, size, embossed=True, highlight=PINK_HI, shadow=PINK_SH, font=FONT, **kw):
    o = common(name, "ObjectText", "", w, h, x, y, **kw)
    o["textProps"] = text_props(words, size, embossed, highlight, shadow, font)
    o["styleProps"] = style(0, 0, BLACK, BLACK)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient()
    return finish(o)


def image(name, key, w, h, x, y, cls="", physics=None, custom=(), **kw):
    o = common(name, "ObjectImage", cls, w, h, x, y, asset=key, **kw)
    return finish(o, physics, custom)


def pic_button(a, name, w, h, x, y, normal, pressed, caption="", size=30, font=FONT, cls="button", frame=0,
               pressed_frame=0, stroke_w=1, stroke=CLEAR, caption_color=BLACK, custom=(), **kw):
    """A button showing a picture in each state (caption, icon and hero buttons)."""
    o = common(name, "ObjectButton", cls, w, h, x, y, **kw)
    o["textProps"] = text_props(caption, size, False, WHITE, BLACK, font)
    o["styleProps"] = style(0, stroke_w, stroke, CLEAR_BLACK)
    o["fillProps"] = fill_props(a.picture(normal), frame)
    o["gradientProps"] = gradient()
    o["btnProps"] = {"textColorR": caption_color[0], "textColorG": caption_color[1], "textColorB": caption_color[2],
                     "textColorA": caption_color[3],
                     **fill_props(a.picture(pressed), pressed_frame),
                     "styleProps": style(0, stroke_w, stroke, CLEAR_BLACK)}
    return finish(o, custom=custom)


def drawn_button(name, w, h, x, y, fill, pressed_fill, radius=0, stroke_w=1, stroke=CLEAR, pressed_stroke=None,
                 caption="", size=30, font=FONT, caption_color=BLACK, end=None, direction=2, cls="button", **kw):
    """A button drawn from its own fill, stroke and gradient."""
    o = common(name, "ObjectButton", cls, w, h, x, y, **kw)
    o["textProps"] = text_props(caption, size, False, WHITE, BLACK, font)
    o["styleProps"] = style(radius, stroke_w, stroke, fill)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient(direction if end else 0, end or WHITE)
    o["btnProps"] = {"textColorR": caption_color[0], "textColorG": caption_color[1], "textColorB": caption_color[2],
                     "textColorA": caption_color[3], **fill_props(),
                     "styleProps": style(radius, stroke_w, pressed_stroke or stroke, pressed_fill)}
    return finish(o)


def layout(name, assets, layers, w=960, h=640, parallax=False, infinite=False, bg=GREY, properties=()):
    doc = {"name": name, "engine": engine(bg), "assets": assets.table(), "parallaxEnabled": parallax, "layers": []}
    for layer_name, speed, objects in layers:
        layer = {"name": layer_name}
        if parallax:
            layer["speed"] = {"x": speed[0], "y": speed[1]}
            layer["repeated"] = False
        layer["cullingMethod"] = 0
        layer["objects"] = objects
        doc["layers"].append(layer)
    doc["canvasWidth"] = w
    doc["canvasHeight"] = h
    if parallax:
        doc["parallaxInfinite"] = infinite
        doc["parallaxDamping"] = 1
    doc["properties"] = [list(p) for p in properties]
    return doc


# ---- HUD -------------------------------------------------------------------

HUD_HI, HUD_SH = c8(255, 255, 255), c8(64, 64, 64)
S117 = 1.17073170731707


def hud():
    a = Assets()
    player = a.picture("map_player.png")
    enemy = a.picture("Enemy.png")
    heart = a.picture("heart.png")
    coin = a.coin()
    o = [text("score", "000000", 181, 60, 122, 62, 40, highlight=HUD_HI, shadow=HUD_SH),
         rect("map", 400, 16, 456, 40, fill=WHITE, end=c8(0, 128, 255), radius=3, stroke_w=2, stroke=BLACK),
         image("map_player", player, 32, 32, 267, 40)]
    for i, y in enumerate((136, 184, 232, 280), start=1):
        o.append(image("enemy%d" % i, enemy, 48, 48, 56, y, xs=S117, ys=S117))
    for i, x in enumerate((712, 776, 840, 904), start=1):
        o.append(image("health%d" % i, heart, 48, 48, x, 40, xs=1, ys=S117))
    o.append(image("img_5", coin, 48, 48, 840, 568, xs=1.2, ys=S117))
    o.append(text("coins", "00", 71, 60, 900, 574, 40, highlight=HUD_HI, shadow=HUD_SH, xs=1.2, ys=S117))
    o.append(text("text_boss_time", "00:00:00", 179, 51, 474, 42, 35, highlight=HUD_HI, shadow=HUD_SH,
                  font="Courier-Bold", xs=1.2, ys=S117, alpha=0))
    return layout("HUD", a, [("Hud", (0, 0), o)])


# ---- Lose screen -----------------------------------------------------------

def lose_screen():
    a = Assets()
    for f in ("BtnFacebook", "BtnFacebookClicked", "BtnLevelSelect", "BtnLevelSelectClicked", "BtnRetry",
              "BtnRetryClicked", "BtnTwitter", "BtnTwitterClicked", "BtnHome", "BtnHomeClicked"):
        a.picture(f + ".png")

    def btn(name, x, pic):
        return pic_button(a, name, 80, 80, x, 552, pic + ".png", pic + "Clicked.png", "", 12, "system",
                          xs=80 / 128, ys=80 / 127, caption_color=WHITE)

    buttons = [btn("btn_level_select", 488, "BtnLevelSelect"), btn("btn_retry", 584, "BtnRetry"),
               btn("btn_home", 392, "BtnHome")]
    captions = []
    n = 2
    for words, bar, at, w in (("Main Menu", (309, 437), (304, 429), 118),
                              ("Level Screen", (405, 437), (407, 436), 140),
                              ("Retry Level", (501, 437), (500, 435), 127)):
        captions.append(rect("rect_%d" % n, 176, 32, bar[0], bar[1], fill=WHITE, radius=6, stroke_w=1, stroke=CLEAR,
                             rot=60, alpha=0.5))
        captions.append(text("text_%d" % (n + 1), words, w, 25, at[0], at[1], 18, embossed=False, rot=60))
        n += 2
    return layout("LoseScreen", a, [("Layer 1", (0, 0), buttons), ("Tutorial", (0, 0), captions)])


# ---- Logo and loading ------------------------------------------------------

def logo_screen():
    a = Assets()
    logo = a.picture("quorvane-logo.png")
    o = [rect("rect_1", 960, 640, 480, 320, fill=BLACK, stroke_w=1, stroke=CLEAR),
         image("img_3", logo, 624, 128, 504, 272, xs=1.0016051364366, ys=0.955223880597015),
         text("text_1729", "Presents", 152, 43, 492, 390, 30, embossed=False, xs=1.0016051364366,
              ys=0.955223880597015)]
    return layout("Logo Screen", a, [("Layer 1", (0, 0), o)])


def loading_screen():
    a = Assets()
    logo = a.picture("quorvane-logo.png")
    o = [image("img_1", logo, 928, 224, 480, 272, xs=1.48956661316212, ys=1.67164179104478),
         text("text_3", "Loading, one moment...", 209, 23, 776, 572, 18, embossed=False, font="system",
              xs=1.48956661316212, ys=1.67164179104478)]
    return layout("Loading Screen", a, [("Layer 1", (0, 0), o)], bg=BLACK_BG)


# ---- Title -----------------------------------------------------------------

# The five gates: binder name and place.
GATES = [("rect_183", 1047, 249), ("rect_308", 1258, 246), ("rect_316", 1463, 247), ("rect_321", 1674, 244),
         ("rect_328", 1883, 247)]
BIRDS = [("img_31", 222), ("img_50", 324), ("img_51", 235), ("img_52", 186), ("img_53", 220), ("img_54", 273),
         ("img_55", 286)]
CLOUD_XS, CLOUD_YS = 0.663594470046083, 0.708860759493671


def title():
    a = Assets()
    a.sheet("level-sprites_xml", [(68, 2, 64, 194), (2, 2, 64, 198)], 256, 256)
    a.sheet("coin_xml", COIN_RECTS + [(x + 142, y, w, h) for x, y, w, h in COIN_RECTS], 286, 47)
    cloud = a.picture("cloud-sprite-small.png")
    pipe_u = a.picture("pipe_u.png")
    pipe_d = a.picture("pipe_d.png")
    bird = a.picture("enemy_bird.png")
    a.picture("bushes.png")
    a.picture("cloud-sprite-large.png")

    sky = [rect("rect_1", 960, 656, 480, 328, cls="Coin", fill=(0, 0.7490196078431373, 1, 1),
                end=(0.9411764705882353, 0.9725490196078431, 1, 1), stroke_w=1, stroke=CLEAR)]
    npcs = []
    n = 100
    kin = object_physics("kinematic")
    for binder, bx, by in GATES:
        bind = [("ai", "bind")]
        npcs.append(image("img_%d" % n, pipe_u, 48, 112, bx + 1, by + 95, cls="NPC", xs=0.96, ys=0.823529411764706,
                          physics=kin, custom=bind))
        npcs.append(image("img_%d" % (n + 1), pipe_d, 48, 112, bx + 1, by - 97, cls="NPC", xs=0.96,
                          ys=0.823529411764706, physics=kin, custom=bind))
        npcs.append(image("img_%d" % (n + 2), cloud, 144, 112, bx + 1, by + 143, cls="NPC", xs=CLOUD_XS, ys=CLOUD_YS,
                          custom=bind))
        npcs.append(image("img_%d" % (n + 3), cloud, 144, 112, bx, by - 154, cls="NPC", xs=CLOUD_XS, ys=CLOUD_YS,
                          custom=bind))
        npcs.append(rect(binder, 16, 32, bx, by, cls="binder", fill=WHITE, stroke_w=1, stroke=CLEAR, visible=False,
                         xs=CLOUD_XS, ys=CLOUD_YS,
                         custom=[("ai", "hover"), ("hover_pct", "0.02"), ("hover_speed", "10"), ("hover_type", "sin"),
                                 ("hover_offset", "5"), ("speed_x", "-40")]))
        n += 4
    birds = []
    body = object_physics("dynamic", [round_shape(10, 0.4, 0.6, 1, 1, 6)], enabled=True)
    for i, (name, y) in enumerate(BIRDS):
        birds.append(image(name, bird, 26, 20, 79 + i * 80 // 6, y, cls="NPC", xs=-0.65, ys=0.769230769230769,
                           physics=body,
                           custom=[("ai", "flap"), ("flap_speed", "120"), ("flap_variance", "0"), ("speed_x", "50"),
                                   ("flap_to_binder", "true")]))
    return layout("Title", a, [("Sky", (0, 0), sky), ("NPCs", (0, 0.04), npcs), ("Gustlings", (0, 0.04), birds),
                               ("Main Menu", (0, 0), [])], w=30000, h=640, parallax=True, infinite=True)


# ---- Main Menu -------------------------------------------------------------

# The hero grid, row by row: hero number at each place (the three open heroes first).
HERO_GRID = [[17, 6, 18, 4], [2, 7, 8, 13], [11, 12, 10, 9], [16, 1, 14, 3], [5, 15, 19, 20]]
GRID_X = [1112, 1192, 1272, 1352]
GRID_Y = [168, 248, 328, 408, 488]


def dark_index(hero):
    """Where hero N's dark picture sits in the icon sheet: its number's place in text order."""
    return sorted(range(1, 21), key=str).index(hero) + 1


def hero_icon_rects():
    fx = [1152, 1152, 1024, 1024, 1152, 1024, 896, 896, 896, 1152, 1024, 896]
    fy = [384, 256, 384, 256, 128, 128, 384, 256, 128, 0, 0, 0]
    rects = []
    for frame in range(1, 41):
        if frame <= 12:
            rects.append((fx[frame - 1], fy[frame - 1], 128, 128))
        else:
            i = frame - 13
            rects.append((768 - 128 * (i // 4), 384 - 128 * (i % 4), 128, 128))
    return rects


def main_menu():
    a = Assets()
    coin = a.coin(turning=False)
    a.sheet("hero_icon_xml", hero_icon_rects(), 1280, 512)
    for n in sorted(range(1, 21), key=str):
        a.sheet_frame("dark%d.png" % n, "hero_icon.png", "hero_icon_xml", dark_index(n), 128, 128)
    for n in sorted(range(1, 21), key=str):
        a.sheet_frame("icon%d.png" % n, "hero_icon.png", "hero_icon_xml", dark_index(n) + 20, 128, 128)
    logo, star, padlock, ad = (a.picture(f) for f in ("game_logo.png", "star.png", "padlock.png", "ad_icon.png"))
    for f in ("BtnGreen", "BtnOrange", "BtnGrey", "BtnLeft", "BtnLeftClicked", "BtnSettings", "BtnSettingsClicked",
              "BtnFacebook", "BtnFacebookClicked", "BtnCheck", "BtnCheckClicked", "BtnClose", "BtnCloseClicked",
              "BtnRoundGreen"):
        a.picture(f + ".png")

    def back(name, x, font="system", size=12, xs=1, ys=1):
        return pic_button(a, name, 64, 64, x, 48, "BtnLeft.png", "BtnLeftClicked.png", "", size, font,
                          caption_color=WHITE if font == "system" else BLACK, xs=xs, ys=ys)

    m = []
    # Title page.
    m += [image("img_title", logo, 544, 224, 464, 208, xs=544 / 366, ys=224 / 160),
          pic_button(a, "btn_p1_next", 96, 64, 464, 416, "BtnGreen.png", "BtnGrey.png", "Play", 30),
          pic_button(a, "btn_achievements", 224, 48, 464, 552, "BtnGreen.png", "BtnGrey.png", "Achievements", 25),
          pic_button(a, "btn_settings", 80, 80, 104, 552, "BtnSettings.png", "BtnSettingsClicked.png", "", 12,
                     "system", caption_color=WHITE, custom=[("switch", "1")]),
          pic_button(a, "btn_facebook", 64, 64, 880, 560, "BtnFacebook.png", "BtnFacebookClicked.png", "", 12,
                     "system", caption_color=WHITE)]

    # Hero page.
    m += [back("btn_p2_back", 1024),
          image("img_6", coin, 32, 32, 1166, 42, xs=0.8, ys=32 / 41),
          text("text_coins", "0", 31, 43, 1198, 48, 30, ax=0),
          drawn_button("btn_ad", 146, 32, 1213, 89, BLACK, BLACK, radius=3, stroke_w=3, stroke=WHITE,
                       pressed_stroke=WHITE, caption="", size=12, font="system", caption_color=WHITE, alpha=0.4),
          image("img_7", coin, 18, 18, 1158, 87, xs=18 / 40, ys=18 / 41),
          text("text_8", "250 Free", 71, 20, 1168, 90, 16, highlight=PALE_HI, shadow=PALE_SH, ax=0),
          image("img_9", ad, 29, 26, 1263, 88, xs=29 / 128, ys=26 / 128)]
    for r, row in enumerate(HERO_GRID):
        for c, hero in enumerate(row):
            k = dark_index(hero)
            m.append(pic_button(a, "btn_hero%d" % hero, 80, 80, GRID_X[c], GRID_Y[r], "icon%d.png" % hero,
                                "icon%d.png" % hero, "", 12, "system", cls="hero_button", frame=k + 20,
                                pressed_frame=k + 20, stroke_w=2, stroke=WHITE, caption_color=WHITE,
                                xs=80 / 128, ys=80 / 128, custom=[("dark_index", str(k))]))
    m += [text("text_adjective", "Adjective", 217, 61, 1580, 78, 40, rot=340),
          text("text_noun", "Noun", 134, 61, 1603, 126, 40, rot=340),
          text("text_level", "Level", 75, 33, 1766, 288, 24),
          text("text_level_up", "Level Up", 152, 43, 1644, 342, 30),
          drawn_button("btn_level_up", 160, 32, 1792, 336, CYAN, WHITE, radius=15, stroke_w=1, stroke=CLEAR),
          image("img_level_up_coin", coin, 32, 32, 1760, 336, xs=0.8, ys=32 / 41),
          text("text_level_cost", "0", 25, 35, 1776, 338, 25, highlight=LIGHT_HI, shadow=LIGHT_SH, ax=0),
          rect("rect_description", 448, 160, 1680, 448, fill=BLACK, stroke_w=1, stroke=CLEAR_BLACK, alpha=0.6)]
    n = 10
    for r, row in enumerate(HERO_GRID):
        for c, hero in enumerate(row):
            img = image("img_%d" % n, "dark%d.png" % hero, 80, 80, GRID_X[c], GRID_Y[r], cls="dark", xs=80 / 128,
                        ys=80 / 128, visible=False)
            m.append(img)
            n += 1
    m += [pic_button(a, "btn_customize", 208, 64, 1560, 576, "BtnOrange.png", "BtnGrey.png", "Customize", 30),
          pic_button(a, "btn_p2_next", 112, 64, 1848, 576, "BtnGreen.png", "BtnGrey.png", "Play", 30)]
    for r, row in enumerate(HERO_GRID):
        for c, hero in enumerate(row):
            badge = text("text_%d" % n, "1", 12, 17, GRID_X[c] + 30, GRID_Y[r] + 32, 14, highlight=BADGE_HI,
                         shadow=BADGE_SH)
            badge["class"] = "level"
            m.append(badge)
            n += 1

    # Customize page.
    def word_box(name, y):
        return drawn_button(name, 400, 48, 1384, y, WHITE, CLEAR, stroke_w=1, stroke=BLACK,
                            pressed_stroke=CLEAR_BLACK, caption="Customize", size=30, caption_color=MAGENTA)

    m += [text("text_%d" % n, "Adjective", 156, 43, 1086, 726, 30), word_box("btn_customize_adjective", 728),
          text("text_%d" % (n + 1), "Noun", 97, 43, 1056, 790, 30), word_box("btn_customize_noun", 792),
          text("text_%d" % (n + 2), "Verbs", 105, 43, 1060, 854, 30), word_box("btn_customize_verbs", 856),
          pic_button(a, "btn_rainbow_enable", 48, 48, 1384, 904, "BtnCheck.png", "BtnRoundGreen.png", "", 30,
                     visible=False, xs=48 / 130, ys=48 / 130),
          text("text_%d" % (n + 3), "Rainbow Trail", 230, 43, 1123, 918, 30),
          drawn_button("btn_rainbow_unlock", 160, 32, 1376, 912, CYAN, WHITE, radius=15, stroke_w=1, stroke=CLEAR),
          text("text_rainbow_cost", "300", 57, 35, 1388, 914, 25, highlight=LIGHT_HI, shadow=LIGHT_SH),
          image("img_rainbow_coin", coin, 32, 32, 1344, 912, xs=0.8, ys=32 / 41),
          pic_button(a, "btn_customize_defaults", 176, 64, 1624, 1184, "BtnOrange.png", "BtnGrey.png", "Defaults",
                     30),
          pic_button(a, "btn_customize_accept", 176, 64, 1816, 1184, "BtnGreen.png", "BtnGrey.png", "Accept", 30)]
    n += 4

    # World page.
    def panel(name, x, y, fill):
        return drawn_button(name, 152, 754, x, y, fill, CLEAR_BLACK, stroke_w=4, stroke=BLACK,
                            pressed_stroke=CLEAR_BLACK, end=WHITE, direction=2, rot=10, alpha=0.7)

    worlds = {1: dict(panel=(2138, 339), number=(2192, 94), coin=(2148, 330), pct=(2144, 408), star=(2112, 510),
                      stars=(2090, 586), heading=(2198, 36), fill=(0, 1, 0.4980392156862745, 1)),
              2: dict(panel=(2318, 343), number=(2372, 98), coin=(2328, 334), pct=(2324, 412), star=(2292, 514),
                      stars=(2270, 590), heading=(2376, 36), fill=(0, 1, 1, 1)),
              3: dict(panel=(2501, 343), number=(2552, 98), coin=(2508, 334), pct=(2504, 412), star=(2472, 514),
                      stars=(2450, 590), heading=(2548, 38),
                      fill=(0.9333333333333333, 0.5098039215686274, 0.9333333333333333, 1))}
    number_scales = {1: (0.625, 0.625), 2: (2.5, 2.58064516129032), 3: (2.5, 2.58064516129032)}

    def world_items(w):
        d = worlds[w]
        xs, ys = number_scales[w]
        items = [text("text_%d" % (n + w), str(w), 43, 61, *d["number"], 40, rot=10, xs=xs, ys=ys),
                 image("img_w%d_coin" % w, coin, 48, 48, *d["coin"], xs=1.2, ys=48 / 41),
                 text("text_w%d_coin_pct" % w, "100%", 103, 44, *d["pct"], 30, rot=10),
                 image("img_w%d_star" % w, star, 80, 80, *d["star"], rot=10, xs=2.5, ys=2.58064516129032),
                 text("text_w%d_stars" % w, "00 / 30", 121, 44, *d["stars"], 30, rot=10)]
        return items

    m += [back("btn_p3_back", 1984),
          panel("btn_world_1", 2138, 339, worlds[1]["fill"]),
          panel("btn_world4", 2672, 347, GREY)]
    m += world_items(1)
    m += [panel("btn_world_2", 2318, 343, worlds[2]["fill"])]
    m += world_items(2)
    m += [panel("btn_world_3", 2501, 343, worlds[3]["fill"])]
    m += world_items(3)
    n += 4
    for w in (1, 2, 3):
        m.append(text("text_%d" % n, "World", 105, 44, *worlds[w]["heading"], 30, rot=10))
        n += 1
    m.append(text("text_%d" % n, "COMING SOON!", 610, 95, 2689, 320, 60, rot=280))
    m += [image("text_w2_padlock", padlock, 85, 134, 2328, 327, rot=10, visible=False),
          image("text_w3_padlock", padlock, 85, 134, 2506, 327, rot=10, visible=False)]

    # Level page.
    m += [back("btn_p4_back", 2944, FONT, 30, 2.5, 2.58064516129032),
          text("text_world", "", 0, 0, 3280, 32, 40),
          pic_button(a, "btn_level_cancel", 80, 80, 3304, 520, "BtnClose.png", "BtnCloseClicked.png", "", 30,
                     alpha=0, xs=80 / 130, ys=80 / 130),
          pic_button(a, "btn_level_start", 80, 80, 3448, 520, "BtnCheck.png", "BtnCheckClicked.png", "", 30,
                     alpha=0, xs=80 / 130, ys=80 / 130)]

    sensor = object_physics("dynamic", [round_shape(80, 0, 0, 1, 4, 1)])
    sensor["isSensor"] = True
    hero = [ellipse("selected_hero", 160, 160, 1744, 208, fill=c8(255, 0, 0), stroke_w=1, stroke=CLEAR,
                    physics=sensor)]
    return layout("Main Menu", a, [("map", (1, 1), m), ("hero", (1, 0), hero)], w=3840, h=1920, parallax=True)


write = G.write_indented


def main():
    docs = [make() for make in (hud, title, lose_screen, logo_screen, loading_screen, main_menu)]
    return G.write_layouts(docs, form="indented")


if __name__ == "__main__":
    sys.exit(main())
