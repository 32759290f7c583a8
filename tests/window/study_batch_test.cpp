// orvane-batch study end to end: its rows equal single trace runs of the same cavities, a
// grid's rows come in the grid's order on any number of threads, refused points are rows,
// the CSV reads back through a standard reader, a scene with watts adds its rod's watts, heat
// and lens as columns (and only then), the plots are valid pictures, and bad input changes
// nothing.
#include "batch_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <tuple>

namespace {

// Gathers a run's exit code and both output streams into one text for QVERIFY2's failure messages.
// The two-argument arg fills %2 and %3 in a single pass.
QString Describe(const BatchRun& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// The figures that orvane-batch trace --json writes too, under the same names.
const QStringList kTraceFigures{"c",      "perimeter", "total",     "target",
                                "source", "limits",    "reflector", "mean_chord"};

// Output that does not parse as a JSON array gives an empty array, which the row-count checks then
// catch.
QJsonArray JsonRows(const BatchRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

// A message may be an object with a "text" field or a plain string. Both become their text, so
// study rows and trace output compare equal whichever form each uses.
QStringList MessageTexts(const QJsonArray& messages) {
    QStringList texts;
    for (const QJsonValue& m : messages) {
        texts << (m.isObject() ? m.toObject().value("text").toString() : m.toString());
    }
    return texts;
}

// The shortest text of a JSON number: what the study typed for its varied value.
QString Shortest(double v) {
    // FloatingPointShortest gives the shortest text that reads back to the same double, e.g.
    // "2.5". That text is handed to trace, so trace sees exactly the value the study ran.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The CSV read by Python's csv module: one object per row, numbers as numbers, empty cells
// as null; the header as a list. Empty when there is no Python.
QJsonObject ReadCsvWithPython(const QString& path) {
    // A missing python3 returns an empty object, which callers turn into a skip. Every other
    // failure returns an object holding "error".
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        return {};
    }
    // The script fails, and so yields "error", when a row's cell count differs from the header's,
    // or when a cell other than messages is neither empty nor a float.
    const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    table = list(csv.reader(f))
header, body = table[0], table[1:]
def cell(name, text):
    return text if name == 'messages' else (None if text == '' else float(text))
assert all(len(row) == len(header) for row in body)
print(json.dumps({'header': header,
                  'rows': [{h: cell(h, t) for h, t in zip(header, row)} for row in body]}))
)";
    QProcess process;
    process.start(python, {"-c", script, path});
    // A run longer than 60 s or a non-zero exit, such as a failed assert or a float conversion
    // error, is reported with Python's stderr.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {{"error", QString::fromUtf8(process.readAllStandardError())}};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The scene files of the tests: a lamp with (`watts`) or without electrical power, and a
// dielectric rod with (`heat`) or without its Nd:YAG heat and lens.
QString SceneText(bool watts, bool heat) {
    // Each extra is a leading-comma JSON fragment spliced into the scene, or empty so the object
    // stays valid without it. heat.json gets both.
    const QString lamp = watts ? R"(, "electrical_power": 2000, "radiative_efficiency": 0.5)" : "";
    const QString rod = heat ? R"(, "thermal": {"material": "nd-yag", "heat_fraction": 0.35})" : "";
    // %1 lands inside the lamp object and %2 inside the rod object. The multi-argument arg fills
    // both at once, so neither fragment is scanned again for placeholders.
    return QStringLiteral(
               R"({"version": 1, "unit": "mm", "height": 75, "caps": {"reflectance": 0.9},
 "wall": {"shape": "ellipse", "a": 15, "b": 13.5, "reflectance": 0.95},
 "lamps": [{"x": 6.538, "y": 0, "radius": 2.5%1}],
 "rods": [{"x": -6.538, "y": 0, "radius": 3.175, "model": "dielectric", "index": 1.82,
 "absorption": 0.3%2}]})")
        .arg(lamp, rod);
}

} // namespace

class StudyBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void rowsEqualTraceRuns_data();
    void rowsEqualTraceRuns();
    void gridInGridOrderOnAnyThreads();
    void noPointRan();
    void csvReadsBack_data();
    void csvReadsBack();
    void wattsColumns_data();
    void wattsColumns();
    void plotFiles_data();
    void plotFiles();
    void badInput_data();
    void badInput();
    void unwritableFile_data();
    void unwritableFile();
    void textTable();
    void interrupted_data();
    void interrupted();

