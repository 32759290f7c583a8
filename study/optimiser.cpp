#include "study/optimiser.h"

#include "numbers/text_number.h"
#include "scene/scene_paths.h"

#include <algorithm>
#include <numeric>

const char* GoalName(OptimiseGoal goal) {
    return goal == OptimiseGoal::MinimiseCv ? "cv" : "rod";
}

double GoalValue(OptimiseGoal goal, const StudyRow& row) {
    return goal == OptimiseGoal::MinimiseCv ? row.cv : row.shares[kRodShare].percent;
}

double GoalLoss(OptimiseGoal goal, const StudyRow& row) {
    if (!row.Ran()) {
        return 1;
    }
    const double v = GoalValue(goal, row);
    return goal == OptimiseGoal::MinimiseCv ? v / (1 + v) : 1 - v / 100;
}

std::vector<double> StartOf(const StudySetup& setup, const std::vector<ParameterRange>& box) {
    std::vector<double> start;
    for (const ParameterRange& range : box) {
        std::optional<double> v;
        if (setup.scene) {
            Scene scene = *setup.scene;
            std::string problem;
            if (const double* number = SceneNumber(scene, ParameterName(range.parameter), problem)) {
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
        if (!row.Ran()) {
            return std::nullopt;
        }
        return GoalLoss(settings.goal, row);
    };
    result.best = MinimiseInBox(search, loss).best;
    return result;
}
