"""Any numbers, to every call: finite figures, or SetupError, HelperError or ValueError.

Each property draws numbers of every kind (nan, infinities, huge and tiny floats, subnormals,
ints beyond the doubles, numpy scalars, fractions) and allows TypeError only where a value is
not of the kind the argument takes. The runs stay small (few rays, few points) so that no
example can run long.
"""

import itertools
import math
import numbers
import re
import warnings
from fractions import Fraction

import numpy
import pytest
from hypothesis import example, given, settings, strategies as st
from hypothesis.extra import numpy as hnp

import orvane

PARAMETERS = ("a", "b", "r1", "r2", "refl", "end_refl", "h", "d1", "d2")
FRACTIONS = ("rod", "lamp", "wall", "caps", "escaped", "limit")
SWEEP_FIGURES = ("c", "perimeter", "total", "target", "source", "limits", "reflector",
                 "mean_chord", "target_share", "source_share", "limits_share", "reflector_share")
MOST_RAYS = 4_000_000_000
FEW_RAYS = 1024

FLOATS = st.floats(allow_nan=True, allow_infinity=True)
EDGES = st.sampled_from([
    0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1.4916681462400413e-154, 1e-160,
    1e160, 1.7976931348623157e308, -1.7976931348623157e308, math.nan, -math.nan, math.inf,
    -math.inf, 2**53 + 1, 2**63, 2**64, 2**1024, -2**1024, 10**400, -10**400,
])
NUMPY_SCALARS = st.one_of(
    FLOATS.map(numpy.float64),
    st.floats(width=32).map(numpy.float32),
    st.floats(width=16).map(numpy.float16),
    st.one_of(FLOATS, st.just("1e-4000")).map(numpy.longdouble),  # below the doubles too
    st.integers(-2**63, 2**63 - 1).map(numpy.int64),
    st.integers(0, 2**64 - 1).map(numpy.uint64),
)
FRACTION_VALUES = st.builds(Fraction, st.integers(-10**400, 10**400), st.integers(1, 10**400))
# A number of any kind, and a length: any number or one near the window's own cavity.
NUMBER = st.one_of(FLOATS, st.integers(-10**400, 10**400), EDGES, NUMPY_SCALARS,
                   FRACTION_VALUES)
LENGTH = st.one_of(NUMBER, st.floats(0.05, 30))


# What the setup says of a reflectivity it clamped.
CLAMP_NOTE = re.compile(r"(end-)?refl \S+ is (outside 0 to 1|not above 0), so (1|0\.01) is used")


def sweep_with_notes(**kwargs):
    """orvane.sweep's result, or its SetupError, and the notes of its ClampWarnings."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", orvane.ClampWarning)
        try:
            result = orvane.sweep(**kwargs)
        except orvane.SetupError as refused:
            result = refused
    notes = [str(w.message) for w in caught if w.category is orvane.ClampWarning]
    assert all(CLAMP_NOTE.fullmatch(note) for note in notes), notes
    return result, notes


def as_float(value):
    """The float a real number reads as, or None where it lies beyond the doubles."""
    try:
        return float(value)
    except OverflowError:
        return None


def runs_long(value, most):
    """True for a count above ``most`` that the call would take and run (at most 4e9)."""
    number = as_float(value)
    return (number is not None and math.isfinite(number) and number.is_integer()
            and most < number <= MOST_RAYS)


def odd_count(low, high, most=None):
    """A count at or just beyond the ends of ``low``..``high``, or any number.

    With ``most``, a count that would trace more than ``most`` rays is taken negative.
    """
    ends = st.sampled_from([low - 1, low, high + 1] + ([] if most else [high]))
    if most is None:
        return st.one_of(ends, NUMBER)
    return st.one_of(ends, NUMBER.map(lambda v: -int(v) if runs_long(v, most) else v))


def finite(value):
    """True when ``value`` (a number or an array) holds only finite numbers."""
    return bool(numpy.isfinite(numpy.asarray(value, dtype=float)).all())


def check_refusal(refused):
    """The window's messages of a refused setup: at least one, each a non-empty str."""
    assert refused.messages
    assert all(isinstance(m, str) and m for m in refused.messages)


def not_integral(value):
    """True where an int is needed and ``value`` is not one (a bool is not one here)."""
    return isinstance(value, bool) or not isinstance(value, numbers.Integral)


# ---------------------------------------------------------------------------------------------
# helper


def unknowns(values):
    """The names of the values equal to 0, and whether a value that is not 0 reads as one.

    A number closer to 0 than the smallest double (a fraction, a long double) is typed as its
    double, "0" or "-0": the panel may take it as unknown or as given.
    """
    zero = [name for name, value in values.items() if value == 0]
    unclear = any(value != 0 and as_float(value) == 0 for value in values.values())
    return zero, unclear


