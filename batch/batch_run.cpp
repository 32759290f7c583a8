#include "batch/batch_run.h"

#include "batch/arg_cursor.h"
#include "batch/design_file_option.h"
#include "cavity/setup.h"
#include "study/parameters.h"
#include "study/study_model.h"
#include "window/design_form.h"
#include "window/orvane_unit1.h"
#include "window/results_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string_view>
#include <utility>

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

    const SetupRun setup = SetupOfForm(form); // what the window's OK reads and clamps
    PrintNotes(ClampNotes(setup), err);
    form.ui.Button1->click(); // setup
    const std::size_t setupBoxes = seam.messages.size();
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
        PrintBoxes(seam.messages, setupBoxes, setup, err);
        if (swept) {
            out << TraceText(form, {}).toStdString(); // the values, without the boxes
        }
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

// --- help ---------------------------------------------------------------------------------

std::string TraceHelp() {
    return std::string(
               "usage: orvane-batch trace [--a T] [--b T] [--r1 T] [--r2 T] [--refl T] "
               "[--end-refl T] [--h T]\n"
               "                          [--d1 T] [--d2 T] [--npnt T] [--manual] [--lambert] "
               "[--cutoff] [--oval]\n"
               "                          [--picture FILE.png] [--screenshot FILE.png] "
               "[--json]\n"
               "                          [--design FILE.json] [--save-design FILE.json]\n"
               "The window's OK, then Raytrace: each T is typed verbatim into its field of the "
               "main window\n"
               "(fields not given keep their starting texts), and the tool prints the values "
               "the window\n"
               "then shows. The message boxes it shows go to stderr, one line each, a text that "
               "is not a\n"
               "number with its field's name; a run without a sweep prints no values (--json "
               "gives every\n"
               "key, the figures null where the window shows none). A reflectivity outside 0 "
               "to 1 is\n"
               "clamped as the window clamps it, with a note on stderr. --picture writes the "
               "window's\n"
               "picture, --screenshot the whole window as it stands at the end. --design "
               "FILE.json types a\n"
               "design file's texts and boxes (the options after it override them); "
               "--save-design FILE.json\n"
               "writes the texts and boxes typed, before the run.\n") +
           ClassicUnitsHelp() +
           "Exit status: 0 the sweep ran, 1 a message box was shown instead, 2 a usage error, "
           "3 a picture\n"
           "or the design was not written.\n";
}

std::string HelperHelp() {
    return "usage: orvane-batch helper [--c T] [--a T] [--b T] [--p T] [--screenshot FILE.png] "
           "[--json]\n"
           "The side panel's Ellipse Create Helper: c (the focal half-distance), a and b (the "
           "semi-axes)\n"
           "and p (the perimeter) are typed into its fields and Calculate is pressed; exactly "
           "two must be\n"
           "0, the two it solves. It prints the panel's fields (and its message boxes) as the "
           "window\n"
           "shows them; --screenshot writes the whole window.\n"
           "Exit status: 0 the panel wrote its fields, 1 a message box was shown instead (or "
           "nothing was\n"
           "calculated), 2 a usage error, 3 the screenshot was not written.\n";
}

std::string ScreenshotHelp() {
    return "usage: orvane-batch screenshot FILE.png\n"
           "The main window as it starts, as PNG. Exit status: 0 it was written, 2 a usage "
           "error, 3 it\n"
           "was not written.\n";
}

std::string ThermalHelp() {
    return ThermalUsage();
}

std::string WallHelp() {
    return WallUsage();
}

// --- commands --------------------------------------------------------------------------------

struct CommandInfo {
    const char* name;
    BatchArgs::Command command;
    const char* line;      ///< its usage in one line, after "usage: orvane-batch "
    std::string (*help)(); ///< what its --help prints
};

const CommandInfo kCommands[] = {
    {"trace", BatchArgs::Command::Trace,
     "trace [--a T] [--b T] [--r1 T] [--r2 T] ... [--npnt T] [--json] [OPTIONS]", TraceHelp},
    {"helper", BatchArgs::Command::Helper,
     "helper [--c T] [--a T] [--b T] [--p T] [--screenshot FILE.png] [--json]", HelperHelp},
    {"analyse", BatchArgs::Command::Analyse,
     "analyse [the cavity's options | --scene FILE.json] [--rays N] [--json] [OPTIONS]",
     AnalyseHelp},
    {"study", BatchArgs::Command::Study,
     "study --vary PARAM=FROM:TO:COUNT [--vary ...] [--model sweep|analyse] [OPTIONS]", StudyHelp},
    {"optimise", BatchArgs::Command::Optimise,
     "optimise --vary PARAM=LO:HI [--vary ...] [--maximise GOAL] [--evals N] [OPTIONS]",
     OptimiseHelp},
    {"thermal", BatchArgs::Command::Thermal, "thermal --radius R --length L --heat W [OPTIONS]",
     ThermalHelp},
    {"wall", BatchArgs::Command::Wall,
     "wall [--scene FILE.json] [--out DIR] [--evals N] [--seconds S] [OPTIONS]", WallHelp},
    {"screenshot", BatchArgs::Command::Screenshot, "screenshot FILE.png", ScreenshotHelp},
};

// Other spellings of the commands' names.
constexpr std::pair<const char*, const char*> kCommandAliases[] = {{"analyze", "analyse"},
                                                                   {"optimize", "optimise"}};

