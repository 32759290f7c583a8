// orvane-batch optimise end to end: its best design is inside the box, at least as good as
// every point of a study of the same box, reproduced by a trace of its texts, and listed
// with every other evaluation in the trace CSV; refused designs are never the best; the cv's
// line says which cv it is; a scene with watts is searched for its rod's watts or its weakest
// thermal lens, and a goal whose figure the runs lack is refused before the search; bad input
// changes nothing.
#include "batch_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Describe(const BatchRun& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

QJsonObject Json(const BatchRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// A scene file in `dir`: a lamp with (`watts`) or without electrical power, and a dielectric
// rod with (`heat`) or without its Nd:YAG heat and lens.
QString WriteScene(const QTemporaryDir& dir, bool watts, bool heat) {
    const QString lamp = watts ? R"(, "electrical_power": 2000, "radiative_efficiency": 0.5)" : "";
    const QString rod = heat ? R"(, "thermal": {"material": "nd-yag", "heat_fraction": 0.35})" : "";
    const QString text =
        QStringLiteral(R"({"version": 1, "unit": "mm", "height": 75, "caps": {"reflectance": 0.9},
 "wall": {"shape": "ellipse", "a": 15, "b": 13.5, "reflectance": 0.95},
 "lamps": [{"x": 6.538, "y": 0, "radius": 2.5%1}],
 "rods": [{"x": -6.538, "y": 0, "radius": 3.175, "model": "dielectric", "index": 1.82,
 "absorption": 0.3%2}]})")
            .arg(lamp, rod);
    const QString path = dir.filePath(QStringLiteral("scene.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size()) {
        return {};
    }
    return path;
}

} // namespace

class OptimiseBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void bestOfTheBox();
    void textOutput();
    void analysisGoals_data();
    void analysisGoals();
    void cvLineNamesItsKind_data();
    void cvLineNamesItsKind();
    void sceneWattsGoals_data();
    void sceneWattsGoals();
    void goalFigureMissing_data();
    void goalFigureMissing();
    void everyDesignRefused();
    void badInput_data();
    void badInput();
    void unwritableTrace();
};

void OptimiseBatchTest::bestOfTheBox() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString trace = dir.filePath("trace.csv");
    const BatchRun run = RunBatchProcess(
        {"optimise", "--vary", "b=8:10.6", "--evals", "60", "--json", "--trace-csv", trace});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("goal").toString(), QStringLiteral("rod"));
    QCOMPARE(result.value("evaluations").toInt(), 60);
    const QJsonObject best = result.value("best").toObject();
    const double b = best.value("b").toDouble();
    QVERIFY(b >= 8 && b <= 10.6);
    const double share = best.value("target_percent").toDouble();
    QCOMPARE(result.value("goal_value").toDouble(), share);

    // at least as good as every point of a study of the same box
    const BatchRun study = RunBatchProcess({"study", "--vary", "b=8:10.6:27", "--json"});
    QVERIFY2(study.finished && study.exitCode == 0, qPrintable(Describe(study)));
    for (const QJsonValue& row : QJsonDocument::fromJson(study.out.toUtf8()).array()) {
        if (!row.toObject().value("target").isNull()) {
            QVERIFY2(share >= row.toObject().value("target_percent").toDouble(),
                     qPrintable(QString::number(row.toObject().value("b").toDouble())));
        }
    }

    // a trace of the best's text gives its figures
    const BatchRun traced = RunBatchProcess(
        {"trace", "--json", "--b", QString::number(b, 'g', QLocale::FloatingPointShortest)});
    QCOMPARE(traced.exitCode, 0);
    const QJsonObject figures = Json(traced).value("figures").toObject();
    for (const char* name : {"c", "total", "target", "source", "reflector", "mean_chord"}) {
        QCOMPARE(best.value(name).toDouble(), figures.value(name).toDouble());
    }

    // the trace CSV: every evaluation in order, each inside the box, none better than the best
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 61);
    QVERIFY(lines[0].startsWith("evaluation,b,c,perimeter,total,target,"));
    const int percentColumn = QString(lines[0]).split(',').indexOf("target_percent");
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split(',');
        QCOMPARE(cells[0].toInt(), i);
        QVERIFY(cells[1].toDouble() >= 8 && cells[1].toDouble() <= 10.6);
        if (!cells[percentColumn].isEmpty()) {
            QVERIFY(cells[percentColumn].toDouble() <= share);
        }
    }
}

