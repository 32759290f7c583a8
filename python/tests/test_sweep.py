"""orvane.sweep against orvane-batch trace --json: the same figures and texts, to the last digit."""

import math
import warnings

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


CLAMPS = {
    "refl above 1": (dict(refl=95), dict(refl=1), ["refl 95 is outside 0 to 1, so 1 is used"]),
    "end_refl 0": (dict(end_refl=0), dict(end_refl=0.01),
                   ["end-refl 0 is not above 0, so 0.01 is used"]),
    "both, below 0 and above 1": (dict(refl=-0.5, end_refl=1.5), dict(refl=0.01, end_refl=1),
                                  ["refl -0.5 is outside 0 to 1, so 0.01 is used",
                                   "end-refl 1.5 is outside 0 to 1, so 1 is used"]),
    "the edges, taken as they are": (dict(refl=1, end_refl=0.01), dict(refl=1, end_refl=0.01),
                                     []),
}


@pytest.mark.parametrize("given, used, notes", CLAMPS.values(), ids=CLAMPS.keys())
def test_a_reflectivity_outside_0_to_1_warns_and_is_used_as_the_window_clamps_it(given, used,
                                                                                  notes):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = orvane.sweep(**given)
        shown = orvane.picture(**given)
    assert [(w.category, str(w.message)) for w in caught] == \
        [(orvane.ClampWarning, note) for note in notes * 2]
    assert all(w.filename == __file__ for w in caught)  # the caller's line, not the package's
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert result == orvane.sweep(**used)
        assert (shown == orvane.picture(**used)).all()


def test_a_refused_cavity_still_warns_of_its_clamp():
    with pytest.warns(orvane.ClampWarning, match="^refl 2 is outside 0 to 1, so 1 is used$"):
        with pytest.raises(orvane.SetupError):
            orvane.sweep(r1=5.8, refl=2)


def test_the_clamp_warning_is_the_packages_own_user_warning():
    assert issubclass(orvane.ClampWarning, UserWarning)
    assert "ClampWarning" in orvane.__all__
