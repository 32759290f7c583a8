"""Checks of the arguments and the texts they become, as they would be typed into the window."""

import math
import numbers

import numpy

from . import _orvane

# The cavity's parameters with the window's starting values: the numbers of the core's texts,
# which give those texts again.
CAVITY_DEFAULTS = {key: float(text) for key, text in _orvane.cavity_defaults().items()}


def _type_name(value):
    return type(value).__name__


def number_text(name, value):
    """The text typed for the number ``value``: an int's digits, a float's shortest round trip.

    Raises TypeError when ``value`` is not a real number (a bool is not one here). Values that
    are not finite (or ints beyond the doubles) give texts the window refuses as it would
    refuse them typed: "nan", "inf", "-inf", or the int's digits.
    """
    if type(value) is float and math.isfinite(value):  # the common cases without the ABCs
        return _orvane.shortest_text(value)
    if type(value) is not int:
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"{name} must be a real number, not {_type_name(value)}")
        if not isinstance(value, numbers.Integral):
            return _real_text(value)
    whole = int(value)
    try:
        return str(whole)
    except ValueError:  # more digits than Python writes: beyond every double anyway
        return "inf" if whole > 0 else "-inf"


def _real_text(value):
    """The text of a real number that is not an int: its float's shortest round trip."""
    try:
        number = float(value)
    except OverflowError:
        return "inf" if value > 0 else "-inf"
    if math.isnan(number):
        return "nan"
    if math.isinf(number):
        return "inf" if number > 0 else "-inf"
    return _orvane.shortest_text(number)


def flag(name, value):
    """``value`` as a bool; TypeError unless it is a bool (or a numpy bool)."""
    if isinstance(value, (bool, numpy.bool_)):
        return bool(value)
    raise TypeError(f"{name} must be a bool, not {_type_name(value)}")


def whole_number(name, value, low, high):
    """``value`` as an int from ``low`` to ``high``: an int or a float with a whole value."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a whole number, not {_type_name(value)}")
    if not isinstance(value, numbers.Integral):
        try:
            number = float(value)
        except OverflowError:  # a fraction beyond the doubles: beyond every range here
            raise ValueError(f"{name} must be from {low} to {high}") from None
        if number != number or number in (float("inf"), float("-inf")) or number != int(number):
            raise ValueError(f"{name} must be a whole number, not {value!r}")
        value = int(number)
    value = int(value)
    if not low <= value <= high:
        raise ValueError(f"{name} must be from {low} to {high}, not {value}")
    return value


def real_number(name, value):
    """``value`` as a finite float: TypeError unless a real number, ValueError unless finite."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {_type_name(value)}")
    try:
        number = float(value)
    except OverflowError:
        raise ValueError(f"{name} must be finite, not {value!r}") from None
    if number != number or number in (float("inf"), float("-inf")):
        raise ValueError(f"{name} must be finite, not {value!r}")
    return number


def choice(name, value, choices):
    """``value`` when it is one of the str ``choices``; TypeError / ValueError otherwise."""
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {_type_name(value)}")
    if value not in choices:
        raise ValueError(f"{name} must be one of {', '.join(choices)}, not {value!r}")
    return value


def cavity_texts(values, cutoff, oval):
    """The cavity dict the core reads: each parameter's text, and the Cutoff and Oval boxes."""
    cavity = {name: number_text(name, value) for name, value in values.items()}
    cavity["cutoff"] = flag("cutoff", cutoff)
    cavity["oval"] = flag("oval", oval)
    return cavity


def sweep_switches(auto, lambert, npnt):
    """The sweep's Auto and Use Lambert boxes and the Npnt text (an int's digits)."""
    if isinstance(npnt, bool) or not isinstance(npnt, numbers.Integral):
        raise TypeError(f"npnt must be an int, not {_type_name(npnt)}")
    return {
        "automatic": flag("auto", auto),
        "lambert": flag("lambert", lambert),
        "npnt": number_text("npnt", npnt),
    }
