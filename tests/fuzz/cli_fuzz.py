#!/usr/bin/python3
"""Command-line fuzz run of orvane-batch: generated option lists for analyse, study and
optimise (and trace), each run checked for what every run must satisfy.

Every run must end within its time budget with exit status 0, 1, 2 or 3; print JSON that
parses when --json is given; show no "nan" or "inf"; give fractions that sum to 1; and leave
no partial output file (an output file is either absent or whole, and no temporary file is
left beside it). The decisions come from a seeded generator, so a failure repeats with the
seed and run number it prints:

    cli_fuzz.py --exe build/orvane-batch --seed 7 --runs 200
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom

# Texts for a number field: ordinary values, edges, and texts that are not numbers at all.
NUMBERS = [
    "0", "-0", "1", "-1", "2", "2.5", "5.8", "10.71", "9.471", "23", "0.7", "0.001", "0.5",
    "1e-300", "-1e-300", "1e300", "1e308", "1e309", "-1e309", "4.9e-324", "1e50", "1e-50",
    "nan", "NaN", "inf", "-inf", "abc", "", " ", "1,5", "1.5.5", "0x10", "1e", "+", "-",
    "１", "\u066b5", "9" * 400, "1" + "0" * 320,
]
LENGTH_OPTIONS = ["--a", "--b", "--r1", "--r2", "--refl", "--end-refl", "--h", "--d1", "--d2"]
PARAMS = ["a", "b", "r1", "r2", "refl", "end-refl", "h", "d1", "d2", "rod-index",
          "rod-absorption", "x", ""]


def small_number(rng):
    """A number text, ordinary most of the time."""
    if rng.random() < 0.85:
        return repr(round(rng.uniform(-2, 25), rng.choice([0, 1, 3, 6])))
    return rng.choice(NUMBERS)


def vary_value(rng, with_count):
    """A PARAM=FROM:TO[:COUNT] text for --vary, well formed most of the time."""
    param = rng.choice(PARAMS[:9] if rng.random() < 0.95 else PARAMS)
    ends = sorted([round(rng.uniform(0, 12), 3), round(rng.uniform(0, 12), 3)])
    lo, hi = repr(ends[0]), repr(ends[1])
    if rng.random() < 0.1:
        lo, hi = hi, small_number(rng)
    parts = [lo, hi]
    if with_count:
        parts.append(pick(rng, ["1", "2", "3", "5"], ["0", "-1", "10001", "abc", "2.5"]))
    if rng.random() < 0.1:
        parts = parts[: rng.randrange(len(parts) + 1)]
    return param + "=" + ":".join(parts)


def output_path(rng, folder, suffixes):
    """An output file name: in the run's folder most of the time, else somewhere unwritable."""
    choice = rng.random()
    if choice < 0.75:
        return os.path.join(folder, "out" + rng.choice(suffixes))
    if choice < 0.85:
        return os.path.join(folder, "missing", "dir", "out" + rng.choice(suffixes))
    if choice < 0.95:
        return "/proc/orvane-cannot-write" + rng.choice(suffixes)
    return folder  # a folder, not a file


def cavity_options(rng):
    args = []
    for option in LENGTH_OPTIONS:
        if rng.random() < 0.25:
            args += [option, small_number(rng)]
    for flag in ["--cutoff", "--oval"]:
        if rng.random() < 0.2:
            args.append(flag)
    return args


def pick(rng, good, bad, bad_share=0.15):
    """A value from `good`, or now and then from `bad`."""
    return rng.choice(bad if rng.random() < bad_share else good)


