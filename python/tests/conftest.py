"""Shared fixtures: orvane-batch, run as a subprocess, to compare the package with."""

import json
import os
import subprocess

import hypothesis
import pytest

# Property tests draw the same examples on every run and keep no database in the tree.
hypothesis.settings.register_profile("orvane", derandomize=True, database=None, deadline=None)
hypothesis.settings.load_profile("orvane")


class Batch:
    """orvane-batch at a path: runs a command and reads its JSON."""

    def __init__(self, path):
        self.path = path

    def run(self, *args):
        """Runs orvane-batch with ``args``; returns (exit status, stdout)."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([self.path, *args], capture_output=True, text=True, env=env,
                              timeout=600, check=False)
        return done.returncode, done.stdout

    def json(self, *args):
        """Runs orvane-batch with ``args`` and --json; returns (exit status, the JSON)."""
        status, out = self.run(*args, "--json")
        return status, json.loads(out)


@pytest.fixture(scope="session")
def batch():
    """orvane-batch, from ORVANE_BATCH (set by CTest)."""
    path = os.environ.get("ORVANE_BATCH")
    if not path:
        pytest.skip("ORVANE_BATCH does not name orvane-batch")
    return Batch(path)


def batch_args(**values):
    """orvane-batch options for keyword values: --end-refl for end_refl, flags for True."""
    args = []
    for name, value in values.items():
        option = "--" + name.replace("_", "-")
        if value is True:
            args.append(option)
        elif value is not False:
            args.extend([option, value])
    return args
