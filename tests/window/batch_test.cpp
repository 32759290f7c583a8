// orvane-batch end to end: the built executable run as a separate process, its exit status,
// its text and JSON output, its usage errors and the picture it writes.
#include "batch_args.h"
#include "cavity/setup.h"
#include "form_fixture.h"
#include "numbers/text_number.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <charconv>
#include <cstdint>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

namespace {

// Only there to catch a hang; a whole automatic sweep takes well under a second.
constexpr int kTimeoutMs = 120000;

struct Run {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Run RunBatch(const QStringList& args, const QString& workingDir = QString()) {
    QProcess process;
    process.setProgram(QStringLiteral(ORVANE_BATCH_EXE));
    process.setArguments(args);
    if (!workingDir.isEmpty()) {
        process.setWorkingDirectory(workingDir);
    }
    process.start();
    Run run;
    run.finished =
        process.waitForFinished(kTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Describe(const Run& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// The label beside each shown value: the text mode prints "<its caption> <value>".
const QMap<QString, QString> kCaptionOf{
    {"Edit1", "Label1"},    {"Edit2", "Label2"},    {"Label18", "Label3"},  {"Edit4", "Label4"},
    {"Edit5", "Label5"},    {"Edit6", "Label6"},    {"Label20", "Label19"}, {"Label9", "Label8"},
    {"Label11", "Label10"}, {"Label13", "Label12"}, {"Label15", "Label14"}, {"Label17", "Label16"},
    {"Label24", "Label23"}, {"Edit10", "Label26"},  {"Edit11", "Label27"},  {"Edit12", "Label28"},
    {"Edit14", "Label29"},
};

// The options that type into the trace's fields.

QString MessageLine(const QString& caption, const QString& text) {
    return caption + (caption.endsWith(':') ? " " : ": ") + text;
}

QStringList JsonMessages(const QJsonObject& result) {
    QStringList list;
    for (const QJsonValue& v : result.value("messages").toArray()) {
        list << v.toObject().value("caption").toString() + '|' +
                    v.toObject().value("text").toString();
    }
    return list;
}

QSet<QString> Keys(const QJsonObject& object) {
    const QStringList keys = object.keys();
    return {keys.begin(), keys.end()};
}

const QString kTotal = QStringLiteral("Label9");

// The figures of `trace --json`, each beside the label that shows it.
const QStringList kFigureKeys{
    "c",         "perimeter",    "total",        "target",       "source",          "limits",
    "reflector", "target_share", "source_share", "limits_share", "reflector_share", "mean_chord"};
const QMap<QString, QString> kFigureLabel{{"c", "Label18"},         {"perimeter", "Label20"},
                                          {"total", "Label9"},      {"target", "Label11"},
                                          {"source", "Label13"},    {"limits", "Label15"},
                                          {"reflector", "Label17"}, {"mean_chord", "Label24"}};

// The number a JSON text holds under `key`, read exactly; empty when it holds none.
std::optional<double> RawNumber(const QString& json, const QString& key) {
    const QRegularExpression pattern(QStringLiteral("\"%1\":([-+0-9.eE]+)").arg(key));
    const QByteArray text = pattern.match(json).captured(1).toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (text.isEmpty() || error != std::errc() || end != text.end()) {
        return std::nullopt;
    }
    return value;
}

bool SameDouble(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

class BatchTest : public QObject {
    Q_OBJECT

  private slots:
    void trace_data();
    void trace();
    void helper_data();
    void helper();
    void usageErrors_data();
    void usageErrors();
    void help();
    void commandHelp_data();
    void commandHelp();
    void commandSpellings_data();
    void commandSpellings();
    void clampNotes_data();
    void clampNotes();
    void picture_data();
    void picture();
    void unwritablePicture_data();
    void unwritablePicture();
    void jsonKeys_data();
    void jsonKeys();
    void figures_data();
    void figures();

  private:
    void CheckRun(const QStringList& args, int exitCode, const QString& state,
                  const QStringList& messages, const Texts& shown, const QString& field);
};

// Runs `args` with --json and without, and checks both outputs against the same expectations.
// The text of trace gives the boxes on stderr, a text that is not a number with the name of its
// `field`, and the values on stdout only when the sweep ran; helper gives both on stdout.
void BatchTest::CheckRun(const QStringList& args, int exitCode, const QString& state,
                         const QStringList& messages, const Texts& shown, const QString& field) {
    const Run json = RunBatch(args + QStringList{"--json"});
    QVERIFY2(json.finished, qPrintable(Describe(json)));
    QCOMPARE(json.exitCode, exitCode);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(Describe(json)));
    const QJsonObject result = doc.object();
    if (!state.isEmpty()) {
        QCOMPARE(result.value("state").toString(), state);
    }
    QCOMPARE(JsonMessages(result), messages);
    const QJsonObject labels = result.value("labels").toObject();
    const QJsonObject fields = result.value("fields").toObject();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const QJsonValue value =
            labels.contains(it.key()) ? labels.value(it.key()) : fields.value(it.key());
        QVERIFY2(value.isString(), qPrintable(it.key()));
        QCOMPARE(value.toString(), it.value());
    }

    const Run text = RunBatch(args);
    QVERIFY2(text.finished, qPrintable(Describe(text)));
    QCOMPARE(text.exitCode, exitCode);
    const QStringList lines = text.out.split('\n');
    const bool trace = args.first() == "trace";
    QStringList expectedMessages;
    for (const QString& m : messages) {
        const qsizetype bar = m.indexOf('|');
        const QString caption = m.left(bar);
        const bool named = trace && caption == "Error" && !field.isEmpty();
        expectedMessages << MessageLine(caption,
                                        (named ? field + ": " : QString()) + m.mid(bar + 1));
    }
    if (trace) {
        QCOMPARE(text.err.split('\n', Qt::SkipEmptyParts), expectedMessages);
        if (exitCode != 0) { // no values that a script could take for results
            QCOMPARE(text.out, QString());
            return;
        }
    } else {
        QCOMPARE(lines.mid(0, expectedMessages.size()), expectedMessages);
    }
    FormFixture captions;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const QString line = captions.Text(kCaptionOf.value(it.key())) + ' ' + it.value();
        QVERIFY2(lines.contains(line), qPrintable(line + "\nnot in\n" + text.out));
    }
}

void BatchTest::trace_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Texts>("shown");
    QTest::addColumn<QString>("field"); // of a text that is not a number

