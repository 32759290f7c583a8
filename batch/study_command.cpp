#include "batch/study_command.h"

#include "report/study_plot.h"
#include "study/study_run.h"
#include "study/study_table.h"

#include <QJsonDocument>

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

std::optional<StudyArgs> ParseStudyArgs(const std::vector<std::string>& args, bool& help,
                                        std::string& error) {
    StudyArgs result;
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
        } else if (!TakeDesignOption(cursor, result.design, error)) {
            error = "unknown option '" + option + "'";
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

    // Step: the points
    const StudySetup& setup = given.design.setup;
    std::vector<StudyRow> rows;
    {
        ProgressLine progress("points", args.design.quiet);
        RunControl control;
        control.threads = args.design.threads;
        control.progress = [&](std::size_t done, std::size_t total) { progress.Tell(done, total); };
        rows = RunStudy(setup, args.grid, control);
    }

    // Step: the table or JSON, the CSV and the plot
    const std::vector<StudyParameter> varied = args.grid.Parameters();
    if (args.design.json) {
        out << QJsonDocument(StudyJson(setup.model, rows))
                   .toJson(QJsonDocument::Compact)
                   .toStdString()
            << '\n';
    } else {
        out << AlignedText(MakeStudyTable(setup.model, varied, rows, TableStyle::Reading));
    }
    if (args.csv &&
        !WriteWhole(*args.csv, CsvText(MakeStudyTable(setup.model, varied, rows)), err)) {
        return 3;
    }
    if (args.plot) {
        const StudyPlot plot = args.grid.axes.size() == 1
                                   ? StudyPlot(MakeLineChart(setup, args.grid, rows))
                                   : StudyPlot(MakeHeatMap(setup, args.grid, rows));
        std::string problem;
        if (!WriteStudyPlot(plot, *args.plot, problem)) {
            err << "orvane-batch: " << problem << '\n';
            return 3;
        }
    }
    return RowsRun(rows) > 0 ? 0 : 1;
}
