"""Ctrl-C stops the long calls, which run without the GIL, with a KeyboardInterrupt."""

import subprocess
import sys

import pytest

# Each script sends itself SIGINT half a second into a call that would otherwise run for
# minutes (the analysis) or seconds (the study), and prints what the call ended with.
SCRIPT = """
import os, signal, threading, orvane
threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    {call}
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
"""

CALLS = {
    "analyse": "orvane.analyse(rays=4_000_000_000, threads=1)",
    "study": "orvane.study({'r2': [2.5] * 400}, model='analyse', rays=100_000, threads=1)",
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_ctrl_c_raises_keyboard_interrupt(call):
    done = subprocess.run([sys.executable, "-c", SCRIPT.format(call=call)], capture_output=True,
                          text=True, timeout=600, check=False)
    assert done.stdout.strip() == "interrupted", done.stderr
