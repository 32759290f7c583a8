#pragma once

// What a study's plot shows, worked out without a toolkit: for one varied parameter, the
// shares of the emitted power against it; for two, the rod's share over the grid. The
// drawing (report/study_plot.h) only places these numbers.

#include "study/study_grid.h"
#include "study/study_model.h"

#include <optional>
#include <string>
#include <vector>

/// One point of a line, with its 95% half-width (0 for the sweep).
struct PlotPoint {
    double x = 0;
    double y = 0;
    double halfWidth = 0;
};

/// One share against the parameter: runs of consecutive points that ran, broken where a
/// point was refused.
struct PlotLine {
    std::string name;
    std::vector<std::vector<PlotPoint>> runs;
};

/// A line chart of the shares.
struct LineChart {
    std::string title;
    std::string subtitle; ///< the fixed parameters
    std::string xTitle;
    std::string yTitle;
    double xLow = 0, xHigh = 1; ///< the x axis
    double yLow = 0, yHigh = 100;
    bool errorBars = false;
    std::vector<PlotLine> lines; ///< rod, lamp, reflector, losses
    std::vector<double> refused; ///< the parameter's values at the refused points
};

/// A heat map of the rod's share over a grid: columns along the first varied parameter, rows
/// along the second.
struct HeatMap {
    std::string title;
    std::string subtitle; ///< the fixed parameters
    std::string xTitle;
    std::string yTitle;
    std::string scaleTitle;
    std::vector<double> xEdges; ///< columns + 1 cell edges, in the order of the values
    std::vector<double> yEdges; ///< rows + 1
    /// values[column * rows + row]; nothing where the point was refused.
    std::vector<std::optional<double>> values;
    double low = 0, high = 1; ///< the ends of the colour scale
    /// Values marked on the colour scale, low to high: round numbers (plot/round_ticks.h).
    std::vector<double> ticks;
    int tickDecimals = 0; ///< the decimals their labels need

    std::size_t Columns() const { return xEdges.empty() ? 0 : xEdges.size() - 1; }
    std::size_t Rows() const { return yEdges.empty() ? 0 : yEdges.size() - 1; }
    /// Where `value` lies on the colour scale, 0 at low to 1 at high (clamped).
    double ScaleFraction(double value) const;
};

/// The parameter for an axis title, with its unit where it has one: "b, semi-minor axis
/// (length unit)", "rod-absorption, ... (per length unit)"; a scene's path alone.
std::string ParameterTitle(const StudyParameter& parameter);

/// The line chart of a study of one parameter.
LineChart MakeLineChart(const StudySetup& setup, const StudyGrid& grid,
                        const std::vector<StudyRow>& rows);

/// The heat map of a study of two parameters.
HeatMap MakeHeatMap(const StudySetup& setup, const StudyGrid& grid,
                    const std::vector<StudyRow>& rows);