    const QStringList none;
    const Texts setupDefaults{{"Label18", "5.00042588186247"},
                              {"Label20", "63.4602377302543"},
                              {"Edit1", "10.71"},
                              {"Edit2", "9.471"},
                              {"Edit4", "2"},
                              {"Edit5", "2.5"},
                              {"Edit6", "8"}};
    Texts automatic = setupDefaults;
    automatic.insert({{kTotal, "43927.999"},
                      {"Label11", "17531.319 (39%)"},
                      {"Label13", "4658.438 (10%)"},
                      {"Label15", "0 (0%)"},
                      {"Label17", "21738.242 (49%)"},
                      {"Label24", "5.40732846725402"}});
    Texts manual = setupDefaults;
    manual.insert({{kTotal, "17"},
                   {"Label11", "9.19 (54%)"},
                   {"Label13", "2.8 (16%)"},
                   {"Label15", "0 (0%)"},
                   {"Label17", "5.009 (29%)"},
                   {"Label24", "4.54169787091653"}});

    QTest::newRow("automatic sweep")
        << QStringList{"trace"} << 0 << "Raytrace" << none << automatic << "";
    QTest::newRow("manual sweep from point 8")
        << QStringList{"trace", "--manual"} << 0 << "Raytrace" << none << manual << "";
    QTest::newRow("manual sweep from point 3")
        << QStringList{"trace", "--manual", "--npnt", "3"} << 0 << "Raytrace" << none
        << Texts{{"Edit6", "3"}, {kTotal, "17"}} << "";
    QTest::newRow("r1 too large")
        << QStringList{"trace", "--r1", "5.8"} << 1 << "OK"
        << QStringList{"WARNING|r1 too large", "WARNING|correct the data and try again"}
        << Texts{{"Edit4", "5.8"}, {"Label20", "0"}, {kTotal, "0"}, {"Edit6", "8"}} << "";
    QTest::newRow("npnt is not typed when the setup refuses")
        << QStringList{"trace", "--r1", "5.8", "--npnt", "3"} << 1 << "OK"
        << QStringList{"WARNING|r1 too large", "WARNING|correct the data and try again"}
        << Texts{{"Edit6", "8"}} << "";
    QTest::newRow("r1 not a number")
        << QStringList{"trace", "--r1", "abc"} << 1 << "OK"
        << QStringList{"Error|\"abc\" is an invalid float"}
        << Texts{{"Edit4", "abc"}, {"Label18", "5.00042588186247"}, {"Label20", "0"}} << "r1";
    QTest::newRow("r2 with a decimal comma")
        << QStringList{"trace", "--r2", "2,5"} << 1 << "OK"
        << QStringList{"Error|\"2,5\" is an invalid float"}
        << Texts{{"Edit5", "2,5"}, {"Label20", "0"}, {kTotal, "0"}} << "r2";
    QTest::newRow("npnt not an integer")
        << QStringList{"trace", "--manual", "--npnt", "x"} << 1 << "Raytrace"
        << QStringList{"Error|\"x\" is an invalid integer"}
        << Texts{{"Edit6", "x"}, {"Label20", "63.4602377302543"}, {kTotal, "0"}} << "npnt";
    QTest::newRow("a value starting with -")
        << QStringList{"trace", "--a", "-10", "--manual"} << 0 << "Raytrace" << none
        << Texts{{"Edit1", "10"}, {"Label18", "3.20938607836452"}, {kTotal, "17"}} << "";
    QTest::newRow("a value given with =")
        << QStringList{"trace", "--manual", "--a=-10"} << 0 << "Raytrace" << none
        << Texts{{"Edit1", "10"}, {"Label18", "3.20938607836452"}} << "";
    QTest::newRow("a value starting with -- is typed verbatim")
        << QStringList{"trace", "--d1", "--manual"} << 1 << "OK"
        << QStringList{"Error|\"--manual\" is an invalid float"} << Texts{{"Edit6", "0"}} << "d1";
}

void BatchTest::trace() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, state);
    QFETCH(QStringList, messages);
    QFETCH(Texts, shown);
    QFETCH(QString, field);
    CheckRun(args, exitCode, state, messages, shown, field);
}

