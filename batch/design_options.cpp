#include "batch/design_options.h"

#include "batch/analyse_command.h"
#include "batch/design_file_option.h"
#include "numbers/text_number.h"
#include "scene/scene_file.h"
#include "scene/scene_paths.h"
#include "study/parameters.h"

#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace {

// The analysis's options, read by ParseAnalyseArgs.
const std::string kAnalysisOptions[] = {
    "--emission",   "--rod",           "--rod-index",    "--rod-absorption", "--lamp-power",
    "--efficiency", "--heat-fraction", "--material",     "--unit",           "--rays",
    "--error",      "--seed",          "--extremes-grid"};

// The analysis's options that describe the run, not the classic cavity.
const std::string kRunOptions[] = {"--rays", "--error", "--seed", "--extremes-grid"};

bool Contains(const std::vector<StudyParameter>& list, const StudyParameter& p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

std::string Duration(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    if (s < 60) {
        return std::to_string(s) + " s";
    }
    return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

} // namespace

const char* DesignOptionsHelp() {
    return "PARAM is a, b, r1, r2, refl, end-refl, h, d1, d2 (and rod-index, rod-absorption "
           "with\n"
           "--model analyse), or with --scene FILE.json any number of the scene by its path "
           "(wall.b,\n"
           "lamps.0.x, wall.points.3.1). The cavity is typed as trace types it (--a T --b T "
           "--r1 T --r2 T\n"
           "--refl T --end-refl T --h T --d1 T --d2 T --cutoff --oval); the sweep (--model "
           "sweep, the\n"
           "default) takes --npnt T --manual --lambert; the analysis (--model analyse) takes "
           "--emission,\n"
           "--rod, --rod-index, --rod-absorption (alpha, per length unit), --lamp-power, "
           "--efficiency,\n"
           "--heat-fraction, --material, --unit, --rays, --error, --seed and --extremes-grid as "
           "analyse\n"
           "takes them. A point the setup refuses is a row with its messages; a reflectivity "
           "outside 0\n"
           "to 1 is clamped as the window clamps it, noted in the row's messages and on stderr. "
           "The points\n"
           "run on --threads T (0, the default: one per core); a terminal shows the progress on "
           "stderr\n"
           "unless --quiet.\n";
}

void PrintRowNotes(const std::vector<StudyRow>& rows, std::ostream& err) {
    constexpr std::size_t kMostNotes = 5;
    std::vector<std::string> notes;
    for (const StudyRow& row : rows) {
        for (const std::string& note : row.notes) {
            if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
                notes.push_back(note);
            }
        }
    }
    if (notes.size() > kMostNotes) {
        const std::size_t more = notes.size() - kMostNotes;
        notes.resize(kMostNotes);
        notes.push_back(std::to_string(more) +
                        " more values were clamped (the rows' messages say which)");
    }
    PrintNotes(notes, err);
}

