#!/usr/bin/env python3
"""Writes the layouts of the modal screens into levels/: the dialog frames
("DialogScreen", "Dialog Feedback Screen", "Freebee Screen", "Last Level
Dialog"), the back-key notice ("Game Quit Confirm"), the on-screen keyboard
("Keyboard"), the daily gift ("Daily Gift Screen") and the credits ("About
Screen", "About Scroll").

The layout files are committed; this script is the recipe they come from.
Run it from anywhere:  python3 tools/levels/make_screens.py  (--check compares)
Then check them:       build/wingbeat-layout-check levels/*.json

Every picture named here exists in images/ at the size recorded in its asset
(the asset test checks that).
"""

import sys

import levelgen as G
from levelgen import FONT, fill_props, gradient_props as gradient, key_of

WHITE = (1, 1, 1, 1)
BLACK = (0, 0, 0, 1)
INK = (0.16, 0.09, 0.04, 1)          # emboss shadow: a warm near-black
GOLD = (1, 0.84, 0.27, 1)            # titles and headings
PANEL = (0.2, 0.45, 0.78, 1)         # dialog panels: the sky, a shade deeper
PANEL_END = (0.11, 0.25, 0.52, 1)
RIM = (0.98, 0.93, 0.78, 1)          # the panels' cream border
CLEAR = (1, 1, 1, 0)

# Picture sizes as they are in images/ (the asset test compares them).
PICTURES = {
    "BtnCheck.png": (130, 130), "BtnCheckClicked.png": (130, 130),
    "BtnClose.png": (130, 130), "BtnCloseClicked.png": (130, 130),
    "BtnGreen.png": (856, 240), "BtnOrange.png": (856, 240), "BtnRed.png": (856, 240), "BtnGrey.png": (856, 240),
    "BtnRoundGreen.png": (130, 130), "BtnRoundGrey.png": (130, 130),
    "BtnPowerupGrow.png": (128, 127), "BtnPowerupGrowClicked.png": (128, 127),
    "BtnPowerupShield.png": (128, 127), "BtnPowerupShieldClicked.png": (128, 127),
    "BtnPowerupMagnet.png": (128, 127), "BtnPowerupMagnetClicked.png": (128, 127),
    "BtnPowerupControl.png": (128, 127), "BtnPowerupControlClicked.png": (128, 127),
    "chicken.png": (139, 102), "chicken_pirate.png": (122, 121),
    "present.png": (128, 128),
    "powerup_grow.png": (128, 128), "powerup_shield.png": (128, 128), "powerup_magnet.png": (128, 128),
    "powerup_control.png": (128, 128), "powerup_bundle.png": (128, 128),
    "game_logo.png": (366, 160), "heart.png": (48, 41),
}



num = G.editor_num


engine = G.engine_record
object_physics = G.no_body


class Assets(G.AssetTable):
    def picture(self, file, key=None):
        key = key or key_of(file)
        if key not in self.records:
            w, h = PICTURES[file]
            self.records[key] = G.picture_record(key, file, w, h)
        return key

    def coin(self):
        """The spinning coin: frame 1 of coin_sheet.png with its six-frame sequence."""
        sheet, sw, sh, rects = G.COIN_SHEET
        if sheet not in self.sheets:
            self.sheets[sheet] = G.sprite_sheet(rects, sw, sh)
        key = "coin1.png"
        _, _, w, h = rects[0]
        self.records[key] = G.asset_record(key, "coin_sheet.png", "", w, h, frame=1, sheet=sheet, frame_count=6,
                                           sequences=[{"name": "normal", "start": 1, "count": 6, "time": 500}])
        return key


def style(radius=0, stroke_w=0, stroke=BLACK, fill=WHITE):
    return G.style_props(fill, stroke, num(stroke_w), num(radius))


def text_props(text, size, embossed=True, highlight=WHITE, shadow=INK, font=FONT):
    return G.text_props(text, num(size), embossed, highlight, shadow, font)


