#!/usr/bin/env python3
"""Writes assets/scenes/Menu.json: the title screen, the main menu and the lit Wife beside it.

    python3 tools/menu/make_menu.py

The Wife is her prefab's body (tools/wife/make_wife.py) without her game components, so she
stands in the menu doing nothing but breathing.
"""
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "house"))
from houselib import CENTER, Scene, dumps, obj, ui  # noqa: E402

OUT = os.path.join(ROOT, "assets", "scenes", "Menu.json")
WIFE = os.path.join(ROOT, "assets", "prefabs", "Wife.json")

INK = [0.93, 0.88, 0.82, 1]
DIM = [0.62, 0.57, 0.52, 1]
BLOOD = [0.42, 0.07, 0.06, 0.95]
PANEL = [0.12, 0.11, 0.11, 0.92]
# Controls are drawn a little dim and light up under the mouse or the focus.
NORMAL = [0.78, 0.78, 0.78, 1]
LIT = [1, 1, 1, 1]
PRESSED = [0.55, 0.55, 0.55, 1]
TOP_LEFT = ((0, 1), (0, 1))
LEFT_COL_X = 90


def label(scene, text, size, color=INK, align="Center", bold=False, name="Label"):
    comps = [{"type": "Text", "text": text, "fontSize": size, "alignment": align, "color": color,
              "raycastTarget": False}]
    if bold:
        comps[0]["bold"] = True
    return ui(scene, name, ((0, 0), (1, 1)), (0, 0), (0, 0), oid=False, comps=comps)


def states():
    return {"normalColor": NORMAL, "highlightedColor": LIT, "pressedColor": PRESSED}


def button(scene, name, oid, anchor, pos, size, text, on_click, color=BLOOD, font=30, extra=None):
    comps = [{"type": "Image", "picture": "rounded", "color": color},
             dict({"type": "Button", "onClick": on_click}, **states())] + (extra or [])
    return ui(scene, name, anchor, pos, size, oid=oid, comps=comps, children=[label(scene, text, font)])


def toggle(scene, name, oid, pos, text, on_change, is_on=False, width=300, font=24):
    check = ui(scene, "Check", ((0, 0.5), (0, 0.5)), (22, 0), (24, 24), oid=oid + "Check",
               comps=[{"type": "Image", "picture": "rounded", "color": [0.85, 0.2, 0.16, 1], "raycastTarget": False}])
    box = ui(scene, "Box", ((0, 0.5), (0, 0.5)), (22, 0), (36, 36), oid=False,
             comps=[{"type": "Image", "picture": "rounded", "color": [0.05, 0.05, 0.05, 1], "raycastTarget": False}])
    text_obj = ui(scene, "Label", ((0, 0), (1, 1)), (24, 0), (-48, 0), oid=False,
                  comps=[{"type": "Text", "text": text, "fontSize": font, "alignment": "Left", "color": INK, "wrap": False,
                          "raycastTarget": False}])
    t = dict({"type": "Toggle", "graphic": oid + "Check", "onValueChanged": on_change}, **states())
    if is_on:
        t["isOn"] = True
    return ui(scene, name, TOP_LEFT, pos, (width, 46), pivot=(0, 1), oid=oid,
              comps=[{"type": "Image", "picture": "rounded", "color": PANEL}, t], children=[box, check, text_obj])


def call(target, component, op, arg=None, dynamic=False):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


