#include "batch/optimise_command.h"

#include "batch/analyse_command.h"
#include "batch/interrupt.h"
#include "numbers/text_number.h"
#include "study/study_table.h"

#include <QJsonDocument>

#include <charconv>
#include <chrono>
#include <cmath>
#include <ostream>

namespace {

// The most evaluations one search may be given, and the most finalists.
constexpr int kMostEvaluations = 100'000;
constexpr int kMostFinalists = 100;

// What ended the search before its budget.
enum class StopCause { None, Interrupt, Seconds };

// The search's end as the output says it: "incomplete: 12 of 40 evaluations (Ctrl-C)".
std::string IncompleteText(const OptimiseArgs& args, const OptimiseResult& result,
                           StopCause cause) {
    return "incomplete: " + std::to_string(result.evaluations.size()) + " of " +
           std::to_string(args.settings.evaluations) + " evaluations (" +
           (cause == StopCause::Interrupt ? std::string("Ctrl-C")
                                          : "--seconds " + ShortestText(*args.seconds)) +
           ")";
}

// The search's analysis as a report names it: "seed 1, 50000 rays".
std::string SearchRaysText(const AnalysisOptions& o) {
    return "seed " + std::to_string(o.seed) + ", " +
           (o.targetError ? "to a half-width of " + ShortestText(*o.targetError)
                          : std::to_string(o.rays) + " rays");
}

// The design of `row` in one line: "r2 = 2.5, h = 23".
std::string DesignText(const StudyRow& row) {
    std::string text;
    for (const ParameterValue& v : row.values) {
        text +=
            (text.empty() ? "" : ", ") + std::string(ParameterName(v.parameter)) + " = " + v.text;
    }
    return text;
}

// `v` to six significant digits: "1.57246".
std::string Digits(double v) {
    char digits[32];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 6);
    return std::string(digits, written.ptr);
}

// The offsets of the sweep's probes as the report names them: "0.01%, 0.1% and 1%".
std::string OffsetsText() {
    const std::vector<double>& offsets = StepOffsets();
    std::string text;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        text += (k == 0                    ? ""
                 : k + 1 == offsets.size() ? " and "
                                           : ", ") +
                Digits(100 * offsets[k]) + "%";
    }
    return text;
}

// The goal along one parameter about the best: "48.4521 % at 10.445, refused at 10.471, ...;
// largest jump 0.57 percentage points".
std::string StepsText(OptimiseGoal goal, const ParameterSteps& steps) {
    std::string text;
    for (std::size_t i = 0; i < steps.probes.size(); ++i) {
        const StudyRow& probe = steps.probes[i];
        text += (i ? ", " : "") + (probe.Ran() ? GoalEstimateText(goal, probe) : "refused") +
                " at " + (steps.offsets[i] == 0 ? "the best" : probe.values[steps.parameter].text);
    }
    if (std::isnan(steps.largestJump)) {
        return text + "; no two neighbours ran";
    }
    const std::string unit = GoalOf(goal).unit;
    return text + "; largest jump " + Digits(steps.largestJump) +
           (unit == "%"    ? " percentage points"
            : unit.empty() ? ""
                           : " " + unit);
}

QJsonValue NumberJson(double v) {
    return std::isnan(v) ? QJsonValue() : QJsonValue(v);
}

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