def common(name, obj_type, cls, w, h, x, y, alpha=1, visible=True, asset="", anchor_x=0.5):
    return G.object_head(name, obj_type, cls, num(w), num(h), num(x), num(y), alpha=num(alpha), visible=visible,
                         asset=asset, ax=anchor_x)


def rect(name, w, h, x, y, fill=WHITE, end=None, radius=0, stroke_w=0, stroke=BLACK, alpha=1, anchor_x=0.5):
    o = common(name, "ObjectRectangle", "", w, h, x, y, alpha=alpha, anchor_x=anchor_x)
    o["styleProps"] = style(radius, stroke_w, stroke, fill)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient(2 if end else 0, end or WHITE)
    return G.finish_object(o, object_physics())


def panel(name, w, h, x, y):
    return rect(name, w, h, x, y, fill=PANEL, end=PANEL_END, radius=10, stroke_w=10, stroke=RIM)


def invisible_box(name, w, h, x, y):
    return rect(name, w, h, x, y, alpha=0)


def text(name, words, x, y, size, color=WHITE, w=None, h=None, highlight=WHITE, shadow=INK, embossed=True,
         anchor_x=0.5, visible=True):
    w = w if w is not None else max(40, len(words) * size * 0.6)
    h = h if h is not None else size * 1.4
    o = common(name, "ObjectText", "", w, h, x, y, visible=visible, anchor_x=anchor_x)
    o["textProps"] = text_props(words, size, embossed, highlight, shadow)
    o["styleProps"] = style(fill=color)
    o["fillProps"] = fill_props()
    o["gradientProps"] = gradient()
    return G.finish_object(o, object_physics())


def button(assets, name, cls, w, h, x, y, normal, pressed, caption="", size=30, alpha=1, visible=True,
           caption_color=WHITE, custom=(), keys=(None, None)):
    o = common(name, "ObjectButton", cls, w, h, x, y, alpha=alpha, visible=visible)
    o["textProps"] = text_props(caption, size)
    o["styleProps"] = style(fill=caption_color)
    o["fillProps"] = fill_props(assets.picture(normal, keys[0]))
    o["gradientProps"] = gradient()
    o["btnProps"] = {"textColorR": 0.9, "textColorG": 0.9, "textColorB": 0.9, "textColorA": 1,
                     **fill_props(assets.picture(pressed, keys[1])), "styleProps": style(fill=(0.85, 0.85, 0.85, 1))}
    return G.finish_object(o, object_physics(), custom)


def image(name, key, w, h, x, y, visible=True, alpha=1):
    o = common(name, "ObjectImage", "", w, h, x, y, alpha=alpha, visible=visible, asset=key)
    return G.finish_object(o, object_physics())


def screen(name, assets, layers, w=960, h=640, parallax=False):
    doc = {"name": name, "engine": engine(), "assets": assets.table(), "parallaxEnabled": parallax, "layers": []}
    for layer_name, objects in layers:
        layer = {"name": layer_name}
        if parallax:
            layer["speed"] = {"x": 1, "y": 1}
            layer["repeated"] = False
        layer["cullingMethod"] = 0
        layer["objects"] = objects
        doc["layers"].append(layer)
    doc["canvasWidth"] = w
    doc["canvasHeight"] = h
    if parallax:
        doc["parallaxInfinite"] = False
        doc["parallaxDamping"] = 1
    doc["properties"] = []
    return doc


def title(y):
    return text("text_title", "Title", 480, y, 40, color=GOLD, w=300, h=56)


def check(assets, name, x, y, cls="button"):
    return button(assets, name, cls, 80, 80, x, y, "BtnCheck.png", "BtnCheckClicked.png")


def close_mark(assets, name, x, y, cls="button", w=80):
    return button(assets, name, cls, w, w, x, y, "BtnClose.png", "BtnCloseClicked.png")