void BatchTest::helper_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Texts>("shown");

    QTest::newRow("default texts") << QStringList{"helper"} << 0 << QStringList{}
                                   << Texts{{"Edit10", "5"},
                                            {"Edit11", "10.71"},
                                            {"Edit12", "9.47122484159256"},
                                            {"Edit14", "63.4609217335508"}};
    QTest::newRow("case 5") << QStringList{"helper", "--c", "0", "--a", "5", "--b", "4"} << 0
                            << QStringList{}
                            << Texts{{"Edit10", "3"}, {"Edit14", "28.3616674051764"}};
    QTest::newRow("check fails") << QStringList{"helper", "--c", "5", "--a", "0", "--p", "8"} << 1
                                 << QStringList{"ERROR:|must be: c < p/2 "}
                                 << Texts{{"Edit10", "5"},
                                          {"Edit11", "0"},
                                          {"Edit12", "0"},
                                          {"Edit14", "8"}};
    QTest::newRow("negative value")
        << QStringList{"helper", "--c", "-3", "--a", "5"} << 1
        << QStringList{"ERROR:|To solve for b and p You must provide c>0 and a>0"}
        << Texts{{"Edit10", "-3"}, {"Edit12", "0"}};
    QTest::newRow("not a number") << QStringList{"helper", "--a", "abc"} << 1
                                  << QStringList{"Error|\"abc\" is an invalid float"}
                                  << Texts{{"Edit11", "abc"}, {"Edit12", "0"}, {"Edit14", "0"}};
    QTest::newRow("nothing to calculate")
        << QStringList{"helper", "--b", "4"} << 1 << QStringList{}
        << Texts{{"Edit10", "5"}, {"Edit11", "10.71"}, {"Edit12", "4"}, {"Edit14", "0"}};
}

void BatchTest::helper() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);
    QFETCH(Texts, shown);
    CheckRun(args, exitCode, QString(), messages, shown, QString());
}

