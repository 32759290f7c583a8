"""The free-form wall: a reflector no catalogue has, against the best ellipse."""

import json
import os

import pandas

from . import _orvane
from ._analyse import Estimate
from ._arguments import choice, flag, real_number, whole_number
from ._scene import save_scene, scene_text
from .errors import SceneError

_GOALS = ("rod", "rod-w", "cv")
_METHODS = ("global", "multistart")


def _positive(name, value, inclusive=False):
    number = real_number(name, value)
    if number < 0 or (number == 0 and not inclusive):
        raise ValueError(f"{name} must be {'at least' if inclusive else 'above'} 0, not {value!r}")
    return number


def _box(box):
    if box is None or box == "none":
        return box
    if isinstance(box, str) or len(box) != 2:
        raise TypeError("box must be None (the scene's wall's box), 'none' or (X, Y)")
    return (_positive("box[0]", box[0]), _positive("box[1]", box[1]))


def _design(out, key):
    d = dict(out[key])
    d["figure"] = Estimate(*d["figure"])
    d["rod"] = Estimate(*d["rod"])
    d["scene"] = json.loads(d["scene"])
    return d


def design_wall(scene=None, *, goal="rod", gap=0.5, box=None, terms=8, asymmetric=False,
                facets=720, span=0.25, move_bodies=False, evals=2000, seconds=None,
                rays=50_000, final_rays=2_000_000, finalists=3, seed=1, threads=0,
                method="global", starts=3):
    """A free-form wall against the best ellipse, as ``orvane-batch wall`` finds them.

    ``scene`` (a dict or a scene file's path; None: the window's starting cavity in mm with a
    black rod) gives the lamps, rods, tubes, height and reflectances; its wall is replaced.
    Both searches keep the rules: a gap ``gap`` between any two of wall, lamps, rods and tubes,
    and every wall point within ``box`` ((X, Y): |x| <= X, |y| <= Y; None: the scene's wall's
    own box; 'none': no box), in the scene's unit. ``goal`` is 'rod' (the rods' share),
    'rod-w' (their watts) or 'cv' (minimised). Each search traces ``evals`` designs of
    ``rays`` rays with ``seed`` (stopped early after ``seconds`` in all, when given); the best
    ``finalists`` are traced again with a fresh seed and ``final_rays`` rays, and the figures
    returned are those.

    Returns a dict: 'ellipse' (a, b, places, figure, rod, designs, broken, seconds, scene,
    history), 'free_form' (centre, cosines, sines, places, figure, rod, ..., scene, history),
    'gain' (an Estimate), 'rules', 'method', 'fresh_seed', 'complete' and 'history' (a
    DataFrame: search, evaluation, figure, best). Raises SceneError when the scene or the
    search is refused (no design kept the rules, watts without electrical powers).
    """
    settings = {
        "goal": choice("goal", goal, _GOALS),
        "gap": _positive("gap", gap, inclusive=True),
        "box": _box(box),
        "terms": whole_number("terms", terms, 1, 64),
        "asymmetric": flag("asymmetric", asymmetric),
        "facets": whole_number("facets", facets, 16, 100_000),
        "span": _positive("span", span),
        "move_bodies": flag("move_bodies", move_bodies),
        "method": choice("method", method, _METHODS),
        "starts": whole_number("starts", starts, 1, 1000),
        "evals": whole_number("evals", evals, 1, 100_000),
        "rays": whole_number("rays", rays, 1, 4_000_000_000),
        "final_rays": whole_number("final_rays", final_rays, 1, 4_000_000_000),
        "finalists": whole_number("finalists", finalists, 1, 100),
        "seed": whole_number("seed", seed, 0, 2**53),
        "threads": whole_number("threads", threads, 0, 4096),
        "seconds": None if seconds is None else _positive("seconds", seconds),
    }
    text = None if scene is None else scene_text(scene)
    out = _orvane.compare_walls(text, settings)
    if out["problems"]:
        raise SceneError(out["problems"])
    result = {
        "ellipse": _design(out, "ellipse"),
        "free_form": _design(out, "free_form"),
        "gain": Estimate(*out["gain"]),
        "rules": out["rules"],
        "method": out["method"],
        "fresh_seed": out["fresh_seed"],
        "complete": out["complete"],
    }
    rows = []
    for search, key in (("ellipse", "ellipse"), ("free-form", "free_form")):
        best = None
        for i, figure in enumerate(result[key]["history"], start=1):
            if figure is not None and (best is None or
                                       (figure < best if goal == "cv" else figure > best)):
                best = figure
            rows.append((search, i, figure, best))
    result["history"] = pandas.DataFrame(rows, columns=["search", "evaluation", "figure", "best"])
    return result


def save_wall(result, folder):
    """Writes the walls of ``design_wall``'s ``result`` to ``folder`` (made when missing).

    free_form_wall.json and best_ellipse_wall.json (scene files), profile.csv, profile.svg and
    profile.dxf (the free form's vertices in the scene's unit) and convergence.csv. Returns the
    paths written; raises OSError when one cannot be.
    """
    os.makedirs(folder, exist_ok=True)
    paths = []

    def path(name):
        paths.append(os.path.join(folder, name))
        return paths[-1]

    save_scene(result["free_form"]["scene"], path("free_form_wall.json"))
    save_scene(result["ellipse"]["scene"], path("best_ellipse_wall.json"))
    text = scene_text(result["free_form"]["scene"])
    profile = _orvane.wall_profile(text)
    for name in ("csv", "svg"):
        with open(path(f"profile.{name}"), "w", encoding="utf-8", newline="\n") as file:
            file.write(profile[name])
    if not _orvane.write_profile_dxf(text, path("profile.dxf")):
        raise OSError(f"cannot write {paths[-1]}")
    history = result["history"]
    history.to_csv(path("convergence.csv"), index=False)
    return paths