def frame_pictures(assets):
    """The pictures every dialog frame lists, used or not."""
    for f in ("BtnCheck.png", "BtnCheckClicked.png", "BtnClose.png", "BtnCloseClicked.png", "BtnGreen.png",
              "BtnOrange.png", "BtnRed.png", "BtnGrey.png"):
        assets.picture(f)


# ---- the dialog frames -----------------------------------------------------

def dialog_screen():
    a = Assets()
    objs = [panel("rect_panel", 640, 416, 480, 320),
            check(a, "btn_dismiss", 480, 464),
            title(160),
            check(a, "btn_yes", 712, 464),
            close_mark(a, "btn_no", 248, 464),
            invisible_box("rect_content", 480, 176, 480, 312)]
    return screen("DialogScreen", a, [("Layer 1", objs)])


def feedback_screen():
    a = Assets()
    frame_pictures(a)
    objs = [panel("rect_panel", 640, 464, 480, 296),
            check(a, "btn_dismiss", 480, 472),
            title(112),
            button(a, "btn_no", "button", 224, 80, 328, 472, "BtnOrange.png", "BtnGrey.png", "Maybe Later", 30),
            invisible_box("rect_content", 480, 224, 480, 304),
            button(a, "btn_yes", "button", 224, 80, 632, 472, "BtnGreen.png", "BtnGrey.png", "Okay!", 30)]
    return screen("Dialog Feedback Screen", a, [("Layer 1", objs)])


def freebee_screen():
    a = Assets()
    frame_pictures(a)
    objs = [panel("rect_panel", 640, 544, 480, 296),
            button(a, "btn_dismiss", "", 208, 64, 664, 492, "BtnOrange.png", "BtnGrey.png", "No Thanks", 30),
            invisible_box("rect_content", 512, 112, 496, 136)]
    rows = [("btn_size", "BtnPowerupGrow", "Supersize"), ("btn_shield", "BtnPowerupShield", "Shield"),
            ("btn_magnet", "BtnPowerupMagnet", "Magnet"), ("btn_control", "BtnPowerupControl", "Control")]
    for i, (name, pic, caption) in enumerate(rows):
        y = 240 + i * 84
        objs.append(button(a, name, "", 80, 64, 256, y, pic + ".png", pic + "Clicked.png"))
        objs.append(text("text_" + name[4:], caption, 312, y, 40, w=260, h=56, anchor_x=0))
    return screen("Freebee Screen", a, [("Layer 1", objs)])


def last_level_dialog():
    a = Assets()
    objs = [panel("rect_panel", 728, 484, 480, 320),
            check(a, "btn_dismiss", 480, 506, cls=""),
            title(132),
            invisible_box("rect_content", 636, 286, 492, 319),
            image("img_chicken", a.picture("chicken.png"), 139, 102, 222, 150),
            image("img_chicken_pirate", a.picture("chicken_pirate.png"), 122, 121, 746, 146)]
    return screen("Last Level Dialog", a, [("Layer 1", objs)])


def quit_confirm():
    a = Assets()
    objs = [rect("rect_bar", 368, 32, 480, 320, fill=BLACK, alpha=0.5),
            text("text_quit", "Press BACK again to quit", 480, 320, 26, color=(0.92, 0.92, 0.92, 1), w=360, h=32,
                 highlight=(0.85, 0.85, 0.85, 1), shadow=(0.25, 0.25, 0.25, 1))]
    return screen("Game Quit Confirm", a, [("Layer 1", objs)])


# ---- the on-screen keyboard ------------------------------------------------

KEY_ROWS = [(208, 64, "1234567890"), (288, 80, "QWERTYUIOP"), (368, 96, "ASDFGHJKL"), (448, 112, "ZXCVBNM,.")]


