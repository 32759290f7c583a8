#pragma once

// Reading orvane-batch's command lines, one option at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

/// The edit distance between two words: one for each letter inserted, deleted or changed, and
/// for each two neighbouring letters swapped.
std::size_t EditDistance(std::string_view a, std::string_view b);

/// The word of `candidates` nearest to `word` (the first of equals) when it is near enough to
/// be a slip of the keys: at most one edit for every three letters. Empty otherwise.
std::string NearestWord(std::string_view word, const std::vector<std::string>& candidates);

/// The options ("--rays") that `help` names, each once, in the order it first names them.
std::vector<std::string> OptionsNamed(std::string_view help);

/// The error for an argument that is not an option of a command: "unknown option '--rayz';
/// did you mean '--rays'?", the suggestion the nearest option that the command's `help` names,
/// when one is near.
std::string UnknownOptionError(const std::string& argument, std::string_view help);

/// The largest seed that a JSON number carries exactly (2^53).
inline constexpr std::uint64_t kLargestSeed = 9007199254740992ULL;

/// A whole number from 0 to `most`, in digits or in a float form with a whole value (1e6);
/// nothing otherwise.
std::optional<long long> Count(const std::string& text, long long most);

/// A seed: digits only, from 0 to kLargestSeed; nothing otherwise.
std::optional<std::uint64_t> Seed(const std::string& text);
