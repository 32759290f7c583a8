#include "study/study_model.h"

#include "cavity/setup_run.h"
#include "numbers/text_number.h"
#include "scene/scene_paths.h"
#include "study/parameters.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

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

// The setup's notes, after the row's boxes.
void AddNotes(std::vector<std::string> notes, StudyRow& row) {
    row.messages.insert(row.messages.end(), notes.begin(), notes.end());
    row.notes = std::move(notes);
}

void RunSweepPoint(const CalculationInput& input, StudyRow& row) {
    const Calculation calc = Calculate(input);
    row.messages = calc.messages;
    AddNotes(ClampNotes(input.setup), row);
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

enum AnalysisFigure {
    kRodFigure,
    kLampFigure = 2,
    kWallFigure = 4,
    kCapsFigure = 6,
    kEscapedFigure = 8,
    kLimitFigure = 10,
    kTubesFigure = 12,
    kMaxOverMean = 14,
    kMinOverMean,
    kCv,
};

void RunAnalysisPoint(const SetupTexts& texts, const AnalysisOptions& options, StudyRow& row) {
    CavityState state;
    const SetupRun setup = RunSetup(texts, '.', state, nullptr);
    row.messages = setup.Messages();
    AddNotes(ClampNotes(setup), row);
    if (!setup.accepted) {
        return;
    }
    AnalysisResult r;
    try {
        r = Analyse(state, texts.oval, options);
    } catch (const std::invalid_argument& e) { // options or a cavity it cannot trace
        row.messages.emplace_back(e.what());
        return;
    }
    AddAnalysisFigures(r, row);
}

// One point of a study of a scene: the scene with the varied numbers in place, analysed.
void RunScenePoint(Scene scene, const std::vector<ParameterValue>& values,
                   const AnalysisOptions& options, StudyRow& row) {
    for (const ParameterValue& v : values) {
        std::string problem;
        if (double* number = SceneNumber(scene, ParameterName(v.parameter), problem)) {
            *number = v.value;
        } else {
            row.messages.push_back(problem);
        }
    }
    if (!row.messages.empty()) {
        return;
    }
    AnalysisResult r;
    try {
        r = AnalyseScene(scene, options);
    } catch (const ProblemError& e) { // a scene that cannot be, or options
        for (const Problem& p : e.problems()) {
            row.messages.push_back(p.message);
        }
        return;
    }
    AddAnalysisFigures(r, row);
}

} // namespace

void AddAnalysisFigures(const AnalysisResult& r, StudyRow& row) {
    if (!r.targetReached) {
        row.messages.push_back("the target error was not reached within " + std::to_string(r.rays) +
                               " rays");
    }
    const PowerFractions& f = r.fractions;
    for (const Estimate& e : {f.rod, f.lamp, f.wall, f.caps, f.escaped, f.limit, f.tubes}) {
        row.figures.push_back(e.value);
        row.figures.push_back(e.halfWidth);
    }
    row.figures.push_back(r.uniformity.maxOverMean);
    row.figures.push_back(r.uniformity.minOverMean);
    row.figures.push_back(r.uniformity.cv);
    row.cv = r.uniformity.cv;
    row.cvOf = r.uniformityOf;
    if (r.power && !r.power->rodsW.empty()) { // the first rod's watts, heat and thermal lens
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        const PowerFigures& p = *r.power;
        const RodThermal* t = r.thermal.empty() || !r.thermal[0] ? nullptr : &*r.thermal[0];
        auto focal = [&](std::optional<ThermalLens> RodThermal::*lens) {
            return t && t->*lens ? (t->*lens)->fit.FocalCm() : kNone;
        };
        row.figures.insert(row.figures.end(),
                           {p.rodsW[0].value, p.rodsW[0].halfWidth,
                            t && !p.rodsHeatW.empty() ? p.rodsHeatW[0].value : kNone,
                            t ? t->deltaTK : kNone, focal(&RodThermal::radial),
                            focal(&RodThermal::tangential)});
    }
    // shares in percent; a sum's half-width is bounded by the sum of the half-widths
    auto share = [&](std::initializer_list<int> figures) {
        Share s;
        for (int k : figures) {
            s.percent += 100 * row.figures[k];
            s.halfWidth += 100 * row.figures[k + 1];
        }
        return s;
    };
    row.shares[kRodShare] = share({kRodFigure});
    row.shares[kLampShare] = share({kLampFigure});
    row.shares[kReflectorShare] = share({kWallFigure, kCapsFigure, kTubesFigure});
    row.shares[kLossShare] = share({kEscapedFigure, kLimitFigure});
}

std::string_view SetupFieldName(SetupField field) {
    for (const ClassicParameter& p : ClassicParameters()) {
        if (p.setupField == field) {
            return p.name;
        }
    }
    return {};
}

std::string ClampNote(const ClampedValue& clamped) {
    const std::string typed = ShortestText(clamped.typed);
    return std::string(SetupFieldName(clamped.field)) + " " + typed +
           (clamped.typed == 0 ? " is not above 0" : " is outside 0 to 1") + ", so " +
           ShortestText(clamped.used) + " is used";
}

std::vector<std::string> ClampNotes(const SetupRun& run) {
    std::vector<std::string> notes;
    for (const ClampedValue& c : run.clamped) {
        notes.push_back(ClampNote(c));
    }
    return notes;
}