GIVEN = st.one_of(st.floats(0.01, 100), st.floats(0.01, 100), st.floats(0.01, 100), NUMBER)
ZERO = st.sampled_from([0, 0.0, -0.0, numpy.float64(0), numpy.float32(-0.0), numpy.int64(0),
                        Fraction(0)])
NAMES = ("c", "a", "b", "p")
# Mostly two unknowns, as the panel needs; any four values too.
TWO_UNKNOWN = st.sampled_from(list(itertools.combinations(NAMES, 2))).flatmap(
    lambda pair: st.fixed_dictionaries({n: ZERO if n in pair else GIVEN for n in NAMES}))
HELPER_VALUES = st.one_of(
    TWO_UNKNOWN, TWO_UNKNOWN,
    st.fixed_dictionaries({name: st.one_of(ZERO, GIVEN) for name in NAMES}),
)


@settings(max_examples=300)
@given(HELPER_VALUES)
def test_helper_solves_to_finite_numbers_or_refuses(values):
    unknown, unclear = unknowns(values)
    try:
        result = orvane.helper(**values)
    except orvane.HelperError as refused:
        assert len(unknown) == 2 or unclear
        assert isinstance(refused.message, str) and refused.message
        return
    except ValueError as wrong:
        assert len(unknown) != 2 or unclear
        assert "exactly two" in str(wrong)
        return
    assert len(unknown) == 2 or unclear
    c, a, b, p = (result[name] for name in ("c", "a", "b", "p"))
    assert all(math.isfinite(v) for v in (c, a, b, p))
    for name, value in values.items():
        if name not in unknown and not unclear:
            assert result[name] == float(value), name
    assert set(result["fields"]) == {"c", "a", "b", "p"}
    assert all(isinstance(text, str) and text for text in result["fields"].values())
    # whatever pair was given, the four figures describe one ellipse, its perimeter between
    # the panel's flat limit (about 3.99839 a) and its circle (2 pi a, with the panel's pi)
    assert 0 <= b <= a and 0 <= c <= a
    assert math.isclose(a, math.hypot(b, c), rel_tol=1e-6)
    assert 3.9983 * a <= p <= 6.28319 * a


# ---------------------------------------------------------------------------------------------
# sweep and picture

NPNT = st.one_of(st.integers(-40, 40), st.integers(-2**31, 2**31 - 1),
                 st.integers(-10**400, 10**400), st.integers(-2**63, 2**63 - 1).map(numpy.int64),
                 NUMBER)


@settings(max_examples=120)
@given(st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=2), st.booleans(),
       st.booleans(), NPNT, st.booleans())
def test_sweep_switches_give_finite_figures_or_a_setup_error(values, auto, lambert, npnt, oval):
    try:
        result = orvane.sweep(**values, auto=auto, lambert=lambert, npnt=npnt, oval=oval)
    except orvane.SetupError as refused:
        check_refusal(refused)
        return
    except TypeError as wrong:
        assert not_integral(npnt)
        assert "npnt must be an int" in str(wrong)
        return
    assert not not_integral(npnt)
    for name in SWEEP_FIGURES:
        assert math.isfinite(result[name]), name
    assert result["total"] > 0
    assert result["fields"]["npnt"] == str(int(npnt))
    assert all(isinstance(text, str) for text in result["labels"].values())


@settings(max_examples=40)
@given(st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=3), st.booleans(),
       st.booleans(), st.booleans(), st.integers(-3, 20))
def test_picture_of_any_numbers_or_a_setup_error(values, auto, lambert, cutoff, npnt):
    try:
        picture = orvane.picture(**values, auto=auto, lambert=lambert, cutoff=cutoff, npnt=npnt)
    except orvane.SetupError as refused:
        check_refusal(refused)
        return
    assert picture.shape == (500, 500)
    assert picture.dtype == numpy.bool_


# ---------------------------------------------------------------------------------------------
# analyse

