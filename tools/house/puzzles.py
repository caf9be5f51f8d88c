"""House section: puzzles."""
from houselib import *  # noqa: F401,F403


def build(scene):
    return []
