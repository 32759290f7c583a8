#include "study/search_history.h"

#include "numbers/text_number.h"

std::vector<HistoryRow> SearchHistory(const std::vector<std::optional<double>>& figures,
                                      bool maximise) {
    std::vector<HistoryRow> rows;
    std::optional<double> best;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const std::optional<double>& f = figures[i];
        if (f && (!best || (maximise ? *f > *best : *f < *best))) {
            best = f;
        }
        rows.push_back({static_cast<int>(i) + 1, f, best});
    }
    return rows;
}

std::string HistoryCsv(const std::vector<NamedHistory>& searches, const std::string& goal) {
    std::string text = "search,evaluation," + goal + ",best\n";
    const auto cell = [](const std::optional<double>& v) {
        return v ? ShortestText(*v) : std::string();
    };
    for (const NamedHistory& search : searches) {
        for (const HistoryRow& row : search.rows) {
            text += search.name + "," + std::to_string(row.evaluation) + "," + cell(row.figure) +
                    "," + cell(row.best) + "\n";
        }
    }
    return text;
}
