"""House section: hazards."""
from houselib import *  # noqa: F401,F403


def build(scene):
    return []