  private:
    // Created once in initTestCase and kept for the whole run, so the data functions can pass its
    // file paths as arguments.
    QTemporaryDir scenes_; // watts.json, heat.json (watts and heat), none.json
};

void StudyBatchTest::initTestCase() {
    QVERIFY(scenes_.isValid());
    // The structured binding takes name, watts and heat from each tuple. A failed open or an empty
    // write stops the suite before any slot uses the files.
    for (const auto& [name, watts, heat] :
         {std::tuple{"watts.json", true, false}, std::tuple{"heat.json", true, true},
          std::tuple{"none.json", false, false}}) {
        QFile file(scenes_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(SceneText(watts, heat).toUtf8()) > 0);
    }
}

void StudyBatchTest::rowsEqualTraceRuns_data() {
    // vary has the form NAME=FROM:TO:COUNT, the study's own syntax in every row below.
    QTest::addColumn<QString>("vary");
    QTest::addColumn<QStringList>("options"); // given to the study and to each trace alike
    QTest::newRow("rod radius") << "r2=1.5:3.5:5" << QStringList{};
    QTest::newRow("oval, Lambert, cutoff")
        << "b=8:10:3" << QStringList{"--oval", "--lambert", "--cutoff"};
    QTest::newRow("manual from point 3") << "d1=-1:1:3" << QStringList{"--manual", "--npnt", "3"};
    QTest::newRow("typed texts") << "refl=0.5:1:3" << QStringList{"--a", "12", "--h", "3e1"};
    // r1 up to 6 includes points that trace refuses, which drives the null-figure branch in
    // rowsEqualTraceRuns.
    QTest::newRow("refused point") << "r1=2:6:3" << QStringList{};
    // "x" is not a number for --npnt. Whatever trace makes of it, the study's rows must carry the
    // same messages.
    QTest::newRow("manual, Npnt not a number")
        << "r2=2:3:2" << QStringList{"--manual", "--npnt", "x"};
}

void StudyBatchTest::rowsEqualTraceRuns() {
    QFETCH(QString, vary);
    QFETCH(QStringList, options);
    const BatchRun study =
        RunBatchProcess(QStringList{"study", "--vary", vary, "--json"} + options);
    QVERIFY2(study.finished, qPrintable(Describe(study)));
    const QJsonArray rows = JsonRows(study);
    // The row count must be COUNT, the third field: "d1=-1:1:3" yields 3. The minus sign is
    // harmless because the sections split on ':' only.
    QCOMPARE(rows.size(), vary.section(':', 2).toInt());
    // The parameter is everything before '=', e.g. "r2" from "r2=1.5:3.5:5". It serves both as the
    // row's key and as the trace option.
    const QString parameter = vary.section('=', 0, 0);

    bool anyRan = false;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString text = Shortest(row.value(parameter).toDouble());
        // Each row is retraced alone with the same options plus --NAME and the shortest text of
        // its value. So a study row must give exactly what a single trace run gives.
        const BatchRun trace = RunBatchProcess(QStringList{"trace", "--json"} + options +
                                               QStringList{"--" + parameter, text});
        QVERIFY2(trace.finished, qPrintable(Describe(trace)));
        const QJsonObject traced = QJsonDocument::fromJson(trace.out.toUtf8()).object();
        const QString where = parameter + "=" + text;
        QCOMPARE(MessageTexts(row.value("messages").toArray()),
                 MessageTexts(traced.value("messages").toArray()));
        // When trace refuses the point it exits non-zero. The study keeps the point as a row with
        // null figures rather than dropping it.
        if (trace.exitCode != 0) {
            QVERIFY2(row.value("target").isNull(), qPrintable(where));
            QVERIFY2(row.value("c").isNull(), qPrintable(where));
            continue;
        }
        anyRan = true;
        const QJsonObject figures = traced.value("figures").toObject();
        for (const QString& name : kTraceFigures) {
            QVERIFY2(row.value(name).isDouble(), qPrintable(where + " " + name));
            // QCOMPARE on doubles uses qFuzzyCompare, so the figures must agree in relative terms,
            // not bit for bit.
            QCOMPARE(row.value(name).toDouble(), figures.value(name).toDouble());
        }
        const double total = figures.value("total").toDouble();
        for (const char* share : {"target", "source", "limits", "reflector"}) {
            // Each percentage is its share of the total: a target of 30 out of a total of 120 must
            // show as 25.
            QCOMPARE(row.value(QString(share) + "_percent").toDouble(),
                     100 * figures.value(share).toDouble() / total);
        }
    }
    // The study exits 0 when at least one point ran, and 1 when every point was refused.
    QCOMPARE(study.exitCode, anyRan ? 0 : 1);
}