DIELECTRIC_OPTIONS = ("rod_index", "rod_absorption")
# Options the analysis takes, kept small: with an error, at most FEW_RAYS rays.
VALID_OPTIONS = st.fixed_dictionaries({"rays": st.integers(1, FEW_RAYS)}, optional={
    "emission": st.sampled_from(["lambert", "isotropic"]),
    "rod_index": st.floats(1, 3),
    "rod_absorption": st.floats(0, 5),
    "error": st.floats(1e-3, 0.5),
    "seed": st.integers(0, 2**64 - 1),
    "map_size": st.integers(8, 64),
    "rings": st.integers(1, 50),
    "arrival_bins": st.integers(1, 100),
    "max_rays": st.integers(1, FEW_RAYS),
})
ODD_OPTION = {
    "emission": st.one_of(st.sampled_from(["Lambert", "", "laser"]), NUMBER),
    "rod_index": NUMBER,
    "rod_absorption": NUMBER,
    "error": NUMBER,
    "seed": NUMBER,
    "map_size": odd_count(8, 1024),
    "rings": odd_count(1, 100_000),
    "arrival_bins": odd_count(1, 100_000),
    "max_rays": odd_count(1, MOST_RAYS, most=FEW_RAYS),
    "rays": odd_count(1, MOST_RAYS, most=FEW_RAYS),
}


def odd_options(most):
    """Up to ``most`` options, each given any number (or any text, for emission)."""
    return st.lists(st.sampled_from(sorted(ODD_OPTION)), max_size=most, unique=True).flatmap(
        lambda keys: st.fixed_dictionaries({key: ODD_OPTION[key] for key in keys}))


def analysis_keywords(valid, odd, rod):
    """The options of one call: the valid ones for the rod's model, then the odd ones."""
    options = {k: v for k, v in valid.items()
               if rod == "dielectric" or k not in DIELECTRIC_OPTIONS}
    options.update(odd)
    if options.get("error") is not None:
        options.setdefault("max_rays", FEW_RAYS)
    return options


def check_type_error(wrong, options):
    """TypeError only for an emission that is not a str."""
    assert not isinstance(options.get("emission", ""), str)
    assert "emission must be a str" in str(wrong)


def check_analysis(result, options):
    """Every figure of an analysis finite, the fractions summing to 1, the arrays their size."""
    for name in FRACTIONS:
        assert finite(result[name]), name
    assert math.isclose(sum(result[name].value for name in FRACTIONS), 1, abs_tol=1e-9)
    dielectric = result["rod_model"] == "dielectric"
    for name in ("reached", "absorbed_share", "mean_path", "rod_index", "rod_absorption"):
        assert (result[name] is not None) == dielectric, name
        assert result[name] is None or finite(result[name]), name
    for name in ("uniformity", "map_uniformity", "arrival_uniformity"):
        assert all(math.isfinite(v) for v in result[name].values() if not isinstance(v, str))
    for name in ("map", "cell_in_disk"):
        if dielectric:
            side = options.get("map_size", 64)
            assert result[name].shape == (side, side), name
            assert finite(result[name]), name
        else:
            assert result[name] is None
    for name in ("radial_profile", "arrival"):
        assert finite(result[name]), name
    assert len(result["arrival"]) == options.get("arrival_bins", 72)
    assert 1 <= result["rays"] <= max(FEW_RAYS, options.get("max_rays", 0))
    assert math.isfinite(result["seconds"]) and math.isfinite(result["rays_per_second"])


# Numbers beyond the doubles that once escaped as OverflowError from float().
BEYOND_THE_DOUBLES = {
    "rays a fraction beyond the doubles": (orvane.analyse, dict(rays=Fraction(10**400)),
                                           "rays must be from 1"),
    "seed a fraction beyond the doubles": (orvane.analyse, dict(seed=Fraction(-10**400, 3)),
                                           "seed must be from 0"),
    "map_size a fraction beyond the doubles": (orvane.analyse,
                                               dict(map_size=Fraction(10**400, 3)),
                                               "map_size must be from 8"),
    "error an int beyond the doubles": (orvane.analyse, dict(error=10**400),
                                        "error must be a finite number"),
    "rod index an int beyond the doubles": (orvane.analyse, dict(rod="dielectric",
                                                                 rod_index=-10**400),
                                            "rod_index must be a finite number"),
    "study threads a fraction beyond the doubles": (orvane.study,
                                                    dict(vary={"r2": [2]},
                                                         threads=Fraction(10**400)),
                                                    "threads must be from 1"),
}


@pytest.mark.parametrize("call, kwargs, message", BEYOND_THE_DOUBLES.values(),
                         ids=BEYOND_THE_DOUBLES.keys())
def test_numbers_beyond_the_doubles_are_value_errors(call, kwargs, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        call(**kwargs)


@settings(max_examples=80)
@example(valid={"rays": 1}, odd={"seed": math.nan, "rays": Fraction(-10**400)}, rod="black",
         values={}, oval=False)
@example(valid={"rays": 1}, odd={"error": 10**400}, rod="dielectric", values={}, oval=False)
@given(VALID_OPTIONS, odd_options(2), st.sampled_from(["black", "dielectric"]),
       st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=1), st.booleans())
