#pragma once

// What a study's plot shows, worked out without a toolkit: for one varied parameter, the
// shares of the emitted power by fate (or the columns chosen) against it; for two, the rod's
// share (or the column chosen) over the grid. The drawing (report/study_plot.h) only places
// these numbers.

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

/// A figure a plot shows: its column in AllFigureNames, the column of its 95% half-width when
/// it has one, the factor from the column's values to the plot's, and its name in the legend.
struct PlotColumn {
    std::size_t figure = 0;
    std::optional<std::size_t> halfWidth;
    double scale = 1;
    std::string name;
};

/// What a plot of `model` shows unless told otherwise: the shares of the emitted power in
/// percent, each fate under its own name. The analysis's: rod, lamp, wall, caps, escaped, limit
/// and tubes (its columns with half-widths); the sweep's: rod (target), lamp (source),
/// reflector and losses (limits).
std::vector<PlotColumn> FateColumns(StudyModel model);

/// The columns of a study by `model` called `names`, as the CSV has them (unscaled, each with
/// its half-width's column when there is one); nothing for an unknown name, with `error`
/// naming it and listing the columns there are.
std::optional<std::vector<PlotColumn>>
NamedColumns(StudyModel model, const std::vector<std::string>& names, std::string& error);

/// The names of `columns` that no row of `rows` that ran has a value of (a watts figure of a
/// run without watts).
std::vector<std::string> ColumnsWithoutValues(const std::vector<PlotColumn>& columns,
                                              const std::vector<StudyRow>& rows);

/// One figure against the parameter: runs of consecutive points that ran, broken where a
/// point was refused.
struct PlotLine {
    std::string name;
    std::vector<std::vector<PlotPoint>> runs;
};

/// A line chart of the shares or of the columns chosen.
struct LineChart {
    std::string title;
    std::string subtitle; ///< the fixed parameters
    std::string xTitle;
    std::string yTitle;
    double xLow = 0, xHigh = 1; ///< the x axis
    double yLow = 0, yHigh = 100;
    /// The y axis holds shares in %, from 0 and marked every 10; else it is marked at round
    /// values from yLow to yHigh.
    bool shares = true;
    bool errorBars = false;
    std::vector<PlotLine> lines; ///< one per column, in the columns' order
    std::vector<double> refused; ///< the parameter's values at the refused points
};

/// A heat map of the rod's share (or a column) over a grid: columns along the first varied
/// parameter, rows along the second.
struct HeatMap {
    std::string title;
    std::string subtitle; ///< the fixed parameters
    std::string xTitle;
    std::string yTitle;
    std::string scaleTitle;
    std::vector<double> xEdges; ///< columns + 1 cell edges, in the order of the values
    std::vector<double> yEdges; ///< rows + 1
    /// values[column * rows + row]; nothing where the point was refused (or has no value).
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
/// (length unit)", "rod-absorption, ... (per length unit)"; a path of `scene` with the
/// scene's unit, "tubes.0.inner (mm)", "rods.0.absorption (per mm)" (alone without a scene).
std::string ParameterTitle(const StudyParameter& parameter, const Scene* scene = nullptr);

/// The line chart of a study of one parameter: `columns` against it, or without them the
/// shares of FateColumns.
LineChart MakeLineChart(const StudySetup& setup, const StudyGrid& grid,
                        const std::vector<StudyRow>& rows,
                        const std::vector<PlotColumn>& columns = {});

/// The heat map of a study of two parameters: of `column`, or without it the rod's share.
HeatMap MakeHeatMap(const StudySetup& setup, const StudyGrid& grid,
                    const std::vector<StudyRow>& rows,
                    const std::optional<PlotColumn>& column = std::nullopt);
