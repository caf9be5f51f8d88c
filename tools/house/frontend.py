"""House section: the front end in the house. The pause screen, the FPS label, the corridor
marker, the start panel, the seasonal decorations and tree (and the Wife's hat and dress),
material preparation, and the connectivity watch with its notice."""
import math

from houselib import *  # noqa: F401,F403

INK = [0.93, 0.88, 0.82, 1]
DIM = [0.62, 0.57, 0.52, 1]
PANEL = [0.1, 0.09, 0.09, 0.94]
BLOOD = [0.42, 0.07, 0.06, 0.95]
STATES = {"normalColor": [0.78, 0.78, 0.78, 1], "highlightedColor": [1, 1, 1, 1],
          "pressedColor": [0.55, 0.55, 0.55, 1]}

# The tree's four bulb materials, shared by every bulb of one colour; scene settings define
# them (make_house.py folds each section's MATERIALS into the render settings).
BULB = {"_Emission": 0.9, "_Glossiness": 0.8}
MATERIALS = {
    "TreeBulbRed": {"color": [0.9, 0.1, 0.1, 1], "floats": BULB},
    "TreeBulbBlue": {"color": [0.15, 0.25, 0.95, 1], "floats": BULB},
    "TreeBulbGreen": {"color": [0.1, 0.85, 0.2, 1], "floats": BULB},
    "TreeBulbYellow": {"color": [1.0, 0.85, 0.1, 1], "floats": BULB},
}
# The living room's tree (make_house.py's furniture stands it here): in the corner by the front
# door, clear of the room's door and of the way from it to her patrol points.
TREE = (8.3, 0.8)


def text(scene, name, anchor, pos, size, value, font, color=INK, align="Center", oid=False, bold=False):
    c = {"type": "Text", "text": value, "fontSize": font, "alignment": align, "color": color, "raycastTarget": False}
    if bold:
        c["bold"] = True
    return ui(scene, name, anchor, pos, size, oid=oid, comps=[c])


def button(scene, name, oid, pos, caption, on_click, color=PANEL):
    return ui(scene, name, CENTER, pos, (300, 56), oid=oid,
              comps=[{"type": "Image", "picture": "rounded", "color": color},
                     dict({"type": "Button", "onClick": on_click}, **STATES)],
              children=[text(scene, "Label", ((0, 0), (1, 1)), (0, 0), (0, 0), caption, 28)])


def slider(scene, name, oid, pos, lo, hi, on_change):
    fill = ui(scene, "Fill", ((0, 0), (0, 1)), (0, 0), (0, 0), oid=oid + "Fill",
              comps=[{"type": "Image", "picture": "rounded", "color": [0.55, 0.09, 0.07, 1], "raycastTarget": False}])
    handle = ui(scene, "Handle", ((0, 0.5), (0, 0.5)), (0, 0), (30, 30), oid=oid + "Handle",
                comps=[{"type": "Image", "picture": "circle", "color": INK, "raycastTarget": False}])
    area = ui(scene, "HandleArea", ((0, 0), (1, 1)), (0, 0), (-30, 0), oid=False, children=[handle])
    return ui(scene, name, CENTER, pos, (300, 26), oid=oid,
              comps=[{"type": "Image", "picture": "rounded", "color": [0.06, 0.06, 0.06, 1]},
                     dict({"type": "Slider", "fillRect": oid + "Fill", "handleRect": oid + "Handle", "minValue": lo,
                           "maxValue": hi, "value": hi, "onValueChanged": on_change}, **STATES)],
              children=[fill, area])


def call(target, component, op, arg=None, dynamic=False):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