void PrintText(std::ostream& out, const OptimiseArgs& args, const OptimiseResult& result,
               StopCause cause) {
    const OptimiseGoal goal = args.settings.goal;
    if (const StudyRow* best = result.Reported()) {
        out << GoalText(goal, *best) << '\n';
        for (const ParameterValue& v : best->values) {
            out << ParameterName(v.parameter) << " = " << v.text << '\n';
        }
        const StudyModel model = args.design.setup.model;
        const std::vector<std::string>& names = AllFigureNames(model);
        for (std::size_t k : TableFigures(model, result.evaluations)) {
            if (const double v = FigureAt(*best, k); !std::isnan(v)) {
                out << names[k] << " = " << ShortestText(v) << '\n';
            }
        }
        if (!result.finalists.empty()) {
            out << "fresh evaluation = " << GoalEstimateText(goal, *best) << " (seed "
                << result.freshSeed << ", " << result.finalRays
                << " rays: the figures above, the best of " << result.finalists.size()
                << (result.finalists.size() == 1 ? " finalist" : " finalists") << ")\n"
                << "search figure = " << GoalEstimateText(goal, *result.ReportedSearch()) << " ("
                << SearchRaysText(args.design.setup.analysis) << "; biased "
                << (GoalOf(goal).maximise ? "upwards" : "downwards")
                << " by the search's choice of its best)\n";
            for (std::size_t k = 0; k < result.finalists.size(); ++k) {
                const OptimiseFinalist& f = result.finalists[k];
                out << "finalist " << k + 1 << " = " << GoalEstimateText(goal, f.fresh) << " at "
                    << DesignText(f.fresh) << " (search "
                    << GoalEstimateText(goal, result.evaluations[f.evaluation]) << ")\n";
            }
        }
        if (!result.steps.empty()) {
            out << "steps = the sweep's goal is a step function of the design (a fixed fan of "
                   "rays); the goal at "
                << OffsetsText() << " of each range either side of the best:\n";
            for (const ParameterSteps& steps : result.steps) {
                out << "steps along " << ParameterName(args.settings.box[steps.parameter].parameter)
                    << " = " << StepsText(goal, steps) << '\n';
            }
        }
    } else {
        out << "no point of the box ran\n";
    }
    out << "evaluations = " << result.evaluations.size() << " (" << Refused(result)
        << " refused)\n";
    out << "method = " << BoxMethod() << '\n';
    if (result.stopped) {
        out << IncompleteText(args, result, cause) << '\n';
    }
}

// The goal's value and half-width of `row` as JSON members, the half-width null for the sweep
// (exact for its fan of rays, but a step function of the design).
void AddGoalJson(const OptimiseArgs& args, const StudyRow& row, const char* prefix,
                 QJsonObject& json) {
    const OptimiseGoal goal = args.settings.goal;
    const bool sweep = args.design.setup.model == StudyModel::Sweep;
    json.insert(QString("%1goal_value").arg(prefix), NumberJson(GoalValue(goal, row)));
    json.insert(QString("%1goal_half_width").arg(prefix),
                NumberJson(sweep ? std::nan("") : GoalHalfWidth(goal, row)));
}

// The varied values of `row` as JSON members.
void AddValuesJson(const StudyRow& row, QJsonObject& json) {
    for (const ParameterValue& v : row.values) {
        json.insert(QString::fromUtf8(ParameterName(v.parameter)), v.value);
    }
}