def keyboard():
    a = Assets()
    a.coin()  # the keyboard's asset table has always carried the coin sheet
    objs = []
    for y, x0, keys in KEY_ROWS:
        for i, ch in enumerate(keys):
            name = {",": "comma", ".": "period"}.get(ch, ch.lower())
            # The round button pictures carry a play mark; a key shows its letter on the plain face.
            objs.append(button(a, "key_" + name, "key", 64, 64, x0 + 80 * i, y, "BtnGreen.png", "BtnGrey.png", ch,
                               30, keys=("BtnRoundGreen_png", "BtnRoundGrey_png")))
    objs += [button(a, "btn_keyboard_del", "button", 112, 64, 888, 208, "BtnGreen.png", "BtnGrey.png", "DEL", 30),
             button(a, "btn_keyboard_accept", "button", 144, 64, 856, 368, "BtnGreen.png", "BtnGrey.png", "Accept",
                    30),
             button(a, "btn_keyboard_shift", "button", 128, 64, 144, 528, "BtnGreen.png", "BtnGrey.png", "SHIFT", 30),
             button(a, "btn_keyboard_space", "button", 512, 64, 480, 528, "BtnGreen.png", "BtnGrey.png", "SPACE", 30),
             button(a, "btn_keyboard_cancel", "button", 64, 64, 912, 48, "BtnClose.png", "BtnCheckClicked.png")]
    a.picture("BtnCheck.png")
    a.picture("BtnCloseClicked.png")
    objs.append(rect("rect_field", 576, 80, 256, 72, fill=WHITE, stroke_w=3, stroke=BLACK, anchor_x=0))
    objs.append(text("keyboard_label", "Label", 126, 77, 40, w=123, h=58))
    objs.append(text("keyboard_text_field", "Text Entry", 256, 77, 40, color=(0.1, 0.1, 0.1, 1), w=256, h=58,
                     highlight=(1, 1, 1, 1), shadow=(0.55, 0.55, 0.55, 1), anchor_x=0))
    return screen("Keyboard", a, [("keyboard", objs)], parallax=True)


# ---- the daily gift --------------------------------------------------------

GIFT_KINDS = {1: ["coin", "size", "shield", "magnet", "control"], 5: ["coin", "bundle"]}
KIND_PICTURES = {"size": "powerup_grow.png", "shield": "powerup_shield.png", "magnet": "powerup_magnet.png",
                 "control": "powerup_control.png", "bundle": "powerup_bundle.png"}
# Where each day's present stands: three in the upper row, two in the lower.
DAY_PLACES = {1: (300, 222), 2: (480, 222), 3: (660, 222), 4: (390, 412), 5: (570, 412)}


def daily_gift():
    a = Assets()
    coin = a.coin()
    objs = [rect("rect_panel", 672, 576, 480, 320, fill=PANEL, end=PANEL_END, radius=10, stroke_w=10, stroke=RIM),
            text("text_title", "Daily Gift", 480, 82, 50, color=GOLD, w=320, h=70)]
    for day, (x, y) in DAY_PLACES.items():
        objs.append(text("text_day%d" % day, "Day %d" % day, x, y - 84, 40, w=140, h=56))
    for day, (x, y) in DAY_PLACES.items():
        objs.append(image("img_gift%d" % day, a.picture("present.png"), 112, 112, x, y, visible=False))
    objs += [button(a, "btn_collect", "button", 256, 80, 480, 552, "BtnGreen.png", "BtnGrey.png", "Collect", 40,
                    caption_color=BLACK),
             close_mark(a, "btn_dismiss", 790, 60, w=72),
             button(a, "btn_complete", "button", 384, 80, 480, 552, "BtnGreen.png", "BtnGrey.png", "Free Stuff!", 40,
                    alpha=0, visible=False, caption_color=BLACK)]
    for day, (x, y) in DAY_PLACES.items():
        kinds = GIFT_KINDS[5] if day == 5 else GIFT_KINDS[1]
        for kind in kinds:
            if kind == "coin":
                pic = image("img_d%d_%s" % (day, kind), coin, 56, 58, x, y - 16, visible=False)
                count, size = ("1400", 60) if day == 5 else (str(100 * day), 50)
            else:
                pic = image("img_d%d_%s" % (day, kind), a.picture(KIND_PICTURES[kind]), 72, 72, x, y - 16,
                            visible=False)
                count, size = ("2", 40) if kind == "bundle" else (str(day), 40)
            objs.append(pic)
            objs.append(text("text_d%d_%s" % (day, kind), count, x, y + 42, size, color=GOLD, visible=False))
    return screen("Daily Gift Screen", a, [("layer", objs)])


