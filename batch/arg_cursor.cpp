#include "batch/arg_cursor.h"

#include "numbers/text_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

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

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // rows of the optimal string alignment distance: the one before last, the last, this one
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> last(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

std::string NearestWord(std::string_view word, const std::vector<std::string>& candidates) {
    std::string nearest;
    std::size_t best = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t d = EditDistance(word, candidate);
        if (d > 0 && 3 * d <= std::max(word.size(), candidate.size()) &&
            (nearest.empty() || d < best)) {
            nearest = candidate;
            best = d;
        }
    }
    return nearest;
}

std::vector<std::string> OptionsNamed(std::string_view help) {
    const auto letter = [](char ch) {
        return std::islower(static_cast<unsigned char>(ch)) ||
               std::isdigit(static_cast<unsigned char>(ch));
    };
    std::vector<std::string> options;
    for (std::size_t at = help.find("--"); at != std::string_view::npos;
         at = help.find("--", at + 2)) {
        if ((at > 0 && help[at - 1] == '-') || at + 2 >= help.size() || !letter(help[at + 2])) {
            continue;
        }
        std::size_t end = at + 2;
        while (end < help.size() && (letter(help[end]) || help[end] == '-')) {
            ++end;
        }
        while (help[end - 1] == '-') {
            --end;
        }
        std::string option(help.substr(at, end - at));
        if (std::find(options.begin(), options.end(), option) == options.end()) {
            options.push_back(std::move(option));
        }
        at = end - 2;
    }
    return options;
}

std::string UnknownOptionError(const std::string& argument, std::string_view help) {
    std::string error = "unknown option '" + argument + "'";
    if (!argument.starts_with("--")) {
        return error;
    }
    // the names compared without their dashes, and without a value given with '='
    const std::string_view name = std::string_view(argument).substr(2, argument.find('=') - 2);
    std::vector<std::string> names;
    for (const std::string& option : OptionsNamed(help)) {
        names.push_back(option.substr(2));
    }
    if (const std::string nearest = NearestWord(name, names); !nearest.empty()) {
        error += "; did you mean '--" + nearest + "'?";
    }
    return error;
}

std::optional<long long> Count(const std::string& text, long long most) {
    const std::optional<double> v = TextToFloat(text);
    if (!v || *v < 0 || *v > static_cast<double>(most) || std::floor(*v) != *v) {
        return std::nullopt;
    }
    return static_cast<long long>(*v);
}

std::optional<std::uint64_t> Seed(const std::string& text) {
    std::uint64_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [last, problem] = std::from_chars(text.data(), end, seed);
    if (problem != std::errc() || last != end || text.empty() || seed > kLargestSeed) {
        return std::nullopt;
    }
    return seed;
}
