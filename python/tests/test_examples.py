"""The examples run to the end with small studies and save their figures."""

import os
import pathlib
import subprocess
import sys

import matplotlib.image
import pytest

EXAMPLES = pathlib.Path(os.environ.get("ORVANE_EXAMPLES",
                                       pathlib.Path(__file__).parents[2] / "examples"))


@pytest.mark.parametrize("script, options", [
    ("rod_share_study.py", ["--points", "4"]),
    ("rod_share_study.py", ["--points", "3", "--model", "analyse", "--rays", "2000"]),
    ("rod_share_on_dask.py", ["--points", "3"]),
], ids=["sweep", "analyse", "dask"])
def test_example_saves_its_figure(tmp_path, script, options):
    figure = tmp_path / "figure.png"
    subprocess.run([sys.executable, str(EXAMPLES / script), *options, "--output", str(figure)],
                   cwd=tmp_path, check=True, timeout=600, capture_output=True)
    assert matplotlib.image.imread(figure).shape[:2] == (400, 1000)
