#include "batch/arg_cursor.h"

bool ArgCursor::Next() {
    if (next_ >= args_.size()) {
        return false;
    }
    current_ = next_++;
    option_ = args_[current_];
    inline_.reset();
    if (const auto eq = option_.find('='); option_.starts_with("--") && eq != std::string::npos) {
        inline_ = option_.substr(eq + 1);
        option_.resize(eq);
    }
    return true;
}

std::optional<std::string> ArgCursor::Value(std::string& error) {
    if (inline_) {
        return inline_;
    }
    if (next_ >= args_.size()) {
        error = "option " + option_ + " needs a value";
        return std::nullopt;
    }
    return args_[next_++];
}

bool ArgCursor::Flag(std::string& error) const {
    if (inline_) {
        error = "option " + option_ + " takes no value";
        return false;
    }
    return true;
}
