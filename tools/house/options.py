"""House section: the options screen, hidden until the pause screen opens it (OptionsScreen.Open)."""
from houselib import *  # noqa: F401,F403


def build(scene):
    return [obj(scene, "OptionsScreen", oid="optionsScreen", active=False,
                comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 50},
                       {"type": "OptionsScreen"}])]
