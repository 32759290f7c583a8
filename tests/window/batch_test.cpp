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
                  const QStringList& messages, const Texts& shown);
};

// Runs `args` with --json and without, and checks both outputs against the same expectations.
void BatchTest::CheckRun(const QStringList& args, int exitCode, const QString& state,
                         const QStringList& messages, const Texts& shown) {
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
    QStringList expectedMessages;
    for (const QString& m : messages) {
        const qsizetype bar = m.indexOf('|');
        expectedMessages << MessageLine(m.left(bar), m.mid(bar + 1));
    }
    QCOMPARE(lines.mid(0, expectedMessages.size()), expectedMessages);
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
        << QStringList{"trace"} << 0 << "Raytrace" << none << automatic;
    QTest::newRow("manual sweep from point 8")
        << QStringList{"trace", "--manual"} << 0 << "Raytrace" << none << manual;
    QTest::newRow("manual sweep from point 3")
        << QStringList{"trace", "--manual", "--npnt", "3"} << 0 << "Raytrace" << none
        << Texts{{"Edit6", "3"}, {kTotal, "17"}};
    QTest::newRow("r1 too large")
        << QStringList{"trace", "--r1", "5.8"} << 1 << "OK"
        << QStringList{"WARNING|r1 too large", "WARNING|correct the data and try again"}
        << Texts{{"Edit4", "5.8"}, {"Label20", "0"}, {kTotal, "0"}, {"Edit6", "8"}};
    QTest::newRow("npnt is not typed when the setup refuses")
        << QStringList{"trace", "--r1", "5.8", "--npnt", "3"} << 1 << "OK"
        << QStringList{"WARNING|r1 too large", "WARNING|correct the data and try again"}
        << Texts{{"Edit6", "8"}};
    QTest::newRow("r1 not a number")
        << QStringList{"trace", "--r1", "abc"} << 1 << "OK"
        << QStringList{"Error|\"abc\" is an invalid float"}
        << Texts{{"Edit4", "abc"}, {"Label18", "5.00042588186247"}, {"Label20", "0"}};
    QTest::newRow("npnt not an integer")
        << QStringList{"trace", "--manual", "--npnt", "x"} << 1 << "Raytrace"
        << QStringList{"Error|\"x\" is an invalid integer"}
        << Texts{{"Edit6", "x"}, {"Label20", "63.4602377302543"}, {kTotal, "0"}};
    QTest::newRow("a value starting with -")
        << QStringList{"trace", "--a", "-10", "--manual"} << 0 << "Raytrace" << none
        << Texts{{"Edit1", "10"}, {"Label18", "3.20938607836452"}, {kTotal, "17"}};
    QTest::newRow("a value given with =")
        << QStringList{"trace", "--manual", "--a=-10"} << 0 << "Raytrace" << none
        << Texts{{"Edit1", "10"}, {"Label18", "3.20938607836452"}};
    QTest::newRow("a value starting with -- is typed verbatim")
        << QStringList{"trace", "--d1", "--manual"} << 1 << "OK"
        << QStringList{"Error|\"--manual\" is an invalid float"} << Texts{{"Edit6", "0"}};
}

void BatchTest::trace() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, state);
    QFETCH(QStringList, messages);
    QFETCH(Texts, shown);
    CheckRun(args, exitCode, state, messages, shown);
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
    CheckRun(args, exitCode, QString(), messages, shown);
}

void BatchTest::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"sweep"};
    QTest::newRow("unknown option") << QStringList{"trace", "--bogus"};
    QTest::newRow("missing value") << QStringList{"trace", "--manual", "--a"};
    QTest::newRow("flag given a value") << QStringList{"trace", "--json=yes"};
    QTest::newRow("picture without a name") << QStringList{"trace", "--picture="};
    QTest::newRow("helper option for trace") << QStringList{"trace", "--c", "3"};
    QTest::newRow("trace option for helper") << QStringList{"helper", "--r1", "3"};
    QTest::newRow("picture for helper") << QStringList{"helper", "--picture", "out.png"};
    QTest::newRow("screenshot without a file") << QStringList{"screenshot"};
    QTest::newRow("bad option after a picture")
        << QStringList{"trace", "--picture", "out.png", "--bogus"};
}

void BatchTest::usageErrors() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run run = RunBatch(args, dir.path());
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains("usage: orvane-batch"), qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

void BatchTest::help() {
    const Run run = RunBatch({"--help"});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("usage: orvane-batch"), qPrintable(run.out));
    QCOMPARE(run.err, QString());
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
