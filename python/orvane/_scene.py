"""Scenes: any pump cavity as a dict in the scene file's form, read and written by the core."""

import json
import math
import os

from . import _orvane
from .errors import SceneError


def _plain(value, where):
    """``value`` with numpy scalars and tuples made plain, finite numbers checked."""
    if isinstance(value, dict):
        return {str(k): _plain(v, f"{where}.{k}") for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [_plain(v, f"{where}.{i}") for i, v in enumerate(value)]
    if isinstance(value, (bool, str)) or value is None:
        return value
    if hasattr(value, "item") and not isinstance(value, (int, float)):  # a numpy scalar
        value = value.item()
    if isinstance(value, float) and not math.isfinite(value):
        raise SceneError([(2, f"{where.lstrip('.')} must be a finite number")])
    return value


def scene_text(scene):
    """The JSON text of ``scene``: a dict in the scene file's form, or the path of a file."""
    if isinstance(scene, (str, os.PathLike)):
        reading = _orvane.read_scene_file(os.fspath(scene))
    elif isinstance(scene, dict):
        reading = _orvane.parse_scene(json.dumps(_plain(scene, "")))
    else:
        raise TypeError(f"a scene is a dict or a file's path, not {type(scene).__name__}")
    if reading["scene"] is None:
        raise SceneError(reading["problems"])
    return reading["scene"]


def load_scene(path):
    """The scene in the file at ``path`` as a dict, every key present (defaults filled in).

    Raises SceneError with every problem when the file is not a scene or the scene cannot be.
    """
    return json.loads(scene_text(os.fspath(path)))


def save_scene(scene, path):
    """Writes ``scene`` (a dict) to ``path`` as a scene file, whole or not at all.

    Raises SceneError when it is not a valid scene, OSError when the file cannot be written.
    """
    text = scene_text(scene)
    problems = _orvane.write_scene_file(os.fspath(path), text)["problems"]
    if problems:
        raise OSError(problems[0][1])