void BatchTest::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");   // the first line, after "orvane-batch: "
    QTest::addColumn<QString>("command"); // whose usage follows; empty: every command's

    QTest::newRow("no command") << QStringList{} << "missing command"
                                << "";
    QTest::newRow("unknown command") << QStringList{"sweep"} << "unknown command 'sweep'"
                                     << "";
    QTest::newRow("a command misspelt")
        << QStringList{"anlyse", "--json"} << "unknown command 'anlyse'; did you mean 'analyse'?"
        << "";
    QTest::newRow("two letters swapped")
        << QStringList{"optimsie"} << "unknown command 'optimsie'; did you mean 'optimise'?"
        << "";
    QTest::newRow("unknown option") << QStringList{"trace", "--bogus"} << "unknown option '--bogus'"
                                    << "trace";
    QTest::newRow("an option misspelt") << QStringList{"trace", "--lamberr"}
                                        << "unknown option '--lamberr'; did you mean '--lambert'?"
                                        << "trace";
    QTest::newRow("an option misspelt, with its value")
        << QStringList{"analyse", "--rayz=5000"}
        << "unknown option '--rayz=5000'; did you mean '--rays'?"
        << "analyse";
    QTest::newRow("a letter left out")
        << QStringList{"analyse", "--lamp-pwer", "1500"}
        << "unknown option '--lamp-pwer'; did you mean '--lamp-power'?"
        << "analyse";
    QTest::newRow("two letters swapped in an option")
        << QStringList{"study", "--vary", "r2=1:2:2", "--qiuet"}
        << "unknown option '--qiuet'; did you mean '--quiet'?"
        << "study";
    QTest::newRow("the American spelling of a goal")
        << QStringList{"optimize", "--vary", "b=8:9", "--maximize", "rod"}
        << "unknown option '--maximize'; did you mean '--maximise'?"
        << "optimise";
    QTest::newRow("an option of a shared group misspelt")
        << QStringList{"study", "--vary", "h=1:2:2", "--rod-indx", "1.5"}
        << "unknown option '--rod-indx'; did you mean '--rod-index'?"
        << "study";
    QTest::newRow("nothing near") << QStringList{"thermal", "--radius", "1", "--colour", "red"}
                                  << "unknown option '--colour'"
                                  << "thermal";
    QTest::newRow("missing value")
        << QStringList{"trace", "--manual", "--a"} << "option --a needs a value"
        << "trace";
    QTest::newRow("flag given a value")
        << QStringList{"trace", "--json=yes"} << "option --json takes no value"
        << "trace";
    QTest::newRow("picture without a name")
        << QStringList{"trace", "--picture="} << "option --picture needs a file name"
        << "trace";
    QTest::newRow("helper option for trace: no near one")
        << QStringList{"trace", "--c", "3"} << "unknown option '--c'"
        << "trace";
    QTest::newRow("trace option for helper")
        << QStringList{"helper", "--r1", "3"} << "unknown option '--r1'"
        << "helper";
    QTest::newRow("picture for helper")
        << QStringList{"helper", "--picture", "out.png"} << "unknown option '--picture'"
        << "helper";
    QTest::newRow("screenshot without a file")
        << QStringList{"screenshot"} << "screenshot needs one file name"
        << "screenshot";
    QTest::newRow("bad option after a picture")
        << QStringList{"trace", "--picture", "out.png", "--bogus"} << "unknown option '--bogus'"
        << "trace";
    QTest::newRow("a thermal value missing")
        << QStringList{"thermal", "--radius", "1"} << "thermal needs --length"
        << "thermal";
}

// Three lines on stderr: the error, the command's usage in one line, where to read more; and
// nothing written.
void BatchTest::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run run = RunBatch(args, dir.path());
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "orvane-batch: " + error);
    const QString usage = command.isEmpty() ? "usage: orvane-batch trace|helper|analyse|"
                                              "study|optimise|thermal|wall|screenshot "
                                            : "usage: orvane-batch " + command + ' ';
    QVERIFY2(lines[1].startsWith(usage) && lines[1].size() <= 100, qPrintable(lines[1]));
    const QString more = command.isEmpty() ? "" : command + ' ';
    QCOMPARE(lines[2], "Run 'orvane-batch " + more + "--help' for more.");
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

// The overview names every command (the command-line fuzz run reads them from it) and where
// each is described.
void BatchTest::help() {
    const Run run = RunBatch({"--help"});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("usage: orvane-batch"), qPrintable(run.out));
    for (const char* command :
         {"trace", "helper", "analyse", "study", "optimise", "thermal", "wall", "screenshot"}) {
        QVERIFY2(run.out.contains(QStringLiteral("orvane-batch %1 ").arg(command)), command);
    }
    QVERIFY(run.out.contains("Run 'orvane-batch COMMAND --help'"));
    QCOMPARE(run.err, QString());
}

