"""study: a grid of cavities, calculated here on threads or on a Dask cluster, as a DataFrame."""

import itertools
import math
import warnings

import numpy
import pandas

from . import _orvane
from ._analyse import analysis_options
from ._arguments import CAVITY_DEFAULTS, cavity_texts, real_number, sweep_switches, whole_number
from ._dask import evaluate_on_client
from ._scene import scene_text
from .errors import ClampWarning

_SWEEP_SETTINGS = {"auto": True, "lambert": False, "npnt": 8}
_ANALYSE_SETTINGS = {
    "emission": "lambert", "rod": "black", "rod_index": None, "rod_absorption": None,
    "rays": 1_000_000, "error": None, "max_rays": 1_000_000_000, "seed": 1, "map_size": 64,
    "rings": 20, "arrival_bins": 72,
}
_MODEL_SETTINGS = {"sweep": _SWEEP_SETTINGS, "analyse": _ANALYSE_SETTINGS}
_ANALYSIS_PARAMETERS = ("rod-index", "rod-absorption")


def _parameter(name):
    """The core's name of a varied parameter, given as "end_refl" or "end-refl"."""
    if not isinstance(name, str):
        raise TypeError(f"a varied parameter's name must be a str, not {type(name).__name__}")
    core = name.replace("_", "-")
    if core not in _orvane.parameter_names():
        known = ", ".join(n.replace("-", "_") for n in _orvane.parameter_names())
        raise ValueError(f"unknown parameter {name!r} to vary (known: {known})")
    return core


def _axis_values(name, values):
    """The values of one varied parameter: a one-dimensional sequence of finite numbers."""
    if isinstance(values, (str, bytes)) or numpy.ndim(values) != 1:
        raise ValueError(f"the values of {name} must be a one-dimensional sequence of numbers")
    array = numpy.asarray(values)
    if array.dtype.kind == "O":  # Python objects: each must be a real number
        array = numpy.array([real_number(name, v) for v in array], dtype=float)
    elif array.dtype.kind not in "iuf":
        raise TypeError(f"the values of {name} must be real numbers, not {array.dtype}")
    array = array.astype(float)
    if array.size == 0:
        raise ValueError(f"{name} has no values")
    if not numpy.isfinite(array).all():
        raise ValueError(f"the values of {name} must be finite")
    return [float(v) for v in array]


def _scene_path(name, paths):
    """A varied number of a scene, by its path (\"wall.b\", \"lamps.0.x\")."""
    if not isinstance(name, str):
        raise TypeError(f"a varied number's path must be a str, not {type(name).__name__}")
    if name not in paths:
        raise ValueError(f"the scene has no number at {name!r} (it has: {', '.join(paths)})")
    return name


def _grid(vary, paths=None):
    """The varied parameters' names and the points, the first parameter varying slowest;
    with a scene's ``paths``, the names are paths of its numbers."""
    if not isinstance(vary, dict):
        raise TypeError(f"vary must be a dict of parameter: values, not {type(vary).__name__}")
    if not 1 <= len(vary) <= 2:
        raise ValueError(f"vary one or two parameters, not {len(vary)}")
    names = [_parameter(name) if paths is None else _scene_path(name, paths) for name in vary]
    if len(set(names)) != len(names):
        raise ValueError(f"the parameter {names[0]} is varied twice")
    axes = [_axis_values(name, values) for name, values in zip(names, vary.values())]
    count = math.prod(len(axis) for axis in axes)
    if count > _orvane.MOST_STUDY_POINTS:
        raise ValueError(f"the grid has {count} points; at most {_orvane.MOST_STUDY_POINTS} "
                         "are run")
    points = [list(zip(names, point)) for point in itertools.product(*axes)]
    return names, points


def _setup(model, varied, settings):
    """The core's study setup from the keyword arguments, checked against the model."""
    model_settings = _MODEL_SETTINGS[model]
    other = _MODEL_SETTINGS["analyse" if model == "sweep" else "sweep"]
    cavity = dict(CAVITY_DEFAULTS)
    chosen = dict(model_settings)
    boxes = {"cutoff": False, "oval": False}
    for key, value in settings.items():
        if key.replace("_", "-") in varied:
            raise ValueError(f"{key} is both varied and given")
        if key in cavity:
            cavity[key] = value
        elif key in boxes:
            boxes[key] = value
        elif key in model_settings:
            chosen[key] = value
        elif key in other:
            raise ValueError(f"{key} does not apply to model={model!r}")
        else:
            raise TypeError(f"study() got an unexpected keyword argument {key!r}")
    setup = {"model": model, "cavity": cavity_texts(cavity, **boxes)}
    if model == "sweep":
        setup.update(sweep_switches(chosen["auto"], chosen["lambert"], chosen["npnt"]))
        return setup
    if any(name in _ANALYSIS_PARAMETERS for name in varied) and chosen["rod"] != "dielectric":
        raise ValueError("varying rod-index or rod-absorption needs rod='dielectric'")
    setup["analysis"] = analysis_options(threads=1, **chosen)
    return setup


