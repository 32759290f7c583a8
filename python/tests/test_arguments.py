"""Bad arguments raise TypeError or ValueError with a clear message; odd numbers never crash."""

import math
import re
from fractions import Fraction

import numpy
import pytest
from hypothesis import given, settings, strategies as st

import orvane

BAD = {
    "a length as a str": (orvane.sweep, dict(a="10"), TypeError, "a must be a real number"),
    "a length as a bool": (orvane.sweep, dict(r2=True), TypeError, "r2 must be a real number"),
    "a complex length": (orvane.picture, dict(h=1j), TypeError, "h must be a real number"),
    "auto as an int": (orvane.sweep, dict(auto=1), TypeError, "auto must be a bool"),
    "npnt as a float": (orvane.sweep, dict(npnt=2.5), TypeError, "npnt must be an int"),
    "an unknown emission": (orvane.analyse, dict(emission="laser"), ValueError, "emission"),
    "rod as a number": (orvane.analyse, dict(rod=1), TypeError, "rod must be a str"),
    "no rays": (orvane.analyse, dict(rays=0), ValueError, "rays must be from 1"),
    "rays not whole": (orvane.analyse, dict(rays=10.5), ValueError, "whole number"),
    "a negative seed": (orvane.analyse, dict(seed=-1), ValueError, "seed"),
    "a rod index for a black rod": (orvane.analyse, dict(rod_index=1.5), ValueError,
                                    "rod='dielectric'"),
    "a rod index below 1": (orvane.analyse, dict(rod="dielectric", rod_index=0.5), ValueError,
                            "refractive index"),
    "a nan rod absorption": (orvane.analyse, dict(rod="dielectric", rod_absorption=math.nan),
                             ValueError, "absorption"),
    "a negative target error": (orvane.analyse, dict(error=-1), ValueError, "target error"),
    "a map too fine": (orvane.analyse, dict(map_size=4096), ValueError, "map_size"),
    "a helper value as a str": (orvane.helper, dict(c="5", a=10.71), TypeError,
                                "c must be a real number"),
    "vary not a dict": (orvane.study, dict(vary=[1, 2]), TypeError, "vary must be a dict"),
    "vary nothing": (orvane.study, dict(vary={}), ValueError, "one or two"),
    "vary three": (orvane.study, dict(vary={"a": [11], "b": [9], "h": [20]}), ValueError,
                   "one or two"),
    "an unknown parameter": (orvane.study, dict(vary={"x": [1]}), ValueError,
                             "unknown parameter 'x'"),
    "a parameter twice": (orvane.study, dict(vary={"end_refl": [1], "end-refl": [1]}),
                          ValueError, "varied twice"),
    "values in two dimensions": (orvane.study, dict(vary={"r2": [[1, 2]]}), ValueError,
                                 "one-dimensional"),
    "no values": (orvane.study, dict(vary={"r2": []}), ValueError, "no values"),
    "a nan value": (orvane.study, dict(vary={"r2": [2, math.nan]}), ValueError, "finite"),
    "a str value": (orvane.study, dict(vary={"r2": ["2"]}), TypeError, "real numbers"),
    "too many points": (orvane.study, dict(vary={"r2": range(101), "r1": range(100)}),
                        ValueError, "at most 10000"),
    "an unknown model": (orvane.study, dict(vary={"r2": [2]}, model="fast"), ValueError,
                         "model"),
    "varied and given": (orvane.study, dict(vary={"r2": [2]}, r2=3), ValueError,
                         "both varied and given"),
    "a sweep switch for the analysis": (orvane.study, dict(vary={"r2": [2]}, model="analyse",
                                                           auto=False), ValueError,
                                        "does not apply"),
    "an unknown keyword": (orvane.study, dict(vary={"r2": [2]}, colour="red"), TypeError,
                           "unexpected keyword argument 'colour'"),
    "a rod index varied for a black rod": (orvane.study, dict(vary={"rod_index": [1.5]},
                                                              model="analyse"),
                                           ValueError, "rod='dielectric'"),
    "no threads": (orvane.study, dict(vary={"r2": [2]}, threads=0), ValueError, "threads"),
    "chunks without a client": (orvane.study, dict(vary={"r2": [2]}, chunk_size=4), ValueError,
                                "chunk_size needs a client"),
    "a client that is not one": (orvane.study, dict(vary={"r2": [2]}, client="tcp://x:8786"),
                                 TypeError, "dask.distributed.Client"),
}


@pytest.mark.parametrize("call, kwargs, error, message", BAD.values(), ids=BAD.keys())
def test_bad_argument_raises(call, kwargs, error, message):
    with pytest.raises(error, match=re.escape(message)):
        call(**kwargs)


@pytest.mark.parametrize("value", [numpy.float32(2.25), numpy.int64(2), Fraction(9, 4)],
                         ids=["numpy float32", "numpy int64", "Fraction"])
def test_other_real_numbers_are_taken_at_their_value(value):
    assert orvane.sweep(r2=value)["target"] == orvane.sweep(r2=float(value))["target"]


LENGTH = st.one_of(st.floats(allow_nan=True, allow_infinity=True),
                   st.integers(min_value=-10**400, max_value=10**400),
                   st.sampled_from([0, -0.0, 5e-324, 1.7976931348623157e308, 1e-50, 1e50]))
PARAMETERS = ("a", "b", "r1", "r2", "refl", "end_refl", "h", "d1", "d2")


@settings(max_examples=150)
@given(st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=3), st.booleans(),
       st.booleans())
def test_any_numbers_give_finite_figures_or_a_setup_error(values, oval, cutoff):
    try:
        result = orvane.sweep(**values, oval=oval, cutoff=cutoff)
    except orvane.SetupError as refused:
        assert refused.messages and all(isinstance(m, str) and m for m in refused.messages)
        return
    for name in ("c", "perimeter", "total", "target", "source", "limits", "reflector"):
        assert math.isfinite(result[name]), name


@settings(max_examples=40)
@given(st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=2), st.booleans())
def test_any_numbers_give_finite_fractions_or_a_setup_error(values, dielectric):
    rod = "dielectric" if dielectric else "black"
    try:
        result = orvane.analyse(**values, rod=rod, rays=1024, threads=1)
    except orvane.SetupError as refused:
        assert refused.messages and all(isinstance(m, str) and m for m in refused.messages)
        return
    for name in ("rod", "lamp", "wall", "caps", "escaped", "limit"):
        assert all(math.isfinite(v) for v in result[name]), name
    assert numpy.isfinite(result["arrival"]).all()
