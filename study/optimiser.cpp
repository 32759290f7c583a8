#include "study/optimiser.h"

#include "numbers/text_number.h"
#include "scene/scene_paths.h"
#include "study/wall_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// The scales of the losses of unbounded figures: most designs' lie between 0.01 and 0.5.
constexpr double kWattsScale = 100; // W
constexpr double kFocalScale = 10;  // cm
// The finalists' fresh evaluations: this many times the search's rays, and at least so many.
constexpr long long kFinalRaysFactor = 20;
constexpr long long kLeastFinalRays = 1'000'000;
// The significant digits of a goal's value that has no half-width.
constexpr int kEstimateDigits = 6;

double Figure(const StudyRow& row, const char* name) {
    const std::optional<std::size_t> k = FigureIndex(StudyModel::Analyse, name);
    return k ? FigureAt(row, *k) : kNone;
}

} // namespace

const std::vector<GoalInfo>& Goals() {
    static const std::vector<GoalInfo> goals{
        {OptimiseGoal::MaximiseRod, "rod", true, "%", false, false,
         [](const StudyRow& row) { return row.shares[kRodShare].percent; },
         [](double share) { return 1 - share / 100; },
         [](const StudyRow& row) { return row.shares[kRodShare].halfWidth; }},
        {OptimiseGoal::MinimiseCv, "cv", false, "", true, false,
         [](const StudyRow& row) { return row.cv; }, [](double cv) { return cv / (1 + cv); },
         [](const StudyRow&) { return kNone; }},
        {OptimiseGoal::MaximiseRodW, "rod-w", true, "W", true, true,
         [](const StudyRow& row) { return Figure(row, "rod_w"); },
         [](double w) { return 1 / (1 + std::abs(w) / kWattsScale); },
         [](const StudyRow& row) { return Figure(row, "rod_w_half_width"); }},
        {OptimiseGoal::MaximiseFocalRadial, "focal-radial", true, "cm", true, true,
         [](const StudyRow& row) { return Figure(row, "focal_radial_cm"); },
         [](double f) { return 1 / (1 + std::abs(f) / kFocalScale); },
         [](const StudyRow&) { return kNone; }},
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

double GoalHalfWidth(OptimiseGoal goal, const StudyRow& row) {
    return row.Ran() ? GoalOf(goal).halfWidth(row) : kNone;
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

std::string GoalEstimateText(OptimiseGoal goal, const StudyRow& row) {
    const double value = GoalValue(goal, row);
    const double halfWidth = GoalHalfWidth(goal, row);
    char buffer[64];
    std::to_chars_result written{};
    std::string text;
    if (halfWidth > 0 && std::isfinite(halfWidth) && std::isfinite(value)) {
        // the half-width to two significant digits, the value to the same decimals
        const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(halfWidth))));
        written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                decimals);
        text.assign(buffer, written.ptr);
        written = std::to_chars(buffer, buffer + sizeof buffer, halfWidth, std::chars_format::fixed,
                                decimals);
        text += " \u00b1 " + std::string(buffer, written.ptr);
    } else {
        written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                kEstimateDigits);
        text.assign(buffer, written.ptr);
    }
    const char* unit = GoalOf(goal).unit;
    return *unit ? text + " " + unit : text;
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

const std::vector<double>& StepOffsets() {
    static const std::vector<double> offsets{1e-4, 1e-3, 1e-2};
    return offsets;
}

long long DefaultFinalRays(const AnalysisOptions& search) {
    return std::max(kLeastFinalRays, kFinalRaysFactor * search.rays);
}

std::uint64_t OptimiseFreshSeed(std::uint64_t seed) {
    return FreshSeed(seed);
}

const StudyRow* OptimiseResult::Reported() const {
    if (!finalists.empty()) {
        return &finalists.front().fresh;
    }
    return best && finalRays == 0 ? &evaluations[*best] : nullptr;
}

const StudyRow* OptimiseResult::ReportedSearch() const {
    if (!finalists.empty()) {
        return &evaluations[finalists.front().evaluation];
    }
    return Reported();
}

