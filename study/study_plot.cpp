#include "study/study_plot.h"

#include "plot/round_ticks.h"

#include <algorithm>
#include <cmath>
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

} // namespace

double HeatMap::ScaleFraction(double value) const {
    return high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.5;
}

std::string ParameterTitle(const StudyParameter& parameter) {
    const std::string_view what = ParameterMeaning(parameter);
    const std::string_view unit = ParameterUnit(parameter);
    return std::string(ParameterName(parameter)) + (what.empty() ? "" : ", " + std::string(what)) +
           (unit.empty() ? "" : " (" + std::string(unit) + ")");
}

LineChart MakeLineChart(const StudySetup& setup, const StudyGrid& grid,
                        const std::vector<StudyRow>& rows) {
    const StudyAxis& axis = grid.axes.at(0);
    LineChart chart;
    chart.errorBars = setup.model == StudyModel::Analyse;
    chart.title =
        "Shares of the emitted power against " + std::string(ParameterName(axis.parameter));
    if (chart.errorBars) {
        chart.title += " (bars: 95% half-widths)";
    }
    chart.subtitle = FixedParametersText(setup, grid.Parameters());
    chart.xTitle = ParameterTitle(axis.parameter);
    chart.yTitle = "share of the emitted power (%)";

    // Step: the lines, broken at refused points
    double top = 0;
    for (int kind = 0; kind < kShareCount; ++kind) {
        PlotLine line{ShareName(static_cast<ShareKind>(kind)), {}};
        bool broken = true;
        for (const StudyRow& row : rows) {
            if (!row.Ran()) {
                if (kind == 0) {
                    chart.refused.push_back(row.values.at(0).value);
                }
                broken = true;
                continue;
            }
            if (broken) {
                line.runs.emplace_back();
                broken = false;
            }
            const Share& s = row.shares[kind];
            line.runs.back().push_back({row.values.at(0).value, s.percent, s.halfWidth});
            top = std::max(top, s.percent + s.halfWidth);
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
    chart.yHigh = std::clamp(std::ceil((top + 2) / 10) * 10, 10.0, 100.0);
    return chart;
}

HeatMap MakeHeatMap(const StudySetup& setup, const StudyGrid& grid,
                    const std::vector<StudyRow>& rows) {
    const StudyAxis& x = grid.axes.at(0);
    const StudyAxis& y = grid.axes.at(1);
    HeatMap map;
    map.title = "The rod's share over " + std::string(ParameterName(x.parameter)) + " and " +
                std::string(ParameterName(y.parameter));
    map.subtitle = FixedParametersText(setup, grid.Parameters());
    map.xTitle = ParameterTitle(x.parameter);
    map.yTitle = ParameterTitle(y.parameter);
    map.scaleTitle = "rod (%)";
    map.xEdges = CellEdges(x);
    map.yEdges = CellEdges(y);

    // Step: the cells, in the grid's order (the first parameter varies slowest)
    bool any = false;
    for (const StudyRow& row : rows) {
        if (!row.Ran()) {
            map.values.emplace_back();
            continue;
        }
        const double v = row.shares[kRodShare].percent;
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
