"""The time of one sweep from Python, to set against the core's (build/bench/calculation_bench).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/sweep_overhead.py [--repeat N]

Prints the median time per call of orvane.sweep (arguments checked, numbers to texts, dict
built) and of the compiled module's calculate alone, for the window's default cavity.
"""

import argparse
import statistics
import timeit

import orvane
from orvane import _orvane

CAVITY = {"a": "10.71", "b": "9.471", "r1": "2", "r2": "2.5", "refl": "0.7", "end_refl": "0.7",
          "h": "23", "d1": "0", "d2": "0", "cutoff": False, "oval": False}


def median_microseconds(call, number, repeat):
    """The median over ``repeat`` runs of the time per call, in microseconds."""
    runs = timeit.repeat(call, number=number, repeat=repeat)
    return 1e6 * statistics.median(runs) / number


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--number", type=int, default=20)
    args = parser.parse_args()
    calls = {
        "orvane.sweep()": orvane.sweep,
        "_orvane.calculate (module alone)": lambda: _orvane.calculate(CAVITY),
        "orvane.picture()": orvane.picture,
    }
    for name, call in calls.items():
        print(f"{name:36s} {median_microseconds(call, args.number, args.repeat):10.1f} us")


if __name__ == "__main__":
    main()
