"""orvane.helper against orvane-batch helper --json: the panel's solve and its messages."""

import math

import pytest

import orvane

NAMES = ("c", "a", "b", "p")
FIELDS = {"c": "Edit10", "a": "Edit11", "b": "Edit12", "p": "Edit14"}


def helper_args(values):
    """orvane-batch helper options typing all four fields (the panel starts with a = 10.71)."""
    args = []
    for name in NAMES:
        args += ["--" + name, repr(values.get(name, 0))]
    return args


SOLVED = {
    "c and a given": dict(c=5, a=10.71),
    "a and b given": dict(a=3, b=1),
    "b and p given": dict(b=2, p=20),
    "c and p given": dict(c=1.5, p=12.25),
}

REFUSED = {
    "c not below p/2": dict(c=5, p=8),
    "a negative": dict(a=-1, p=10),
    "c is nan": dict(c=math.nan, p=10),
    "squares underflow": dict(a=1e-160, p=5e-160),
    "no finite result": dict(a=1e300, b=5e299),
}


def test_default_case_equals_the_panel(batch):
    status, expected = batch.json("helper")  # the panel starts with c = 5, a = 10.71
    assert status == 0
    result = orvane.helper(c=5, a=10.71)
    assert result["fields"] == {name: expected["fields"][f] for name, f in FIELDS.items()}


@pytest.mark.parametrize("given", SOLVED.values(), ids=SOLVED.keys())
def test_solve_equals_batch(batch, given):
    status, expected = batch.json("helper", *helper_args(given))
    assert status == 0
    result = orvane.helper(**given)
    assert result["fields"] == {name: expected["fields"][f] for name, f in FIELDS.items()}
    for name in NAMES:
        # the exact numbers behind the texts the panel shows (15 significant digits)
        assert float(result["fields"][name]) == pytest.approx(result[name], rel=1e-14)
        if name in given:
            assert result[name] == given[name]


@pytest.mark.parametrize("given", REFUSED.values(), ids=REFUSED.keys())
def test_refusal_raises_the_panels_message(batch, given):
    status, expected = batch.json("helper", *helper_args(given))
    assert status == 1
    with pytest.raises(orvane.HelperError) as refused:
        orvane.helper(**given)
    assert [refused.value.message] == [m["text"] for m in expected["messages"]]


@pytest.mark.parametrize("given", [dict(), dict(c=1), dict(c=1, a=2, b=0.5, p=9)],
                         ids=["four unknown", "three unknown", "none unknown"])
def test_not_two_unknowns_is_a_value_error(given):
    with pytest.raises(ValueError, match="exactly two"):
        orvane.helper(**given)