QJsonObject ResultJson(const OptimiseArgs& args, const OptimiseResult& result, StopCause cause) {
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
        {"goal_half_width", QJsonValue()},
        {"budget", args.settings.evaluations},
        {"complete", !result.stopped},
        {"stopped_by", cause == StopCause::Interrupt ? QJsonValue("interrupt")
                       : cause == StopCause::Seconds ? QJsonValue("seconds")
                                                     : QJsonValue()},
        {"fresh", QJsonValue()},
        {"search", QJsonValue()},
        {"finalists", QJsonArray()},
        {"steps", QJsonValue()},
    };
    const StudyRow* best = result.Reported();
    if (!best) {
        return json;
    }
    QJsonObject row = RowJson(model, *best);
    AddTableFigures(args, result, *best, row);
    json.insert("best", row);
    AddGoalJson(args, *best, "", json);
    if (goal == OptimiseGoal::MinimiseCv) {
        json.insert("cv_of", QString::fromStdString(best->cvOf));
    }
    if (!result.finalists.empty()) {
        const AnalysisOptions& o = args.design.setup.analysis;
        json.insert("fresh", QJsonObject{{"seed", static_cast<double>(result.freshSeed)},
                                         {"rays", static_cast<qint64>(result.finalRays)}});
        QJsonObject search{
            {"seed", static_cast<double>(o.seed)},
            {"rays", o.targetError ? QJsonValue() : QJsonValue(static_cast<qint64>(o.rays))},
            {"error", o.targetError ? QJsonValue(*o.targetError) : QJsonValue()},
            {"evaluation", static_cast<qint64>(result.finalists.front().evaluation + 1)},
            {"best_evaluation", static_cast<qint64>(*result.best + 1)},
            {"best_goal_value", NumberJson(GoalValue(goal, result.evaluations[*result.best]))}};
        AddGoalJson(args, *result.ReportedSearch(), "", search);
        json.insert("search", search);
        QJsonArray finalists;
        for (const OptimiseFinalist& f : result.finalists) {
            QJsonObject finalist{{"evaluation", static_cast<qint64>(f.evaluation + 1)}};
            AddValuesJson(f.fresh, finalist);
            AddGoalJson(args, f.fresh, "", finalist);
            AddGoalJson(args, result.evaluations[f.evaluation], "search_", finalist);
            finalists.append(finalist);
        }
        json.insert("finalists", finalists);
    }
    if (!result.steps.empty()) {
        QJsonArray steps;
        for (const ParameterSteps& s : result.steps) {
            QJsonArray probes;
            for (std::size_t i = 0; i < s.probes.size(); ++i) {
                QJsonObject probe{{"offset", s.offsets[i]}};
                AddValuesJson(s.probes[i], probe);
                probe.insert("goal_value", NumberJson(GoalValue(goal, s.probes[i])));
                probes.append(probe);
            }
            QJsonObject along{{"parameter", QString::fromUtf8(ParameterName(
                                                args.settings.box[s.parameter].parameter))},
                              {"probes", probes},
                              {"largest_jump", NumberJson(s.largestJump)},
                              {"jump_from", QJsonValue()},
                              {"jump_to", QJsonValue()}};
            if (!std::isnan(s.largestJump)) {
                along.insert("jump_from", s.probes[s.jumpAt].values[s.parameter].value);
                along.insert("jump_to", s.probes[s.jumpAt + 1].values[s.parameter].value);
            }
            steps.append(along);
        }
        json.insert("steps", steps);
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
               "                             [--finalists N] [--final-rays N] [--seconds S] "
               "[--trace-csv FILE]\n"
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
           "the best. --trace-csv writes every evaluation of the search.\n"
           "The analysis runs every point of the search with one seed, so the best of all its "
           "evaluations\n"
           "is the luckiest as well as the best. Its best --finalists N distinct designs "
           "(default 3) are\n"
           "therefore evaluated again with a fresh seed made from --seed and --final-rays N "
           "rays (default\n"
           "20 times --rays, at least 1000000); the best of them on those fresh figures is the "
           "result, and\n"
           "the figures reported (goal_value, goal_half_width and best in JSON) are its fresh "
           "ones. The\n"
           "search's own figure of that design is given apart (\"search figure\", JSON "
           "search), biased in\n"
           "the goal's favour by the choice. The sweep has no seed: its goal is a step "
           "function of the\n"
           "design (a fixed fan of rays), so the best is probed at 0.01%, 0.1% and 1% of each "
           "range either\n"
           "side (inside the box), and the goal there and its largest jump between neighbours "
           "are given\n"
           "(\"steps along\", JSON steps). --seconds S ends the search after S seconds (then the "
           "result\n"
           "depends on the machine's speed and need not repeat), and Ctrl-C ends it after the "
           "evaluation\n"
           "under way. Either way the finalists (or the probes) are still evaluated, and all is "
           "reported and\n"
           "written, marked \"incomplete: 12 of 200 evaluations (Ctrl-C)\" (JSON complete, "
           "stopped_by); a\n"
           "second Ctrl-C ends the tool at once. The same options and seed give the same "
           "result.\n" +
           DesignOptionsHelp() + ClassicUnitsHelp() +
           "Exit status: 0 a best design was found, 1 the setup refused every point, 2 a usage "
           "error, 3 the\n"
           "trace was not written, 130 Ctrl-C stopped the search.\n";
}

