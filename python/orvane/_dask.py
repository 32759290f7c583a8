"""The points of a study mapped in chunks onto the workers of a dask.distributed Client."""

import math

# Chunks per worker thread: enough to even out points of unequal cost, few enough that each
# task's overhead stays small against its points.
_CHUNKS_PER_THREAD = 4


def evaluate_chunk(points, setup):
    """Runs on a worker: the chunk's points on one thread (Dask runs the chunks in parallel)."""
    from . import _orvane

    return _orvane.evaluate_points(setup, points, threads=1)


def chunk_size_for(client, count):
    """Points per chunk: about four chunks for each of the client's worker threads."""
    threads = sum(client.nthreads().values()) or 1
    return max(1, math.ceil(count / (_CHUNKS_PER_THREAD * threads)))


def evaluate_on_client(client, setup, points, chunk_size=None):
    """The rows of ``points`` calculated on the client's workers, in the points' order."""
    if not (hasattr(client, "map") and hasattr(client, "gather")):
        raise TypeError(f"client must be a dask.distributed.Client, not {type(client).__name__}")
    if chunk_size is None:
        chunk_size = chunk_size_for(client, len(points))
    chunks = [points[i:i + chunk_size] for i in range(0, len(points), chunk_size)]
    futures = client.map(evaluate_chunk, chunks, setup=setup, pure=False)
    try:
        results = client.gather(futures)
    finally:
        client.cancel(futures)  # nothing left running when gathering failed or was interrupted
    return [row for chunk in results for row in chunk]
