"""orvane.study: the grid's points in order, each row the calculation of its point; a scene
with watts adds its first rod's watts, heat and lens as columns, as the batch CSV has them."""

import json
import math
import warnings

import numpy
import pandas
import pytest

import orvane

SWEEP_FIGURES = ["c", "perimeter", "total", "target", "source", "limits", "reflector",
                 "mean_chord"]


def test_rows_are_the_sweeps_of_the_grid_first_parameter_slowest():
    frame = orvane.study({"r1": [2, 5.8], "b": [9.471, 8, 7]}, lambert=True, h=20)
    assert list(frame.columns[:3]) == ["r1", "b", "c"]
    assert list(frame.columns[-5:]) == ["target_percent", "source_percent", "limits_percent",
                                        "reflector_percent", "messages"]
    for row, (r1, b) in zip(frame.itertuples(index=False), [(2, 9.471), (2, 8), (2, 7),
                                                           (5.8, 9.471), (5.8, 8), (5.8, 7)]):
        assert (row.r1, row.b) == (r1, b)
        try:
            expected = orvane.sweep(r1=r1, b=b, lambert=True, h=20)
        except orvane.SetupError as refused:
            assert row.messages == "; ".join(refused.messages)
            assert all(math.isnan(getattr(row, name)) for name in SWEEP_FIGURES)
            continue
        assert row.messages == ""
        assert [getattr(row, name) for name in SWEEP_FIGURES] == \
            [expected[name] for name in SWEEP_FIGURES]
        assert row.target_percent == 100 * expected["target"] / expected["total"]


def test_analyse_rows_are_the_analyses_of_their_points():
    options = dict(rod="dielectric", rays=3000, seed=5)
    frame = orvane.study({"rod_index": [1.4, 1.8], "end_refl": [0.5, 0.9]}, model="analyse",
                         **options)
    assert list(frame.columns[:2]) == ["rod-index", "end-refl"]
    for row in frame.itertuples(index=False):
        expected = orvane.analyse(rod_index=row[0], end_refl=row[1], threads=1, **options)
        assert (row.rod, row.rod_half_width) == expected["rod"]
        assert (row.escaped, row.escaped_half_width) == expected["escaped"]
        assert row.cv == expected["uniformity"]["cv"]


CLAMPED_STUDIES = {
    "one value above 1": (dict(vary={"refl": [0.5, 1, 1.5]}),
                          ["", "", "refl 1.5 is outside 0 to 1, so 1 is used"],
                          "refl 1.5 is outside 0 to 1, so 1 is used"),
    "a fixed value, every row": (dict(vary={"b": [9, 9.471]}, end_refl=0),
                                 ["end-refl 0 is not above 0, so 0.01 is used"] * 2,
                                 "end-refl 0 is not above 0, so 0.01 is used"),
    "two values, one warning": (dict(vary={"end_refl": [-1, 2]}, model="analyse", rays=2000),
                                ["end-refl -1 is outside 0 to 1, so 0.01 is used",
                                 "end-refl 2 is outside 0 to 1, so 1 is used"],
                                "end-refl -1 is outside 0 to 1, so 0.01 is used (and 1 more "
                                "values: see the messages)"),
}


@pytest.mark.parametrize("study, messages, warning", CLAMPED_STUDIES.values(),
                         ids=CLAMPED_STUDIES.keys())
def test_clamped_values_are_in_the_rows_messages_with_one_warning(study, messages, warning):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        frame = orvane.study(**study)
    assert [(w.category, str(w.message)) for w in caught] == [(orvane.ClampWarning, warning)]
    assert caught[0].filename == __file__
    assert list(frame.messages) == messages


def test_a_value_above_1_gives_the_row_of_1():
    with pytest.warns(orvane.ClampWarning):
        frame = orvane.study({"refl": [1, 1.5]}, model="analyse", rays=2000)
    assert frame.iloc[0, 1:-1].equals(frame.iloc[1, 1:-1])


