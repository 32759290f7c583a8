"""sweep and picture: the window's setup and sweep of a cavity, from Python numbers."""

from . import _orvane
from ._arguments import cavity_texts, sweep_switches
from .errors import SetupError, warn_clamped

_TALLIES = ("target", "source", "limits", "reflector")


def _calculate(values, cutoff, oval, switches, picture):
    """Runs the core's calculation on the texts of the numbers; a ClampWarning for each value
    the setup clamped; SetupError unless it swept."""
    calc = _orvane.calculate(cavity_texts(values, cutoff, oval), **switches, picture=picture)
    warn_clamped(calc["notes"], stacklevel=3)
    if not calc["swept"]:
        raise SetupError(calc["messages"])
    return calc


def _result(calc, npnt_text):
    """The figures, the shares, the labels' texts, the written fields and the messages."""
    figures = calc["figures"]
    result = dict(figures)
    total = figures["total"]
    for tally in _TALLIES:
        result[tally + "_share"] = figures[tally] / total if total else float("nan")
    texts = calc["texts"]
    result["labels"] = {"c": texts["c"], "perimeter": texts["perimeter"], **calc["labels"]}
    result["fields"] = {name: texts[name] for name in ("a", "b", "r1", "r2")}
    result["fields"]["npnt"] = npnt_text
    result["messages"] = calc["messages"]
    return result


def sweep(a=10.71, b=9.471, r1=2, r2=2.5, refl=0.7, end_refl=0.7, h=23, d1=0, d2=0, *,
          auto=True, lambert=False, cutoff=False, oval=False, npnt=8):
    """The window's OK then Raytrace for these numbers, as a dict of figures and texts.

    Each number is typed as the shortest text that reads back as exactly it, so the results
    equal ``orvane-batch trace`` given the same texts. Keys: ``c``, ``perimeter``, ``total``,
    ``target`` (the rod), ``source`` (the lamp), ``limits``, ``reflector`` (wall and end caps),
    ``mean_chord``; ``target_share`` ... ``reflector_share`` (each tally over the total);
    ``labels``: the labels' texts as the window shows them (Label18, Label20, Label9 to Label17,
    Label24 under the figures' names); ``fields``: the texts of a, b, r1, r2 and Npnt after the
    run; ``messages``: boxes shown although the sweep ran. Raises SetupError with the window's
    messages where it refuses the cavity (or Npnt). A reflectivity outside 0 to 1 is used as the
    window clamps it, with a ClampWarning.
    """
    values = dict(a=a, b=b, r1=r1, r2=r2, refl=refl, end_refl=end_refl, h=h, d1=d1, d2=d2)
    switches = sweep_switches(auto, lambert, npnt)
    calc = _calculate(values, cutoff, oval, switches, picture=False)
    return _result(calc, switches["npnt"])


def picture(a=10.71, b=9.471, r1=2, r2=2.5, refl=0.7, end_refl=0.7, h=23, d1=0, d2=0, *,
            auto=True, lambert=False, cutoff=False, oval=False, npnt=8):
    """The same calculation's 500 x 500 picture: a bool array, True where a pixel is black.

    Row 0 is the top; plane +y is drawn downward. Raises SetupError as ``sweep`` does.
    """
    values = dict(a=a, b=b, r1=r1, r2=r2, refl=refl, end_refl=end_refl, h=h, d1=d1, d2=d2)
    switches = sweep_switches(auto, lambert, npnt)
    return _calculate(values, cutoff, oval, switches, picture=True)["picture"]
