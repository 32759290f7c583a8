#include "batch/batch_run.h"

#include "batch/arg_cursor.h"
#include "batch/design_file_option.h"
#include "cavity/setup.h"
#include "study/parameters.h"
#include "window/design_form.h"
#include "window/orvane_unit1.h"
#include "window/results_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <ostream>
#include <string_view>

namespace {

struct FieldOption {
    const char* option;
    const char* field;
};

constexpr FieldOption kHelperFields[] = {
    {"--c", "Edit10"}, {"--a", "Edit11"}, {"--b", "Edit12"}, {"--p", "Edit14"}};

// The field that `option` types, or empty: trace types the cavity's parameters and Npnt,
// helper the side panel's fields.
std::string_view FieldOfOption(bool trace, const std::string& option) {
    if (!trace) {
        for (const FieldOption& f : kHelperFields) {
            if (option == f.option) {
                return f.field;
            }
        }
        return {};
    }
    if (const ClassicParameter* typed = TypedParameterWithOption(option)) {
        return typed->field;
    }
    return option == kNpntOption ? kNpntField : std::string_view();
}

constexpr const char* kTraceLabels[] = {"Label18", "Label20", "Label9",  "Label11",
                                        "Label13", "Label15", "Label17", "Label24"};
constexpr const char* kTraceFieldsOut[] = {"Edit1", "Edit2", "Edit4", "Edit5", "Edit6"};
constexpr const char* kHelperFieldsOut[] = {"Edit10", "Edit11", "Edit12", "Edit14"};

QString TextOf(const TForm1& form, const char* name) {
    if (const auto* edit = form.findChild<QLineEdit*>(QLatin1String(name))) {
        return edit->text();
    }
    if (const auto* label = form.findChild<QLabel*>(QLatin1String(name))) {
        return label->text();
    }
    return {};
}

void Type(TForm1& form, const std::string& field, const std::string& text) {
    if (auto* edit = form.findChild<QLineEdit*>(QString::fromStdString(field))) {
        edit->setText(QString::fromStdString(text));
    }
}

QJsonArray MessagesJson(const RecordingSeam& seam) {
    QJsonArray messages;
    for (const ShownMessage& m : seam.messages) {
        messages.append(QJsonObject{{"caption", m.caption}, {"text", m.text}});
    }
    return messages;
}

template <std::size_t N> QJsonObject TextsJson(const TForm1& form, const char* const (&names)[N]) {
    QJsonObject texts;
    for (const char* name : names) {
        texts.insert(QLatin1String(name), TextOf(form, name));
    }
    return texts;
}

// A number for JSON: null when it is not finite.
QJsonValue Number(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// The numbers behind the trace's labels, from the window's state; null where the window shows
// no number of this run: c when it is not known, the perimeter when the setup refused, the
// tallies, shares and mean chord when no sweep ran. QJsonDocument writes each double in its
// shortest form that reads back to the same double.
QJsonObject FiguresJson(const TForm1& form, bool swept) {
    const CavityState& s = form.State;
    const bool cKnown = form.ui.Label18->text() != QLatin1String("unknown");
    const bool accepted = !form.InOkState();
    const auto figure = [](bool shown, double value) {
        return shown ? Number(value) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{
        {"c", figure(cKnown, s.FocalHalf)},
        {"perimeter", figure(accepted, CavityPerimeter(s.SemiMajor, s.SemiMinor))},
        {"total", figure(swept, s.TotalEmitted)},
        {"target", figure(swept, s.AbsorbedByTarget)},
        {"source", figure(swept, s.LostToSource)},
        {"limits", figure(swept, s.LostToLimits)},
        {"reflector", figure(swept, s.AbsorbedByReflector)},
        {"target_share", figure(swept, s.AbsorbedByTarget / s.TotalEmitted)},
        {"source_share", figure(swept, s.LostToSource / s.TotalEmitted)},
        {"limits_share", figure(swept, s.LostToLimits / s.TotalEmitted)},
        {"reflector_share", figure(swept, s.AbsorbedByReflector / s.TotalEmitted)},
        {"mean_chord", figure(swept, form.MeanChord)},
    };
}

// Writes a PNG whole or not at all: into a temporary file that replaces `path` on success.
bool WritePng(const QImage& image, const std::string& path, std::ostream& err) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        err << "orvane-batch: cannot write " << path << ": " << file.errorString().toStdString()
            << '\n';
        return false;
    }
    if (!image.save(&file, "PNG") || !file.commit()) {
        file.cancelWriting();
        err << "orvane-batch: cannot write " << path << '\n';
        return false;
    }
    return true;
}

int RunTrace(const BatchArgs& args, std::ostream& out, std::ostream& err) {
    TForm1 form;
    RecordingSeam seam;
    form.SetMessageSeam(&seam);
    if (args.design) {
        TypeDesign(form, *args.design); // the fields given are typed over it
    }
    for (const auto& [field, text] : args.fields) {
        if (field != "Edit6") {
            Type(form, field, text);
        }
    }
    form.ui.CheckBox1->setChecked(!args.manual);
    form.ui.CheckBox2->setChecked(args.lambert);
    form.ui.CheckBox3->setChecked(args.cutoff);
    form.ui.CheckBox4->setChecked(args.oval);
    if (args.saveDesign) {
        // the design as typed, Npnt as it is typed after the setup
        Design typed = DesignOf(form);
        if (const auto npnt = args.fields.find("Edit6"); npnt != args.fields.end()) {
            typed.npnt = QString::fromStdString(npnt->second);
        }
        if (!WriteDesignOption(typed, *args.saveDesign, err)) {
            return 3;
        }
    }

    form.ui.Button1->click(); // setup
    bool swept = false;
    if (!form.InOkState()) {
        if (const auto npnt = args.fields.find("Edit6"); npnt != args.fields.end()) {
            Type(form, "Edit6", npnt->second);
        }
        const std::size_t before = seam.messages.size();
        form.ui.Button1->click(); // sweep
        swept = seam.messages.size() == before;
    }

    if (args.json) {
        const QJsonObject result{
            {"state", form.ui.Button1->text()},        {"messages", MessagesJson(seam)},
            {"labels", TextsJson(form, kTraceLabels)}, {"fields", TextsJson(form, kTraceFieldsOut)},
            {"figures", FiguresJson(form, swept)},
        };
        out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        out << TraceText(form, seam.messages).toStdString();
    }
    if (args.picture && !WritePng(form.ui.Image1->Picture().convertToFormat(QImage::Format_Mono),
                                  *args.picture, err)) {
        return 3;
    }
    if (args.screenshot && !WritePng(form.grab().toImage(), *args.screenshot, err)) {
        return 3;
    }
    return swept ? 0 : 1;
}

int RunHelper(const BatchArgs& args, std::ostream& out, std::ostream& err) {
    TForm1 form;
    RecordingSeam seam;
    form.SetMessageSeam(&seam);
    for (const auto& [field, text] : args.fields) {
        Type(form, field, text);
    }
    QStringList before;
    for (const char* name : kHelperFieldsOut) {
        before << TextOf(form, name);
    }
    form.ui.Button3->click();
    QStringList after;
    for (const char* name : kHelperFieldsOut) {
        after << TextOf(form, name);
    }

    if (args.json) {
        const QJsonObject result{
            {"messages", MessagesJson(seam)},
            {"fields", TextsJson(form, kHelperFieldsOut)},
        };
        out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        out << HelperText(form, seam.messages).toStdString();
    }
    if (args.screenshot && !WritePng(form.grab().toImage(), *args.screenshot, err)) {
        return 3;
    }
    if (!seam.messages.empty()) {
        return 1;
    }
    if (before == after) {
        err << "orvane-batch: nothing to calculate: exactly two of c, a, b and p must be 0\n";
        return 1;
    }
    return 0;
}

// A command with a parser of its own for the arguments after its name.
template <typename Parsed>
std::optional<BatchArgs> ParseWith(std::optional<Parsed> (*parse)(const std::vector<std::string>&,
                                                                  bool&, std::string&),
                                   BatchArgs::Command command, Parsed BatchArgs::*member,
                                   const std::vector<std::string>& args, std::string& error) {
    bool help = false;
    std::optional<Parsed> parsed = parse({args.begin() + 1, args.end()}, help, error);
    if (!parsed && !help) {
        return std::nullopt;
    }
    std::optional<BatchArgs> result(std::in_place); // Command::Help for --help
    if (parsed) {
        result->command = command;
        (*result).*member = std::move(*parsed);
    }
    return result;
}

} // namespace