def title_screen(scene):
    # A full-screen tap area: a click, a tap, Enter or the pad's south button (focus), or any
    # other key or pad button (the shortcut) leaves the title.
    tap = ui(scene, "TapArea", ((0, 0), (1, 1)), (0, 0), (0, 0), oid="tapArea",
             comps=[{"type": "Image", "color": [0, 0, 0, 0]},
                    {"type": "Button", "onClick": [call("menuController", "MenuController", "StartShowMenuGame")]},
                    {"type": "Shortcut", "anyInput": True}])
    logo = ui(scene, "Logo", CENTER, (0, 90), (1000, 150), oid="logo",
              comps=[{"type": "Text", "text": "Five Days", "fontSize": 120, "bold": True, "alignment": "Center",
                      "color": [0.8, 0.12, 0.1, 1], "raycastTarget": False}])
    tagline = ui(scene, "Tagline", CENTER, (0, 0), (1000, 40), oid=False,
                 comps=[{"type": "Text", "text": "She is still in the house.", "fontSize": 26, "alignment": "Center",
                         "color": DIM, "raycastTarget": False}])
    tap_text = ui(scene, "TapToStart", ((0.5, 0), (0.5, 0)), (0, 110), (800, 44), oid="tapToStart",
                  comps=[{"type": "Text", "text": "tap to start", "fontSize": 32, "alignment": "Center", "color": INK,
                          "raycastTarget": False}])
    return ui(scene, "TitleScreen", ((0, 0), (1, 1)), (0, 0), (0, 0), oid="titleScreen",
              comps=[{"type": "FocusGroup", "priority": 1, "firstSelected": "tapArea"}],
              children=[tap, logo, tagline, tap_text])


def main_menu(scene):
    x = LEFT_COL_X
    kids = []
    kids.append(ui(scene, "Header", TOP_LEFT, (x, -40), (520, 70), pivot=(0, 1), oid=False,
                   comps=[{"type": "Text", "text": "Five Days", "fontSize": 58, "bold": True, "alignment": "Left",
                           "color": [0.8, 0.12, 0.1, 1], "raycastTarget": False}]))
    play = button(scene, "PlayButton", "playButton", TOP_LEFT, (x + 160, -150), (320, 64), "Play",
                  [call("menuController", "MenuController", "ComecaJogo")], font=36)
    kids.append(play)
    # Difficulty: the slider 0..2 and its description (LevelManager writes the text).
    kids.append(ui(scene, "DifficultyLabel", TOP_LEFT, (x, -200), (300, 30), pivot=(0, 1), oid=False,
                   comps=[{"type": "Text", "text": "Difficulty", "fontSize": 22, "alignment": "Left", "color": DIM,
                           "raycastTarget": False}]))
    fill = ui(scene, "Fill", ((0, 0), (0, 1)), (0, 0), (0, 0), oid="levelFill",
              comps=[{"type": "Image", "picture": "rounded", "color": [0.55, 0.09, 0.07, 1], "raycastTarget": False}])
    handle = ui(scene, "Handle", ((0, 0.5), (0, 0.5)), (0, 0), (30, 30), oid="levelHandle",
                comps=[{"type": "Image", "picture": "circle", "color": INK, "raycastTarget": False}])
    track = ui(scene, "HandleArea", ((0, 0), (1, 1)), (0, 0), (-30, 0), oid=False, children=[handle])
    kids.append(ui(scene, "LevelSlider", TOP_LEFT, (x, -236), (400, 28), pivot=(0, 1), oid="levelSlider",
                   comps=[{"type": "Image", "picture": "rounded", "color": [0.08, 0.08, 0.08, 1]},
                          dict({"type": "Slider", "fillRect": "levelFill", "handleRect": "levelHandle",
                                "minValue": 0, "maxValue": 2, "wholeNumbers": True, "value": 1}, **states())],
                   children=[fill, track]))
    for i, name in enumerate(["Easy", "Normal", "Hard"]):
        kids.append(ui(scene, f"Level{name}", TOP_LEFT, (x + 15 + i * 185, -266), (100, 22), pivot=(0.5, 1),
                       oid=False, comps=[{"type": "Text", "text": name, "fontSize": 16, "alignment": "Center",
                                          "color": DIM, "raycastTarget": False}]))
    kids.append(ui(scene, "LevelInfo", TOP_LEFT, (x, -292), (520, 56), pivot=(0, 1), oid="levelInfo",
                   comps=[{"type": "Text", "text": "", "fontSize": 18, "alignment": "TopLeft", "color": INK,
                           "raycastTarget": False}]))
    # Graphics: three exclusive toggles.
    kids.append(ui(scene, "GraphicsLabel", TOP_LEFT, (x, -356), (300, 30), pivot=(0, 1), oid=False,
                   comps=[{"type": "Text", "text": "Graphics", "fontSize": 22, "alignment": "Left", "color": DIM,
                           "raycastTarget": False}]))
    quality = []
    for i, name in enumerate(["Low", "Medium", "High"]):
        quality.append(toggle(scene, f"Toggle{name}", f"toggle{name}", (i * 150, 0), name, [], width=142))
    kids.append(ui(scene, "Quality", TOP_LEFT, (x, -390), (420, 46), pivot=(0, 1), oid="quality",
                   comps=[{"type": "ToggleGroup"}],
                   children=quality))
    # The switches. Their shown states are scene data; the store is set on every visit.
    kids.append(toggle(scene, "ToggleDarkMode", "toggleDarkMode", (x, -452), "Dark mode (fog)",
                       [call("menuController", "MenuController", "DarkMode", dynamic=True)]))
    kids.append(toggle(scene, "ToggleHighlight", "toggleHighlight", (x, -506), "Highlight items",
                       [call("menuController", "MenuController", "SetHighLightObjects", dynamic=True)], is_on=True))
    kids.append(toggle(scene, "Toggle objetos natal", "toggleNatal", (x, -560), "Christmas theme",
                       [call("mainMenu", "EspecialDeNatal", "CheckNatal")]))
    # Options and, on a desktop, Quit.
    kids.append(button(scene, "OptionsButton", "optionsButton", TOP_LEFT, (x + 390, -452 - 23), (160, 46), "Options",
                       [call("optionsScreen", "OptionsScreen", "Open")], color=PANEL, font=24,
                       extra=[{"type": "Shortcut", "controls": ["<Keyboard>/o", "<Gamepad>/buttonNorth"]}]))
    kids.append(button(scene, "QuitButton", "quitButton", TOP_LEFT, (x + 390, -506 - 23), (160, 46), "Quit",
                       [call("menuController", "DesktopQuit", "Quit")], color=PANEL, font=24))
    # The three links along the bottom.
    links = [("RateButton", "Rate the game", "RateGame"), ("ChannelButton", "Our channel", "GoToYoutube"),
             ("GamesButton", "More games", "MyGames")]
    for i, (name, text, op) in enumerate(links):
        kids.append(button(scene, name, name[0].lower() + name[1:], ((0, 0), (0, 0)), (x + 95 + i * 200, 50),
                           (190, 44), text, [call("links", "LinksScript", op)], color=PANEL, font=20))
    # The seasonal component lives on the main menu: it is created when the menu first shows,
    # when its toggle, found by name, is active.
    natal = {"type": "EspecialDeNatal", "chapeuNatal": "menuWife_chapeuNatal",
             "skinnedMeshRenderers": ["menuWife_dressTorso", "menuWife_dressSkirtUpper", "menuWife_dressPanelL", "menuWife_dressPanelR"],
             "textureNormal": "textures/WifeDress.png", "texturaNatal": "textures/WifeDressNatal.png"}
    return ui(scene, "MainMenu", ((0, 0), (1, 1)), (0, 0), (0, 0), oid="mainMenu", active=False,
              comps=[{"type": "FocusGroup", "firstSelected": "playButton"}, natal], children=kids)