def analysis_options(rng):
    args = []
    if rng.random() < 0.3:
        args += ["--emission", pick(rng, ["lambert", "isotropic"], ["ISOTROPIC", "x", ""])]
    if rng.random() < 0.3:
        args += ["--rod", pick(rng, ["black", "dielectric"], ["grey", ""])]
    if rng.random() < 0.25:
        args += ["--rod-index", pick(rng, ["1", "1.82", "3", "1e300"], ["0.5", "nan", "abc"])]
    if rng.random() < 0.25:
        args += ["--rod-absorption", pick(rng, ["0", "0.1", "5", "1e6"], ["-1", "inf", "x"])]
    if rng.random() < 0.5:
        args += ["--rays", pick(rng, ["1000", "20000", "1e4"], ["0", "-5", "abc", "1e400", "1.5"])]
    elif rng.random() < 0.3:
        args += ["--error", pick(rng, ["0.01", "0.005"], ["0", "-1", "nan", "abc"])]
    if rng.random() < 0.3:
        args += ["--seed", pick(rng, ["0", "1", "12345"], ["-1", "1e30", "x"])]
    if rng.random() < 0.3:
        args += ["--threads", pick(rng, ["1", "2", "0", "64"], ["-1", "x"])]
    return args


def generate(rng, command, folder):
    """One option list for `command`; returns (args, output files it names)."""
    args = [command]
    outputs = []
    args += cavity_options(rng)
    if command in ("analyse", "study", "optimise"):
        model = "analyse"
        if command != "analyse":
            model = pick(rng, ["sweep", "sweep", "analyse"], ["other", ""], 0.05)
            if rng.random() < 0.8:
                args += ["--model", model]
            else:
                model = "sweep"
        if command == "analyse" or model == "analyse":
            extra = analysis_options(rng)
            # bounded work: a study or optimiser of analyses runs few rays per point
            if command != "analyse" and "--rays" not in extra and "--error" not in extra:
                extra += ["--rays", "2000"]
            args += extra
    if command == "study":
        for _ in range(pick(rng, [1, 1, 2], [0, 3], 0.1)):
            args += ["--vary", vary_value(rng, True)]
        if rng.random() < 0.4:
            path = output_path(rng, folder, [".csv"])
            args += ["--csv", path]
            outputs.append(path)
        if rng.random() < 0.3:
            path = output_path(rng, folder, [".png", ".svg", ".gif"])
            args += ["--plot", path]
            outputs.append(path)
        if rng.random() < 0.3:
            args += ["--threads", rng.choice(["1", "2", "0", "x"])]
        args.append("--quiet")
    if command == "optimise":
        for _ in range(pick(rng, [1, 1, 2], [0], 0.1)):
            args += ["--vary", vary_value(rng, False)]
        if rng.random() < 0.4:
            args += ["--evals", pick(rng, ["5", "20"], ["0", "-3", "abc", "2.5"])]
        else:
            args += ["--evals", "20"]
        if rng.random() < 0.2:
            goal = pick(rng, [["--maximise", "rod"], ["--minimise", "cv"]],
                        [["--minimise", "rod"], ["--maximise", "x"]])
            args += goal
        if rng.random() < 0.3:
            path = output_path(rng, folder, [".csv"])
            args += ["--trace-csv", path]
            outputs.append(path)
    if command == "analyse" and rng.random() < 0.3:
        path = output_path(rng, folder, [".png", ".csv", ".txt"])
        args += ["--map", path]
        outputs.append(path)
    if command == "trace":
        if rng.random() < 0.3:
            args += ["--npnt", small_number(rng)]
        for flag in ["--manual", "--lambert"]:
            if rng.random() < 0.3:
                args.append(flag)
    if rng.random() < 0.6:
        args.append("--json")
    if rng.random() < 0.03:
        args.append(rng.choice(["--unknown", "--a", "--json=1", "--vary"]))
    return args, outputs


def whole_file(path):
    """Why an output file is not whole, or None."""
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".png"):
        if not data.startswith(b"\x89PNG\r\n\x1a\n") or b"IEND" not in data[-16:]:
            return "a PNG that is not whole"
    elif path.endswith(".svg"):
        try:
            xml.dom.minidom.parseString(data)
        except Exception as e:  # pylint: disable=broad-except
            return "an SVG that does not parse: %s" % e
    elif path.endswith(".csv"):
        if not data.endswith(b"\n"):
            return "a CSV without its last line end"
    return None