void OptimiseBatchTest::textOutput() {
    const BatchRun run = RunBatchProcess(
        {"optimise", "--vary", "r2=2:3", "--vary", "h=20:30", "--evals", "25", "--quiet"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    QVERIFY(run.err.isEmpty());
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines[0].startsWith("maximise rod: ") && lines[0].endsWith(" %"), qPrintable(run.out));
    QVERIFY(lines[1].startsWith("r2 = "));
    QVERIFY(lines[2].startsWith("h = "));
    QVERIFY(lines.contains("evaluations = 25 (0 refused)"));
    QVERIFY(lines.last().startsWith("method = DIRECT-L"));
}

void OptimiseBatchTest::analysisGoals_data() {
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QString>("figure");
    QTest::newRow("maximise rod") << "--maximise=rod"
                                  << "rod";
    QTest::newRow("minimise cv") << "--minimise=cv"
                                 << "cv";
}

void OptimiseBatchTest::analysisGoals() {
    QFETCH(QString, goal);
    QFETCH(QString, figure);
    const BatchRun run = RunBatchProcess({"optimise", "--model", "analyse", "--rod", "dielectric",
                                          "--rays", "5000", "--vary", "rod-index=1.4:2", goal,
                                          "--evals", "8", "--json", "--threads", "2"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("model").toString(), QStringLiteral("analyse"));
    const QJsonObject best = result.value("best").toObject();
    const double n = best.value("rod-index").toDouble();
    QVERIFY(n >= 1.4 && n <= 2);
    const double value = best.value(figure).toDouble();
    QCOMPARE(result.value("goal_value").toDouble(), figure == "rod" ? 100 * value : value);
}

void OptimiseBatchTest::cvLineNamesItsKind_data() {
    QTest::addColumn<QString>("rod");
    QTest::addColumn<QString>("line"); // the start of the first line
    QTest::newRow("black rod") << "black"
                               << "minimise cv (of the arrival by angle): ";
    QTest::newRow("dielectric rod") << "dielectric"
                                    << "minimise cv (of the absorption map): ";
}

void OptimiseBatchTest::cvLineNamesItsKind() {
    QFETCH(QString, rod);
    QFETCH(QString, line);
    const QStringList common{"optimise", "--model", "analyse", "--rod",  rod,
                             "--rays",   "3000",    "--vary",  "b=8:10", "--minimise",
                             "cv",       "--evals", "5",       "--quiet"};
    const BatchRun run = RunBatchProcess(common);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines[0].startsWith(line), qPrintable(run.out));
    // the number as the JSON gives it, and what it is of
    const BatchRun json = RunBatchProcess(common + QStringList{"--json"});
    QVERIFY2(json.finished && json.exitCode == 0, qPrintable(Describe(json)));
    const QJsonObject result = Json(json);
    QCOMPARE(lines[0].mid(line.size()).toDouble(), result.value("goal_value").toDouble());
    QCOMPARE(result.value("cv_of").toString(),
             rod == "black" ? QStringLiteral("arrival") : QStringLiteral("absorption"));
}

void OptimiseBatchTest::sceneWattsGoals_data() {
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("unit");
    QTest::newRow("maximise rod-w") << "rod-w"
                                    << "rod_w"
                                    << " W";
    QTest::newRow("maximise focal-radial") << "focal-radial"
                                           << "focal_radial_cm"
                                           << " cm";
}

void OptimiseBatchTest::sceneWattsGoals() {
    QFETCH(QString, goal);
    QFETCH(QString, figure);
    QFETCH(QString, unit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scene = WriteScene(dir, true, true);
    QVERIFY(!scene.isEmpty());
    const QString trace = dir.filePath("trace.csv");
    const QStringList common{"optimise",   "--scene", scene,       "--vary", "rods.0.radius=2:3.5",
                             "--maximise", goal,      "--rays",    "3000",   "--evals",
                             "6",          "--quiet", "--threads", "2"};
    const BatchRun run = RunBatchProcess(common + QStringList{"--json", "--trace-csv", trace});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("goal").toString(), goal);
    const QJsonObject best = result.value("best").toObject();
    const double r = best.value("rods.0.radius").toDouble();
    QVERIFY(r >= 2 && r <= 3.5);
    QVERIFY2(best.value(figure).isDouble(), qPrintable(run.out));
    QCOMPARE(result.value("goal_value").toDouble(), best.value(figure).toDouble());
    for (const char* name : {"rod_w", "rod_w_half_width", "heat_w", "delta_t_k", "focal_radial_cm",
                             "focal_tangential_cm"}) {
        QVERIFY2(best.value(name).isDouble(), name);
    }

    // the trace has the figures in watts after the model's own
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.readLine().trimmed();
    QVERIFY2(header.endsWith(",cv,rod_w,rod_w_half_width,heat_w,delta_t_k,focal_radial_cm,"
                             "focal_tangential_cm,messages"),
             header.constData());

    // the text: the goal, its value and unit first, then the figures
    const BatchRun text = RunBatchProcess(common);
    QVERIFY2(text.finished && text.exitCode == 0, qPrintable(Describe(text)));
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines[0].startsWith("maximise " + goal + ": ") && lines[0].endsWith(unit),
             qPrintable(text.out));
    QVERIFY(lines.contains(
        figure + " = " +
        QString::number(best.value(figure).toDouble(), 'g', QLocale::FloatingPointShortest)));
}