def strip_wife():
    """The prefab's body and hat, with only what draws and animates."""
    with open(WIFE) as f:
        prefab = json.load(f)
    model = copy.deepcopy(next(c for c in prefab["object"]["children"] if c.get("id") == "model"))
    keep = {"MeshFilter", "MeshRenderer", "AnimationController"}

    def clean(o):
        o["components"] = [c for c in o.get("components", []) if c["type"] in keep]
        if not o["components"]:
            del o["components"]
        if o.get("id") not in ("chapeuNatal", "dressTorso", "dressSkirtUpper", "dressPanelL", "dressPanelR"):
            o.pop("id", None)
        else:
            o["id"] = "menuWife_" + o["id"]
        for c in o.get("children", []):
            clean(c)
    clean(model)
    model["name"] = "Model"
    return model


def wife_preview(scene):
    model = strip_wife()
    wife = obj(scene, "MenuWife", oid="menuWife", pos=(1.15, 0, 1.2), rot=(0, 200, 0), children=[model])
    # A cold key light from above the camera and a warm rim from behind her, so she reads out
    # of the dark.
    key = obj(scene, "WifeKeyLight", pos=(0.2, 3.2, -1.2), rot=(50, 20, 0),
              comps=[{"type": "Light", "lightType": "Spot", "color": [0.75, 0.82, 1.0], "intensity": 2.4,
                      "range": 8, "spotAngle": 38}])
    rim = obj(scene, "WifeRimLight", pos=(1.8, 2.4, 2.6),
              comps=[{"type": "Light", "lightType": "Point", "color": [1.0, 0.45, 0.3], "intensity": 1.2,
                      "range": 4}])
    floor = obj(scene, "Floor", pos=(1.1, -0.05, 1.4), scale=(4, 0.1, 4),
                comps=[{"type": "MeshFilter"}, {"type": "MeshRenderer", "color": [0.16, 0.13, 0.11],
                                                 "texture": "wood", "floats": {"_UVScale": 1.0}}])
    return [wife, key, rim, floor]


