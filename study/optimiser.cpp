#include "study/optimiser.h"

#include "numbers/text_number.h"
#include "scene/scene_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// The scales of the losses of unbounded figures: most designs' lie between 0.01 and 0.5.
constexpr double kWattsScale = 100; // W
constexpr double kFocalScale = 10;  // cm

double Figure(const StudyRow& row, const char* name) {
    const std::optional<std::size_t> k = FigureIndex(StudyModel::Analyse, name);
    return k ? FigureAt(row, *k) : kNone;
}

} // namespace

const std::vector<GoalInfo>& Goals() {
    static const std::vector<GoalInfo> goals{
        {OptimiseGoal::MaximiseRod, "rod", true, "%", false, false,
         [](const StudyRow& row) { return row.shares[kRodShare].percent; },
         [](double share) { return 1 - share / 100; }},
        {OptimiseGoal::MinimiseCv, "cv", false, "", true, false,
         [](const StudyRow& row) { return row.cv; }, [](double cv) { return cv / (1 + cv); }},
        {OptimiseGoal::MaximiseRodW, "rod-w", true, "W", true, true,
         [](const StudyRow& row) { return Figure(row, "rod_w"); },
         [](double w) { return 1 / (1 + std::abs(w) / kWattsScale); }},
        {OptimiseGoal::MaximiseFocalRadial, "focal-radial", true, "cm", true, true,
         [](const StudyRow& row) { return Figure(row, "focal_radial_cm"); },
         [](double f) { return 1 / (1 + std::abs(f) / kFocalScale); }},
    };
    return goals;
}

const GoalInfo& GoalOf(OptimiseGoal goal) {
    return Goals()[static_cast<std::size_t>(goal)];
}

std::optional<OptimiseGoal> GoalNamed(std::string_view name, bool maximise) {
    for (const GoalInfo& g : Goals()) {
        if (g.name == name && g.maximise == maximise) {
            return g.goal;
        }
    }
    return std::nullopt;
}

const char* GoalName(OptimiseGoal goal) {
    return GoalOf(goal).name;
}

std::string GoalOption(OptimiseGoal goal) {
    const GoalInfo& g = GoalOf(goal);
    return std::string(g.maximise ? "--maximise " : "--minimise ") + g.name;
}

double GoalValue(OptimiseGoal goal, const StudyRow& row) {
    return row.Ran() ? GoalOf(goal).value(row) : kNone;
}

double GoalLoss(OptimiseGoal goal, const StudyRow& row) {
    const double v = GoalValue(goal, row);
    return std::isnan(v) ? 1 : std::clamp(GoalOf(goal).loss(v), 0.0, 1.0);
}

std::string GoalText(OptimiseGoal goal, const StudyRow& row) {
    const GoalInfo& g = GoalOf(goal);
    std::string text = std::string(g.maximise ? "maximise " : "minimise ") + g.name;
    if (goal == OptimiseGoal::MinimiseCv) {
        text += row.cvOf == "arrival" ? " (of the arrival by angle)" : " (of the absorption map)";
    }
    text += ": " + ShortestText(GoalValue(goal, row));
    return *g.unit ? text + " " + g.unit : text;
}

std::string GoalProblem(const StudySetup& setup, OptimiseGoal goal) {
    const GoalInfo& g = GoalOf(goal);
    if (!g.watts) {
        return {};
    }
    // Step: the base design with one block of rays
    StudySetup probe = setup;
    probe.analysis.rays = kBlockRays;
    probe.analysis.targetError.reset();
    const StudyRow row = EvaluatePoint(probe, {});
    if (!row.Ran() || !std::isnan(g.value(row))) {
        return {};
    }
    // Step: what it lacks
    if (std::isnan(Figure(row, "rod_w"))) {
        return "the runs have no watts: the lamps need electrical powers (a scene lamp's "
               "electrical_power and radiative_efficiency)";
    }
    if (std::isnan(Figure(row, "heat_w"))) {
        return "the first rod has no heat figures: it needs its material and the share of what "
               "it absorbs that heats it (a scene rod's \"thermal\")";
    }
    return "the first rod's material does not give the radial thermal lens (it needs the "
           "conductivity, dn/dT, the expansion, the index and C_r)";
}

std::vector<double> StartOf(const StudySetup& setup, const std::vector<ParameterRange>& box) {
    std::vector<double> start;
    for (const ParameterRange& range : box) {
        std::optional<double> v;
        if (setup.scene) {
            Scene scene = *setup.scene;
            std::string problem;
            if (const double* number =
                    SceneNumber(scene, ParameterName(range.parameter), problem)) {
                v = *number;
            }
        } else if (const std::string* text = FieldText(setup.base.setup, range.parameter)) {
            v = TextToFloat(*text);
        } else if (range.parameter == StudyParameter::RodIndex) {
            v = setup.analysis.rodIndex;
        } else if (range.parameter == StudyParameter::RodAbsorption) {
            v = setup.analysis.rodAbsorption;
        }
        start.push_back(v ? std::clamp(*v, range.low, range.high)
                          : std::midpoint(range.low, range.high));
    }
    return start;
}

OptimiseResult OptimiseDesign(const StudySetup& setup, const OptimiseSettings& settings) {
    BoxSearch search;
    for (const ParameterRange& range : settings.box) {
        search.low.push_back(range.low);
        search.high.push_back(range.high);
    }
    search.start = StartOf(setup, settings.box);
    search.budget = settings.evaluations;
    search.progress = settings.progress;

    OptimiseResult result;
    const BoxLoss loss = [&](const std::vector<double>& x) -> std::optional<double> {
        std::vector<ParameterValue> values;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const ParameterRange& range = settings.box[k];
            ParameterValue v = MakeValue(range.parameter, x[k]);
            if (v.value < range.low || v.value > range.high) { // rounded out of the box
                v = {range.parameter, x[k], ShortestText(x[k])};
            }
            values.push_back(std::move(v));
        }
        result.evaluations.push_back(EvaluatePoint(setup, std::move(values)));
        const StudyRow& row = result.evaluations.back();
        if (std::isnan(GoalValue(settings.goal, row))) { // refused, or without the figure
            return std::nullopt;
        }
        return GoalLoss(settings.goal, row);
    };
    result.best = MinimiseInBox(search, loss).best;
    return result;
}
