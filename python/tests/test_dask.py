"""orvane.study on a Dask LocalCluster of two worker processes: exactly the local DataFrame."""

import numpy
import pandas
import pytest
from distributed import Client, LocalCluster, get_task_stream

import orvane

STUDIES = {
    "sweep over two parameters, refused points included": dict(
        vary={"r1": [2, 3, 5.8], "b": numpy.linspace(8, 9.471, 4)}, lambert=True),
    "analyse of a dielectric rod": dict(
        vary={"r2": [2, 2.5, 3]}, model="analyse", rod="dielectric", rays=2000, seed=11),
    "a scene over its paths, refused points included": dict(
        vary={"lamps.0.x": [4, 5, 7.5], "wall.reflectance": [0.8, 0.95]}, rays=2000, seed=3,
        scene={"version": 1, "height": 23, "caps": {"reflectance": 0.7},
               "wall": {"shape": "ellipse", "a": 10.71, "b": 9.471, "reflectance": 0.7},
               "lamps": [{"x": 5, "y": 0, "radius": 2}],
               "rods": [{"x": -5, "y": 0, "radius": 2.5, "model": "black"}]}),
}


# Tornado, under distributed, still calls an asyncio function Python 3.11 deprecates.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    """Two worker processes of one thread each, on the loopback interface only."""
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None,
                      local_directory=tmp_path_factory.mktemp("dask")) as cluster, \
            Client(cluster) as client:
        yield client


@pytest.mark.parametrize("chunk_size", [None, 1, 5])
@pytest.mark.parametrize("study", STUDIES.values(), ids=STUDIES.keys())
def test_cluster_gives_the_local_frame(client, study, chunk_size):
    local = orvane.study(**study)
    distributed = orvane.study(**study, client=client, chunk_size=chunk_size)
    pandas.testing.assert_frame_equal(distributed, local, check_exact=True)


def test_points_go_to_the_workers_in_chunks(client):
    with get_task_stream(client) as stream:
        orvane.study({"r2": [2, 2.2, 2.4, 2.6, 2.8]}, client=client, chunk_size=2)
    assert len(stream.data) == 3


def test_threads_are_for_a_study_run_here(client):
    with pytest.raises(ValueError, match="threads is for a study run here"):
        orvane.study({"r2": [2]}, client=client, threads=2)