void StudyBatchTest::gridInGridOrderOnAnyThreads() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two --vary options make a 3 by 4 grid of 12 points. The grid is run once on one thread and
    // once on two.
    const QStringList grid{"study", "--vary", "a=10.5:11.5:3", "--vary", "r2=2:3:4", "--json"};
    QString outputs[2];
    QByteArray csvs[2];
    for (int threads : {1, 2}) {
        const QString csv = dir.filePath(QStringLiteral("grid%1.csv").arg(threads));
        const BatchRun run = RunBatchProcess(
            grid + QStringList{"--threads", QString::number(threads), "--csv", csv});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
        outputs[threads - 1] = run.out;
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        csvs[threads - 1] = file.readAll();
    }
    // Standard output and the CSV must be byte-identical across thread counts. That holds only if
    // rows follow grid order, not the order in which points finish.
    QCOMPARE(outputs[1], outputs[0]);
    QCOMPARE(csvs[1], csvs[0]);

    // 3 x 4 rows, the first parameter varying slowest
    const QJsonArray rows = QJsonDocument::fromJson(outputs[0].toUtf8()).array();
    QCOMPARE(rows.size(), 12);
    const double a[] = {10.5, 11, 11.5};
    // The CSV writes r2 with 15 significant digits: 2 + 1/3 becomes 2.33333333333333 and 2 + 2/3
    // becomes 2.66666666666667, while whole values stay short.
    const char* r2[] = {"2", "2.33333333333333", "2.66666666666667", "3"};
    const QList<QByteArray> lines = csvs[0].split('\n');
    // Row i takes a from i / 4 and r2 from i % 4, so i = 5 is a = 11 with r2 = 2.333…. lines[i +
    // 1] skips the CSV header.
    for (int i = 0; i < 12; ++i) {
        const QJsonObject row = rows[i].toObject();
        QCOMPARE(row.value("a").toDouble(), a[i / 4]);
        // The fuzzy double compare lets the JSON's full-precision r2 match the 15-digit text.
        QCOMPARE(row.value("r2").toDouble(), QByteArray(r2[i % 4]).toDouble());
        QVERIFY2(lines[i + 1].startsWith(Shortest(a[i / 4]).toUtf8() + "," + r2[i % 4] + ","),
                 lines[i + 1].constData());
    }
}

