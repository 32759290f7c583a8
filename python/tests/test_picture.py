"""orvane.picture against the PNG that orvane-batch trace --picture writes."""

import matplotlib.image
import numpy
import pytest

import orvane
from conftest import batch_args

CAVITIES = {
    "the window's start": {},
    "oval, shifted rod, cutoff": dict(oval=True, d2=0.5, cutoff=True),
    "manual from point 5": dict(auto=False, npnt=5),
}


def black_pixels(path):
    """The PNG's pixels, True where black (the picture holds only black and white)."""
    rgba = matplotlib.image.imread(path)
    return rgba[:, :, :3].max(axis=2) < 0.5


@pytest.mark.parametrize("cavity", CAVITIES.values(), ids=CAVITIES.keys())
def test_picture_equals_the_batch_png(batch, tmp_path, cavity):
    values = {k: (repr(v) if not isinstance(v, bool) else v) for k, v in cavity.items()}
    if values.pop("auto", True) is False:
        values["manual"] = True
    png = tmp_path / "picture.png"
    status, _ = batch.run("trace", *batch_args(**values), "--picture", str(png))
    assert status == 0
    expected = black_pixels(png)
    picture = orvane.picture(**cavity)
    assert picture.shape == expected.shape == (500, 500)
    assert picture.dtype == numpy.bool_
    assert numpy.array_equal(picture, expected)
