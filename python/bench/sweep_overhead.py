"""The time of one sweep from Python, to set against the core's (build/bench/calculation_bench).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/sweep_overhead.py [--repeat N]

Prints the fastest and the median time per call of orvane.sweep (arguments checked, numbers
to texts, dict built) and of the compiled module's calculate alone, for the window's default
cavity: the automatic sweep, the same with the picture, and the manual sweep of 17 rays (where
the overhead of a call shows most). On a busy machine the fastest is the steadier figure.
"""

import argparse
import statistics
import timeit

import orvane
from orvane import _orvane

CAVITY = {"a": "10.71", "b": "9.471", "r1": "2", "r2": "2.5", "refl": "0.7", "end_refl": "0.7",
          "h": "23", "d1": "0", "d2": "0", "cutoff": False, "oval": False}


def microseconds(call, number, repeat):
    """The fastest and the median over ``repeat`` runs of the time per call, in microseconds."""
    runs = [1e6 * t / number for t in timeit.repeat(call, number=number, repeat=repeat)]
    return min(runs), statistics.median(runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--number", type=int, default=20)
    args = parser.parse_args()
    calls = {
        "orvane.sweep()": orvane.sweep,
        "_orvane.calculate(automatic)": lambda: _orvane.calculate(CAVITY),
        "orvane.picture()": orvane.picture,
        "_orvane.calculate(picture)": lambda: _orvane.calculate(CAVITY, picture=True),
        "orvane.sweep(auto=False)": lambda: orvane.sweep(auto=False),
        "_orvane.calculate(manual)": lambda: _orvane.calculate(CAVITY, automatic=False),
    }
    print(f"{'':32s} {'fastest':>10s} {'median':>10s}")
    for name, call in calls.items():
        fastest, median = microseconds(call, args.number, args.repeat)
        print(f"{name:32s} {fastest:8.1f} us {median:8.1f} us")


if __name__ == "__main__":
    main()