const char* BatchUsage() {
    return "usage: orvane-batch trace  [--a T] [--b T] [--r1 T] [--r2 T] [--refl T] "
           "[--end-refl T] [--h T]\n"
           "                           [--d1 T] [--d2 T] [--npnt T] [--manual] [--lambert] "
           "[--cutoff] [--oval]\n"
           "                           [--picture FILE.png] [--json]\n"
           "                           [--design FILE.json] [--save-design FILE.json]\n"
           "       orvane-batch helper [--c T] [--a T] [--b T] [--p T] [--json]\n"
           "       orvane-batch analyse [--a T] [--b T] [--r1 T] [--r2 T] [--refl T] "
           "[--end-refl T] [--h T]\n"
           "                            [--d1 T] [--d2 T] [--cutoff] [--oval]\n"
           "                            [--emission lambert|isotropic] [--rod black|dielectric]\n"
           "                            [--rod-index N] [--rod-absorption ALPHA]\n"
           "                            [--lamp-power W --efficiency E [--heat-fraction H]\n"
           "                             [--material nd-yag]]\n"
           "                            [--rays N | --error E] [--seed S] [--threads T]\n"
           "                            [--map FILE.png|FILE.csv] [--thermal-plot FILE.png|FILE.svg]\n"
           "                            [--json]\n"
           "                            [--design FILE.json] [--save-design FILE.json]\n"
           "                            [--screenshot FILE.png] [--save-scene FILE.json]\n"
           "       orvane-batch analyse --scene FILE.json [--rays N | --error E] [--seed S] "
           "[--threads T]\n"
           "                            [--map FILE.png|FILE.csv] [--thermal-plot FILE.png|FILE.svg]\n"
           "                            [--spectrum-plot FILE.png|FILE.svg] [--json]\n"
           "                            [--save-scene FILE.json]\n"
           "       orvane-batch study --vary PARAM=FROM:TO:COUNT [--vary PARAM=FROM:TO:COUNT]\n"
           "                          [--model sweep|analyse] [the cavity, sweep or analysis "
           "options | --scene FILE.json]\n"
           "                          [--csv FILE] [--json] [--plot FILE.png|FILE.svg] "
           "[--threads T] [--quiet]\n"
           "       orvane-batch optimise --vary PARAM=LO:HI [--vary ...] [--model "
           "sweep|analyse]\n"
           "                          [--maximise rod|rod-w|focal-radial | --minimise cv] "
           "[--evals N]\n"
           "                          [--trace-csv FILE]\n"
           "                          [the cavity, sweep or analysis options | --scene FILE.json]\n"
           "                          [--threads T] [--json] [--quiet]\n"
           "       orvane-batch thermal --radius R --length L --heat W [--unit mm|cm|m|in]\n"
           "                          [--profile uniform|parabolic [--beta B] | --profile-csv "
           "FILE.csv]\n"
           "                          [--material nd-yag] [the constants: --conductivity K ...]\n"
           "                          [--json] [--thermal-plot FILE.png|FILE.svg]\n"
           "       orvane-batch screenshot FILE.png\n"
           "       orvane-batch --help\n"
           "--screenshot FILE.png (trace, helper) writes the whole window as it stands at the "
           "end;\n"
           "(analyse) the analysis dialog with the figures. --design FILE.json types a design\n"
           "file's texts and boxes (the options after it override them); --save-design\n"
           "FILE.json writes the texts and boxes typed, before the run (3 when it cannot).\n"
           "Each T is typed verbatim into its field of the main window; fields not given keep\n"
           "their starting texts. Exit status: 0 the sweep ran / the panel wrote its fields,\n"
           "1 a message box was shown instead, 2 usage error, 3 the picture was not written.\n"
           "analyse: 0 it ran, 1 the setup refused the cavity (or a plot had nothing to show),\n"
           "2 a usage error or a bad option (nothing traced), 3 the map was not written. --lamp-power\n"
           "(W) and --efficiency give figures in watts; --heat-fraction the rod's heat, temperature\n"
           "and thermal lens (--thermal-plot). --save-scene writes the cavity traced as\n"
           "a scene file; --scene traces one (2 it is not a scene, 1 the scene cannot be).\n"
           "study, optimise: PARAM is a, b, r1, r2, refl, end-refl, h, d1, d2 (and rod-index,\n"
           "rod-absorption with --model analyse), or with --scene FILE.json any number of the\n"
           "scene by its path (wall.b, lamps.0.x, wall.points.3.1); 0 a point ran, 1 none did,\n"
           "2 a usage error, 3 a file was not written.\n"
           "thermal: a rod's temperature and thermal lens from its heat (no tracing); 0 it ran,\n"
           "2 a usage error or a bad value, 3 the plot was not written. orvane-batch thermal\n"
           "--help lists its options and their units.\n";
}

