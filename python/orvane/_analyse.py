"""analyse: the physical analysis (a Monte Carlo of the cavity in three dimensions)."""

import collections
import json
import numbers
import warnings

from . import _orvane
from ._arguments import cavity_texts, choice, whole_number
from ._scene import scene_text
from .errors import SceneError, SetupError, warn_clamped

Estimate = collections.namedtuple("Estimate", "value half_width")
Estimate.__doc__ = "A figure with the half-width of its 95% confidence interval."

_FRACTIONS = ("rod", "lamp", "wall", "caps", "escaped", "limit")
_SCENE_FRACTIONS = ("rod", "lamp", "wall", "caps", "tubes", "escaped", "limit")
_CAVITY_DEFAULTS = dict(a=10.71, b=9.471, r1=2, r2=2.5, refl=0.7, end_refl=0.7, h=23, d1=0, d2=0,
                        cutoff=False, oval=False, emission="lambert", rod="black",
                        rod_index=None, rod_absorption=None, lamp_power=None,
                        efficiency=None, heat_fraction=None, material="nd-yag", unit="mm")
_MOST_RAYS = 4_000_000_000


def _optional_real(name, value):
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number or None, not {type(value).__name__}")
    try:
        return float(value)
    except OverflowError:  # an int or a fraction beyond the doubles
        raise ValueError(f"{name} must be a finite number") from None


def analysis_options(emission, rod, rod_index, rod_absorption, rays, error, max_rays, seed,
                     threads, map_size, rings, arrival_bins, lamp_power=None, efficiency=None,
                     heat_fraction=None, material="nd-yag", extremes_grid=8, unit=None):
    """The options dict the core reads, checked; the core checks the ranges again."""
    options = {
        "emission": choice("emission", emission, ("lambert", "isotropic")),
        "rod": choice("rod", rod, ("black", "dielectric")),
        "rays": whole_number("rays", rays, 1, _MOST_RAYS),
        "max_rays": whole_number("max_rays", max_rays, 1, _MOST_RAYS),
        "error": _optional_real("error", error),
        "seed": whole_number("seed", seed, 0, 2**64 - 1),
        "threads": 0 if threads is None else whole_number("threads", threads, 0, 4096),
        "map_size": whole_number("map_size", map_size, 8, 1024),
        "rings": whole_number("rings", rings, 1, 100_000),
        "arrival_bins": whole_number("arrival_bins", arrival_bins, 1, 100_000),
        "extremes_grid": whole_number("extremes_grid", extremes_grid, 1, 1024),
    }
    if unit is not None:
        options["unit"] = choice("unit", unit, ("mm", "cm", "m", "in"))
    for name, value in (("rod_index", rod_index), ("rod_absorption", rod_absorption)):
        value = _optional_real(name, value)
        if value is not None:
            if rod != "dielectric":
                raise ValueError(f"{name} needs rod='dielectric'")
            options[name] = value
    for name, value in (("lamp_power", lamp_power), ("efficiency", efficiency),
                        ("heat_fraction", heat_fraction)):
        value = _optional_real(name, value)
        if value is not None:
            options[name] = value
    if heat_fraction is not None:
        options["material"] = material
    return options


def _result(out, options):
    """The figures as the package gives them."""
    dielectric = options["rod"] == "dielectric"
    result = {name: Estimate(*out["fractions"][name]) for name in _FRACTIONS}
    for name in ("reached", "absorbed_share", "mean_path"):
        result[name] = Estimate(*out[name]) if dielectric else None
    result["uniformity"] = {"of": "map" if dielectric else "arrival", **out["uniformity"]}
    for name in ("map", "cell_in_disk", "radial_profile", "axial_profile", "arrival",
                 "map_uniformity", "arrival_uniformity", "power", "spectrum", "thermal", "rays",
                 "seed", "threads", "seconds", "rays_per_second", "target_reached",
                 "length_unit", "grey_absorption", "notes"):
        result[name] = out[name]
    result["emission"] = options["emission"]
    result["rod_model"] = options["rod"]
    result["rod_index"] = out["rod_index"] if dielectric else None
    result["rod_absorption"] = out["rod_absorption"] if dielectric else None
    result["messages"] = out["messages"]
    return result


def _scene_result(out, scene):
    """The figures of a scene's analysis as the package gives them."""
    result = {name: Estimate(*out["fractions"][name]) for name in _SCENE_FRACTIONS}
    result["upper_95"] = dict(out["upper_95"])
    result["bodies"] = {kind: [Estimate(*e) for e in out["bodies"][kind]]
                        for kind in ("rods", "lamps", "tubes")}
    result["paths"] = {k: Estimate(*v) for k, v in out["paths"].items()}
    result["first_arrival"] = Estimate(*out["first_arrival"])
    dielectric = any(rod["model"] == "dielectric" for rod in scene["rods"])
    for name in ("reached", "absorbed_share", "mean_path"):
        result[name] = Estimate(*out[name]) if dielectric else None
    first = scene["rods"][0]["model"] == "dielectric"
    result["uniformity"] = {"of": "map" if first else "arrival", **out["uniformity"]}
    for name in ("map", "cell_in_disk", "radial_profile", "axial_profile", "arrival", "power",
                 "spectrum", "thermal", "rays", "seed", "threads", "seconds", "rays_per_second",
                 "target_reached", "length_unit", "grey_absorption", "notes"):
        result[name] = out[name]
    result["scene"] = scene
    return result


def _analyse_scene(scene, options):
    text = scene_text(scene)
    out = _orvane.analyse_scene(text, options)
    if out["problems"]:
        raise SceneError(out["problems"])
    if not out["target_reached"]:
        warnings.warn(f"the target error was not reached within {out['rays']} rays",
                      RuntimeWarning, stacklevel=3)
    return _scene_result(out, json.loads(text))


