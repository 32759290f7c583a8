#include "batch/study_command.h"

#include "batch/interrupt.h"

#include "batch/analyse_command.h"
#include "report/study_plot.h"
#include "study/study_run.h"
#include "study/study_table.h"

#include <QJsonDocument>

#include <atomic>
#include <cmath>
#include <ostream>

namespace {

// The rows as JSON, with the figures the table shows beyond the model's own (watts, heat,
// lens): null where a row lacks one.
QJsonArray StudyJson(StudyModel model, const std::vector<StudyRow>& rows) {
    const std::vector<std::string>& names = AllFigureNames(model);
    const std::vector<std::size_t> figures = TableFigures(model, rows);
    QJsonArray array;
    for (const StudyRow& row : rows) {
        QJsonObject json = RowJson(model, row);
        for (std::size_t k : figures) {
            if (k >= FigureNames(model).size()) {
                const double v = FigureAt(row, k);
                json.insert(QString::fromStdString(names[k]), std::isnan(v) ? QJsonValue() : v);
            }
        }
        array.append(json);
    }
    return array;
}

} // namespace

std::string StudyHelp() {
    return std::string(
               "usage: orvane-batch study --vary PARAM=FROM:TO:COUNT [--vary "
               "PARAM=FROM:TO:COUNT]\n"
               "                          [--model sweep|analyse]\n"
               "                          [the cavity, sweep or analysis options | --scene "
               "FILE.json]\n"
               "                          [--csv FILE] [--json] [--plot FILE.png|FILE.svg [--y "
               "COLUMN]...]\n"
               "                          [--threads T] [--quiet]\n"
               "The cavity calculated at every point of a grid of one or two varied parameters: "
               "COUNT points\n"
               "from FROM to TO, both included and evenly spaced (at most 10000 in all), the "
               "first parameter\n"
               "varying slowest. Out come an aligned table (--json: the rows as an array of "
               "objects), --csv\n"
               "with every digit and --plot, PNG or SVG: against one parameter the shares of the "
               "emitted\n"
               "power, each fate under its own name (the analysis's rod, lamp, wall, caps, "
               "escaped, limit,\n"
               "tubes); over two the rod's share. --y COLUMN (repeat it for several lines) plots "
               "that CSV\n"
               "column instead, as the CSV has it (--y rod_w, --y focal_radial_cm, --y cv), with "
               "its 95%\n"
               "half-widths where it has them; over two parameters one column (a column that "
               "no point\n"
               "has a value of leaves the plot unwritten). Ctrl-C stops the study: the points "
               "started\n"
               "finish, and the rows done are written (not the plot), marked as incomplete: the "
               "line\n"
               "\"incomplete: 4 of 8 points\" under the table, a last CSV row with it as its "
               "messages, and in\n"
               "JSON {\"complete\": false, \"points\": 8, "
               "\"done\": 4, \"rows\": [...]}.\n") +
           DesignOptionsHelp() + ClassicUnitsHelp() +
           "Exit status: 0 a point ran, 1 none did, 2 a usage error, 3 a file was not written "
           "(checked\n"
           "before the first point), 130 Ctrl-C stopped it.\n";
}

std::optional<StudyArgs> ParseStudyArgs(const std::vector<std::string>& args, bool& help,
                                        std::string& error) {
    StudyArgs result;
    std::vector<std::string> plotColumns;
    help = false;
    ArgCursor cursor(args);
    while (cursor.Next()) {
        const std::string& option = cursor.Option();
        if (option == "--help") {
            help = true;
            return std::nullopt;
        }
        if (option == "--vary") {
            if (const auto value = cursor.Value(error)) {
                if (const auto axis = ParseStudyAxis(*value, error)) {
                    result.grid.axes.push_back(*axis);
                }
            }
        } else if (option == "--csv" || option == "--plot") {
            if (const auto value = cursor.Value(error)) {
                if (value->empty()) {
                    error = "option " + option + " needs a file name";
                } else if (option == "--plot" && !IsPlotFileName(*value)) {
                    error = "--plot " + *value + ": the file name must end in .png or .svg";
                } else {
                    (option == "--csv" ? result.csv : result.plot) = *value;
                }
            }
        } else if (option == "--y") {
            if (const auto value = cursor.Value(error)) {
                plotColumns.push_back(*value);
            }
        } else if (!TakeDesignOption(cursor, result.design, error)) {
            error = UnknownOptionError(option, StudyHelp());
        }
        if (!error.empty()) {
            return std::nullopt;
        }
    }
    std::vector<StudyParameter*> resolved;
    for (StudyAxis& axis : result.grid.axes) {
        resolved.push_back(&axis.parameter);
    }
    if (!ResolveSceneParameters(result.design, resolved, error)) {
        return std::nullopt;
    }
    if (error = GridProblem(result.grid.axes); !error.empty()) {
        return std::nullopt;
    }
    if (!FinishDesignArgs(result.design, result.grid.Parameters(), error)) {
        return std::nullopt;
    }
    if (!plotColumns.empty() && !result.plot) {
        error = "--y chooses what the plot shows: give --plot FILE.png|FILE.svg too";
        return std::nullopt;
    }
    const auto columns = NamedColumns(result.design.setup.model, plotColumns, error);
    if (!columns) {
        error = "--y: " + error;
        return std::nullopt;
    }
    if (result.grid.axes.size() == 2 && columns->size() > 1) {
        error = "--y: the heat map over two parameters shows one column (" +
                std::to_string(columns->size()) + " given)";
        return std::nullopt;
    }
    result.plotColumns = *columns;
    return result;
}