void OptimiseBatchTest::goalFigureMissing_data() {
    QTest::addColumn<bool>("scene");
    QTest::addColumn<bool>("watts");
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QString>("why");
    QTest::newRow("rod-w, a scene without watts") << true << false << "rod-w"
                                                  << "the runs have no watts";
    QTest::newRow("focal-radial, a scene without watts") << true << false << "focal-radial"
                                                         << "the runs have no watts";
    QTest::newRow("focal-radial, a rod without heat") << true << true << "focal-radial"
                                                      << "the first rod has no heat figures";
    QTest::newRow("rod-w, the classic cavity") << false << false << "rod-w"
                                               << "the runs have no watts";
}

// One line on stderr naming the goal, exit status 2, nothing run or written.
void OptimiseBatchTest::goalFigureMissing() {
    QFETCH(bool, scene);
    QFETCH(bool, watts);
    QFETCH(QString, goal);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList args{"optimise",    "--maximise",         goal, "--rays", "3000", "--evals", "4",
                     "--trace-csv", dir.filePath("t.csv")};
    if (scene) {
        const QString path = WriteScene(dir, watts, false);
        QVERIFY(!path.isEmpty());
        args << "--scene" << path << "--vary"
             << "rods.0.radius=2:3";
    } else {
        args << "--model"
             << "analyse"
             << "--vary"
             << "b=8:10";
    }
    const BatchRun run = RunBatchProcess(args);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("orvane-batch: --maximise " + goal + ": " + why),
             qPrintable(Describe(run)));
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("t.csv")));
}

void OptimiseBatchTest::everyDesignRefused() {
    const BatchRun run =
        RunBatchProcess({"optimise", "--vary", "r1=5.8:6", "--evals", "10", "--json"});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 1);
    const QJsonObject result = Json(run);
    QVERIFY(result.value("best").isNull());
    QCOMPARE(result.value("refused").toInt(), result.value("evaluations").toInt());
}

void OptimiseBatchTest::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("why"); // a part of the message
    QTest::newRow("no --vary") << QStringList{} << "--vary";
    QTest::newRow("LO above HI") << QStringList{"--vary", "b=10:8"} << "LO is above HI";
    QTest::newRow("a count") << QStringList{"--vary", "b=8:10:5"} << "LO:HI";
    QTest::newRow("varied twice") << QStringList{"--vary", "b=8:9", "--vary", "b=9:10"} << "twice";
    QTest::newRow("cv of the sweep")
        << QStringList{"--vary", "b=8:9", "--minimise", "cv"} << "--model analyse";
    QTest::newRow("rod-w of the sweep")
        << QStringList{"--vary", "b=8:9", "--maximise", "rod-w"} << "--model analyse";
    QTest::newRow("unknown goal") << QStringList{"--vary", "b=8:9", "--maximise", "lamp"}
                                  << "--maximise rod";
    QTest::newRow("a goal the other way")
        << QStringList{"--vary", "b=8:9", "--minimise", "rod-w", "--model", "analyse"}
        << "--maximise rod-w";
    QTest::newRow("two goals") << QStringList{"--vary",     "b=8:9", "--maximise", "rod",
                                              "--minimise", "cv",    "--model",    "analyse"}
                               << "one goal";
    QTest::newRow("no evaluations") << QStringList{"--vary", "b=8:9", "--evals", "0"} << "--evals";
    QTest::newRow("unknown model")
        << QStringList{"--vary", "b=8:9", "--model", "fast"} << "unknown model";
    QTest::newRow("unknown option")
        << QStringList{"--vary", "b=8:9", "--plot", "x.png"} << "unknown option";
}

void OptimiseBatchTest::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const BatchRun run =
        RunBatchProcess(QStringList{"optimise", "--trace-csv", dir.filePath("t.csv")} + args);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("orvane-batch: ") && run.err.contains(why),
             qPrintable(Describe(run)));
    QVERIFY(run.out.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void OptimiseBatchTest::unwritableTrace() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const BatchRun run = RunBatchProcess(
        {"optimise", "--vary", "b=8:9", "--trace-csv", dir.filePath("missing/t.csv")});
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.err.contains("cannot write"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_MAIN(OptimiseBatchTest)
#include "optimise_batch_test.moc"
