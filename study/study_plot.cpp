#include "study/study_plot.h"

#include "plot/round_ticks.h"
#include "scene/scene_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// The half-width of the span given to a single value: a tenth of it, or 0.5 for zero.
double LoneHalfSpan(double v) {
    return v != 0 ? 0.05 * std::fabs(v) : 0.5;
}

// The cell edges of an axis's values: halfway between neighbours, half a step beyond the
// ends.
std::vector<double> CellEdges(const StudyAxis& axis) {
    std::vector<double> values;
    for (int i = 0; i < axis.count; ++i) {
        values.push_back(AxisValue(axis, i).value);
    }
    if (values.size() == 1) {
        const double half = LoneHalfSpan(values[0]);
        return {values[0] - half, values[0] + half};
    }
    std::vector<double> edges{values[0] - (values[1] - values[0]) / 2};
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        edges.push_back(std::midpoint(values[i], values[i + 1]));
    }
    edges.push_back(values.back() + (values.back() - values[values.size() - 2]) / 2);
    return edges;
}

// The unit of a classic parameter's values: the cavity's lengths are in one unit of the
// user's choice, and the rod's absorption is per that unit; the rest have none.
std::string_view ParameterUnit(const StudyParameter& parameter) {
    switch (parameter.kind) {
    case ParameterKind::A:
    case ParameterKind::B:
    case ParameterKind::R1:
    case ParameterKind::R2:
    case ParameterKind::H:
    case ParameterKind::D1:
    case ParameterKind::D2:
        return "length unit";
    case ParameterKind::RodAbsorption:
        return "per length unit";
    default:
        return {};
    }
}

// The half-width's column of figure `name`: "<name>_half_width", when the model has one.
std::optional<std::size_t> HalfWidthOf(StudyModel model, const std::string& name) {
    return FigureIndex(model, name + "_half_width");
}

// Column `column`'s value in `row` and its half-width, in the plot's unit; NaN where the row
// has none.
PlotPoint ColumnPoint(const PlotColumn& column, const StudyRow& row, double x) {
    const double halfWidth = column.halfWidth ? FigureAt(row, *column.halfWidth) : 0;
    return {x, column.scale * FigureAt(row, column.figure),
            std::isnan(halfWidth) ? 0 : column.scale * halfWidth};
}

// The y axis of a chart of other figures than the shares: the points' span with a little
// room, from 0 when it nearly reaches it.
void FitValueAxis(LineChart& chart) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const PlotLine& line : chart.lines) {
        for (const std::vector<PlotPoint>& run : line.runs) {
            for (const PlotPoint& p : run) {
                low = std::min(low, p.y - p.halfWidth);
                high = std::max(high, p.y + p.halfWidth);
            }
        }
    }
    if (!(low <= high)) {
        chart.yLow = 0;
        chart.yHigh = 1;
        return;
    }
    const double room = low < high ? 0.05 * (high - low) : LoneHalfSpan(low);
    chart.yLow = low >= 0 && low - room < 0 ? 0 : low - room;
    chart.yHigh = high + room;
}

// The names of `columns`, joined by ", ".
std::string JoinedNames(const std::vector<PlotColumn>& columns) {
    std::string text;
    for (const PlotColumn& c : columns) {
        text += (text.empty() ? "" : ", ") + c.name;
    }
    return text;
}

} // namespace

std::vector<PlotColumn> FateColumns(StudyModel model) {
    std::vector<PlotColumn> columns;
    if (model == StudyModel::Sweep) {
        const std::pair<const char*, const char*> fates[] = {{"target_percent", "rod"},
                                                             {"source_percent", "lamp"},
                                                             {"reflector_percent", "reflector"},
                                                             {"limits_percent", "losses"}};
        for (const auto& [column, name] : fates) {
            columns.push_back({FigureIndex(model, column).value(), std::nullopt, 1, name});
        }
        return columns;
    }
    // the analysis's fates: its fractions, each followed by its half-width
    const std::vector<std::string>& names = FigureNames(model);
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (const auto halfWidth = HalfWidthOf(model, names[k])) {
            columns.push_back({k, halfWidth, 100, names[k]});
        }
    }
    return columns;
}

std::optional<std::vector<PlotColumn>>
NamedColumns(StudyModel model, const std::vector<std::string>& names, std::string& error) {
    std::vector<PlotColumn> columns;
    for (const std::string& name : names) {
        const auto figure = FigureIndex(model, name);
        if (!figure) {
            std::string known;
            for (const std::string& column : AllFigureNames(model)) {
                known += (known.empty() ? "" : ", ") + column;
            }
            error = "no column \"" + name + "\" in a study by " + ModelName(model) +
                    "; the columns are " + known;
            return std::nullopt;
        }
        columns.push_back({*figure, HalfWidthOf(model, name), 1, name});
    }
    return columns;
}

std::vector<std::string> ColumnsWithoutValues(const std::vector<PlotColumn>& columns,
                                              const std::vector<StudyRow>& rows) {
    std::vector<std::string> missing;
    for (const PlotColumn& column : columns) {
        const bool any = std::any_of(rows.begin(), rows.end(), [&](const StudyRow& row) {
            return row.Ran() && !std::isnan(FigureAt(row, column.figure));
        });
        if (!any) {
            missing.push_back(column.name);
        }
    }
    return missing;
}

