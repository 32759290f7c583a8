#include "study/study_run.h"

#include <algorithm>

std::vector<StudyRow> RunStudy(const StudySetup& setup, const StudyGrid& grid,
                               const RunControl& control) {
    std::vector<StudyRow> rows(grid.Size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].values = grid.Point(i);
    }
    // Each analysis on one thread: the points are the unit of parallel work.
    StudySetup pointSetup = setup;
    pointSetup.analysis.threads = 1;
    RunPoints(rows.size(), control,
              [&](std::size_t i) { rows[i] = EvaluatePoint(pointSetup, rows[i].values); });
    return rows;
}

std::size_t RowsRun(const std::vector<StudyRow>& rows) {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const StudyRow& r) { return r.Ran(); }));
}

bool RowReached(const StudyRow& row) {
    return row.Ran() || !row.messages.empty();
}
