"""The long calls run without the GIL, and Ctrl-C stops them with a KeyboardInterrupt."""

import subprocess
import sys

import pytest

# Calls that would run for minutes (the analysis) or many seconds (the study).
CALLS = {
    "analyse": "orvane.analyse(rays=4_000_000_000, threads=1)",
    "study": "orvane.study({'r2': [2.5] * 400}, model='analyse', rays=100_000, threads=1)",
}

# The call runs on a second thread; the main thread, which needs the GIL to go on, prints and
# leaves at once. Held through the call, the GIL would keep it waiting until the timeout.
BESIDE = """
import os, threading, time, orvane
threading.Thread(target=lambda: {call}, daemon=True).start()
time.sleep(0.5)
print("main thread ran", flush=True)
os._exit(0)
"""

# The script sends itself SIGINT half a second into the call and prints how the call ended.
INTERRUPTED = """
import os, signal, threading, orvane
threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    {call}
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
"""


def run(script):
    """The script's output, run by this Python."""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=120, check=False)
    return done.stdout.strip() + done.stderr


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_call_releases_the_gil(call):
    assert run(BESIDE.format(call=call)) == "main thread ran"


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_ctrl_c_raises_keyboard_interrupt(call):
    assert run(INTERRUPTED.format(call=call)) == "interrupted"
