#pragma once

// Reading orvane-batch's command lines, one option at a time.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The arguments after the command, one option at a time: "--name value", "--name=value" or
/// a flag.
class ArgCursor {
  public:
    /// The options in `args` from index `first` on.
    explicit ArgCursor(const std::vector<std::string>& args, std::size_t first = 0)
        : args_(args), next_(first) {}

    /// Moves to the next option; false after the last.
    bool Next();
    /// The option's whole argument, as given: "--a=3".
    const std::string& Argument() const { return args_[current_]; }
    /// The option's name: "--a" of "--a=3"; the argument itself when it is not an option.
    const std::string& Option() const { return option_; }
    /// The option's value, inline or the next argument (taken verbatim, even when it starts
    /// with '-'); nothing, with `error` set, when there is none.
    std::optional<std::string> Value(std::string& error);
    /// True for a flag; false, with `error` set, when a value was given inline.
    bool Flag(std::string& error) const;

  private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    std::size_t current_ = 0; ///< the index of the option's own argument
    std::string option_;
    std::optional<std::string> inline_;
};
