"""The package's exceptions, what the window would have shown in a message box, and its
warnings."""

import warnings


class OrvaneError(Exception):
    """Base of the package's exceptions other than ValueError and TypeError."""


class SetupError(OrvaneError):
    """The window refused the calculation; ``messages`` holds its boxes' texts in order."""

    def __init__(self, messages):
        self.messages = list(messages)
        super().__init__("; ".join(self.messages))


class HelperError(OrvaneError):
    """The side panel refused to solve; ``message`` holds the text of its box."""

    def __init__(self, message):
        self.message = message
        super().__init__(message)


class SceneError(ValueError):
    """A scene that is not one, or cannot be: ``problems`` holds (exit status, message) pairs,
    status 2 for input that is not a scene and 1 for a scene that cannot be built, and
    ``status`` the largest of them."""

    def __init__(self, problems):
        self.problems = [(int(status), str(message)) for status, message in problems]
        self.status = max((status for status, _ in self.problems), default=0)
        super().__init__("; ".join(message for _, message in self.problems))


class ClampWarning(UserWarning):
    """A value outside what the window's setup takes, used as the setup clamps it: a
    reflectivity (refl, end_refl) above 1 is used as 1, one of 0 or below as 0.01. The message
    names the parameter, the value given and the value used ("refl 95 is outside 0 to 1, so 1
    is used"). The window clamps without a word; the package warns, and a study's row says it
    in its messages. ``warnings.simplefilter("error", orvane.ClampWarning)`` makes it an error.
    """


def warn_clamped(notes, stacklevel):
    """One ClampWarning for each of the core's ``notes`` of clamped values."""
    for note in notes:
        warnings.warn(note, ClampWarning, stacklevel=stacklevel + 1)
