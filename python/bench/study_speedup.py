"""The time of one study here on one thread, on two threads, and on a LocalCluster of two
worker processes (one thread each), and the speed-ups against one thread.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/study_speedup.py
        [--points N] [--model sweep|analyse] [--rays N] [--repeat N]

The cluster is started before the timing: what is timed is the study alone.
"""

import argparse
import statistics
import time

import numpy
import pandas
from distributed import Client, LocalCluster

import orvane


def median_seconds(run, repeat):
    """The median over ``repeat`` runs of ``run()``'s time, and its last result."""
    times = []
    for _ in range(repeat):
        started = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - started)
    return statistics.median(times), result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=64)
    parser.add_argument("--model", choices=("sweep", "analyse"), default="analyse")
    parser.add_argument("--rays", type=int, default=50_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    options = {"rays": args.rays} if args.model == "analyse" else {}
    vary = {"r2": numpy.linspace(1.5, 3.5, args.points)}

    def study(**where):
        return orvane.study(vary, model=args.model, **options, **where)

    one, local = median_seconds(lambda: study(threads=1), args.repeat)
    two, _ = median_seconds(lambda: study(threads=2), args.repeat)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        study(client=client)  # the workers import the package once
        cluster_time, remote = median_seconds(lambda: study(client=client), args.repeat)
    pandas.testing.assert_frame_equal(remote, local, check_exact=True)
    print(f"{args.points} points, {args.model}" + (f", {args.rays} rays" if options else ""))
    for name, seconds in (("one thread", one), ("two threads", two),
                          ("LocalCluster, 2 workers", cluster_time)):
        print(f"{name:26s} {seconds:8.3f} s   speed-up {one / seconds:5.2f}")


if __name__ == "__main__":
    main()
