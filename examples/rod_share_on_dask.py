"""The rod's share against r2 and b, each study spread over a Dask cluster.

    PYTHONPATH=build/python /usr/bin/python3 examples/rod_share_on_dask.py [--points N]
        [--model sweep|analyse] [--rays N] [--output rod_share_dask.png]

Starts a LocalCluster of two worker processes on this machine. On a real cluster, connect to
its scheduler instead of starting one:

    from distributed import Client
    client = Client("tcp://scheduler:8786")

Every worker must be able to import orvane: the same build of the package (the _orvane module
and its Python files, for the workers' Python version) with numpy, and the same version of
distributed as this client. Each chunk of points runs on one worker thread.
"""

import argparse
import time

from distributed import Client, LocalCluster

from rod_share_study import plot_rod_share, rod_share_studies


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=31)
    parser.add_argument("--model", choices=("sweep", "analyse"), default="sweep")
    parser.add_argument("--rays", type=int, default=200_000)
    parser.add_argument("--output", default="rod_share_dask.png")
    args = parser.parse_args()
    # Two worker processes of one thread each; the scheduler listens on loopback only.
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        started = time.perf_counter()
        by_r2, by_b = rod_share_studies(args.points, args.model, args.rays, client=client)
        print(f"{2 * args.points} points on the cluster in "
              f"{time.perf_counter() - started:.2f} s")
    plot_rod_share(by_r2, by_b, args.model, args.output)
    print(f"wrote {args.output}")


if __name__ == "__main__":  # the worker processes import this file again
    main()