def test_analysis_options_give_finite_figures_or_an_error(valid, odd, rod, values, oval):
    options = analysis_keywords(valid, odd, rod)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            result = orvane.analyse(**values, **options, rod=rod, oval=oval, threads=1)
        except orvane.SetupError as refused:
            check_refusal(refused)
            return
        except ValueError:
            assert odd, "valid options refused"
            return
        except TypeError as wrong:
            check_type_error(wrong, options)
            return
    for warning in caught:  # a reflectivity clamped, or the target error not reached
        if warning.category is orvane.ClampWarning:
            assert CLAMP_NOTE.fullmatch(str(warning.message)), warning.message
            continue
        assert warning.category is RuntimeWarning
        assert str(warning.message).startswith("the target error was not reached")
    check_analysis(result, options)


# ---------------------------------------------------------------------------------------------
# study


def all_finite(values):
    """True for one or more values, each a finite number."""
    floats = [as_float(v) for v in values]
    return bool(floats) and all(f is not None and math.isfinite(f) for f in floats)


def check_rows(frame, varied, values, model):
    """Each row either refused (every figure NaN, with messages) or with finite figures."""
    figures = orvane._orvane.figure_names(model)
    assert list(frame.columns) == [varied] + figures + ["messages"]
    assert len(frame) == len(values)
    assert numpy.isfinite(frame[varied]).all()
    for row in frame.itertuples(index=False):
        figures_of_row = numpy.array(row[1:-1], dtype=float)
        if numpy.isnan(figures_of_row).all():
            assert row.messages, "a refused point without the window's messages"
        else:
            assert numpy.isfinite(figures_of_row).all(), row


# Mostly finite values (odd ones reach the core, which refuses them point by point).
STUDY_VALUE = st.one_of(st.floats(0.05, 30), st.floats(allow_nan=False, allow_infinity=False),
                        NUMBER)
STUDY_VALUES = st.one_of(
    st.lists(STUDY_VALUE, min_size=1, max_size=3),
    st.lists(STUDY_VALUE, max_size=3).map(tuple),
    hnp.arrays(st.sampled_from([numpy.float64, numpy.float32, numpy.int64, numpy.uint8]),
               st.integers(1, 3)),
)


@settings(max_examples=80)
@given(st.sampled_from(PARAMETERS), STUDY_VALUES,
       st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=2), st.booleans(),
       st.booleans(), NPNT)
def test_sweep_study_rows_are_finite_or_refused(parameter, values, fixed, auto, lambert, npnt):
    fixed.pop(parameter, None)
    try:
        frame = orvane.study({parameter: values}, threads=1, auto=auto, lambert=lambert,
                             npnt=npnt, **fixed)
    except ValueError:
        assert not all_finite(values)
        return
    except TypeError as wrong:
        assert not_integral(npnt)
        assert "npnt must be an int" in str(wrong)
        return
    assert not not_integral(npnt)
    check_rows(frame, parameter.replace("_", "-"), values, "sweep")
    # each row is the sweep of its point: the same figures, or the same refusal, then the notes
    # of the values clamped
    for row in frame.itertuples(index=False):
        point = {**fixed, parameter: row[0]}
        expected, notes = sweep_with_notes(**point, auto=auto, lambert=lambert, npnt=npnt)
        if isinstance(expected, orvane.SetupError):
            assert row.messages == "; ".join(expected.messages + notes)
            continue
        assert [getattr(row, name) for name in SWEEP_FIGURES[:8]] == \
            [expected[name] for name in SWEEP_FIGURES[:8]]
        assert row.messages == "; ".join(expected["messages"] + notes)


@settings(max_examples=60)
@given(st.sampled_from(PARAMETERS + DIELECTRIC_OPTIONS), STUDY_VALUES, VALID_OPTIONS,
       odd_options(1), st.sampled_from(["black", "dielectric"]),
       st.dictionaries(st.sampled_from(PARAMETERS), LENGTH, max_size=1))
def test_analyse_study_rows_are_finite_or_refused(parameter, values, valid, odd, rod, fixed):
    fixed.pop(parameter, None)
    options = analysis_keywords(valid, odd, rod)
    options.pop(parameter, None)
    try:
        frame = orvane.study({parameter: values}, model="analyse", threads=1, rod=rod,
                             **options, **fixed)
    except ValueError:
        assert (odd or not all_finite(values)
                or (parameter in DIELECTRIC_OPTIONS and rod == "black")), "valid study refused"
        return
    except TypeError as wrong:
        check_type_error(wrong, options)
        return
    check_rows(frame, parameter.replace("_", "-"), values, "analyse")