std::vector<std::string> ClampNotes(const SetupTexts& texts) {
    CavityState state;
    return ClampNotes(RunSetup(texts, '.', state, nullptr));
}

std::string* FieldText(SetupTexts& texts, const StudyParameter& parameter) {
    const ClassicParameter* classic = ClassicParameterOf(parameter);
    return classic && classic->Typed() ? &(texts.*classic->text) : nullptr;
}

const std::string* FieldText(const SetupTexts& texts, const StudyParameter& parameter) {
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

const std::vector<std::string>& FigureNames(StudyModel model) {
    static const std::vector<std::string> analyse{
        "rod",     "rod_half_width",     "lamp",          "lamp_half_width",
        "wall",    "wall_half_width",    "caps",          "caps_half_width",
        "escaped", "escaped_half_width", "limit",         "limit_half_width",
        "tubes",   "tubes_half_width",   "max_over_mean", "min_over_mean",
        "cv"};
    if (model == StudyModel::Analyse) {
        return analyse;
    }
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

const std::vector<std::string>& PowerFigureNames() {
    static const std::vector<std::string> names{"rod_w",           "rod_w_half_width",
                                                "heat_w",          "delta_t_k",
                                                "focal_radial_cm", "focal_tangential_cm"};
    return names;
}

const std::vector<std::string>& AllFigureNames(StudyModel model) {
    static const std::vector<std::string> analyse = [] {
        std::vector<std::string> names = FigureNames(StudyModel::Analyse);
        names.insert(names.end(), PowerFigureNames().begin(), PowerFigureNames().end());
        return names;
    }();
    return model == StudyModel::Analyse ? analyse : FigureNames(model);
}

std::optional<std::size_t> FigureIndex(StudyModel model, std::string_view name) {
    const std::vector<std::string>& names = AllFigureNames(model);
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? std::nullopt
                             : std::optional(static_cast<std::size_t>(at - names.begin()));
}

double FigureAt(const StudyRow& row, std::size_t k) {
    return k < row.figures.size() ? row.figures[k] : std::numeric_limits<double>::quiet_NaN();
}

const char* ModelName(StudyModel model) {
    return model == StudyModel::Analyse ? "analyse" : "sweep";
}

StudyRow EvaluatePoint(const StudySetup& setup, std::vector<ParameterValue> values) {
    StudyRow row;
    CalculationInput input = setup.base;
    AnalysisOptions options = setup.analysis;
    for (const ParameterValue& v : values) {
        if (std::string* text = FieldText(input.setup, v.parameter)) {
            *text = v.text;
        } else if (v.parameter == StudyParameter::RodIndex) {
            options.rodIndex = v.value;
        } else if (v.parameter == StudyParameter::RodAbsorption) {
            options.rodAbsorption = v.value;
        }
    }
    if (setup.scene) {
        RunScenePoint(*setup.scene, values, options, row);
        row.values = std::move(values);
        return row;
    }
    row.values = std::move(values);
    if (setup.model == StudyModel::Analyse) {
        RunAnalysisPoint(input.setup, options, row);
    } else {
        RunSweepPoint(input, row);
    }
    return row;
}

std::string FixedParametersText(const StudySetup& setup,
                                const std::vector<StudyParameter>& varied) {
    std::string text;
    auto add = [&](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
    if (setup.scene) {
        const Scene& scene = *setup.scene;
        add(std::string("scene: ") + WallShapeName(scene.wall.shape) + " wall, " +
            std::to_string(scene.lamps.size()) +
            (scene.lamps.size() == 1 ? " lamp, " : " lamps, ") + std::to_string(scene.rods.size()) +
            (scene.rods.size() == 1 ? " rod" : " rods"));
        const AnalysisOptions& o = setup.analysis;
        add(o.targetError ? "half-width " + ShortestText(*o.targetError)
                          : std::to_string(o.rays) + " rays");
        add("seed " + std::to_string(o.seed));
        return text;
    }
    for (const StudyParameter& p :
         {StudyParameter::A, StudyParameter::B, StudyParameter::R1, StudyParameter::R2,
          StudyParameter::Refl, StudyParameter::EndRefl, StudyParameter::H, StudyParameter::D1,
          StudyParameter::D2}) {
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
    const std::string model = std::string(ModelName(setup.model)) + ": ";
    if (setup.model == StudyModel::Sweep) {
        const CalculationInput& in = setup.base;
        add(model + (in.automatic ? "automatic" : "manual from point " + in.npnt.value_or("8")) +
            (in.lambert ? ", Lambert" : ""));
        return text;
    }
    const AnalysisOptions& o = setup.analysis;
    auto varies = [&](StudyParameter p) {
        return std::find(varied.begin(), varied.end(), p) != varied.end();
    };
    std::string rod = o.rod == RodModel::Black ? "black rod" : "dielectric rod";
    if (o.rod == RodModel::Dielectric && !varies(StudyParameter::RodIndex)) {
        rod += " n=" + ShortestText(o.rodIndex);
    }
    if (o.rod == RodModel::Dielectric && !varies(StudyParameter::RodAbsorption)) {
        rod += " alpha=" + ShortestText(o.rodAbsorption);
    }
    add(model + rod);
    add(o.emission == Emission::Lambert ? "Lambert emission" : "isotropic emission");
    add(o.targetError ? "half-width " + ShortestText(*o.targetError)
                      : std::to_string(o.rays) + " rays");
    add("seed " + std::to_string(o.seed));
    return text;
}