void StudyBatchTest::noPointRan() {
    // Both radii, 5.8 and 6, are refused, so no point runs and the exit status is 1. The text
    // table still prints a line for each point.
    const BatchRun run = RunBatchProcess({"study", "--vary", "r1=5.8:6:2"});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3); // the header and both points
    // A refused row keeps its varied value at the start and the refusal message at the end.
    QVERIFY2(lines[1].startsWith("5.8 ") && lines[1].endsWith("r1 too large; correct the data "
                                                              "and try again"),
             qPrintable(run.out));
}

void StudyBatchTest::csvReadsBack_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("sweep, a refused point")
        << QStringList{"--vary", "r1=2:6:3", "--vary", "h=20:30:2"} << 0;
    QTest::newRow("analyse") << QStringList{"--model", "analyse",  "--rays", "5000",
                                            "--vary",  "r2=2:3:2", "--rod",  "dielectric"}
                             << 0;
    QTest::newRow("scene with watts, heat and lens")
        << QStringList{"--scene", scenes_.filePath("heat.json"),
                       "--vary",  "rods.0.radius=2:3:2",
                       "--rays",  "3000"}
        << 0;
    // messages with quotes and a comma: "\"1,5\" is an invalid float"
    QTest::newRow("quoted messages") << QStringList{"--vary", "r2=2:3:2", "--h", "1,5"} << 1;
}

void StudyBatchTest::csvReadsBack() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("study.csv");
    const BatchRun run = RunBatchProcess(QStringList{"study", "--json", "--csv", csv} + args);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, exitCode);
    // The result is empty only when python3 is absent. Read errors come back as "error" and fail
    // below.
    const QJsonObject read = ReadCsvWithPython(csv);
    if (read.isEmpty()) {
        QSKIP("python3 is not installed");
    }
    QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));

    // the header: the varied parameters, the figures in order, the messages
    const QJsonArray rows = JsonRows(run);
    QVERIFY(!rows.isEmpty());
    const QJsonArray header = read.value("header").toArray();
    QCOMPARE(header.last().toString(), QStringLiteral("messages"));
    QSet<QString> columns;
    for (const QJsonValue& name : header) {
        columns.insert(name.toString());
    }
    const QStringList keys = rows[0].toObject().keys();
    // The header set must equal the JSON row's key set, and the equal sizes rule out any header
    // name appearing twice.
    QCOMPARE(columns, QSet<QString>(keys.begin(), keys.end()));
    QCOMPARE(columns.size(), header.size());

    // every number exactly as the JSON has it; the messages joined
    const QJsonArray csvRows = read.value("rows").toArray();
    QCOMPARE(csvRows.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject json = rows[i].toObject();
        const QJsonObject fromCsv = csvRows[i].toObject();
        for (const QString& key : keys) {
            if (key == "messages") {
                // The CSV holds a row's messages as one cell joined by "; ": two messages a and b
                // become "a; b".
                QCOMPARE(fromCsv.value(key).toString(),
                         MessageTexts(json.value(key).toArray()).join("; "));
            } else {
                QCOMPARE(fromCsv.value(key).isNull(), json.value(key).isNull());
                QCOMPARE(fromCsv.value(key).toDouble(), json.value(key).toDouble());
            }
        }
    }
}

void StudyBatchTest::wattsColumns_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("tail"); // the CSV header's end
    // Every header ends with these three columns, followed by the tail that depends on the scene.
    const QString base = "max_over_mean,min_over_mean,cv";
    QTest::newRow("the classic analysis")
        << QStringList{"--model", "analyse", "--rod", "dielectric", "--vary", "r2=2:3:2"}
        << base + ",messages";
    QTest::newRow("a scene without watts")
        << QStringList{"--scene", scenes_.filePath("none.json"), "--vary", "rods.0.radius=2:3:2"}
        << base + ",messages";
    // rod_w and rod_w_half_width come only with a lamp that has electrical power. heat.json adds
    // heat_w, delta_t_k and the two focal columns.
    QTest::newRow("a scene with watts")
        << QStringList{"--scene", scenes_.filePath("watts.json"), "--vary", "rods.0.radius=2:3:2"}
        << base + ",rod_w,rod_w_half_width,messages";
    QTest::newRow("a scene with watts and heat")
        << QStringList{"--scene", scenes_.filePath("heat.json"), "--vary", "rods.0.radius=2:3:2"}
        << base + ",rod_w,rod_w_half_width,heat_w,delta_t_k,focal_radial_cm,focal_tangential_cm,"
                  "messages";
}

