"""orvane.sweep against orvane-batch trace --json: the same figures and texts, to the last digit."""

import math

import pytest

import orvane
from conftest import batch_args

# Batch label names under the names sweep gives them.
LABELS = {"c": "Label18", "perimeter": "Label20", "total": "Label9", "target": "Label11",
          "source": "Label13", "limits": "Label15", "reflector": "Label17",
          "mean_chord": "Label24"}
FIELDS = {"a": "Edit1", "b": "Edit2", "r1": "Edit4", "r2": "Edit5", "npnt": "Edit6"}

CAVITIES = {
    "the window's start": {},
    "rod and lamp shifted, Lambert": dict(d1=0.3, d2=-0.2, r2=2.2, lambert=True),
    "oval with cutoff": dict(oval=True, cutoff=True, refl=0.95, end_refl=0.5),
    "micrometres": dict(a=10710, b=9471, r1=2000, r2=2500, h=23000),
    "a float that is not its short text": dict(r2=2.5000000000000004, a=10.710000000000001),
    "manual from point 3": dict(auto=False, npnt=3),
    "b above a, reflectivity above 1": dict(a=9, b=11, refl=1.5),
}

REFUSALS = {
    "r1 too large": dict(r1=5.8),
    "a is nan": dict(a=math.nan),
    "h is infinite": dict(h=math.inf),
    "an int beyond the doubles": dict(b=10**400),
    "a and b both 0": dict(a=0, b=0),
    "Npnt beyond the integers": dict(auto=False, npnt=99999999999),
}


def trace_args(cavity):
    """orvane-batch trace options for the keyword arguments of sweep."""
    values = {k: (repr(v) if not isinstance(v, bool) else v) for k, v in cavity.items()}
    if values.pop("auto", True) is False:
        values["manual"] = True
    return batch_args(**values)


@pytest.mark.parametrize("cavity", CAVITIES.values(), ids=CAVITIES.keys())
def test_sweep_equals_batch(batch, cavity):
    status, expected = batch.json("trace", *trace_args(cavity))
    assert status == 0
    result = orvane.sweep(**cavity)
    for name, value in expected["figures"].items():
        assert result[name] == value, name
    assert result["labels"] == {name: expected["labels"][label] for name, label in LABELS.items()}
    assert result["fields"] == {name: expected["fields"][field] for name, field in FIELDS.items()}
    assert result["messages"] == [m["text"] for m in expected["messages"]]


@pytest.mark.parametrize("cavity", REFUSALS.values(), ids=REFUSALS.keys())
def test_refusal_raises_the_windows_messages(batch, cavity):
    status, expected = batch.json("trace", *trace_args(cavity))
    assert status == 1
    with pytest.raises(orvane.SetupError) as refused:
        orvane.sweep(**cavity)
    assert refused.value.messages == [m["text"] for m in expected["messages"]]