def pause_screen(scene):
    kids = [
        ui(scene, "Shade", ((0, 0), (1, 1)), (0, 0), (0, 0), oid=False,
           comps=[{"type": "Image", "color": [0, 0, 0, 0.72]}]),
        text(scene, "Title", CENTER, (0, 250), (600, 80), "Paused", 64, bold=True, color=[0.8, 0.12, 0.1, 1]),
        button(scene, "ResumeButton", "resumeButton", (0, 160), "Resume", [call("pause", "PauseScript", "Unpause")],
               color=BLOOD),
        text(scene, "OpacityLabel", CENTER, (-60, 90), (180, 30), "Button opacity", 22, DIM, "Left"),
        text(scene, "OpacityValue", CENTER, (120, 90), (60, 30), "", 22, INK, "Right", oid="opacityValue"),
        slider(scene, "OpacitySlider", "opacitySlider", (0, 58), 0, 1,
               [call("pause", "PauseScript", "ChangeOpacity", dynamic=True)]),
        text(scene, "SensitivityLabel", CENTER, (-60, 10), (180, 30), "Look sensitivity", 22, DIM, "Left"),
        text(scene, "SensitivityValue", CENTER, (120, 10), (60, 30), "", 22, INK, "Right", oid="sensitivityValue"),
        slider(scene, "SensitivitySlider", "sensitivitySlider", (0, -22), 0.5, 10,
               [call("pause", "PauseScript", "ChangeSensitivity")]),
        button(scene, "OptionsButton", "pauseOptionsButton", (0, -100), "Options",
               [call("optionsScreen", "OptionsScreen", "Open")]),
        button(scene, "MenuButton", "pauseMenuButton", (0, -170), "Back to menu",
               [call("gameRun", "SceneController", "ChangeScene", 0)]),
        # The pause keys as the player has them bound (options).
        ui(scene, "ResumeKeys", CENTER, (0, -240), (700, 30), oid="pauseKeys",
           comps=[{"type": "Text", "text": "", "fontSize": 20, "alignment": "Center", "color": DIM,
                   "raycastTarget": False},
                  {"type": "KeyPrompt", "text": "{key_pause} or pad {pad_pause}: resume"}]),
    ]
    return obj(scene, "PauseCanvas", oid="pauseCanvas", active=False,
               comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 30},
                      {"type": "FocusGroup", "priority": 5, "firstSelected": "resumeButton",
                       "onCancel": [call("pause", "PauseScript", "Unpause")]}],
               children=kids)


def pause(scene):
    # What must not act while the clock stands: the player's input, look and use, and her sight.
    stop = [{"target": "player", "component": t}
            for t in ["InputController", "InteractiveScript", "CrouchInput", "GamepadUse", "GamepadLook",
                      "MobileRotateScreen"]]
    stop.append({"target": "wife", "component": "ViewWife"})
    return obj(scene, "Pause", oid="pause", comps=[
        {"type": "PauseScript", "canvasPause": "pauseCanvas", "objectCanvasAllControlles": "controls",
         "playerController": "player", "sliderOpacity": "opacitySlider", "tmp_ValueOpacity": "opacityValue",
         "canvasGroupBtns": "controls", "sliderSensitivity": "sensitivitySlider",
         "tmp_ValueSensitivity": "sensitivityValue"},
        {"type": "PauseElementsController", "behaviours": stop}])


def aids(scene):
    fps = obj(scene, "FpsCanvas", oid="fpsCanvas",
              comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 40}],
              children=[ui(scene, "FpsLabel", ((1, 1), (1, 1)), (-90, -24), (170, 32), oid="fpsLabel",
                           comps=[{"type": "Text", "text": "", "fontSize": 20, "alignment": "Right",
                                   "color": [0.8, 0.95, 0.7, 1], "raycastTarget": False, "enabled": False},
                                  {"type": "FPS", "text": "fpsLabel"}])])
    # A faint ring by the locked study door, turned to the player's eyes as he comes near.
    ring = ui(scene, "Ring", CENTER, (0, 0), (40, 40), oid=False,
              comps=[{"type": "Image", "picture": "ring", "color": [1.0, 0.8, 0.5, 0.7], "raycastTarget": False}])
    marker = obj(scene, "StudyMarker", oid="studyMarker", pos=(15.0, 1.9, 9.75), scale=(0.01, 0.01, 0.01),
                 comps=[{"type": "Canvas", "renderMode": "WorldSpace"},
                        {"type": "RectTransform", "sizeDelta": [40, 40]},
                        {"type": "UIFlareLook", "distance": 4}],
                 children=[ring])
    start = obj(scene, "StartPanel", oid="startPanel",
                comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 25},
                       {"type": "FixPanelIniciate"}],
                children=[ui(scene, "Band", ((0, 0.5), (1, 0.5)), (0, -200), (0, 80), oid=False,
                             comps=[{"type": "Image", "color": [0, 0, 0, 0.6], "raycastTarget": False}],
                             children=[text(scene, "Text", ((0, 0), (1, 1)), (0, 0), (0, 0),
                                            "Find a way out. Don't let her catch you.", 34)])])
    return [fps, marker, start]