int RunStudyCommand(const StudyArgs& args, std::ostream& out, std::ostream& err) {
    // Step: the files can be written, before any point runs
    for (const auto& path : {args.csv, args.plot}) {
        if (path && !CanWrite(*path, err)) {
            return 3;
        }
    }

    // Step: the scene, when one is varied
    StudyArgs given = args;
    if (const int refused = LoadSceneOption(given.design, args.grid.Parameters(), err)) {
        return refused;
    }

    // Step: the points, until Ctrl-C
    CatchInterrupt interrupt;
    const StudySetup& setup = given.design.setup;
    std::vector<StudyRow> rows;
    {
        ProgressLine progress("points", args.design.quiet);
        RunControl control;
        control.threads = args.design.threads;
        control.progress = [&](std::size_t done, std::size_t total) { progress.Tell(done, total); };
        control.cancel = &InterruptFlag();
        rows = RunStudy(setup, args.grid, control);
    }
    const std::size_t points = rows.size();
    std::erase_if(rows, [](const StudyRow& row) { return !RowReached(row); });
    const bool complete = rows.size() == points;
    const std::string incomplete =
        "incomplete: " + std::to_string(rows.size()) + " of " + std::to_string(points) + " points";
    PrintRowNotes(rows, err);

    // Step: the table or JSON, the CSV and the plot
    const std::vector<StudyParameter> varied = args.grid.Parameters();
    if (args.design.json) {
        const QJsonArray json = StudyJson(setup.model, rows);
        const QJsonDocument document(
            complete ? QJsonDocument(json)
                     : QJsonDocument(QJsonObject{{"complete", false},
                                                 {"points", static_cast<qint64>(points)},
                                                 {"done", static_cast<qint64>(rows.size())},
                                                 {"rows", json}}));
        out << document.toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        out << AlignedText(MakeStudyTable(setup.model, varied, rows, TableStyle::Reading))
            << (complete ? "" : incomplete + "\n");
    }
    if (args.csv) {
        StudyTable table = MakeStudyTable(setup.model, varied, rows);
        if (!complete) { // a last row of empty cells, the messages saying so
            table.rows.emplace_back(table.header.size());
            table.rows.back().back() = incomplete;
        }
        if (!WriteWhole(*args.csv, CsvText(table), err)) {
            return 3;
        }
    }
    if (args.plot && !complete) {
        err << "orvane-batch: the study was stopped: " << *args.plot << " is not written\n";
    } else if (args.plot) {
        const std::vector<PlotColumn>& columns = args.plotColumns;
        if (const auto missing = ColumnsWithoutValues(columns, rows);
            !missing.empty() && RowsRun(rows) > 0) {
            err << "orvane-batch: no point has a value of " << missing.front() << ": " << *args.plot
                << " is not written\n";
            return 3;
        }
        const StudyPlot plot =
            args.grid.axes.size() == 1
                ? StudyPlot(MakeLineChart(setup, args.grid, rows, columns))
                : StudyPlot(
                      MakeHeatMap(setup, args.grid, rows,
                                  columns.empty() ? std::nullopt : std::optional(columns.front())));
        std::string problem;
        if (!WriteStudyPlot(plot, *args.plot, problem)) {
            err << "orvane-batch: " << problem << '\n';
            return 3;
        }
    }
    if (!complete) {
        return kInterruptedStatus;
    }
    return RowsRun(rows) > 0 ? 0 : 1;
}