double HeatMap::ScaleFraction(double value) const {
    return high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.5;
}

std::string ParameterTitle(const StudyParameter& parameter, const Scene* scene) {
    const std::string_view what = ParameterMeaning(parameter);
    const std::string unit =
        parameter.kind == ParameterKind::Scene
            ? (scene ? SceneNumberUnit(ParameterName(parameter), scene->unit) : std::string())
            : std::string(ParameterUnit(parameter));
    return std::string(ParameterName(parameter)) + (what.empty() ? "" : ", " + std::string(what)) +
           (unit.empty() ? "" : " (" + std::string(unit) + ")");
}

LineChart MakeLineChart(const StudySetup& setup, const StudyGrid& grid,
                        const std::vector<StudyRow>& rows, const std::vector<PlotColumn>& chosen) {
    const StudyAxis& axis = grid.axes.at(0);
    const std::vector<PlotColumn> columns = chosen.empty() ? FateColumns(setup.model) : chosen;
    LineChart chart;
    chart.shares = chosen.empty();
    chart.errorBars = std::any_of(columns.begin(), columns.end(),
                                  [](const PlotColumn& c) { return c.halfWidth.has_value(); });
    const std::string against = " against " + std::string(ParameterName(axis.parameter));
    chart.title = (chart.shares ? "Shares of the emitted power" : JoinedNames(columns)) + against;
    if (chart.errorBars) {
        chart.title += " (bars: 95% half-widths)";
    }
    chart.subtitle = FixedParametersText(setup, grid.Parameters());
    chart.xTitle = ParameterTitle(axis.parameter, setup.scene ? &*setup.scene : nullptr);
    chart.yTitle = chart.shares ? "share of the emitted power (%)" : JoinedNames(columns);

    // Step: the lines, broken at refused points and where a row has no value
    double top = 0;
    for (const StudyRow& row : rows) {
        if (!row.Ran()) {
            chart.refused.push_back(row.values.at(0).value);
        }
    }
    for (const PlotColumn& column : columns) {
        PlotLine line{column.name, {}};
        bool broken = true;
        for (const StudyRow& row : rows) {
            const PlotPoint p = ColumnPoint(column, row, row.values.at(0).value);
            if (!row.Ran() || std::isnan(p.y)) {
                broken = true;
                continue;
            }
            if (broken) {
                line.runs.emplace_back();
                broken = false;
            }
            line.runs.back().push_back(p);
            top = std::max(top, p.y + p.halfWidth);
        }
        chart.lines.push_back(std::move(line));
    }

    // Step: the axes: the whole range varied; shares from 0 up to the next ten above the
    // highest point with a little room
    const double first = AxisValue(axis, 0).value;
    const double last = AxisValue(axis, axis.count - 1).value;
    chart.xLow = std::min(first, last);
    chart.xHigh = std::max(first, last);
    if (chart.xLow == chart.xHigh) {
        chart.xLow -= LoneHalfSpan(first);
        chart.xHigh += LoneHalfSpan(first);
    }
    if (chart.shares) {
        chart.yHigh = std::clamp(std::ceil((top + 2) / 10) * 10, 10.0, 100.0);
    } else {
        FitValueAxis(chart);
    }
    return chart;
}

HeatMap MakeHeatMap(const StudySetup& setup, const StudyGrid& grid,
                    const std::vector<StudyRow>& rows, const std::optional<PlotColumn>& chosen) {
    const StudyAxis& x = grid.axes.at(0);
    const StudyAxis& y = grid.axes.at(1);
    const PlotColumn column = chosen ? *chosen : FateColumns(setup.model).front();
    const Scene* scene = setup.scene ? &*setup.scene : nullptr;
    HeatMap map;
    map.title = (chosen ? column.name : std::string("The rod's share")) + " over " +
                std::string(ParameterName(x.parameter)) + " and " +
                std::string(ParameterName(y.parameter));
    map.subtitle = FixedParametersText(setup, grid.Parameters());
    map.xTitle = ParameterTitle(x.parameter, scene);
    map.yTitle = ParameterTitle(y.parameter, scene);
    map.scaleTitle = chosen ? column.name : "rod (%)";
    map.xEdges = CellEdges(x);
    map.yEdges = CellEdges(y);

    // Step: the cells, in the grid's order (the first parameter varies slowest)
    bool any = false;
    for (const StudyRow& row : rows) {
        const double v = column.scale * FigureAt(row, column.figure);
        if (!row.Ran() || std::isnan(v)) {
            map.values.emplace_back();
            continue;
        }
        map.low = any ? std::min(map.low, v) : v;
        map.high = any ? std::max(map.high, v) : v;
        any = true;
        map.values.emplace_back(v);
    }

    // Step: the colour scale and its ticks
    if (map.low == map.high) {
        map.low -= 0.5;
        map.high += 0.5;
    }
    const AxisTicks ticks = RoundTicks(map.low, map.high);
    map.ticks = ticks.values;
    map.tickDecimals = ticks.decimals;
    return map;
}