std::optional<BatchArgs> ParseBatchArgs(const std::vector<std::string>& args, std::string& error) {
    BatchArgs result;
    if (args.empty()) {
        error = "missing command";
        return std::nullopt;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        result.command = BatchArgs::Command::Help;
        return result;
    }
    if (args[0] == "screenshot") {
        if (args.size() != 2 || args[1].empty() || args[1].rfind("--", 0) == 0) {
            error = "screenshot needs one file name";
            return std::nullopt;
        }
        result.command = BatchArgs::Command::Screenshot;
        // a whole optional: assigning the bare string trips a false GCC 12 -Wmaybe-uninitialized
        result.screenshot = std::optional<std::string>(args[1]);
        return result;
    }
    if (args[0] == "analyse") {
        return ParseWith(ParseAnalyseArgs, BatchArgs::Command::Analyse, &BatchArgs::analyse, args,
                         error);
    }
    if (args[0] == "study") {
        return ParseWith(ParseStudyArgs, BatchArgs::Command::Study, &BatchArgs::study, args, error);
    }
    if (args[0] == "optimise") {
        return ParseWith(ParseOptimiseArgs, BatchArgs::Command::Optimise, &BatchArgs::optimise,
                         args, error);
    }
    if (args[0] == "thermal") {
        std::optional<BatchArgs> parsed = ParseWith(
            ParseThermalArgs, BatchArgs::Command::Thermal, &BatchArgs::thermal, args, error);
        if (parsed && parsed->command == BatchArgs::Command::Help) {
            parsed->command = BatchArgs::Command::ThermalHelp; // its own options
        }
        return parsed;
    }
    bool trace;
    if (args[0] == "trace") {
        trace = true;
        result.command = BatchArgs::Command::Trace;
    } else if (args[0] == "helper") {
        trace = false;
        result.command = BatchArgs::Command::Helper;
    } else {
        error = "unknown command '" + args[0] + "'";
        return std::nullopt;
    }

    ArgCursor cursor(args, 1);
    while (cursor.Next()) {
        if (cursor.Argument() == "--help") {
            result.command = BatchArgs::Command::Help;
            return result;
        }
        const std::string& option = cursor.Option();
        auto takeValue = [&](std::string& value) {
            const std::optional<std::string> given = cursor.Value(error);
            if (given) {
                value = *given;
            }
            return given.has_value();
        };
        auto flag = [&](bool& target) {
            if (!cursor.Flag(error)) {
                return false;
            }
            target = true;
            return true;
        };

        if (const std::string_view field = FieldOfOption(trace, option); !field.empty()) {
            std::string value;
            if (!takeValue(value)) {
                return std::nullopt;
            }
            result.fields[std::string(field)] = value;
            continue;
        }
        bool ok = true;
        if (option == "--json") {
            ok = flag(result.json);
        } else if (trace && option == "--manual") {
            ok = flag(result.manual);
        } else if (trace && option == "--lambert") {
            ok = flag(result.lambert);
        } else if (trace && option == "--cutoff") {
            ok = flag(result.cutoff);
        } else if (trace && option == "--oval") {
            ok = flag(result.oval);
        } else if (trace && option == "--design") {
            // typed as the window's Open design types it, before OK; the options after it
            // override its values (a --npnt given before it is dropped)
            std::string path;
            ok = takeValue(path) && (result.design = ReadDesignOption(path, error));
            if (ok) {
                AddDesignFields(*result.design, false, result.fields);
                result.fields.erase("Edit6");
                result.manual = !result.design->automatic;
                result.lambert = result.design->lambert;
                result.cutoff = result.design->cutoff;
                result.oval = result.design->oval;
            }
        } else if (trace && option == "--save-design") {
            std::string path;
            ok = takeValue(path);
            if (ok && path.empty()) {
                error = "option --save-design needs a file name";
                ok = false;
            }
            result.saveDesign = std::optional<std::string>(path);
        } else if (option == "--screenshot") {
            std::string path;
            ok = takeValue(path) && !path.empty();
            if (ok) {
                result.screenshot = path;
            } else if (error.empty()) {
                error = "option --screenshot needs a file name";
            }
        } else if (trace && option == "--picture") {
            std::string path;
            ok = takeValue(path);
            if (ok && path.empty()) {
                error = "option --picture needs a file name";
                ok = false;
            }
            result.picture = path;
        } else {
            error = "unknown option '" + cursor.Argument() + "'";
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return result;
}

int RunBatch(const BatchArgs& args, std::ostream& out, std::ostream& err) {
    switch (args.command) {
    case BatchArgs::Command::Help:
        out << BatchUsage();
        return 0;
    case BatchArgs::Command::Trace:
        return RunTrace(args, out, err);
    case BatchArgs::Command::Helper:
        return RunHelper(args, out, err);
    case BatchArgs::Command::Analyse:
        return RunAnalyse(args.analyse, out, err);
    case BatchArgs::Command::Study:
        return RunStudyCommand(args.study, out, err);
    case BatchArgs::Command::Optimise:
        return RunOptimiseCommand(args.optimise, out, err);
    case BatchArgs::Command::Thermal:
        return RunThermalCommand(args.thermal, out, err);
    case BatchArgs::Command::ThermalHelp:
        out << ThermalUsage();
        return 0;
    case BatchArgs::Command::Screenshot: {
        TForm1 form;
        return WritePng(form.grab().toImage(), *args.screenshot, err) ? 0 : 3;
    }
    }
    return 2;
}
