#include "study/study_model.h"

#include <algorithm>

namespace {

enum SweepFigure {
    kC,
    kPerimeter,
    kTotal,
    kTarget,
    kSource,
    kLimits,
    kReflector,
    kMeanChord,
    kTargetPercent,
    kSourcePercent,
    kLimitsPercent,
    kReflectorPercent,
};

void RunSweepPoint(const CalculationInput& input, StudyRow& row) {
    const Calculation calc = Calculate(input);
    row.messages = calc.messages;
    if (!calc.figures) {
        return;
    }
    const CalculationFigures& f = *calc.figures;
    auto percent = [&](double v) { return 100 * v / f.total; };
    row.figures = {f.c,
                   f.perimeter,
                   f.total,
                   f.target,
                   f.source,
                   f.limits,
                   f.reflector,
                   f.meanChord,
                   percent(f.target),
                   percent(f.source),
                   percent(f.limits),
                   percent(f.reflector)};
    row.shares[kRodShare].percent = row.figures[kTargetPercent];
    row.shares[kLampShare].percent = row.figures[kSourcePercent];
    row.shares[kReflectorShare].percent = row.figures[kReflectorPercent];
    row.shares[kLossShare].percent = row.figures[kLimitsPercent];
}

} // namespace

std::string* FieldText(SetupTexts& texts, StudyParameter parameter) {
    switch (parameter) {
    case StudyParameter::A:
        return &texts.a;
    case StudyParameter::B:
        return &texts.b;
    case StudyParameter::R1:
        return &texts.r1;
    case StudyParameter::R2:
        return &texts.r2;
    case StudyParameter::Refl:
        return &texts.refl;
    case StudyParameter::EndRefl:
        return &texts.endRefl;
    case StudyParameter::H:
        return &texts.h;
    case StudyParameter::D1:
        return &texts.d1;
    case StudyParameter::D2:
        return &texts.d2;
    default:
        return nullptr;
    }
}

const std::string* FieldText(const SetupTexts& texts, StudyParameter parameter) {
    return FieldText(const_cast<SetupTexts&>(texts), parameter);
}

const char* ShareName(ShareKind kind) {
    switch (kind) {
    case kRodShare:
        return "rod";
    case kLampShare:
        return "lamp";
    case kReflectorShare:
        return "reflector";
    default:
        return "losses";
    }
}

const std::vector<std::string>& FigureNames(StudyModel) {
    static const std::vector<std::string> sweep{"c",
                                                "perimeter",
                                                "total",
                                                "target",
                                                "source",
                                                "limits",
                                                "reflector",
                                                "mean_chord",
                                                "target_percent",
                                                "source_percent",
                                                "limits_percent",
                                                "reflector_percent"};
    return sweep;
}

const char* ModelName(StudyModel) {
    return "sweep";
}

StudyRow EvaluatePoint(const StudySetup& setup, std::vector<ParameterValue> values) {
    StudyRow row;
    CalculationInput input = setup.base;
    for (const ParameterValue& v : values) {
        if (std::string* text = FieldText(input.setup, v.parameter)) {
            *text = v.text;
        }
    }
    row.values = std::move(values);
    RunSweepPoint(input, row);
    return row;
}

std::string FixedParametersText(const StudySetup& setup,
                                const std::vector<StudyParameter>& varied) {
    std::string text;
    auto add = [&](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
    for (StudyParameter p : {StudyParameter::A, StudyParameter::B, StudyParameter::R1,
                             StudyParameter::R2, StudyParameter::Refl, StudyParameter::EndRefl,
                             StudyParameter::H, StudyParameter::D1, StudyParameter::D2}) {
        if (std::find(varied.begin(), varied.end(), p) == varied.end()) {
            add(std::string(ParameterName(p)) + "=" + *FieldText(setup.base.setup, p));
        }
    }
    if (setup.base.setup.oval) {
        add("oval");
    }
    if (setup.base.setup.cutoff) {
        add("cutoff");
    }
    const CalculationInput& in = setup.base;
    std::string sweep = in.automatic ? "automatic" : "manual from point " + in.npnt.value_or("8");
    add(std::string(ModelName(setup.model)) + ": " + sweep + (in.lambert ? ", Lambert" : ""));
    return text;
}