namespace {

// The point `x` of the box as values: MakeValue's, unless its rounding leaves the box.
std::vector<ParameterValue> ValuesAt(const std::vector<ParameterRange>& box,
                                     const std::vector<double>& x) {
    std::vector<ParameterValue> values;
    for (std::size_t k = 0; k < x.size(); ++k) {
        const ParameterRange& range = box[k];
        ParameterValue v = MakeValue(range.parameter, x[k]);
        if (v.value < range.low || v.value > range.high) { // rounded out of the box
            v = {range.parameter, x[k], ShortestText(x[k])};
        }
        values.push_back(std::move(v));
    }
    return values;
}

bool SameDesign(const StudyRow& a, const StudyRow& b) {
    return std::equal(
        a.values.begin(), a.values.end(), b.values.begin(), b.values.end(),
        [](const ParameterValue& x, const ParameterValue& y) { return x.text == y.text; });
}

// The search's best distinct designs that have the goal's figure (settings.finalists, at least
// one), evaluated again with the fresh seed and the final rays, best first on the fresh figures
// (in the search's order among equals); a design whose fresh evaluation lacks the figure is left
// out.
void EvaluateFinalists(const StudySetup& setup, const OptimiseSettings& settings,
                       OptimiseResult& result) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < result.evaluations.size(); ++i) {
        if (!std::isnan(GoalValue(settings.goal, result.evaluations[i]))) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return GoalLoss(settings.goal, result.evaluations[x]) <
               GoalLoss(settings.goal, result.evaluations[y]);
    });
    std::vector<std::size_t> chosen;
    for (std::size_t i : order) {
        if (static_cast<int>(chosen.size()) >= std::max(settings.finalists, 1)) {
            break;
        }
        if (std::none_of(chosen.begin(), chosen.end(), [&](std::size_t j) {
                return SameDesign(result.evaluations[i], result.evaluations[j]);
            })) {
            chosen.push_back(i);
        }
    }

    StudySetup fresh = setup;
    fresh.analysis.seed = result.freshSeed = OptimiseFreshSeed(setup.analysis.seed);
    fresh.analysis.rays = result.finalRays =
        settings.finalRays.value_or(DefaultFinalRays(setup.analysis));
    fresh.analysis.targetError.reset();
    const auto tell = [&](std::size_t done) {
        if (settings.finalistProgress) {
            settings.finalistProgress(static_cast<int>(done), static_cast<int>(chosen.size()));
        }
    };
    tell(0);
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        OptimiseFinalist finalist{chosen[k],
                                  EvaluatePoint(fresh, result.evaluations[chosen[k]].values)};
        if (!std::isnan(GoalValue(settings.goal, finalist.fresh))) {
            result.finalists.push_back(std::move(finalist));
        }
        tell(k + 1);
    }
    std::stable_sort(result.finalists.begin(), result.finalists.end(),
                     [&](const OptimiseFinalist& x, const OptimiseFinalist& y) {
                         return GoalLoss(settings.goal, x.fresh) < GoalLoss(settings.goal, y.fresh);
                     });
}

// The sweep's goal about the best along parameter k: the best and its probes inside the box,
// in the parameter's order, and the largest change between neighbours that both ran.
ParameterSteps StepsAlong(const StudySetup& setup, const OptimiseSettings& settings,
                          const StudyRow& best, std::size_t k) {
    const ParameterRange& range = settings.box[k];
    const double width = range.high - range.low;
    std::vector<double> offsets{0};
    for (double offset : StepOffsets()) {
        offsets.insert(offsets.end(), {-offset, offset});
    }
    std::sort(offsets.begin(), offsets.end());

    ParameterSteps steps;
    steps.parameter = k;
    std::vector<double> x;
    for (const ParameterValue& v : best.values) {
        x.push_back(v.value);
    }
    const double at = x[k];
    for (double offset : offsets) {
        x[k] = at + offset * width;
        if (offset == 0) {
            steps.probes.push_back(best);
        } else if (width > 0 && x[k] >= range.low && x[k] <= range.high) {
            steps.probes.push_back(EvaluatePoint(setup, ValuesAt(settings.box, x)));
        } else {
            continue;
        }
        steps.offsets.push_back(offset);
    }

    steps.largestJump = kNone;
    for (std::size_t i = 0; i + 1 < steps.probes.size(); ++i) {
        const double jump = std::abs(GoalValue(settings.goal, steps.probes[i + 1]) -
                                     GoalValue(settings.goal, steps.probes[i]));
        if (!std::isnan(jump) && !(jump <= steps.largestJump)) { // the first, or larger
            steps.largestJump = jump;
            steps.jumpAt = i;
        }
    }
    return steps;
}

} // namespace

OptimiseResult OptimiseDesign(const StudySetup& setup, const OptimiseSettings& settings) {
    BoxSearch search;
    for (const ParameterRange& range : settings.box) {
        search.low.push_back(range.low);
        search.high.push_back(range.high);
    }
    search.start = StartOf(setup, settings.box);
    search.budget = settings.evaluations;
    search.progress = settings.progress;
    search.stop = settings.stop;

    OptimiseResult result;
    const BoxLoss loss = [&](const std::vector<double>& x) -> std::optional<double> {
        result.evaluations.push_back(EvaluatePoint(setup, ValuesAt(settings.box, x)));
        const StudyRow& row = result.evaluations.back();
        if (std::isnan(GoalValue(settings.goal, row))) { // refused, or without the figure
            return std::nullopt;
        }
        return GoalLoss(settings.goal, row);
    };
    if (settings.stop && settings.stop()) { // before the first point: no search at all
        result.stopped = true;
    } else {
        const BoxResult searched = MinimiseInBox(search, loss);
        result.best = searched.best;
        result.stopped = searched.stopped;
    }

    // Step: the finalists' fresh evaluations (Analyse), or the steps about the best (Sweep)
    if (setup.model == StudyModel::Analyse || setup.scene) {
        EvaluateFinalists(setup, settings, result);
    } else if (result.best) {
        for (std::size_t k = 0; k < settings.box.size(); ++k) {
            result.steps.push_back(
                StepsAlong(setup, settings, result.evaluations[*result.best], k));
        }
    }
    return result;
}