// The columns in watts follow the model's own when the points have them; the others keep their
// columns as they were. The text table shows the same, each half-width joined to its value.
void StudyBatchTest::wattsColumns() {
    QFETCH(QStringList, args);
    QFETCH(QString, tail);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("study.csv");
    const BatchRun run =
        RunBatchProcess(QStringList{"study", "--rays", "3000", "--csv", csv, "--quiet"} + args);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(file.readLine().trimmed());
    QVERIFY2(header.endsWith("," + tail), qPrintable(header));
    // The header starts with the varied parameter (the last argument's part before '='), then the
    // rod and lamp columns, each followed by its half-width.
    QVERIFY(header.startsWith(args.last().section('=', 0, 0) +
                              ",rod,rod_half_width,lamp,lamp_half_width,"));
    const QString table = run.out.section('\n', 0, 0);
    // The text table has rod_w exactly when the CSV does. It never has a separate rod_w_half_width
    // column, and its last column is always messages.
    QVERIFY2(table.contains("rod_w") == tail.contains("rod_w") &&
                 !table.contains("rod_w_half_width") && table.endsWith("messages"),
             qPrintable(run.out));
}

void StudyBatchTest::plotFiles_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts"); // in an SVG: the axis title, the fixed parameters, ...
    const QStringList line{"--vary", "r2=1.5:3.5:5"};
    // b from 9 to 10.6 with r2 from 2 to 3 makes 15 points.
    const QStringList grid{"--vary", "b=9:10.6:5", "--vary", "r2=2:3:3"}; // with refused points
    const QStringList analyse{"--model", "analyse", "--rays", "5000", "--vary", "refl=0.6:1:3"};
    // ORVANE_EXAMPLES is a compile-time string prefix. The scene's tube is varied by a dotted path
    // into its JSON.
    const QStringList tubes{"--scene", QStringLiteral(ORVANE_EXAMPLES "/flow_tube.json"),
                            "--rays",  "3000",
                            "--vary",  "tubes.0.inner=2.8:3.4:3"};
    const QStringList watts{"--scene", scenes_.filePath("heat.json"),
                            "--rays",  "3000",
                            "--vary",  "rods.0.radius=2:3:3",
                            "--y",     "rod_w",
                            "--y",     "focal_radial_cm"};
    QTest::newRow("line chart, PNG") << line << "shares.png" << QStringList{};
    QTest::newRow("line chart, SVG")
        << line << "shares.svg" << QStringList{"r2, rod radius", "a=10.71"};
    QTest::newRow("error bars, SVG")
        << analyse << "bars.svg"
        << QStringList{"refl, wall reflectivity", "a=10.71", ">wall</text>", ">caps</text>"};
    QTest::newRow("heat map, PNG") << grid << "map.png" << QStringList{};
    QTest::newRow("heat map, SVG")
        << grid << "map.svg" << QStringList{"b, semi-minor axis", "a=10.71"};
    QTest::newRow("a scene's fates, SVG")
        << tubes << "tubes.svg"
        << QStringList{"tubes.0.inner (mm)", "scene: ellipse wall", ">wall</text>", ">caps</text>",
                       ">tubes</text>"};
    QTest::newRow("columns chosen, SVG")
        << watts << "watts.svg"
        << QStringList{"rod_w, focal_radial_cm against rods.0.radius", "rods.0.radius (mm)",
                       ">rod_w</text>", ">focal_radial_cm</text>"};
    QTest::newRow("a column chosen over two, PNG")
        << QStringList{"--vary", "b=9:10:2", "--vary", "r2=2:3:2", "--y", "mean_chord"}
        << "chord.png" << QStringList{};
}

