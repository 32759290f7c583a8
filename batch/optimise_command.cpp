#include "batch/optimise_command.h"

#include "numbers/text_number.h"
#include "study/study_table.h"

#include <QJsonDocument>

#include <ostream>

namespace {

// The most evaluations one search may be given.
constexpr int kMostEvaluations = 100'000;

// The evaluations as a study table, with their order in a first column.
StudyTable TraceTable(const OptimiseArgs& args, const OptimiseResult& result) {
    std::vector<StudyParameter> varied;
    for (const ParameterRange& range : args.settings.box) {
        varied.push_back(range.parameter);
    }
    StudyTable table = MakeStudyTable(args.design.setup.model, varied, result.evaluations);
    table.header.insert(table.header.begin(), "evaluation");
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        table.rows[i].insert(table.rows[i].begin(), std::to_string(i + 1));
    }
    return table;
}

std::size_t Refused(const OptimiseResult& result) {
    std::size_t refused = 0;
    for (const StudyRow& row : result.evaluations) {
        refused += row.Ran() ? 0 : 1;
    }
    return refused;
}

void PrintText(std::ostream& out, const OptimiseArgs& args, const OptimiseResult& result) {
    if (result.best) {
        const StudyRow& best = result.evaluations[*result.best];
        const OptimiseGoal goal = args.settings.goal;
        out << (goal == OptimiseGoal::MinimiseCv ? "minimise " : "maximise ") << GoalName(goal)
            << ": " << ShortestText(GoalValue(goal, best))
            << (goal == OptimiseGoal::MaximiseRod ? " %" : "") << '\n';
        for (const ParameterValue& v : best.values) {
            out << ParameterName(v.parameter) << " = " << v.text << '\n';
        }
        const std::vector<std::string>& names = FigureNames(args.design.setup.model);
        for (std::size_t k = 0; k < names.size(); ++k) {
            out << names[k] << " = " << ShortestText(best.figures[k]) << '\n';
        }
    } else {
        out << "no point of the box ran\n";
    }
    out << "evaluations = " << result.evaluations.size() << " (" << Refused(result)
        << " refused)\n";
    out << "method = " << BoxMethod() << '\n';
}

QJsonObject ResultJson(const OptimiseArgs& args, const OptimiseResult& result) {
    const StudyModel model = args.design.setup.model;
    const OptimiseGoal goal = args.settings.goal;
    QJsonObject json{
        {"model", ModelName(model)},
        {"goal", GoalName(goal)},
        {"evaluations", static_cast<qint64>(result.evaluations.size())},
        {"refused", static_cast<qint64>(Refused(result))},
        {"method", BoxMethod()},
        {"best", QJsonValue()},
        {"goal_value", QJsonValue()},
    };
    if (result.best) {
        const StudyRow& best = result.evaluations[*result.best];
        json.insert("best", RowJson(model, best));
        json.insert("goal_value", GoalValue(goal, best));
    }
    return json;
}

} // namespace

std::optional<OptimiseArgs> ParseOptimiseArgs(const std::vector<std::string>& args, bool& help,
                                              std::string& error) {
    OptimiseArgs result;
    help = false;
    ArgCursor cursor(args);
    std::vector<std::string> goals;
    while (cursor.Next()) {
        const std::string& option = cursor.Option();
        if (option == "--help") {
            help = true;
            return std::nullopt;
        }
        if (option == "--vary") {
            if (const auto value = cursor.Value(error)) {
                if (const auto range = ParseParameterRange(*value, error)) {
                    result.settings.box.push_back(*range);
                }
            }
        } else if (option == "--maximise" || option == "--minimise") {
            if (const auto value = cursor.Value(error)) {
                if (option == "--maximise" && *value == "rod") {
                    result.settings.goal = OptimiseGoal::MaximiseRod;
                } else if (option == "--minimise" && *value == "cv") {
                    result.settings.goal = OptimiseGoal::MinimiseCv;
                } else {
                    error = option + " " + *value + ": use --maximise rod or --minimise cv";
                }
                goals.push_back(option);
            }
        } else if (option == "--evals") {
            if (const auto value = cursor.Value(error)) {
                const std::optional<int> n = TextToInt(*value);
                if (!n || *n < 1 || *n > kMostEvaluations) {
                    error = "--evals " + *value + ": a whole number from 1 to " +
                            std::to_string(kMostEvaluations);
                } else {
                    result.settings.evaluations = *n;
                }
            }
        } else if (option == "--trace-csv") {
            if (const auto value = cursor.Value(error)) {
                if (value->empty()) {
                    error = "option --trace-csv needs a file name";
                } else {
                    result.traceCsv = *value;
                }
            }
        } else if (!TakeDesignOption(cursor, result.design, error)) {
            error = "unknown option '" + option + "'";
        }
        if (!error.empty()) {
            return std::nullopt;
        }
    }

    // Step: the options together
    std::vector<StudyParameter*> resolved;
    for (ParameterRange& range : result.settings.box) {
        resolved.push_back(&range.parameter);
    }
    if (!ResolveSceneParameters(result.design, resolved, error)) {
        return std::nullopt;
    }
    std::vector<StudyParameter> varied;
    for (const ParameterRange& range : result.settings.box) {
        varied.push_back(range.parameter);
    }
    if (varied.empty()) {
        error = "give at least one --vary PARAM=LO:HI";
        return std::nullopt;
    }
    if (error = RepeatedParameterProblem(varied); !error.empty()) {
        return std::nullopt;
    }
    if (goals.size() > 1) {
        error = "give one goal: --maximise rod or --minimise cv";
        return std::nullopt;
    }
    if (!FinishDesignArgs(result.design, varied, error)) {
        return std::nullopt;
    }
    if (result.settings.goal == OptimiseGoal::MinimiseCv &&
        result.design.setup.model != StudyModel::Analyse) {
        error = "--minimise cv needs --model analyse";
        return std::nullopt;
    }
    // One analysis at a time, each on the threads asked for.
    result.design.setup.analysis.threads = result.design.threads;
    return result;
}

int RunOptimiseCommand(const OptimiseArgs& args, std::ostream& out, std::ostream& err) {
    if (args.traceCsv && !CanWrite(*args.traceCsv, err)) {
        return 3;
    }
    OptimiseArgs given = args;
    std::vector<StudyParameter> varied;
    for (const ParameterRange& range : args.settings.box) {
        varied.push_back(range.parameter);
    }
    if (const int refused = LoadSceneOption(given.design, varied, err)) {
        return refused;
    }
    OptimiseResult result;
    {
        ProgressLine progress("evaluations", args.design.quiet);
        OptimiseSettings settings = args.settings;
        settings.progress = [&](int done, int budget) {
            progress.Tell(static_cast<std::size_t>(done), static_cast<std::size_t>(budget));
        };
        result = OptimiseDesign(given.design.setup, settings);
    }
    if (args.design.json) {
        out << QJsonDocument(ResultJson(args, result)).toJson(QJsonDocument::Compact).toStdString()
            << '\n';
    } else {
        PrintText(out, args, result);
    }
    if (args.traceCsv && !WriteWhole(*args.traceCsv, CsvText(TraceTable(args, result)), err)) {
        return 3;
    }
    return result.best ? 0 : 1;
}
