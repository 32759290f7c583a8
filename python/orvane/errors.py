"""The package's exceptions: what the window would have shown in a message box."""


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
