"""Scenes from Python: load_scene, save_scene, analyse(scene=) and study(scene=) against
orvane-batch on the same scene file, and refusals with every problem named."""

import json
import math

import pytest

import orvane

C = math.sqrt(10.71**2 - 9.471**2)
SCENE = {
    "version": 1, "height": 23, "caps": {"reflectance": 0.7},
    "wall": {"shape": "double-ellipse", "a": 10.71, "b": 9.471, "reflectance": 0.9},
    "lamps": [{"x": -2 * C, "y": 0, "radius": 2}, {"x": 2 * C, "y": 0, "radius": 2}],
    "rods": [{"x": 0, "y": 0, "radius": 2.5, "model": "dielectric", "index": 1.82,
              "absorption": 0.1}],
}


def test_save_and_load_round_trip(tmp_path):
    path = tmp_path / "scene.json"
    orvane.save_scene(SCENE, path)
    loaded = orvane.load_scene(path)
    assert loaded["lamps"][1]["x"] == 2 * C
    assert loaded["lamps"][0]["emission"] == "lambert"  # defaults filled in
    assert loaded["unit"] == "mm"
    orvane.save_scene(loaded, tmp_path / "again.json")
    assert orvane.load_scene(tmp_path / "again.json") == loaded


def test_analyse_scene_equals_batch(batch, tmp_path):
    path = tmp_path / "scene.json"
    orvane.save_scene(SCENE, path)
    status, expected = batch.json("analyse", "--scene", str(path), "--rays", "20000",
                                  "--threads", "2")
    assert status == 0
    for given in (SCENE, path, str(path)):
        result = orvane.analyse(scene=given, rays=20_000, threads=2)
        for name in ("rod", "lamp", "wall", "caps", "tubes", "escaped", "limit"):
            e = expected["fractions"][name]
            assert result[name] == (e["value"], e["half_width"]), name
        assert [tuple(e) for e in result["bodies"]["lamps"]] == [
            (e["value"], e["half_width"]) for e in expected["bodies"]["lamps"]]
        assert result["paths"]["3+"] == (expected["paths"]["3+"]["value"],
                                         expected["paths"]["3+"]["half_width"])
        assert result["upper_95"].get("limit") == expected["fractions"]["limit"].get("upper_95")


@pytest.mark.parametrize("change, status, says", [
    (lambda s: s.update(height="23"), 2, "height"),
    (lambda s: s["wall"].update(points=[[0, 0]]), 2, "points"),
    (lambda s: s["rods"][0].update(y=30), 1, "rod 0"),
    (lambda s: (s["rods"][0].update(y=30), s["wall"].update(reflectance=1.5)), 1, "reflectance"),
    (lambda s: s.update(height=math.inf), 2, "finite"),
], ids=["wrong type", "key of another shape", "outside the wall", "two problems",
        "not finite"])
def test_refused_scenes_name_their_problems(change, status, says):
    scene = json.loads(json.dumps(SCENE))
    change(scene)
    with pytest.raises(orvane.SceneError) as refused:
        orvane.analyse(scene=scene, rays=1000)
    assert refused.value.status == status
    assert says in str(refused.value)


def test_classic_options_with_a_scene_are_refused():
    with pytest.raises(ValueError, match="classic cavity"):
        orvane.analyse(b=9, scene=SCENE)


def test_study_of_a_scene_equals_single_analyses():
    frame = orvane.study({"wall.reflectance": [0.8, 0.9]}, scene=SCENE, rays=20_000, threads=2)
    assert list(frame["wall.reflectance"]) == [0.8, 0.9]
    alone = orvane.analyse(scene=SCENE, rays=20_000, threads=1)
    assert frame["rod"].iloc[1] == alone["rod"].value
    with pytest.raises(ValueError, match="no number at"):
        orvane.study({"lamps.5.x": [0, 1]}, scene=SCENE)
    with pytest.raises(ValueError, match="physical analysis"):
        orvane.study({"wall.b": [9, 9.2]}, model="sweep", scene=SCENE)


SPECTRAL = {
    "version": 1, "height": 75, "caps": {"reflectance": 0.9},
    "wall": {"shape": "ellipse", "a": 15, "b": 13.5, "reflectance": 0.95},
    "lamps": [{"x": 6.538, "y": 0, "radius": 2.5,
               "spectrum": {"greybody": {"temperature": 9500, "emissivity": "from-power",
                                         "from": 400, "to": 1100}},
               "electrical_power": 2000, "radiative_efficiency": 0.5}],
    "rods": [{"x": -6.538, "y": 0, "radius": 3.175, "model": "dielectric", "index": 1.82,
              "absorption": {"wavelength_nm": [400, 800, 1100], "alpha_per_cm": [1, 4, 0.5]},
              "thermal": {"material": "nd-yag", "laser_wavelength_nm": 1064,
                          "nonradiative_share": 0.1}}],
}


def test_spectral_scene_gives_watts_spectra_and_the_lens_as_arrays():
    result = orvane.analyse(scene=SPECTRAL, rays=20_000, threads=2)
    power = result["power"]
    assert power["emitted_w"] == 1000
    assert power["rods_w"][0] == pytest.approx(1000 * result["rod"].value, rel=1e-12)
    assert 0 < power["rods_heat_w"][0] < power["rods_w"][0]
    spectrum = result["spectrum"]
    assert len(spectrum["edges_nm"]) == len(spectrum["emitted_per_nm"]) + 1
    widths = spectrum["edges_nm"][1:] - spectrum["edges_nm"][:-1]
    assert (spectrum["emitted_per_nm"] * widths).sum() == pytest.approx(1, rel=1e-12)
    assert (spectrum["rods_absorbed_per_nm"][0] * widths).sum() == pytest.approx(
        result["rod"].value, rel=1e-9)
    thermal = result["thermal"][0]
    assert thermal["focal_radial_cm"] > 0 and thermal["delta_t_k"] > 0
    assert thermal["temperature_c"].shape == thermal["radius_cm"].shape


def test_classic_cavity_with_lamp_watts_and_heat():
    result = orvane.analyse(rod="dielectric", rays=20_000, threads=2, lamp_power=1500,
                            efficiency=0.5, heat_fraction=0.3)
    assert result["power"]["emitted_w"] == 750
    assert result["thermal"][0]["fracture_margin"] > 0
    with pytest.raises(ValueError, match="go together"):
        orvane.analyse(rays=1000, lamp_power=1500)
