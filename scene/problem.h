#pragma once

// Refusals of the core: a problem is a sentence for the user with the exit status a command
// gives for it. The scene's reader and validator, the analysis's option checks and the setup's
// steps all refuse with these.

#include <stdexcept>
#include <string>
#include <vector>

/// How bad a problem is, as the exit status of a command that meets it.
enum class ProblemKind {
    Range = 1, ///< a value of the right type that the cavity cannot have (geometry, ranges)
    Input = 2, ///< input that is not what it must be (not JSON, a wrong type, unknown key)
};

/// One refusal: what kind, and a sentence that names the problem.
struct Problem {
    ProblemKind kind = ProblemKind::Range;
    std::string message;

    friend bool operator==(const Problem&, const Problem&) = default;
};

/// Every problem found, in the order found.
using Problems = std::vector<Problem>;

/// The exit status for `problems`: 0 when empty, else the largest of their kinds.
int ExitStatus(const Problems& problems);

/// The messages of `problems` joined by "; ".
std::string JoinedMessages(const Problems& problems);

/// Thrown by the core where a refusal ends a call; what() is JoinedMessages(problems()).
class ProblemError : public std::invalid_argument {
  public:
    /// An error carrying `problems` (at least one).
    explicit ProblemError(Problems problems);
    /// An error of one problem.
    ProblemError(ProblemKind kind, const std::string& message);
    /// The problems it carries.
    const Problems& problems() const { return problems_; }
    /// ExitStatus(problems()).
    int ExitStatus() const;

  private:
    Problems problems_;
};