NONFINITE = re.compile(r"(?<![A-Za-z])(nan|inf|infinity)(?![A-Za-z])", re.IGNORECASE)


def check_fractions(value, where):
    """Fractions objects sum to 1 wherever they occur in the JSON."""
    if isinstance(value, dict):
        fractions = value.get("fractions")
        if isinstance(fractions, dict) and fractions:
            total = 0.0
            for entry in fractions.values():
                total += entry["value"] if isinstance(entry, dict) else entry
            if abs(total - 1) > 1e-9:
                return "%s: the fractions sum to %r" % (where, total)
        for key, item in value.items():
            problem = check_fractions(item, where + "." + key)
            if problem:
                return problem
    elif isinstance(value, list):
        for i, item in enumerate(value):
            problem = check_fractions(item, "%s[%d]" % (where, i))
            if problem:
                return problem
    return None


def check_run(args, outputs, result, folder):
    """Why a finished run is wrong, or None."""
    if result.returncode not in (0, 1, 2, 3):
        return "exit status %d" % result.returncode
    out = result.stdout.decode("utf-8", "replace")
    # the usage text and messages quote what was typed, which may itself be "nan"
    typed = " ".join(args)
    if result.returncode in (0, 1):
        for match in NONFINITE.finditer(out):
            if match.group(0) not in typed:
                return "the output shows %r" % match.group(0)
    if "--json" in args and result.returncode in (0, 1):
        try:
            document = json.loads(out)
        except ValueError as e:
            return "the JSON does not parse: %s" % e
        problem = check_fractions(document, "json")
        if problem:
            return problem
    for path in outputs:
        if os.path.isfile(path):
            problem = whole_file(path)
            if problem:
                return "%s: %s" % (path, problem)
    named = {os.path.basename(path) for path in outputs} | {"missing"}
    leftovers = [name for name in os.listdir(folder) if name not in named]
    if leftovers:
        return "files left behind: %s" % leftovers
    return None


def available_commands(exe):
    usage = subprocess.run([exe, "--help"], capture_output=True, timeout=60).stdout.decode()
    return [c for c in ("trace", "analyse", "study", "optimise") if "orvane-batch " + c in usage]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--runs", type=int, default=0, help="runs (0: until --seconds)")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--budget", type=float, default=120, help="seconds allowed per run")
    options = parser.parse_args()

    commands = available_commands(options.exe)
    rng = random.Random(options.seed)
    start = time.monotonic()
    counts = {}
    run = 0
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    while True:
        if options.runs and run >= options.runs:
            break
        if not options.runs and time.monotonic() - start >= options.seconds:
            break
        command = rng.choice(commands)
        folder = tempfile.mkdtemp(prefix="orvane-cli-fuzz-")
        args, outputs = generate(rng, command, folder)
        try:
            result = subprocess.run([options.exe] + args, capture_output=True,
                                    timeout=options.budget, env=env)
            problem = check_run(args, outputs, result, folder)
        except subprocess.TimeoutExpired:
            result = None
            problem = "did not end within %g s" % options.budget
        if problem:
            print("cli_fuzz: FAILED at run %d (seed %d): %s" % (run, options.seed, problem))
            print("command: %s %s" % (options.exe, " ".join(repr(a) for a in args)))
            if result is not None:
                print("exit %d\nstdout:\n%s\nstderr:\n%s" % (
                    result.returncode, result.stdout.decode("utf-8", "replace")[:4000],
                    result.stderr.decode("utf-8", "replace")[:4000]))
            print("repeat with: cli_fuzz.py --exe %s --seed %d --runs %d" % (
                options.exe, options.seed, run + 1))
            return 1
        shutil.rmtree(folder, ignore_errors=True)
        key = (command, result.returncode)
        counts[key] = counts.get(key, 0) + 1
        run += 1
    print("cli_fuzz: seed %d, %d runs in %.0f s" % (options.seed, run, time.monotonic() - start))
    for (command, status), count in sorted(counts.items()):
        print("  %-9s exit %d: %d" % (command, status, count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