def decorations(scene):
    """The seasonal objects: the tree's lights and star, presents, garlands, a wreath."""
    x, z = TREE
    bulbs = []
    mats = ["TreeBulbRed", "TreeBulbBlue", "TreeBulbGreen", "TreeBulbYellow"]
    for i in range(16):
        a = i * 2.4
        h = 0.55 + 1.15 * i / 15
        r = 0.56 - 0.34 * i / 15
        bulbs.append(obj(scene, f"Bulb{i}", oid=False, pos=(math.cos(a) * r, h, math.sin(a) * r), scale=(0.07, 0.07, 0.07),
                         comps=[{"type": "MeshFilter", "mesh": "sphere"},
                                {"type": "MeshRenderer", "material": mats[i % 4]}]))
    star = box(scene, "Star", (0, 2.1, 0), (0.16, 0.16, 0.05), [1.0, 0.85, 0.3], None, None, collide=False,
               mesh="sphere", extra={"_Emission": 0.8})
    # The garland around the tree carries the blinking: its renderer says when the tree is on screen.
    garland = obj(scene, "Garland", oid=False, comps=[
        {"type": "MeshFilter", "mesh": "models/TreeGarland.glb#0"}, {"type": "MeshRenderer"}, {"type": "ModelMaterial"},
        {"type": "PiscaPiscaArvore", "allMaterials": mats, "TimePisca": 0.6}])
    tree = obj(scene, "TreeLights", oid="treeLights", pos=(x, 0, z), children=[garland] + bulbs + [star])
    presents = []
    for i, (dx, dz, col) in enumerate([(-0.7, 0.4, [0.7, 0.1, 0.1]), (-0.25, 0.75, [0.1, 0.4, 0.7]),
                                       (0.35, 0.7, [0.8, 0.7, 0.2])]):
        presents.append(box(scene, f"Present{i}", (x + dx, 0.15, z + dz), (0.3, 0.3, 0.3), col, None, None,
                            collide=False))
    garlands = [box(scene, "WallGarland", (4.5, 2.5, 7.9), (8.0, 0.08, 0.08), [0.1, 0.4, 0.15], None, None,
                    collide=False, mesh="cylinder", rot=(0, 0, 90)),
                box(scene, "Wreath", (1.6, 1.7, 7.9), (0.5, 0.5, 0.06), [0.1, 0.4, 0.15], None, None, collide=False,
                    mesh="sphere")]
    return tree, presents + garlands


def build(scene):
    out = [pause_screen(scene), pause(scene)]
    out += aids(scene)
    tree, others = decorations(scene)
    natal = obj(scene, "Natal", oid="natalDecorations", children=[tree] + others)
    out.append(natal)
    seasonal = ["natalDecorations"]
    # The bell ornament on the front door (items.py places it, off) is seasonal too.
    if "bellOrnament" in scene.ids:
        seasonal.append("bellOrnament")
    out.append(obj(scene, "SeasonalTheme", oid="seasonalTheme", comps=[
        {"type": "EspecialDeNatal", "objetosNatal": seasonal, "chapeuNatal": "wife/chapeuNatal",
         "skinnedMeshRenderers": ["wife/dressTorso", "wife/dressSkirtUpper", "wife/dressPanelL", "wife/dressPanelR"],
         "textureNormal": "textures/WifeDress.png", "texturaNatal": "textures/WifeDressNatal.png"}]))
    out.append(obj(scene, "GpuMaterials", oid="gpuMaterials", comps=[{"type": "EnableGPUMaterials"}]))
    notice = obj(scene, "OfflineNotice", oid="offlineNotice", active=False,
                 comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 45}],
                 children=[ui(scene, "Panel", CENTER, (0, 0), (640, 170), oid=False,
                              comps=[{"type": "Image", "picture": "rounded", "color": [0.05, 0.04, 0.04, 0.95]}],
                              children=[text(scene, "Title", CENTER, (0, 30), (600, 50), "Connection lost", 40,
                                             color=[0.85, 0.2, 0.15, 1], bold=True),
                                        text(scene, "Body", CENTER, (0, -30), (600, 40),
                                             "Returning to the menu...", 26, DIM)])])
    out.append(notice)
    out.append(obj(scene, "Network", oid="network", comps=[
        {"type": "NetworkController", "objUConection": "offlineNotice", "inputController": "player",
         "playerController": "player"}]))
    return out