bool TakeDesignOption(ArgCursor& cursor, DesignArgs& args, std::string& error) {
    const std::string& option = cursor.Option();
    CalculationInput& base = args.setup.base;

    // Step: a scene, or the cavity's fields and boxes
    if (option == "--scene") {
        if (const auto value = cursor.Value(error)) {
            if (value->empty()) {
                error = "option --scene needs a file name";
            }
            args.scenePath = *value;
        }
        return true;
    }
    const auto classic = [&] {
        args.classicOption = args.classicOption.empty() ? option : args.classicOption;
    };
    // the cavity's fields, typed as `orvane-batch trace` types them
    if (const ClassicParameter* typed = TypedParameterWithOption(option)) {
        if (const auto value = cursor.Value(error)) {
            base.setup.*typed->text = *value;
        }
        classic();
        return true;
    }
    if (option == "--cutoff" || option == "--oval") {
        classic();
    }
    const std::pair<const char*, bool*> flags[] = {{"--cutoff", &base.setup.cutoff},
                                                   {"--oval", &base.setup.oval},
                                                   {"--json", &args.json},
                                                   {"--quiet", &args.quiet}};
    for (const auto& [name, target] : flags) {
        if (option == name) {
            *target = cursor.Flag(error);
            return true;
        }
    }

    // Step: the sweep's options
    if (option == "--manual" || option == "--lambert") {
        classic();
        if (cursor.Flag(error)) {
            (option == "--manual" ? base.automatic : base.lambert) = option == "--lambert";
            args.sweepOptions.push_back(option);
        }
        return true;
    }
    if (option == "--npnt") {
        classic();
        if (const auto value = cursor.Value(error)) {
            base.npnt = *value;
            args.sweepOptions.push_back(option);
        }
        return true;
    }

    // Step: the model, the threads and the analysis's options
    if (option == "--model") {
        args.modelGiven = true;
        if (const auto value = cursor.Value(error)) {
            if (*value == "sweep" || *value == "analyse") {
                args.setup.model = *value == "sweep" ? StudyModel::Sweep : StudyModel::Analyse;
            } else {
                error = "unknown model '" + *value + "' (sweep or analyse)";
            }
        }
        return true;
    }
    if (option == "--threads") {
        if (const auto value = cursor.Value(error)) {
            const std::optional<int> n = TextToInt(*value);
            if (!n || *n < 0 || *n > 4096) {
                error = "--threads " + *value + ": a whole number from 0 (one per core) to 4096";
            } else {
                args.threads = *n;
            }
        }
        return true;
    }
    if (std::find(std::begin(kAnalysisOptions), std::end(kAnalysisOptions), option) !=
        std::end(kAnalysisOptions)) {
        if (std::find(std::begin(kRunOptions), std::end(kRunOptions), option) ==
            std::end(kRunOptions)) {
            classic(); // they describe the classic cavity: its unit, lamp and rod
        }
        if (const auto value = cursor.Value(error)) {
            args.analysisArgs.push_back(option);
            args.analysisArgs.push_back(*value);
        }
        return true;
    }
    return false;
}

bool ResolveSceneParameters(const DesignArgs& args, std::vector<StudyParameter*> varied,
                            std::string& error) {
    if (!args.scenePath) {
        for (const StudyParameter* p : varied) {
            if (p->kind == ParameterKind::Scene) {
                error =
                    std::string(ParameterName(*p)) + " is a number of a scene: give --scene FILE";
                return false;
            }
        }
        return true;
    }
    if (!args.classicOption.empty()) {
        error =
            args.classicOption + " describes the classic cavity; a scene (--scene) carries its own";
        return false;
    }
    if (args.modelGiven && args.setup.model != StudyModel::Analyse) {
        error = "a scene is calculated by the physical analysis: --scene needs --model analyse";
        return false;
    }
    for (StudyParameter* p : varied) {
        *p = AsScenePath(*p);
    }
    return true;
}

int LoadSceneOption(DesignArgs& args, const std::vector<StudyParameter>& varied,
                    std::ostream& err) {
    if (!args.scenePath) {
        return 0;
    }
    const SceneReading reading = ReadSceneFile(*args.scenePath);
    if (!reading.scene) {
        for (const Problem& p : reading.problems) {
            err << "orvane-batch: " << *args.scenePath << ": " << p.message << '\n';
        }
        return ExitStatus(reading.problems);
    }
    Scene scene = *reading.scene;
    for (const StudyParameter& p : varied) {
        std::string problem;
        if (!SceneNumber(scene, ParameterName(p), problem)) {
            err << "orvane-batch: " << problem << '\n';
            return 2;
        }
    }
    args.setup.scene = std::move(scene);
    return 0;
}