void BatchTest::commandHelp_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("classic"); // it describes the classic cavity's units
    QTest::addColumn<bool>("alpha");   // and the rod's absorption by its option
    QTest::newRow("trace") << "trace" << true << false;
    QTest::newRow("helper") << "helper" << false << false;
    QTest::newRow("analyse") << "analyse" << true << true;
    QTest::newRow("study") << "study" << true << true;
    QTest::newRow("optimise") << "optimise" << true << true;
    QTest::newRow("thermal") << "thermal" << false << false;
    QTest::newRow("wall") << "wall" << false << false;
    QTest::newRow("screenshot") << "screenshot" << false << false;
}

// A command's --help: its own usage, the units of the classic cavity where it takes one, and
// only options it knows (so that a suggestion drawn from them is one it takes).
void BatchTest::commandHelp() {
    QFETCH(QString, command);
    QFETCH(bool, classic);
    QFETCH(bool, alpha);
    const Run run = RunBatch({command, "--help"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    QVERIFY2(run.out.startsWith("usage: orvane-batch " + command + ' '), qPrintable(run.out));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out.contains("any one unit of your\nchoice, the same for all of them"), classic);
    QCOMPARE(run.out.contains("take the lengths as mm"), classic);
    QCOMPARE(run.out.contains(QRegularExpression("--rod-absorption[^.]*per\\slength\\sunit")),
             alpha);

    const QRegularExpression option("(?<![-\\w])--[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
    QSet<QString> seen;
    for (const QRegularExpressionMatch& m : option.globalMatch(run.out)) {
        const QString name = m.captured();
        if (name == "--help" || seen.contains(name)) {
            continue;
        }
        seen.insert(name);
        // its value left empty, then an option no command has: a usage error either way,
        // never the listed option's
        const Run tried = RunBatch({command, name + '=', "--no-such-option"});
        QVERIFY2(tried.finished && tried.exitCode == 2, qPrintable(name + '\n' + Describe(tried)));
        QVERIFY2(!tried.err.contains("unknown option '" + name + "'") &&
                     !tried.err.contains("unknown option '" + name + "='"),
                 qPrintable(name + '\n' + Describe(tried)));
    }
    QVERIFY2(command == "screenshot" || seen.size() >= 4, qPrintable(run.out));
}

void BatchTest::commandSpellings_data() {
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("command");
    QTest::newRow("analyze") << "analyze"
                             << "analyse";
    QTest::newRow("optimize") << "optimize"
                              << "optimise";
}

// The American spellings are the same commands.
void BatchTest::commandSpellings() {
    QFETCH(QString, spelling);
    QFETCH(QString, command);
    const Run american = RunBatch({spelling, "--help"});
    const Run british = RunBatch({command, "--help"});
    QVERIFY2(american.finished && american.exitCode == 0, qPrintable(Describe(american)));
    QCOMPARE(american.out, british.out);
}

void BatchTest::clampNotes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("notes"); // stderr's notes, after "orvane-batch: note: "
    QTest::addColumn<QStringList>("same");  // a run whose stdout must be the same; or none

    QTest::newRow("trace, refl above 1") << QStringList{"trace", "--refl", "95"}
                                         << QStringList{"refl 95 is outside 0 to 1, so 1 is used"}
                                         << QStringList{"trace", "--refl", "1"};
    QTest::newRow("trace, both, in reading order")
        << QStringList{"trace", "--end-refl", "0", "--refl", "-1", "--manual"}
        << QStringList{"refl -1 is outside 0 to 1, so 0.01 is used",
                       "end-refl 0 is not above 0, so 0.01 is used"}
        << QStringList{"trace", "--end-refl", "0.01", "--refl", "0.01", "--manual"};
    QTest::newRow("trace JSON: the same keys and figures")
        << QStringList{"trace", "--json", "--refl", "1.5"}
        << QStringList{"refl 1.5 is outside 0 to 1, so 1 is used"}
        << QStringList{"trace", "--json", "--refl", "1"};
    QTest::newRow("trace, the edges taken as they are")
        << QStringList{"trace", "--refl", "1", "--end-refl", "0.01"} << QStringList{}
        << QStringList{};
    QTest::newRow("trace, the setup stopped before refl")
        << QStringList{"trace", "--r2", "2,5", "--refl", "95"} << QStringList{}
        << QStringList{"trace", "--r2", "2,5"};
    QTest::newRow("trace, a refused cavity's clamp")
        << QStringList{"trace", "--r1", "5.8", "--end-refl", "2", "--json"}
        << QStringList{"end-refl 2 is outside 0 to 1, so 1 is used"}
        << QStringList{"trace", "--r1", "5.8", "--json"};
    QTest::newRow("study, each value clamped once")
        << QStringList{"study", "--vary", "refl=0:1.5:4", "--vary", "b=9:9.471:2"}
        << QStringList{"refl 0 is not above 0, so 0.01 is used",
                       "refl 1.5 is outside 0 to 1, so 1 is used"}
        << QStringList{};
    QTest::newRow("study, a fixed value clamped at every point")
        << QStringList{"study", "--vary", "b=9:9.471:3", "--end-refl", "7"}
        << QStringList{"end-refl 7 is outside 0 to 1, so 1 is used"} << QStringList{};
    QTest::newRow("study, many values clamped")
        << QStringList{"study", "--vary", "refl=1.1:2:10"}
        << QStringList{"refl 1.1 is outside 0 to 1, so 1 is used",
                       "refl 1.2 is outside 0 to 1, so 1 is used",
                       "refl 1.3 is outside 0 to 1, so 1 is used",
                       "refl 1.4 is outside 0 to 1, so 1 is used",
                       "refl 1.5 is outside 0 to 1, so 1 is used",
                       "5 more values were clamped (the rows' messages say which)"}
        << QStringList{};
    QTest::newRow("optimise, a fixed value")
        << QStringList{"optimise", "--vary", "b=9:10", "--evals", "4", "--refl", "3"}
        << QStringList{"refl 3 is outside 0 to 1, so 1 is used"}
        << QStringList{"optimise", "--vary", "b=9:10", "--evals", "4", "--refl", "1"};
}

// A reflectivity outside 0 to 1 is used as the window clamps it, and said on stderr: the field,
// the value typed and the value used. The results are those of the value used.
void BatchTest::clampNotes() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, same);
    const Run run = RunBatch(args);
    QVERIFY2(run.finished && run.exitCode != 2, qPrintable(Describe(run)));
    QStringList said;
    for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("orvane-batch: note: ")) {
            said << line.mid(20);
        }
    }
    QCOMPARE(said, notes);
    if (!same.isEmpty()) {
        const Run other = RunBatch(same);
        QVERIFY2(other.finished && other.exitCode == run.exitCode, qPrintable(Describe(other)));
        QCOMPARE(run.out, other.out);
    }
    if (args.first() == "study") { // each clamped row says so in its messages
        for (const QString& note : notes.mid(0, 5)) {
            QVERIFY2(run.out.contains("  " + note + '\n') || run.out.contains("; " + note),
                     qPrintable(note + '\n' + run.out));
        }
    }
}