def main():
    scene = Scene()
    objects = [
        # First in the scene, so its first frame (level back to 1, the store cleared once a level
        # was kept) runs before MenuController's, and "HighLight" and "DarkMode" survive a visit.
        obj(scene, "LevelManager", oid="levelManager",
            comps=[{"type": "LevelManager", "sliderLevel": "levelSlider", "textLevelInfo": "levelInfo"}]),
        obj(scene, "MenuCamera", oid="menuCamera", tag="MainCamera", pos=(0, 1.45, -2.2), rot=(4, 0, 0),
            comps=[{"type": "Camera", "backgroundColor": [0.01, 0.01, 0.015, 1], "fieldOfView": 55}]),
        obj(scene, "SceneSwitcher", oid="switcher", comps=[{"type": "SceneController"}]),
    ]
    objects += wife_preview(scene)
    objects.append(obj(scene, "Links", oid="links", comps=[{"type": "LinksScript"}]))
    menu = obj(scene, "Menu", oid="menu",
               comps=[{"type": "Canvas", "referenceResolution": [1280, 720]}, {"type": "CanvasGroup"}],
               children=[title_screen(scene), main_menu(scene)])
    fades = obj(scene, "Fades", oid="fades",
                comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 20},
                       {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
                       {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": False},
                       {"type": "AnimationController", "controller": "animations/MenuFades.controller.json"}],
                children=[ui(scene, "FadeStart", ((0, 0), (1, 1)), (0, 0), (0, 0), oid="fadeStart", active=False,
                             children=[ui(scene, "Loading", ((1, 0), (1, 0)), (-160, 50), (300, 40), oid=False,
                                          comps=[{"type": "Text", "text": "Loading...", "fontSize": 26,
                                                  "alignment": "Right", "color": DIM, "raycastTarget": False}])])])
    # The difficulty slider's owner comes first, so its first frame (which may clear the
    # store) runs before the menu writes its two switches.
    objects.append(obj(scene, "MenuController", oid="menuController", comps=[
        {"type": "MenuController", "mainContainer": "mainMenu", "iniciateObject": "titleScreen",
         "btnGameplay": "playButton", "textMeshProLogo": "logo", "animFades": "fades", "canvasGroup": "menu",
         "panelFadeStart": "fadeStart"},
        {"type": "DesktopQuit"},
        # Here, not on the hidden main menu: every start of the scene applies Medium at once.
        {"type": "QualityGame", "toggleGroup": "quality", "toggleLow": "toggleLow", "toggleMedium": "toggleMedium",
         "toggleHigh": "toggleHigh"}]))
    objects += [menu, fades]
    objects.append(obj(scene, "OptionsScreen", oid="optionsScreen", active=False,
                       comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 50},
                              {"type": "OptionsScreen", "returnTo": "mainMenu"}]))
    doc = {"name": "Menu", "settings": {"render": {"ambientLight": [0.05, 0.05, 0.06, 1.0]}}, "objects": objects}
    with open(OUT, "w") as f:
        f.write(dumps(doc))
        f.write("\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
