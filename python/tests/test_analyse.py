"""orvane.analyse against orvane-batch analyse --json: the same figures, to the last digit."""

import numpy
import pytest

import orvane
from conftest import batch_args

FRACTIONS = ("rod", "lamp", "wall", "caps", "escaped", "limit")
DIELECTRIC = ("reached", "absorbed_share", "mean_path")

# Small runs: equality to the last digit needs no more rays than this.
CASES = {
    "black rod": dict(rays=20_000, seed=7),
    "dielectric rod, isotropic lamp": dict(rod="dielectric", rod_index=1.5, rod_absorption=0.3,
                                           emission="isotropic", rays=20_000, seed=3),
    "oval with cutoff to a half-width": dict(oval=True, cutoff=True, d2=0.4, error=0.01),
    "shifted lamp, dielectric defaults": dict(rod="dielectric", d1=-0.5, h=10, rays=5_000),
    "lengths in cm, extremes on 16 x 16": dict(rod="dielectric", unit="cm", a=1.071, b=0.9471,
                                               r1=0.2, r2=0.25, h=2.3, rod_absorption=1,
                                               lamp_power=1500, efficiency=0.5,
                                               extremes_grid=16, rays=5_000),
}


def analyse_args(case):
    """orvane-batch analyse options for the keyword arguments of analyse."""
    values = {k: (repr(v) if not isinstance(v, (bool, str)) else v) for k, v in case.items()}
    return batch_args(**values, threads="2")


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_analyse_equals_batch(batch, tmp_path, case):
    csv = tmp_path / "map.csv"
    status, expected = batch.json("analyse", *analyse_args(case), "--map", str(csv))
    assert status == 0
    result = orvane.analyse(**case, threads=2)

    for name in FRACTIONS:
        e = expected["fractions"][name]
        assert result[name] == (e["value"], e["half_width"]), name
    dielectric = expected["rod"]["model"] == "dielectric"
    assert result["rod_model"] == expected["rod"]["model"]
    for name in DIELECTRIC:
        if dielectric:
            e = expected["rod"][name]
            assert result[name] == (e["value"], e["half_width"]), name
        else:
            assert result[name] is None
    assert result["uniformity"] == expected["uniformity"]
    assert result["radial_profile"].tolist() == expected["radial_profile"]
    assert result["arrival"].tolist() == expected["arrival"]
    for name in ("rays", "seed", "target_reached", "emission"):
        assert result[name] == expected[name], name
    assert result["length_unit"] == expected["units"]["length"]
    if expected["power"] is not None:
        assert (result["power"]["rods_density_w_per_cm3"].tolist() ==
                expected["power"]["rods_density_w_per_cm3"])

    # the map's CSV: comments, a header, then the cells partly inside the rod row by row from
    # y = -r2 (x, y, area_share, value), 15 significant digits
    if dielectric:
        lines = [line for line in csv.read_text().splitlines() if not line.startswith("#")]
        assert lines[0] == "x,y,area_share,value"
        written = numpy.loadtxt(lines[1:], delimiter=",", ndmin=2)
        inside = result["cell_in_disk"] > 0
        numpy.testing.assert_allclose(written[:, 2], result["cell_in_disk"][inside], rtol=1e-14)
        numpy.testing.assert_allclose(written[:, 3], result["map"][inside], rtol=1e-14)
    else:
        assert result["map"] is None


def test_refused_cavity_raises_the_windows_messages(batch):
    status, expected = batch.json("analyse", "--r1", "5.8", "--rays", "1000")
    assert status == 1
    with pytest.raises(orvane.SetupError) as refused:
        orvane.analyse(r1=5.8, rays=1000)
    assert refused.value.messages == [m["text"] for m in expected["messages"]]


def test_a_clamped_reflectivity_warns_and_gives_the_figures_of_the_value_used():
    with pytest.warns(orvane.ClampWarning, match="^end-refl 1.5 is outside 0 to 1, so 1 is used$"):
        clamped = orvane.analyse(end_refl=1.5, rays=5_000, seed=2, threads=1)
    used = orvane.analyse(end_refl=1, rays=5_000, seed=2, threads=1)
    for name in FRACTIONS:
        assert clamped[name] == used[name], name
