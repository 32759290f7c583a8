#include "batch/optimise_command.h"

#include "batch/analyse_command.h"
#include "numbers/text_number.h"
#include "study/study_table.h"

#include <QJsonDocument>

#include <cmath>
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

// The goals as the options that give them: "--maximise rod, ... or --minimise cv".
std::string GoalChoices() {
    std::string choices;
    for (std::size_t k = 0; k < Goals().size(); ++k) {
        choices += (k == 0                    ? ""
                    : k + 1 == Goals().size() ? " or "
                                              : ", ") +
                   GoalOption(Goals()[k].goal);
    }
    return choices;
}

std::size_t Refused(const OptimiseResult& result) {
    std::size_t refused = 0;
    for (const StudyRow& row : result.evaluations) {
        refused += row.Ran() ? 0 : 1;
    }
    return refused;
}

// The figures of `row` that the table of the evaluations shows beyond the model's own (watts,
// heat, lens), added to its JSON object: null where the row lacks one.
void AddTableFigures(const OptimiseArgs& args, const OptimiseResult& result, const StudyRow& row,
                     QJsonObject& json) {
    const StudyModel model = args.design.setup.model;
    const std::vector<std::string>& names = AllFigureNames(model);
    for (std::size_t k : TableFigures(model, result.evaluations)) {
        if (k >= FigureNames(model).size()) {
            const double v = FigureAt(row, k);
            json.insert(QString::fromStdString(names[k]), std::isnan(v) ? QJsonValue() : v);
        }
    }
}

void PrintText(std::ostream& out, const OptimiseArgs& args, const OptimiseResult& result) {
    if (result.best) {
        const StudyRow& best = result.evaluations[*result.best];
        out << GoalText(args.settings.goal, best) << '\n';
        for (const ParameterValue& v : best.values) {
            out << ParameterName(v.parameter) << " = " << v.text << '\n';
        }
        const StudyModel model = args.design.setup.model;
        const std::vector<std::string>& names = AllFigureNames(model);
        for (std::size_t k : TableFigures(model, result.evaluations)) {
            if (const double v = FigureAt(best, k); !std::isnan(v)) {
                out << names[k] << " = " << ShortestText(v) << '\n';
            }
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
        QJsonObject row = RowJson(model, best);
        AddTableFigures(args, result, best, row);
        json.insert("best", row);
        json.insert("goal_value", GoalValue(goal, best));
        if (goal == OptimiseGoal::MinimiseCv) {
            json.insert("cv_of", QString::fromStdString(best.cvOf));
        }
    }
    return json;
}

} // namespace

std::string OptimiseHelp() {
    return std::string(
               "usage: orvane-batch optimise --vary PARAM=LO:HI [--vary ...] [--model "
               "sweep|analyse]\n"
               "                             [--maximise rod|rod-w|focal-radial | --minimise "
               "cv] [--evals N]\n"
               "                             [--trace-csv FILE]\n"
               "                             [the cavity, sweep or analysis options | --scene "
               "FILE.json]\n"
               "                             [--threads T] [--json] [--quiet]\n"
               "The best design in the box of the ranges given, starting from the cavity given, "
               "in --evals\n"
               "evaluations (default 200):\n") +
           BoxMethod() +
           ".\n"
           "--maximise rod (the default) seeks the rod's share of the emitted power; with "
           "--model analyse,\n"
           "--minimise cv the most even absorption in the rod, and with watts --maximise rod-w "
           "the rod's\n"
           "watts and --maximise focal-radial the weakest thermal lens. A point the setup "
           "refuses is never\n"
           "the best. --trace-csv writes every evaluation.\n" +
           DesignOptionsHelp() + ClassicUnitsHelp() +
           "Exit status: 0 a best design was found, 1 the setup refused every point, 2 a usage "
           "error, 3 the\n"
           "trace was not written.\n";
}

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
                if (const auto goal = GoalNamed(*value, option == "--maximise")) {
                    result.settings.goal = *goal;
                } else {
                    error = option + " " + *value + ": use " + GoalChoices();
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
            error = UnknownOptionError(option, OptimiseHelp());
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
        error = "give one goal: " + GoalChoices();
        return std::nullopt;
    }
    if (!FinishDesignArgs(result.design, varied, error)) {
        return std::nullopt;
    }
    if (GoalOf(result.settings.goal).analysis && result.design.setup.model != StudyModel::Analyse) {
        error = GoalOption(result.settings.goal) + " needs --model analyse";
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
    if (const std::string problem = GoalProblem(given.design.setup, args.settings.goal);
        !problem.empty()) {
        err << "orvane-batch: " << GoalOption(args.settings.goal) << ": " << problem << '\n';
        return 2;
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
    PrintRowNotes(result.evaluations, err);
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