def analyse(a=10.71, b=9.471, r1=2, r2=2.5, refl=0.7, end_refl=0.7, h=23, d1=0, d2=0, *,
            cutoff=False, oval=False, emission="lambert", rod="black", rod_index=None,
            rod_absorption=None, rays=1_000_000, error=None, max_rays=1_000_000_000, seed=1,
            threads=None, map_size=64, rings=20, arrival_bins=72, lamp_power=None,
            efficiency=None, heat_fraction=None, material="nd-yag", unit="mm", extremes_grid=8,
            scene=None):
    """The physical analysis of the cavity that the window's setup accepts from these numbers,
    or of ``scene`` (a dict in the scene file's form, or a scene file's path).

    With ``scene``, the cavity's numbers and switches (a to d2, cutoff, oval, emission, rod,
    rod_index, rod_absorption, unit) must be left out: the scene carries its own. The result then
    also has ``tubes``, ``upper_95`` (the 95% upper bound of each fraction that can happen but
    had no event), ``bodies`` (each rod's, lamp's and tube's share), ``paths`` (the rods'
    absorption by the wall reflections before it: "0", "1", "2", "3+"), ``first_arrival`` and
    the ``scene`` traced; a scene that is not one, or cannot be, raises SceneError.

    The cavity's lengths are all in ``unit`` ("mm", the default, "cm", "m" or "in"), which the
    watts per volume and the thermal lens read; a reflectivity outside 0 to 1 is used as the
    window clamps it, with a ClampWarning. ``emission``: "lambert" or "isotropic"; ``rod``:
    "black" or "dielectric" (``rod_index``, default 1.82, and ``rod_absorption`` per that
    length unit, default 0.1, need "dielectric").
    Traces ``rays`` rays or, with ``error``, until the rod's 95% half-width is at most ``error``
    (at most ``max_rays``; a RuntimeWarning when not reached). The same ``seed`` gives the same
    figures on any number of ``threads`` (None or 0: one per core).

    Returns a dict: the fractions ``rod``, ``lamp``, ``wall``, ``caps``, ``escaped``, ``limit``
    as Estimate(value, half_width); for a dielectric rod ``reached``, ``absorbed_share`` and
    ``mean_path`` (else None); ``uniformity`` of the map (dielectric) or of the arrival (black):
    its max/mean and min/mean are the extremes of the cells' means on a grid of
    ``extremes_grid`` x ``extremes_grid`` cells over the rod's cross-section (1 to map_size;
    the arrival's over 24 angles), said in its ``extremes_over``;
    the arrays ``map`` and ``cell_in_disk`` (map_size x map_size, dielectric only, else None),
    ``radial_profile`` (empty for a black rod) and ``arrival``; ``rays``, ``seed``,
    ``threads``, ``seconds``, ``rays_per_second``, ``target_reached``, the options, and the
    setup's ``messages``. ``lamp_power`` (W) with ``efficiency`` gives ``power`` (a dict of
    ``emitted_w`` and arrays ``rods_w``, ``rods_heat_w`` ...); ``heat_fraction`` (a dielectric
    rod, of ``material``) adds ``thermal``, one dict per rod (``delta_t_k``,
    ``focal_radial_cm``, ``focal_tangential_cm``, ``fracture_margin`` and the arrays
    ``radius_cm``, ``temperature_c``, ``opd_dn_dt_um``; None for a rod without heat figures).
    A scene with lamp spectra gives ``spectrum`` (arrays ``edges_nm``, ``emitted_per_nm`` and
    one ``rods_absorbed_per_nm`` per rod); ``grey_absorption`` gives each rod's coefficient when
    it is grey while the lamps have spectra (else None), and ``notes`` say what that means for
    the watts; ``length_unit`` is the unit of the lengths; ``axial_profile`` is the first rod's
    absorption along its length. Raises
    SetupError with the window's messages where its setup refuses the cavity, ValueError for
    options the analysis refuses. Releases the GIL while it traces; Ctrl-C stops it.
    """
    if scene is not None:
        given = dict(a=a, b=b, r1=r1, r2=r2, refl=refl, end_refl=end_refl, h=h, d1=d1, d2=d2,
                     cutoff=cutoff, oval=oval, emission=emission, rod=rod, rod_index=rod_index,
                     rod_absorption=rod_absorption, lamp_power=lamp_power,
                     efficiency=efficiency, heat_fraction=heat_fraction, material=material,
                     unit=unit)
        for name, value in given.items():
            if value is not _CAVITY_DEFAULTS[name] and value != _CAVITY_DEFAULTS[name]:
                raise ValueError(f"{name} describes the classic cavity; a scene carries its own")
        options = analysis_options("lambert", "black", None, None, rays, error, max_rays, seed,
                                   threads, map_size, rings, arrival_bins,
                                   extremes_grid=extremes_grid)
        for name in ("emission", "rod"):
            del options[name]
        return _analyse_scene(scene, options)
    options = analysis_options(emission, rod, rod_index, rod_absorption, rays, error, max_rays,
                               seed, threads, map_size, rings, arrival_bins, lamp_power,
                               efficiency, heat_fraction, material, extremes_grid, unit)
    values = dict(a=a, b=b, r1=r1, r2=r2, refl=refl, end_refl=end_refl, h=h, d1=d1, d2=d2)
    out = _orvane.analyse(cavity_texts(values, cutoff, oval), options)
    warn_clamped(out["notes"], stacklevel=2)
    if not out["accepted"]:
        raise SetupError(out["messages"])
    if not out["target_reached"]:
        warnings.warn(f"the target error was not reached within {out['rays']} rays",
                      RuntimeWarning, stacklevel=2)
    return _result(out, options)