void BatchTest::picture_data() {
    QTest::addColumn<Texts>("typed"); // field -> text, typed in the window and given as options
    QTest::addColumn<Boxes>("boxes"); // Auto, Use Lambert, Cutoff, Oval
    QTest::addColumn<int>("exitCode");

    const Boxes automatic{
        {"CheckBox1", true}, {"CheckBox2", false}, {"CheckBox3", false}, {"CheckBox4", false}};
    QTest::newRow("automatic sweep") << Texts{} << automatic << 0;
    QTest::newRow("manual Lambert sweep in the oval from point 5") << Texts{{"Edit6", "5"}}
                                                                   << Boxes{{"CheckBox1", false},
                                                                            {"CheckBox2", true},
                                                                            {"CheckBox3", false},
                                                                            {"CheckBox4", true}}
                                                                   << 0;
    QTest::newRow("automatic sweep with cutoff, shifted")
        << Texts{{"Edit3", "0.5"}, {"Edit8", "-0.5"}}
        << Boxes{{"CheckBox1", true},
                 {"CheckBox2", true},
                 {"CheckBox3", true},
                 {"CheckBox4", false}}
        << 0;
    QTest::newRow("refused setup") << Texts{{"Edit4", "5.8"}} << automatic << 1;
    QTest::newRow("setup stopped at r1") << Texts{{"Edit4", "abc"}} << automatic << 1;
}