void StudyBatchTest::plotFiles() {
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    const BatchRun run = RunBatchProcess(QStringList{"study", "--plot", path} + args);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    // The plot file must be the only file left in the directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file}); // nothing else left

    if (file.endsWith(".png")) {
        QImage image;
        QVERIFY(image.load(path, "PNG"));
        // Every PNG plot is 960 by 640, whatever its kind.
        QCOMPARE(image.size(), QSize(960, 640));
        QSet<QRgb> colours;
        // Every fourth pixel in both directions is sampled, 240 by 160 of them. More than 20
        // distinct colours show that more than a near-blank picture was drawn.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                colours.insert(image.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 20, "the picture is nearly blank");
    } else {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(0, 0, 960, 640));
        QFile text(path);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QByteArray content = text.readAll();
        for (const QString& shown : texts) {
            QVERIFY2(content.contains(shown.toUtf8()), qPrintable(shown + " is missing"));
        }
        // This holds trivially for sweep plots; only an analyse study must show no reflector
        // entry.
        QVERIFY2(!content.contains(">reflector</text>") || !args.contains("analyse"),
                 "the analysis's fates summed as the reflector's");
    }
}

void StudyBatchTest::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("why"); // a part of the message
    // Each row gives study arguments and a fragment that the stderr message must contain.
    QTest::newRow("no --vary") << QStringList{} << "--vary";
    QTest::newRow("unknown parameter") << QStringList{"--vary", "q=1:2:3"} << "unknown parameter";
    QTest::newRow("FROM not a number") << QStringList{"--vary", "r2=x:2:3"} << "FROM";
    // "2,5" uses a comma as the decimal separator, which is not a number for TO.
    QTest::newRow("TO not a number") << QStringList{"--vary", "r2=1:2,5:3"} << "TO";
    QTest::newRow("COUNT 0") << QStringList{"--vary", "r2=1:2:0"} << "COUNT";
    // A COUNT of 0, 2.5 or 10001 is refused alike.
    QTest::newRow("COUNT not whole") << QStringList{"--vary", "r2=1:2:2.5"} << "COUNT";
    QTest::newRow("COUNT too large") << QStringList{"--vary", "r2=1:2:10001"} << "COUNT";
    // 101 times 100 is 10100 points, over the grid limit, although each COUNT alone is accepted.
    QTest::newRow("grid too large")
        << QStringList{"--vary", "r2=1:2:101", "--vary", "b=8:9:100"} << "at most 10000";
    QTest::newRow("three --vary") << QStringList{"--vary",  "r2=1:2:2", "--vary",
                                                 "b=8:9:2", "--vary",   "h=1:2:2"}
                                  << "one or two";
    QTest::newRow("varied twice") << QStringList{"--vary", "r2=1:2:2", "--vary", "r2=2:3:2"}
                                  << "twice";
    QTest::newRow("unknown model")
        << QStringList{"--vary", "r2=1:2:2", "--model", "exact"} << "unknown model";
    // rod-index and --rays both belong to the analysis, so using them in a sweep asks for --model
    // analyse.
    QTest::newRow("rod index with the sweep")
        << QStringList{"--vary", "rod-index=1.5:2:2"} << "--model analyse";
    QTest::newRow("analysis option with the sweep")
        << QStringList{"--vary", "r2=1:2:2", "--rays", "1000"} << "--model analyse";
    QTest::newRow("sweep option with the analysis")
        << QStringList{"--vary", "r2=1:2:2", "--model", "analyse", "--lambert"} << "sweep";
    QTest::newRow("bad analysis option")
        << QStringList{"--vary", "r2=1:2:2", "--model", "analyse", "--rays", "-5"} << "--rays";
    QTest::newRow("plot neither PNG nor SVG")
        << QStringList{"--vary", "r2=1:2:2", "--plot", "x.jpg"} << ".png or .svg";
    QTest::newRow("threads not a number")
        << QStringList{"--vary", "r2=1:2:2", "--threads", "x"} << "--threads";
    QTest::newRow("unknown option")
        << QStringList{"--vary", "r2=1:2:2", "--fast"} << "unknown option";
    // --vary with nothing after it.
    QTest::newRow("missing value") << QStringList{"--vary"} << "needs a value";
    // The message lists the chosen model's columns: reflector is refused under analyse, and rod_w
    // under sweep.
    QTest::newRow("plot column unknown")
        << QStringList{"--vary", "r2=1:2:2", "--model", "analyse",
                       "--plot", "p.png",    "--y",     "reflector"}
        << "--y: no column \"reflector\" in a study by analyse; the columns are rod, "
           "rod_half_width, lamp,";
    QTest::newRow("plot column of the other model")
        << QStringList{"--vary", "r2=1:2:2", "--plot", "p.png", "--y", "rod_w"}
        << "no column \"rod_w\" in a study by sweep; the columns are c, perimeter, total,";
    QTest::newRow("plot column without a plot")
        << QStringList{"--vary", "r2=1:2:2", "--y", "target"} << "give --plot";
    QTest::newRow("two plot columns over two parameters")
        << QStringList{"--vary", "r2=1:2:2", "--vary", "b=9:10:2", "--plot",
                       "p.png",  "--y",      "target", "--y",      "source"}
        << "shows one column (2 given)";
}