bool FinishDesignArgs(DesignArgs& args, const std::vector<StudyParameter>& varied,
                      std::string& error) {
    if (args.scenePath) {
        args.setup.model = StudyModel::Analyse;
    }
    const bool analyse = args.setup.model == StudyModel::Analyse;
    if (analyse && !args.sweepOptions.empty()) {
        error = args.sweepOptions.front() + " is an option of the sweep model, not of analyse";
        return false;
    }
    if (!analyse && !args.analysisArgs.empty()) {
        error = args.analysisArgs.front() + " needs --model analyse";
        return false;
    }
    for (const StudyParameter& p : varied) {
        if (!analyse && IsAnalysisParameter(p)) {
            error = "varying " + std::string(ParameterName(p)) + " needs --model analyse";
            return false;
        }
    }
    if (!analyse) {
        return true;
    }
    // A varied rod-index or rod-absorption counts as given: it asks for a dielectric rod.
    std::vector<std::string> analysisArgs;
    const AnalysisOptions defaults;
    if (Contains(varied, StudyParameter::RodIndex)) {
        analysisArgs.insert(analysisArgs.end(), {"--rod-index", ShortestText(defaults.rodIndex)});
    }
    if (Contains(varied, StudyParameter::RodAbsorption)) {
        analysisArgs.insert(analysisArgs.end(),
                            {"--rod-absorption", ShortestText(defaults.rodAbsorption)});
    }
    analysisArgs.insert(analysisArgs.end(), args.analysisArgs.begin(), args.analysisArgs.end());
    bool help = false;
    const std::optional<AnalyseArgs> parsed = ParseAnalyseArgs(analysisArgs, help, error);
    if (!parsed) {
        return false;
    }
    args.setup.analysis = parsed->options;
    return true;
}

QJsonObject RowJson(StudyModel model, const StudyRow& row) {
    QJsonObject object;
    for (const ParameterValue& v : row.values) {
        object.insert(QString::fromUtf8(ParameterName(v.parameter)), v.value);
    }
    const std::vector<std::string>& names = FigureNames(model);
    for (std::size_t k = 0; k < names.size(); ++k) {
        object.insert(QString::fromStdString(names[k]),
                      row.Ran() ? QJsonValue(row.figures[k]) : QJsonValue());
    }
    QJsonArray messages;
    for (const std::string& m : row.messages) {
        messages.append(QString::fromStdString(m));
    }
    object.insert(QStringLiteral("messages"), messages);
    return object;
}

QJsonArray RowsJson(StudyModel model, const std::vector<StudyRow>& rows) {
    QJsonArray array;
    for (const StudyRow& row : rows) {
        array.append(RowJson(model, row));
    }
    return array;
}

ProgressLine::ProgressLine(const char* what, bool quiet)
    : what_(what), shown_(!quiet && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

ProgressLine::~ProgressLine() {
    if (shown_ && width_ > 0) {
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
        std::fflush(stderr);
    }
}

void ProgressLine::Tell(std::size_t done, std::size_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || (now - last_ < std::chrono::milliseconds(100) && done < total)) {
        return;
    }
    last_ = now;
    std::string line =
        std::string(what_) + " " + std::to_string(done) + "/" + std::to_string(total);
    if (done > 0 && done < total) {
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        line += ", " + Duration(elapsed * static_cast<double>(total - done) / done) + " left";
    }
    const std::size_t width = std::max(width_, line.size());
    std::fprintf(stderr, "\r%-*s", static_cast<int>(width), line.c_str());
    std::fflush(stderr);
    width_ = width;
}

bool CanWrite(const std::string& path, std::ostream& err) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        err << "orvane-batch: cannot write " << path << ": " << file.errorString().toStdString()
            << '\n';
        return false;
    }
    file.cancelWriting();
    return true;
}

bool WriteWhole(const std::string& path, const std::string& text, std::ostream& err) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        err << "orvane-batch: cannot write " << path << ": " << file.errorString().toStdString()
            << '\n';
        return false;
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.commit()) {
        file.cancelWriting();
        err << "orvane-batch: cannot write " << path << '\n';
        return false;
    }
    return true;
}