// The command `name` names (a name of kCommands or an alias), or nullptr.
const CommandInfo* CommandNamed(std::string_view name) {
    for (const auto& [alias, command] : kCommandAliases) {
        if (name == alias) {
            name = command;
        }
    }
    for (const CommandInfo& c : kCommands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// The lines of a help that give the usage: from the start, each beginning "usage: " or a
// space.
std::string UsageLines(const std::string& help) {
    std::string lines;
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = std::min(help.find('\n', at), help.size());
        if (help.compare(at, 7, "usage: ") != 0 && help[at] != ' ') {
            break;
        }
        lines += help.substr(at, end + 1 - at);
        at = end + 1;
    }
    return lines;
}

// A command with a parser of its own for the arguments after its name.
template <typename Parsed>
std::optional<BatchArgs> ParseWith(std::optional<Parsed> (*parse)(const std::vector<std::string>&,
                                                                  bool&, std::string&),
                                   const CommandInfo& info, Parsed BatchArgs::*member,
                                   const std::vector<std::string>& args, std::string& error) {
    bool help = false;
    std::optional<Parsed> parsed = parse({args.begin() + 1, args.end()}, help, error);
    if (!parsed && !help) {
        return std::nullopt;
    }
    std::optional<BatchArgs> result(std::in_place); // Command::Help for --help
    if (parsed) {
        result->command = info.command;
        (*result).*member = std::move(*parsed);
    } else {
        result->help = info.help();
    }
    return result;
}

// The arguments of trace (`trace`) or helper, after the command's name.
std::optional<BatchArgs> ParseWindowArgs(const std::vector<std::string>& args,
                                         const CommandInfo& info, std::string& error) {
    const bool trace = info.command == BatchArgs::Command::Trace;
    BatchArgs result;
    result.command = info.command;
    ArgCursor cursor(args, 1);
    while (cursor.Next()) {
        if (cursor.Argument() == "--help") {
            result.command = BatchArgs::Command::Help;
            result.help = info.help();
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
            error = UnknownOptionError(cursor.Argument(), info.help());
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return result;
}

} // namespace

std::string BatchUsage() {
    std::string text;
    for (const CommandInfo& c : kCommands) {
        std::string lines = UsageLines(c.help());
        if (!text.empty()) {
            lines.replace(0, 7, 7, ' '); // "usage: " once, at the top
        }
        text += lines;
    }
    return text +
           "       orvane-batch --help\n"
           "Each T is typed verbatim into its field of the main window; fields not given keep "
           "their\n"
           "starting texts.\n" +
           ClassicUnitsHelp() +
           "Exit status: 0 it ran, 1 the window (or the calculation) refused it, 2 a usage "
           "error, 3 a file\n"
           "was not written; study and wall 130 when Ctrl-C stopped them.\n"
           "Run 'orvane-batch COMMAND --help' for a command's options, what it prints and its "
           "exit status.\n";
}

std::string UsageErrorText(const std::vector<std::string>& args, const std::string& error) {
    std::string text = "orvane-batch: " + error + "\n";
    if (const CommandInfo* c = args.empty() ? nullptr : CommandNamed(args[0])) {
        return text + "usage: orvane-batch " + c->line + "\nRun 'orvane-batch " + c->name +
               " --help' for more.\n";
    }
    std::string names;
    for (const CommandInfo& c : kCommands) {
        names += (names.empty() ? "" : "|") + std::string(c.name);
    }
    return text + "usage: orvane-batch " + names +
           " [OPTIONS]\nRun 'orvane-batch --help' for more.\n";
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
    const CommandInfo* info = CommandNamed(args[0]);
    if (!info) {
        error = "unknown command '" + args[0] + "'";
        std::vector<std::string> names;
        for (const CommandInfo& c : kCommands) {
            names.emplace_back(c.name);
        }
        if (const std::string nearest = NearestWord(args[0], names); !nearest.empty()) {
            error += "; did you mean '" + nearest + "'?";
        }
        return std::nullopt;
    }
    switch (info->command) {
    case BatchArgs::Command::Analyse:
        return ParseWith(ParseAnalyseArgs, *info, &BatchArgs::analyse, args, error);
    case BatchArgs::Command::Study:
        return ParseWith(ParseStudyArgs, *info, &BatchArgs::study, args, error);
    case BatchArgs::Command::Optimise:
        return ParseWith(ParseOptimiseArgs, *info, &BatchArgs::optimise, args, error);
    case BatchArgs::Command::Thermal:
        return ParseWith(ParseThermalArgs, *info, &BatchArgs::thermal, args, error);
    case BatchArgs::Command::Wall:
        return ParseWith(ParseWallArgs, *info, &BatchArgs::wall, args, error);
    case BatchArgs::Command::Screenshot:
        if (args.size() == 2 && args[1] == "--help") {
            result.help = info->help();
            return result;
        }
        if (args.size() != 2 || args[1].empty() || args[1].rfind("--", 0) == 0) {
            error = "screenshot needs one file name";
            return std::nullopt;
        }
        result.command = BatchArgs::Command::Screenshot;
        // a whole optional: assigning the bare string trips a false GCC 12 -Wmaybe-uninitialized
        result.screenshot = std::optional<std::string>(args[1]);
        return result;
    default:
        return ParseWindowArgs(args, *info, error);
    }
}

int RunBatch(const BatchArgs& args, std::ostream& out, std::ostream& err) {
    switch (args.command) {
    case BatchArgs::Command::Help:
        out << (args.help.empty() ? BatchUsage() : args.help);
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
    case BatchArgs::Command::Wall:
        return RunWallCommand(args.wall, out, err);
    case BatchArgs::Command::Screenshot: {
        TForm1 form;
        return WritePng(form.grab().toImage(), *args.screenshot, err) ? 0 : 3;
    }
    }
    return 2;
}