void StudyBatchTest::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const BatchRun run =
        RunBatchProcess(QStringList{"study", "--csv", dir.filePath("out.csv")} + args);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    // Exit 2 marks bad input. Nothing reaches stdout, and the --csv file is never created.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("orvane-batch: ") && run.err.contains(why),
             qPrintable(Describe(run)));
    QVERIFY(run.out.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void StudyBatchTest::unwritableFile_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::newRow("CSV in a missing folder") << "--csv"
                                             << "missing/study.csv";
    QTest::newRow("plot in a missing folder") << "--plot"
                                              << "missing/study.png";
    QTest::newRow("CSV onto a folder") << "--csv"
                                       << "folder";
}

void StudyBatchTest::unwritableFile() {
    QFETCH(QString, option);
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder lets the third row aim --csv at an existing directory. It must be the only entry
    // afterwards, so no partial file may appear beside it.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const BatchRun run =
        RunBatchProcess({"study", "--vary", "r2=2:3:2", option, dir.filePath(file)});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    // Exit 3 marks an output that cannot be written, distinct from 2 for bad input and 1 for no
    // point run.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("cannot write"), qPrintable(Describe(run)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"folder"});
}

void StudyBatchTest::textTable() {
    const BatchRun run = RunBatchProcess({"study", "--vary", "r2=2:3:3", "--quiet"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    // Standard error is not a terminal here, so no progress line may appear on it.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no progress line off a terminal
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The three values 2, 2.5 and 3 plus the header make four lines, so lines[2] is the 2.5 row.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(" r2  ") && lines[0].endsWith("messages"));
    // the default cavity's row, its tallies with three decimals as the window shows them
    QVERIFY2(lines[2].startsWith("2.5  ") && lines[2].contains("  17531.319  "),
             qPrintable(lines[2]));
    // the columns line up
    const qsizetype column = lines[0].indexOf("target") + 6;
    // "target" has six letters, so column is the index just past it and column - 1 is its last
    // letter. Every line needs a non-space there, which means each value ends where its header
    // ends.
    for (const QString& line : lines) {
        QVERIFY2(line.size() >= column && line[column - 1] != ' ', qPrintable(line));
    }
}

void StudyBatchTest::interrupted_data() {
    QTest::addColumn<bool>("json");
    QTest::newRow("table, CSV and plot") << false;
    QTest::newRow("JSON and CSV") << true;
}

// Ctrl-C once some points are done (the progress line on a terminal says so): the rows done
// are written, marked as incomplete, the plot is not, and the exit status is 130.
void StudyBatchTest::interrupted() {
    QFETCH(bool, json);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("study.csv");
    const QString plot = dir.filePath("study.png");
    // points of some tenths of a second each, one at a time: Ctrl-C comes long before the end
    QStringList args{"study",  "--model", "analyse",   "--vary", "h=10:50:40", "--rays", "200000",
                     "--seed", "3",       "--threads", "1",      "--csv",      csv};
    // JSON output replaces the text table, and the plot is only asked for in the text case.
    args << (json ? QStringList{"--json"} : QStringList{"--plot", plot});
    const BatchRun run =
        InterruptBatchProcess(args, QRegularExpression(QStringLiteral("points [1-9][0-9]*/40")));
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    // 130 is the exit status of an interrupted study.
    QCOMPARE(run.exitCode, 130);

    // the rows done, from the first point on
    int done = 0;
    if (json) {
        const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(result.value("complete"), QJsonValue(false));
        QCOMPARE(result.value("points").toInt(), 40);
        done = result.value("done").toInt();
        const QJsonArray rows = result.value("rows").toArray();
        QCOMPARE(rows.size(), done);
        for (int i = 0; i < done; ++i) {
            // 40 points from 10 to 50 lie 40/39 apart, so row i must have h = 10 + i * 40 / 39
            // (row 39 would be 50). The rows start at the first point with no gaps.
            QVERIFY(std::abs(rows[i].toObject().value("h").toDouble() - (10 + i * 40.0 / 39)) <
                    1e-9);
            QVERIFY(rows[i].toObject().value("rod").isDouble());
        }
    } else {
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 3, qPrintable(run.out));
        const QRegularExpressionMatch last =
            QRegularExpression("^incomplete: ([0-9]+) of 40 points$").match(lines.last());
        QVERIFY2(last.hasMatch(), qPrintable(run.out));
        done = last.captured(1).toInt();
        // The header, one line per completed point and the incomplete mark make done + 2 lines.
        QCOMPARE(lines.size(), done + 2); // the header, the rows done, the mark
        QVERIFY2(lines[1].trimmed().startsWith("10  "), qPrintable(run.out));
        QVERIFY(!QFileInfo::exists(plot));
        // After an interruption the plot is not written, and stderr says so with its path.
        QVERIFY2(run.err.contains(plot + " is not written"), qPrintable(run.err));
    }
    // At least one point must be done and not all 40, so the interruption really fell mid-study.
    QVERIFY2(done >= 1 && done < 40, qPrintable(QString::number(done)));

    // the CSV: the rows done, then a row whose messages say that it is incomplete
    const QJsonObject read = ReadCsvWithPython(csv);
    if (read.isEmpty()) {
        QSKIP("python3 is not installed");
    }
    QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));
    const QJsonArray rows = read.value("rows").toArray();
    // The CSV holds the rows done plus one mark row.
    QCOMPARE(rows.size(), done + 1);
    const QJsonObject mark = rows.last().toObject();
    // In the mark row every cell but messages is empty, which the Python reader returns as null.
    for (auto it = mark.begin(); it != mark.end(); ++it) {
        if (it.key() == "messages") {
            QCOMPARE(it.value().toString(),
                     QStringLiteral("incomplete: %1 of 40 points").arg(done));
        } else {
            QVERIFY2(it.value().isNull(), qPrintable(it.key()));
        }
    }
    // The first CSV row is the grid's first point, h = 10.
    QCOMPARE(rows.first().toObject().value("h").toDouble(), 10.0);
}

QTEST_MAIN(StudyBatchTest)
#include "study_batch_test.moc"
