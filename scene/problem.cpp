#include "scene/problem.h"

#include <algorithm>

int ExitStatus(const Problems& problems) {
    int status = 0;
    for (const Problem& p : problems) {
        status = std::max(status, static_cast<int>(p.kind));
    }
    return status;
}

std::string JoinedMessages(const Problems& problems) {
    std::string text;
    for (const Problem& p : problems) {
        text += (text.empty() ? "" : "; ") + p.message;
    }
    return text;
}

ProblemError::ProblemError(Problems problems)
    : std::invalid_argument(JoinedMessages(problems)), problems_(std::move(problems)) {}

ProblemError::ProblemError(ProblemKind kind, const std::string& message)
    : ProblemError(Problems{{kind, message}}) {}

int ProblemError::ExitStatus() const {
    return ::ExitStatus(problems_);
}
