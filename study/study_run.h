#pragma once

// A whole study: every point of the grid calculated on worker threads, the rows in the grid's
// order.

#include "study/point_runner.h"
#include "study/study_grid.h"
#include "study/study_model.h"

#include <vector>

/// Calculates every point of `grid` (rows in the grid's order), each analysis on one thread
/// and the points on control.threads. A point the setup refuses is a row with its messages. When
/// cancelled, the points that did not run are rows without figures or messages.
std::vector<StudyRow> RunStudy(const StudySetup& setup, const StudyGrid& grid,
                               const RunControl& control = {});

/// The number of rows that were calculated.
std::size_t RowsRun(const std::vector<StudyRow>& rows);

/// True when the row's point was reached: it ran, or its setup refused it. False only for a
/// point that a cancelled study did not start.
bool RowReached(const StudyRow& row);