def _frame(model, varied, rows):
    """The rows as a DataFrame with the columns of ``orvane-batch study --csv``: the figures a
    row of runs with watts has after the model's own (the first rod's watts, heat and thermal
    lens) are columns when a row has them."""
    figures = _orvane.figure_names(model)
    extra = _orvane.power_figure_names() if model == "analyse" else []
    names = figures + extra
    data = [values + list(row_figures) + [math.nan] * (len(names) - len(row_figures))
            + ["; ".join(messages)]
            for _, values, row_figures, messages, _ in rows]
    frame = pandas.DataFrame(data, columns=varied + names + ["messages"])
    frame = frame.astype({name: "float64" for name in varied + names})
    return frame.drop(columns=[name for name in extra if frame[name].isna().all()])


_SCENE_SETTINGS = ("rays", "error", "max_rays", "seed", "map_size", "rings", "arrival_bins")


def _warn_clamped(rows):
    """One ClampWarning when the setup clamped values of the rows: the first note, and how many
    other values were clamped (each row's messages say which)."""
    notes = list(dict.fromkeys(note for *_, row_notes in rows for note in row_notes))
    if notes:
        more = len(notes) - 1
        message = notes[0] + (f" (and {more} more values: see the messages)" if more else "")
        warnings.warn(message, ClampWarning, stacklevel=3)


def _scene_setup(text, settings):
    """The core's study setup for a scene: the physical analysis with the run's options."""
    chosen = {key: _ANALYSE_SETTINGS[key] for key in _SCENE_SETTINGS}
    for key, value in settings.items():
        if key not in chosen:
            raise TypeError(f"study() of a scene got an unexpected keyword argument {key!r} "
                            "(a scene carries its own cavity)")
        chosen[key] = value
    options = analysis_options("lambert", "black", None, None, threads=1, **chosen)
    for name in ("emission", "rod"):
        del options[name]
    return {"model": "analyse", "scene": text, "analysis": options}


def study(vary, model=None, client=None, *, threads=None, chunk_size=None, scene=None,
          **cavity):
    """The design study of the cavity with one or two parameters varied over a grid.

    With ``scene`` (a dict in the scene file's form, or a scene file's path), ``vary`` names
    the scene's numbers by their paths ({"wall.b": ..., "lamps.0.x": ...}) and each point is
    the physical analysis of the scene with those numbers in place (model "analyse"; keywords
    rays, error, max_rays, seed, map_size, rings, arrival_bins). A point whose scene cannot be
    is a row of NaN with its problems as the messages.

    ``vary``: {parameter: values}, one or two of a, b, r1, r2, refl, end_refl, h, d1, d2 (and
    rod_index, rod_absorption for a dielectric rod), the first varying slowest; each value is
    rounded to 15 significant digits, as the study's grid rounds its steps. ``model``: "sweep"
    (the window's calculation; keywords auto, lambert, npnt) or "analyse" (the physical
    analysis, every point with the same seed; keywords as ``analyse`` takes them, but each
    point runs on one thread). The other keywords give the fixed cavity (as ``sweep`` takes
    them, with cutoff and oval).

    Runs here on ``threads`` threads (None: one per core), or, with a dask.distributed
    ``client``, on its workers in chunks of ``chunk_size`` points (None: about four chunks per
    worker thread); the result is the same either way. Returns a pandas DataFrame with the
    columns of ``orvane-batch study --csv``: the varied parameters, the model's figures (NaN
    where the setup refused the point), for a scene whose lamps have watts the first rod's
    rod_w, rod_w_half_width, heat_w, delta_t_k, focal_radial_cm and focal_tangential_cm (each
    that a point has; NaN where a point lacks it), and the messages joined by "; ". A
    reflectivity outside 0 to 1 is used as the window clamps it: the row's messages say so
    ("refl 1.5 is outside 0 to 1, so 1 is used"), and one ClampWarning tells of them. Runs here
    without the GIL; Ctrl-C stops it once the points already started have finished.
    """
    if scene is not None:
        if model not in (None, "analyse"):
            raise ValueError("a scene is calculated by the physical analysis: model='analyse'")
        model = "analyse"
        text = scene_text(scene)
        varied, points = _grid(vary, _orvane.scene_number_paths(text))
        setup = _scene_setup(text, cavity)
    else:
        model = "sweep" if model is None else model
        if not isinstance(model, str):
            raise TypeError(f"model must be a str, not {type(model).__name__}")
        if model not in _MODEL_SETTINGS:
            raise ValueError(f"model must be 'sweep' or 'analyse', not {model!r}")
        varied, points = _grid(vary)
        setup = _setup(model, varied, cavity)
    if client is None:
        if chunk_size is not None:
            raise ValueError("chunk_size needs a client: here the points run one by one")
        count = 0 if threads is None else whole_number("threads", threads, 1, 4096)
        rows = _orvane.evaluate_points(setup, points, threads=count)
    else:
        if threads is not None:
            raise ValueError("threads is for a study run here: with a client, each chunk of "
                             "points runs on one worker thread")
        if chunk_size is not None:
            chunk_size = whole_number("chunk_size", chunk_size, 1, _orvane.MOST_STUDY_POINTS)
        rows = evaluate_on_client(client, setup, points, chunk_size)
    _warn_clamped(rows)
    return _frame(model, varied, rows)
