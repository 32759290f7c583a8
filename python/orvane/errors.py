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
