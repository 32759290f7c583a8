#pragma once

// A search's convergence: each design's figure in the order the search traced it, and the
// best so far, as rows and as CSV.

#include <optional>
#include <string>
#include <vector>

/// One design of a search.
struct HistoryRow {
    int evaluation = 0;           ///< 1, 2, ...
    std::optional<double> figure; ///< nothing when the design broke the rules
    std::optional<double> best;   ///< the best figure so far; nothing before the first
};

/// The rows of a search whose designs gave `figures` (nothing for a design that broke the
/// rules), the best being the largest when `maximise`, else the smallest.
std::vector<HistoryRow> SearchHistory(const std::vector<std::optional<double>>& figures,
                                      bool maximise);

/// One search's rows under its name.
struct NamedHistory {
    std::string name; ///< "ellipse", "free-form"
    std::vector<HistoryRow> rows;
};

/// The CSV text: the header "search,evaluation,<goal>,best" and a row per design of each
/// search in turn; a design that broke the rules has an empty figure.
std::string HistoryCsv(const std::vector<NamedHistory>& searches, const std::string& goal);