BATCH_STUDIES = {
    # linspace steps such as 2.9000000000000004 are rounded to 15 digits, as the grid rounds
    "sweep over r2 and r1, refused points included": (
        ["--vary", "r2=1.5:3.5:21", "--vary", "r1=2:6:3", "--lambert"],
        dict(vary={"r2": numpy.linspace(1.5, 3.5, 21), "r1": [2, 4, 6]}, lambert=True)),
    "analyse of a dielectric rod over its index": (
        ["--model", "analyse", "--vary", "rod-index=1.4:2:4", "--rod", "dielectric", "--rays",
         "3000", "--seed", "9"],
        dict(vary={"rod_index": numpy.linspace(1.4, 2, 4)}, model="analyse", rod="dielectric",
             rays=3000, seed=9)),
    "sweep over refl, the notes of its clamps in the messages": (
        ["--vary", "refl=0:1.5:4"], dict(vary={"refl": [0, 0.5, 1, 1.5]})),
}


@pytest.mark.parametrize("options, study", BATCH_STUDIES.values(), ids=BATCH_STUDIES.keys())
def test_frame_equals_the_batch_csv(batch, tmp_path, options, study):
    csv = tmp_path / "study.csv"
    status, _ = batch.run("study", *options, "--csv", str(csv), "--quiet")
    assert status == 0
    # empty cells: NaN where a point has no figures, "" where it has no messages
    expected = pandas.read_csv(csv, float_precision="round_trip", dtype={"messages": str})
    expected = expected.astype({name: "float64" for name in expected.columns[:-1]})
    expected["messages"] = expected["messages"].fillna("")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", orvane.ClampWarning)
        frame = orvane.study(**study)
    pandas.testing.assert_frame_equal(frame, expected, check_exact=True)


POWER_COLUMNS = ["rod_w", "rod_w_half_width", "heat_w", "delta_t_k", "focal_radial_cm",
                 "focal_tangential_cm"]


def watts_scene(watts, heat):
    """A scene whose lamp has (``watts``) or has not electrical power, and whose dielectric rod
    has (``heat``) or has not its Nd:YAG heat and lens."""
    lamp = {"x": 6.538, "y": 0, "radius": 2.5}
    if watts:
        lamp.update(electrical_power=2000, radiative_efficiency=0.5)
    rod = {"x": -6.538, "y": 0, "radius": 3.175, "model": "dielectric", "index": 1.82,
           "absorption": 0.3}
    if heat:
        rod["thermal"] = {"material": "nd-yag", "heat_fraction": 0.35}
    return {"version": 1, "unit": "mm", "height": 75, "caps": {"reflectance": 0.9},
            "wall": {"shape": "ellipse", "a": 15, "b": 13.5, "reflectance": 0.95},
            "lamps": [lamp], "rods": [rod]}


@pytest.mark.parametrize("watts, heat, added", [
    (False, False, []),
    (True, False, POWER_COLUMNS[:2]),
    (True, True, POWER_COLUMNS),
], ids=["no watts", "watts", "watts and heat"])
def test_scene_frame_has_the_rods_watts_columns_of_the_batch_csv(batch, tmp_path, watts, heat,
                                                                 added):
    scene = tmp_path / "scene.json"
    scene.write_text(json.dumps(watts_scene(watts, heat)))
    frame = orvane.study({"rods.0.radius": [2, 3]}, scene=str(scene), rays=3000)
    assert list(frame.columns) == (["rods.0.radius"] + orvane._orvane.figure_names("analyse")
                                   + added + ["messages"])
    if watts:  # one rod: its watts are the rods' share of the 1000 W emitted
        assert numpy.allclose(frame.rod_w, 1000 * frame.rod, rtol=1e-15)
    if heat:
        assert numpy.allclose(frame.heat_w, 0.35 * frame.rod_w, rtol=1e-15)
        assert (frame.focal_radial_cm > 0).all()

    csv = tmp_path / "study.csv"
    status, _ = batch.run("study", "--scene", str(scene), "--vary", "rods.0.radius=2:3:2",
                          "--rays", "3000", "--csv", str(csv), "--quiet")
    assert status == 0
    expected = pandas.read_csv(csv, float_precision="round_trip", dtype={"messages": str})
    expected = expected.astype({name: "float64" for name in expected.columns[:-1]})
    expected["messages"] = expected["messages"].fillna("")
    pandas.testing.assert_frame_equal(frame, expected, check_exact=True)