std::optional<OptimiseArgs> ParseOptimiseArgs(const std::vector<std::string>& args, bool& help,
                                              std::string& error) {
    OptimiseArgs result;
    help = false;
    ArgCursor cursor(args);
    std::vector<std::string> goals;
    std::vector<std::string> analysisOnly; // options of the fresh evaluations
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
        } else if (option == "--finalists" || option == "--final-rays") {
            if (const auto value = cursor.Value(error)) {
                const long long most = option == "--finalists" ? kMostFinalists : kMostRays;
                const std::optional<long long> n = Count(*value, most);
                if (!n || *n < 1) {
                    error = option + " " + *value + ": a whole number from 1 to " +
                            std::to_string(most);
                } else if (option == "--finalists") {
                    result.settings.finalists = static_cast<int>(*n);
                } else {
                    result.settings.finalRays = *n;
                }
                analysisOnly.push_back(option);
            }
        } else if (option == "--seconds") {
            if (const auto value = cursor.Value(error)) {
                const std::optional<double> seconds = TextToFloat(*value);
                if (!seconds || !(*seconds > 0) || !std::isfinite(*seconds)) {
                    error = "--seconds " + *value + ": a number of seconds above 0";
                } else {
                    result.seconds = *seconds;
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
    if (!analysisOnly.empty() && result.design.setup.model != StudyModel::Analyse) {
        error = analysisOnly.front() + " needs --model analyse (the sweep has no seed)";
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
    // Step: the search, until its budget, its time bound or Ctrl-C, then the finalists
    CatchInterrupt interrupt;
    const auto began = std::chrono::steady_clock::now();
    StopCause cause = StopCause::None;
    OptimiseResult result;
    {
        std::optional<ProgressLine> progress;
        progress.emplace("evaluations", args.design.quiet);
        OptimiseSettings settings = args.settings;
        settings.progress = [&](int done, int budget) {
            progress->Tell(static_cast<std::size_t>(done), static_cast<std::size_t>(budget));
        };
        settings.finalistProgress = [&](int done, int total) {
            if (done == 0) {
                progress.emplace("finalists", args.design.quiet);
            }
            progress->Tell(static_cast<std::size_t>(done), static_cast<std::size_t>(total));
        };
        settings.stop = [&] {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
            cause = Interrupted()                                      ? StopCause::Interrupt
                    : args.seconds && elapsed.count() >= *args.seconds ? StopCause::Seconds
                                                                       : StopCause::None;
            return cause != StopCause::None;
        };
        result = OptimiseDesign(given.design.setup, settings);
    }
    if (!result.stopped) {
        cause = StopCause::None;
    }

    // Step: the report and the trace of what was done
    PrintRowNotes(result.evaluations, err);
    if (args.design.json) {
        out << QJsonDocument(ResultJson(args, result, cause))
                   .toJson(QJsonDocument::Compact)
                   .toStdString()
            << '\n';
    } else {
        PrintText(out, args, result, cause);
    }
    if (args.traceCsv) {
        StudyTable table = TraceTable(args, result);
        if (result.stopped) { // a last row of empty cells, the messages saying so
            table.rows.emplace_back(table.header.size());
            table.rows.back().back() = IncompleteText(args, result, cause);
        }
        if (!WriteWhole(*args.traceCsv, CsvText(table), err)) {
            return 3;
        }
    }
    if (cause == StopCause::Interrupt) {
        return kInterruptedStatus;
    }
    return result.Reported() ? 0 : 1;
}