void BatchTest::picture() {
    QFETCH(Texts, typed);
    QFETCH(Boxes, boxes);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("picture.png");
    QStringList args{"trace", "--picture", path};
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        args << kTraceOption.value(it.key()) << it.value();
    }
    args << BoxFlags(boxes);
    const Run run = RunBatch(args);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, exitCode);

    const QImage written(path);
    QVERIFY2(!written.isNull(), qPrintable(Describe(run)));
    QCOMPARE(written.size(), QSize(500, 500));
    const QImage pixels = written.convertToFormat(QImage::Format_RGB32);
    qsizetype black = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = pixels.pixel(x, y);
            QVERIFY2(
                p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255),
                qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(p, 0, 16)));
            black += p == qRgb(0, 0, 0);
        }
    }
    QVERIFY(black > 0);

    // The same run in the window.
    FormFixture f;
    f.SetupThenSweep(typed, boxes);
    QCOMPARE(pixels, f.form.ui.Image1->Picture().convertToFormat(QImage::Format_RGB32));
}

void BatchTest::unwritablePicture_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QStringList>("extraArgs");
    QTest::newRow("directory does not exist") << "missing/picture.png" << QStringList{};
    QTest::newRow("path is a directory") << "folder" << QStringList{};
    QTest::newRow("after a refused setup") << "missing/picture.png" << QStringList{"--r1", "5.8"};
}

void BatchTest::unwritablePicture() {
    QFETCH(QString, relativePath);
    QFETCH(QStringList, extraArgs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(relativePath);

    const Run run = RunBatch(QStringList{"trace", "--manual", "--picture", path} + extraArgs);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(!run.err.isEmpty(), qPrintable(Describe(run)));
    // Nothing was left behind: no file at the path, no temporary file beside it.
    QCOMPARE(QFileInfo(path).isFile(), false);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"folder"});
    QCOMPARE(QDir(dir.filePath("folder"))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{});
}

void BatchTest::jsonKeys_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("topKeys");
    QTest::addColumn<QStringList>("labelKeys");
    QTest::addColumn<QStringList>("fieldKeys");

    const QStringList traceTop{"state", "messages", "labels", "fields", "figures"};
    const QStringList traceLabels{"Label18", "Label20", "Label9",  "Label11",
                                  "Label13", "Label15", "Label17", "Label24"};
    const QStringList traceFields{"Edit1", "Edit2", "Edit4", "Edit5", "Edit6"};
    const QStringList helperTop{"messages", "fields"};
    const QStringList helperFields{"Edit10", "Edit11", "Edit12", "Edit14"};

    QTest::newRow("trace") << QStringList{"trace", "--manual"} << traceTop << traceLabels
                           << traceFields;
    QTest::newRow("trace with messages") << QStringList{"trace", "--r1", "5.8", "--r2", "0.1"}
                                         << traceTop << traceLabels << traceFields;
    QTest::newRow("helper") << QStringList{"helper"} << helperTop << QStringList{} << helperFields;
    QTest::newRow("helper with a message")
        << QStringList{"helper", "--c", "-1"} << helperTop << QStringList{} << helperFields;
}

void BatchTest::jsonKeys() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, topKeys);
    QFETCH(QStringList, labelKeys);
    QFETCH(QStringList, fieldKeys);

    const Run run = RunBatch(args + QStringList{"--json"});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(run.out));
    const QJsonObject result = doc.object();

    QCOMPARE(Keys(result), QSet<QString>(topKeys.begin(), topKeys.end()));
    if (result.contains("state")) {
        QVERIFY(result.value("state").isString());
    }
    QVERIFY(result.value("messages").isArray());
    for (const QJsonValue& m : result.value("messages").toArray()) {
        QVERIFY(m.isObject());
        QCOMPARE(Keys(m.toObject()), (QSet<QString>{"caption", "text"}));
        QVERIFY(m.toObject().value("caption").isString());
        QVERIFY(m.toObject().value("text").isString());
    }
    if (!labelKeys.isEmpty()) {
        QVERIFY(result.value("labels").isObject());
        const QJsonObject labels = result.value("labels").toObject();
        QCOMPARE(Keys(labels), QSet<QString>(labelKeys.begin(), labelKeys.end()));
        for (const QJsonValue& v : labels) {
            QVERIFY(v.isString());
        }
    }
    QVERIFY(result.value("fields").isObject());
    const QJsonObject fields = result.value("fields").toObject();
    QCOMPARE(Keys(fields), QSet<QString>(fieldKeys.begin(), fieldKeys.end()));
    for (const QJsonValue& v : fields) {
        QVERIFY(v.isString());
    }
    if (result.contains("figures")) {
        QVERIFY(result.value("figures").isObject());
        const QJsonObject figures = result.value("figures").toObject();
        QCOMPARE(Keys(figures), QSet<QString>(kFigureKeys.begin(), kFigureKeys.end()));
        for (const QJsonValue& v : figures) {
            QVERIFY(v.isDouble() || v.isNull());
        }
    }
}

