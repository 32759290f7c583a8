"""helper: the Ellipse Create Helper's solve of the missing pair among c, a, b and p."""

from . import _orvane
from ._arguments import number_text
from .errors import HelperError

_FIELDS = ("c", "a", "b", "p")


def helper(c=0, a=0, b=0, p=0):
    """Solves the two values given as 0 from the other two, as the side panel's Calculate does.

    c is the focal half-distance, a and b the semi-axes, p the perimeter. A value equal to 0 is
    unknown; exactly two must be. Returns a dict: ``c``, ``a``, ``b``, ``p`` as numbers (the
    solved ones exact, not rounded as shown) and ``fields``, the four texts the panel shows
    after the solve. Raises HelperError with the panel's message where it refuses, ValueError
    unless exactly two values are 0.
    """
    given = dict(c=c, a=a, b=b, p=p)
    texts = {name: number_text(name, value) for name, value in given.items()}
    for name, value in given.items():
        if texts[name] not in ("nan", "inf", "-inf") and value == 0:
            texts[name] = "0"  # 0.0 and -0.0 too: the panel takes only "0" as unknown
    unknown = [name for name in _FIELDS if texts[name] == "0"]
    if len(unknown) != 2:
        raise ValueError(f"exactly two of c, a, b and p must be 0 (unknown), not {len(unknown)}")
    out = _orvane.solve_panel(**texts)
    if out["kind"] == "message":
        raise HelperError(out["message"])
    result = {name: float(value) for name, value in given.items()}
    fields = dict(texts)
    for name, value, shown in out["writes"]:
        result[name] = value
        fields[name] = shown
    result["fields"] = fields
    return result
