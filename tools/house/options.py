"""House section: captions and the options screen.

Captions ride on a canvas of their own above the fades, so cutscene sounds (the garage motor,
the car) are captioned too, with the HUD's layout: they grow upwards from just above the
message line (which ends 144 units up), so they never cover it. The options screen stays
hidden until the pause screen opens it (OptionsScreen.Open).
"""
from houselib import *  # noqa: F401,F403


def build(scene):
    lines = ui(scene, "Lines", ((0, 0), (1, 1)), (0, 0), (-24, -16), oid="captionText",
               comps=[{"type": "Text", "text": "", "fontSize": 26, "alignment": "Center",
                       "color": [1, 1, 1, 1], "raycastTarget": False, "enabled": False}])
    box = ui(scene, "Captions", ((0.5, 0), (0.5, 0)), (0, 156), (1100, 52), oid="captions", pivot=(0.5, 0),
             comps=[{"type": "Image", "picture": "rounded", "color": [0.02, 0.02, 0.03, 0.82],
                     "raycastTarget": False, "enabled": False},
                    {"type": "Captions", "text": "captionText", "box": "captions"}],
             children=[lines])
    captions = obj(scene, "CaptionCanvas", oid="captionCanvas",
                   comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 20}], children=[box])
    screen = obj(scene, "OptionsScreen", oid="optionsScreen", active=False,
                 comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 50},
                        {"type": "OptionsScreen", "returnTo": "pauseCanvas"}])
    return [captions, screen]