void BatchTest::figures_data() {
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QStringList>("known"); // the figures that are numbers; the others are null

    const QStringList setup{"c", "perimeter"};
    const QStringList all = kFigureKeys;
    QTest::newRow("automatic sweep") << Texts{} << Boxes{} << all;
    QTest::newRow("manual Lambert sweep in the oval from point 5")
        << Texts{{"Edit6", "5"}}
        << Boxes{{"CheckBox1", false}, {"CheckBox2", true}, {"CheckBox4", true}} << all;
    QTest::newRow("nothing reaches the rod")
        << Texts{{"Edit7", "0"}, {"Edit13", "0"}, {"Edit5", "0.12"}, {"Edit8", "3"}, {"Edit6", "0"}}
        << Boxes{{"CheckBox1", false}, {"CheckBox3", true}} << all;
    QTest::newRow("refused setup: c only")
        << Texts{{"Edit4", "5.8"}} << Boxes{} << QStringList{"c"};
    QTest::newRow("setup stopped at a: nothing")
        << Texts{{"Edit1", "abc"}} << Boxes{} << QStringList{};
    QTest::newRow("c beyond a double: nothing")
        << Texts{{"Edit1", "1e200"}} << Boxes{} << QStringList{};
    QTest::newRow("npnt not an integer: the setup's")
        << Texts{{"Edit6", "x"}} << Boxes{{"CheckBox1", false}} << setup;
}

// The figures are the window's own numbers, each written exactly (the shortest text that
// reads back to the same double), each the number its label shows, and the shares the
// tallies over the total.
void BatchTest::figures() {
    QFETCH(Texts, typed);
    QFETCH(Boxes, boxes);
    QFETCH(QStringList, known);

    QStringList args{"trace", "--json"};
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        args << kTraceOption.value(it.key()) << it.value();
    }
    args << BoxFlags(boxes);
    const Run run = RunBatch(args);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonObject figures = result.value("figures").toObject();
    const QJsonObject labels = result.value("labels").toObject();
    for (const QString& key : kFigureKeys) {
        QVERIFY2(figures.value(key).isNull() != known.contains(key), qPrintable(key));
    }

    FormFixture f;
    f.SetupThenSweep(typed, boxes);
    const CavityState& s = f.form.State;
    const QMap<QString, double> window{{"c", s.FocalHalf},
                                       {"perimeter", CavityPerimeter(s.SemiMajor, s.SemiMinor)},
                                       {"total", s.TotalEmitted},
                                       {"target", s.AbsorbedByTarget},
                                       {"source", s.LostToSource},
                                       {"limits", s.LostToLimits},
                                       {"reflector", s.AbsorbedByReflector},
                                       {"mean_chord", f.form.MeanChord}};
    for (auto it = kFigureLabel.begin(); it != kFigureLabel.end(); ++it) {
        if (!known.contains(it.key())) {
            continue;
        }
        const auto number = RawNumber(run.out, it.key());
        QVERIFY2(number && SameDouble(*number, window.value(it.key())),
                 qPrintable(it.key() + " in " + run.out));
        const QString label = labels.value(it.value()).toString();
        QCOMPARE(QString::fromStdString(FloatToText(*number)), label.section(' ', 0, 0));
    }
    for (const QString& tally : QStringList{"target", "source", "limits", "reflector"}) {
        if (known.contains(tally)) {
            const auto share = RawNumber(run.out, tally + "_share");
            QVERIFY2(share && SameDouble(*share, window.value(tally) / window.value("total")),
                     qPrintable(tally));
        }
    }
}

QTEST_MAIN(BatchTest)
#include "batch_test.moc"