# ---- about and credits -----------------------------------------------------

def about_screen():
    a = Assets()
    objs = [rect("rect_3", 736, 496, 480, 320, fill=PANEL, end=PANEL_END, radius=10, stroke_w=10, stroke=RIM),
            button(a, "btn_dismiss", "button", 80, 80, 836, 84, "BtnClose.png", "BtnCloseClicked.png",
                   custom=[("switch", "1")]),
            invisible_box("rect_about", 640, 400, 496, 328)]
    return screen("About Screen", a, [("Layer 1", objs)])


def about_scroll():
    a = Assets()
    logo = a.picture("game_logo.png")
    heart = a.picture("heart.png")
    icons = [a.picture(f) for f in ("powerup_control.png", "powerup_grow.png", "powerup_magnet.png",
                                    "powerup_shield.png")]
    cx = 320
    t = []
    n = [0]

    def line(words, y, size, color=WHITE, x=cx):
        n[0] += 1
        t.append(text("text_%d" % n[0], words, x, y, size, color=color, w=600 if x == cx else 260))

    objs = [image("img_logo", logo, 432, 208, cx, 130)]
    line("Made by the Wingbeat project", 310, 30)
    objs.append(image("img_heart", heart, 96, 82, cx, 385))
    line("Code, design and levels", 520, 30, GOLD)
    line("The Wingbeat developers", 570, 35)
    tools = [("SDL2: window, drawing, input", 700), ("Box2D 2.4 physics by Erin Catto", 820),
             ("nlohmann/json by Niels Lohmann", 940), ("Built with CMake and GCC", 1060)]
    for i, (words, y) in enumerate(tools):
        left = i % 2 == 0
        objs.append(image("img_tool%d" % (i + 1), icons[i], 56, 56, 110 if left else 530, y))
        n[0] += 1
        t.append(text("text_%d" % n[0], words, 340 if left else 300, y, 20, w=380))
    line("Music and Sound", 1240, 30, GOLD)
    line("Every tune and sound effect", 1300, 30)
    line("is synthesised by tools/assetgen", 1345, 30)
    line("and played through SDL2_mixer", 1405, 30)
    sounds = ["flap", "coin", "kaching", "rescue", "checkpoint", "bird hit", "dialog open", "dialog close"]
    for i, s in enumerate(sounds):
        line(s, 1470 + 40 * (i // 2), 20, x=200 if i % 2 == 0 else 440)
    line("Art and Libraries", 1720, 30, GOLD)
    line("Every picture is drawn in code", 1780, 30)
    libs = ["SDL2", "SDL2_image", "SDL2_ttf", "SDL2_mixer", "Box2D", "nlohmann-json", "GoogleTest",
            "Google Benchmark"]
    for i, s in enumerate(libs):
        line(s, 1845 + 40 * (i // 3), 20, x=[130, 320, 510][i % 3])
    line("Comic Neue and DejaVu Sans", 2100, 30, GOLD)
    line("free fonts from Debian", 2145, 30)
    line("For everyone who keeps a bird in the air", 2420, 25)
    line("Thank you for playing!", 2689, 25, GOLD)
    line("Made with care by the Wingbeat project", 2833, 25)
    line("See you in the sky!", 2881, 25)
    line("See you in the sky!", 3313, 25)
    objs += t
    return screen("About Scroll", a, [("Layer 1", objs)], w=640, h=4000)


write = G.write_indented


def main():
    docs = [make() for make in (dialog_screen, feedback_screen, freebee_screen, last_level_dialog, quit_confirm,
                                keyboard, daily_gift, about_screen, about_scroll)]
    return G.write_layouts(docs, form="indented")


if __name__ == "__main__":
    sys.exit(main())
