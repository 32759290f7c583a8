"""Orvane from Python: the pump cavity of a lamp-pumped solid-state laser.

sweep      the window's calculation (setup, then the sweep of rays), figures and texts
picture    the same calculation's 500 x 500 picture as a numpy array
analyse    the physical analysis: a Monte Carlo in three dimensions, with the rod's map
helper     the Ellipse Create Helper: the missing pair among c, a, b and the perimeter
study      a grid of one or two varied parameters as a pandas DataFrame, here or on Dask
load_scene, save_scene   any pump cavity (a scene) as a dict, from and to a scene file
design_wall, save_wall   a free-form reflector against the best ellipse, and its files

The numbers equal those of orvane-batch for the same inputs: both run the same core.

The classic cavity's lengths (a, b, r1, r2, h, d1, d2) are in any one unit of your choice, the
same for all of them, and rod_absorption is per that unit; the watts per volume and the thermal
lens take them as mm. A reflectivity outside 0 to 1 is used as the window's setup clamps it
(above 1 as 1, 0 or below as 0.01), with a ClampWarning.
"""

from ._orvane import __version__
from ._analyse import Estimate, analyse
from ._helper import helper
from ._scene import load_scene, save_scene
from ._study import study
from ._sweep import picture, sweep
from ._wall import design_wall, save_wall
from .errors import ClampWarning, HelperError, OrvaneError, SceneError, SetupError

__all__ = [
    "ClampWarning",
    "Estimate",
    "HelperError",
    "OrvaneError",
    "SceneError",
    "SetupError",
    "__version__",
    "analyse",
    "design_wall",
    "helper",
    "load_scene",
    "picture",
    "save_scene",
    "save_wall",
    "study",
    "sweep",
]
