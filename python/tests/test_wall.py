"""orvane.design_wall against orvane-batch wall --json: the same walls and figures, to the last
digit; save_wall's files read back; bad arguments refused before any tracing."""

import csv
import json
import math
import pathlib

import pytest

import orvane

SMALL = dict(evals=20, rays=3000, final_rays=20000, terms=4, facets=180, finalists=2,
             threads=2)


def test_design_wall_equals_batch(batch, tmp_path):
    status, out = batch.json("wall", "--evals", "20", "--rays", "3000", "--final-rays", "20000",
                             "--terms", "4", "--facets", "180", "--finalists", "2",
                             "--threads", "2", "--quiet")
    assert status == 0
    result = orvane.design_wall(**SMALL)
    assert result["free_form"]["cosines"] == out["free_form"]["cosines"]
    assert result["ellipse"]["a"] == out["ellipse"]["a"]
    for key in ("ellipse", "free_form"):
        assert result[key]["figure"].value == out[key]["figure"]["value"]
        assert result[key]["figure"].half_width == out[key]["figure"]["half_width"]
    assert result["gain"].value == out["gain"]["value"]
    assert result["complete"]
    history = result["history"]
    assert list(history.columns) == ["search", "evaluation", "figure", "best"]
    assert len(history) == out["ellipse"]["designs"] + out["free_form"]["designs"]

    paths = orvane.save_wall(result, tmp_path / "walls")
    assert [p.rsplit("/", 1)[1] for p in paths] == [
        "free_form_wall.json", "best_ellipse_wall.json", "profile.csv", "profile.svg",
        "profile.dxf", "convergence.csv"]
    saved = orvane.load_scene(paths[0])
    assert saved["wall"]["shape"] == "polygon"
    with open(paths[2], encoding="utf-8") as file:
        rows = list(csv.reader(line for line in file if not line.startswith("#")))
    assert rows[0] == ["x", "y"]
    assert [[float(x), float(y)] for x, y in rows[1:]] == saved["wall"]["points"]


@pytest.mark.parametrize("kwargs, error", [
    (dict(goal="speed"), ValueError),
    (dict(evals=0), ValueError),
    (dict(gap=-1), ValueError),
    (dict(box=(10,)), TypeError),
    (dict(box=(10, float("nan"))), ValueError),
    (dict(move_bodies=1), TypeError),
    (dict(method="annealing"), ValueError),
])
def test_bad_arguments_are_refused(kwargs, error):
    with pytest.raises(error):
        orvane.design_wall(**kwargs)


def test_refusals_name_their_reason():
    with pytest.raises(orvane.SceneError, match="electrical powers"):
        orvane.design_wall(goal="rod-w", **SMALL)
    with pytest.raises(orvane.SceneError, match="no ellipse kept the rules"):
        orvane.design_wall(gap=30, **SMALL)


PART_ONE_KEYS = {
    "": {"version", "unit", "height", "caps", "wall", "aperture", "lamps", "rods"},
    "caps": {"reflectance"},
    "wall": {"shape", "a", "b", "points", "reflectance"},
    "lamps": {"x", "y", "radius", "power", "emission"},
    "rods": {"x", "y", "radius", "model", "index", "absorption"},
}


@pytest.mark.parametrize("name", ["free_form_wall.json", "best_ellipse_wall.json"])
def test_shipped_walls_are_plain_scenes_that_keep_the_rules(name):
    """The two walls of the README's default case: version-1 scenes in mm with a black rod,
    only the keys every reader of version 1 knows, inside the default ellipse's box and clear
    of the lamp and rod by 0.5 mm."""
    path = pathlib.Path(__file__).parents[2] / "examples" / name
    with open(path, encoding="utf-8") as file:
        raw = json.load(file)
    assert raw["version"] == 1 and raw["unit"] == "mm"
    assert set(raw) <= PART_ONE_KEYS[""]
    assert set(raw["caps"]) <= PART_ONE_KEYS["caps"]
    assert set(raw["wall"]) <= PART_ONE_KEYS["wall"]
    for kind in ("lamps", "rods"):
        for body in raw[kind]:
            assert set(body) <= PART_ONE_KEYS[kind]
    assert [rod["model"] for rod in raw["rods"]] == ["black"]
    scene = orvane.load_scene(path)  # valid, and read as written
    lamp, rod = scene["lamps"][0], scene["rods"][0]
    if scene["wall"]["shape"] == "polygon":
        points = scene["wall"]["points"]
    else:
        a, b = scene["wall"]["a"], scene["wall"]["b"]
        points = [[a * math.cos(t), b * math.sin(t)]
                  for t in (2 * math.pi * i / 2000 for i in range(2000))]
    assert max(abs(x) for x, _ in points) <= 10.71
    assert max(abs(y) for _, y in points) <= 9.471
    for body in (lamp, rod):
        nearest = min(math.hypot(x - body["x"], y - body["y"]) for x, y in points)
        assert nearest >= body["radius"] + 0.5
    assert math.hypot(lamp["x"] - rod["x"], lamp["y"] - rod["y"]) >= 2 + 2.5 + 0.5
