// orvane-batch optimise end to end: its best design is inside the box, at least as good as
// every point of a study of the same box, reproduced by a trace of its texts, and listed
// with every other evaluation in the trace CSV, with the sweep's steps about it; the
// analysis's figures are a fresh evaluation that `analyse` with the fresh seed and rays
// repeats to the last digit, the search's own figure given apart, and the same options give
// the same output; refused designs are never the best; the cv's line says which cv it is; a
// scene with watts is searched for its rod's watts or its weakest thermal lens, and a goal
// whose figure the runs lack is refused before the search; Ctrl-C and --seconds end the search
// with everything done reported and written; bad input changes nothing.
#include "batch_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

// A number as its shortest text, as the command line takes it.
QString Shortest(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The lines of a CSV file, each split into its cells (no cell of these files is quoted).
QList<QStringList> CsvLines(const QString& path) {
    QFile file(path);
    QList<QStringList> lines;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().trimmed().split('\n')) {
            lines.append(QString::fromUtf8(line.trimmed()).split(','));
        }
    }
    return lines;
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
    void finalistOptions();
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
    void interrupted_data();
    void interrupted();
    void timeBound();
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
    QCOMPARE(result.value("complete"), QJsonValue(true));
    QCOMPARE(result.value("budget").toInt(), 60);
    QVERIFY(result.value("stopped_by").isNull());

    // the sweep has no seed: no fresh evaluation, and no half-width
    QVERIFY(result.value("goal_half_width").isNull());
    QVERIFY(result.value("fresh").isNull());
    QVERIFY(result.value("search").isNull());
    QVERIFY(result.value("finalists").toArray().isEmpty());

    // its steps about the best: probes inside the box, the best among them, each the trace of
    // its b, and the largest jump between the neighbours named
    const QJsonArray steps = result.value("steps").toArray();
    QCOMPARE(steps.size(), 1);
    const QJsonObject along = steps[0].toObject();
    QCOMPARE(along.value("parameter").toString(), QStringLiteral("b"));
    const QJsonArray probes = along.value("probes").toArray();
    QVERIFY(probes.size() >= 4 && probes.size() <= 7);
    QMap<double, QJsonValue> goalAt;
    for (const QJsonValue& p : probes) {
        const QJsonObject probe = p.toObject();
        const double pb = probe.value("b").toDouble();
        QVERIFY(pb >= 8 && pb <= 10.6);
        goalAt.insert(pb, probe.value("goal_value"));
        if (probe.value("offset").toDouble() == 0) {
            QCOMPARE(pb, b);
            QCOMPARE(probe.value("goal_value").toDouble(), share);
        }
        const BatchRun probed = RunBatchProcess({"trace", "--json", "--b", Shortest(pb)});
        const QJsonValue target = Json(probed).value("figures").toObject().value("target");
        QCOMPARE(target.isNull(), probe.value("goal_value").isNull());
    }
    const double from = along.value("jump_from").toDouble();
    const double to = along.value("jump_to").toDouble();
    QVERIFY(goalAt.contains(from) && goalAt.contains(to) && from < to);
    QCOMPARE(std::next(goalAt.find(from)).key(), to); // neighbours
    QCOMPARE(along.value("largest_jump").toDouble(),
             std::abs(goalAt[to].toDouble() - goalAt[from].toDouble()));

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
    // the steps about the best, along each parameter
    QVERIFY(lines.contains("steps = the sweep's goal is a step function of the design (a fixed "
                           "fan of rays); the goal at 0.01%, 0.1% and 1% of each range either "
                           "side of the best:"));
    for (const QString name : {"r2", "h"}) {
        const QStringList along = lines.filter(QRegularExpression("^steps along " + name + " = "));
        QCOMPARE(along.size(), 1);
        QVERIFY2(along[0].contains(" % at the best") && along[0].contains("; largest jump "),
                 qPrintable(along[0]));
    }
    QVERIFY(lines.filter("fresh evaluation").isEmpty());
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

    // the figures are a fresh evaluation: analyse repeats them with its seed and rays
    const QJsonObject fresh = result.value("fresh").toObject();
    const qint64 seed = fresh.value("seed").toInteger();
    QVERIFY(seed != 1);
    QCOMPARE(fresh.value("rays").toInteger(), 1000000); // 20 x 5000, at least a million
    const BatchRun analysed =
        RunBatchProcess({"analyse", "--rod", "dielectric", "--rod-index", Shortest(n), "--rays",
                         "1000000", "--seed", QString::number(seed), "--threads", "2", "--json"});
    QVERIFY2(analysed.finished && analysed.exitCode == 0, qPrintable(Describe(analysed)));
    const QJsonObject a = Json(analysed);
    const QJsonObject rod = a.value("fractions").toObject().value("rod").toObject();
    QCOMPARE(best.value("rod").toDouble(), rod.value("value").toDouble());
    QCOMPARE(best.value("rod_half_width").toDouble(), rod.value("half_width").toDouble());
    QCOMPARE(best.value("cv").toDouble(), a.value("uniformity").toObject().value("cv").toDouble());
    if (figure == "rod") {
        QCOMPARE(result.value("goal_half_width").toDouble(),
                 100 * rod.value("half_width").toDouble());
    } else {
        QVERIFY(result.value("goal_half_width").isNull());
    }

    // the finalists, best first on the fresh figures; the search's own figure apart
    const QJsonArray finalists = result.value("finalists").toArray();
    QVERIFY(finalists.size() >= 1 && finalists.size() <= 3);
    const QJsonObject first = finalists[0].toObject();
    QCOMPARE(first.value("rod-index").toDouble(), n);
    QCOMPARE(first.value("goal_value").toDouble(), result.value("goal_value").toDouble());
    const QJsonObject search = result.value("search").toObject();
    QCOMPARE(search.value("seed").toInteger(), 1);
    QCOMPARE(search.value("rays").toInteger(), 5000);
    QCOMPARE(search.value("evaluation"), first.value("evaluation"));
    QCOMPARE(search.value("goal_value"), first.value("search_goal_value"));
    QVERIFY(search.value("goal_value").toDouble() != result.value("goal_value").toDouble());
    const int evaluation = search.value("best_evaluation").toInt();
    QVERIFY(evaluation >= 1 && evaluation <= 8);
    QVERIFY(result.value("steps").isNull());
}

// --finalists and --final-rays; the same options give the same output, and the text names the
// fresh evaluation, the search's figure and each finalist.
void OptimiseBatchTest::finalistOptions() {
    const QStringList args{"optimise",     "--model", "analyse", "--rod",       "dielectric",
                           "--vary",       "d2=-1:1", "--rays",  "4000",        "--evals",
                           "10",           "--seed",  "5",       "--finalists", "2",
                           "--final-rays", "20000",   "--quiet", "--threads",   "2"};
    const BatchRun run = RunBatchProcess(args + QStringList{"--json"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("fresh").toObject().value("rays").toInteger(), 20000);
    QCOMPARE(result.value("finalists").toArray().size(), 2);
    const BatchRun again = RunBatchProcess(args + QStringList{"--json"});
    QCOMPARE(again.out, run.out);

    const BatchRun text = RunBatchProcess(args);
    QVERIFY2(text.finished && text.exitCode == 0, qPrintable(Describe(text)));
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines[0], "maximise rod: " + Shortest(result.value("goal_value").toDouble()) + " %");
    const QString seed =
        QString::number(result.value("fresh").toObject().value("seed").toInteger());
    const QStringList fresh = lines.filter(QRegularExpression("^fresh evaluation = "));
    QCOMPARE(fresh.size(), 1);
    QVERIFY2(fresh[0].contains(QString::fromUtf8(" \u00b1 ")) &&
                 fresh[0].endsWith(" % (seed " + seed +
                                   ", 20000 rays: the figures above, the best of 2 finalists)"),
             qPrintable(fresh[0]));
    const QStringList search = lines.filter(QRegularExpression("^search figure = "));
    QCOMPARE(search.size(), 1);
    QVERIFY2(search[0].endsWith(
                 " % (seed 5, 4000 rays; biased upwards by the search's choice of its best)"),
             qPrintable(search[0]));
    QCOMPARE(lines.filter(QRegularExpression("^finalist [12] = .* at d2 = .* \\(search .* %\\)$"))
                 .size(),
             2);
    QVERIFY(lines.filter("steps").isEmpty());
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
    const QStringList common{"optimise", "--model", "analyse",      "--rod",      rod,  "--rays",
                             "3000",     "--vary",  "b=8:10",       "--minimise", "cv", "--evals",
                             "5",        "--quiet", "--final-rays", "20000"};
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
                             "6",          "--quiet", "--threads", "2",      "--final-rays",
                             "20000"};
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
    QTest::newRow("finalists of the sweep") << QStringList{"--vary", "b=8:9", "--finalists", "2"}
                                            << "--finalists needs --model analyse";
    QTest::newRow("final rays of the sweep")
        << QStringList{"--vary", "b=8:9", "--final-rays", "1000"}
        << "--final-rays needs --model analyse";
    QTest::newRow("no finalists") << QStringList{"--vary",  "b=8:9",       "--model",
                                                 "analyse", "--finalists", "0"}
                                  << "--finalists 0: a whole number from 1";
    QTest::newRow("no final rays")
        << QStringList{"--vary", "b=8:9", "--model", "analyse", "--final-rays", "-5"}
        << "--final-rays -5";
    QTest::newRow("no seconds") << QStringList{"--vary", "b=8:9", "--seconds", "0"}
                                << "--seconds 0: a number of seconds above 0";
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

void OptimiseBatchTest::interrupted_data() {
    QTest::addColumn<bool>("json");
    QTest::newRow("text and trace") << false;
    QTest::newRow("JSON and trace") << true;
}

// Ctrl-C once some evaluations are done (the progress line on a terminal says so): the search
// ends, its best designs are still evaluated afresh, everything done is reported and written,
// marked as incomplete, and the exit status is 130.
void OptimiseBatchTest::interrupted() {
    QFETCH(bool, json);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString trace = dir.filePath("trace.csv");
    // evaluations of some tenths of a second each, one thread: Ctrl-C comes long before the end
    QStringList args{"optimise", "--model",      "analyse", "--vary",      "h=10:50", "--rays",
                     "200000",   "--seed",       "3",       "--threads",   "1",       "--evals",
                     "40",       "--final-rays", "100000",  "--trace-csv", trace};
    if (json) {
        args << "--json";
    }
    const BatchRun run = InterruptBatchProcess(
        args, QRegularExpression(QStringLiteral("evaluations [1-9][0-9]*/40")));
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 130);

    int done = 0;
    if (json) {
        const QJsonObject result = Json(run);
        QCOMPARE(result.value("complete"), QJsonValue(false));
        QCOMPARE(result.value("stopped_by").toString(), QStringLiteral("interrupt"));
        QCOMPARE(result.value("budget").toInt(), 40);
        done = result.value("evaluations").toInt();
        // the figures still come from the fresh evaluation
        const QJsonArray finalists = result.value("finalists").toArray();
        QVERIFY(!finalists.isEmpty());
        QCOMPARE(result.value("goal_value"), finalists[0].toObject().value("goal_value"));
        QCOMPARE(result.value("fresh").toObject().value("rays").toInteger(), 100000);
    } else {
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 3 && lines[0].startsWith("maximise rod: "), qPrintable(run.out));
        const QRegularExpressionMatch last =
            QRegularExpression("^incomplete: ([0-9]+) of 40 evaluations \\(Ctrl-C\\)$")
                .match(lines.last());
        QVERIFY2(last.hasMatch(), qPrintable(run.out));
        done = last.captured(1).toInt();
        QVERIFY(lines.contains(QString("evaluations = %1 (0 refused)").arg(done)));
        QCOMPARE(lines.filter(QRegularExpression("^fresh evaluation = ")).size(), 1);
    }
    QVERIFY2(done >= 1 && done < 40, qPrintable(QString::number(done)));

    // the trace: the evaluations done, then a row whose messages say that it is incomplete
    const QList<QStringList> lines = CsvLines(trace);
    QCOMPARE(lines.size(), done + 2);
    QCOMPARE(lines.last().last(), QString("incomplete: %1 of 40 evaluations (Ctrl-C)").arg(done));
    for (int i = 1; i <= done; ++i) {
        QCOMPARE(lines[i][0].toInt(), i);
    }
}

// --seconds ends the search once the time is up; the finalists are still evaluated and the
// exit status is 0.
void OptimiseBatchTest::timeBound() {
    const BatchRun run = RunBatchProcess({"optimise", "--model", "analyse", "--vary", "h=10:50",
                                          "--rays", "100000", "--threads", "1", "--evals", "1000",
                                          "--seconds", "0.5", "--final-rays", "50000", "--json"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("complete"), QJsonValue(false));
    QCOMPARE(result.value("stopped_by").toString(), QStringLiteral("seconds"));
    const int done = result.value("evaluations").toInt();
    QVERIFY2(done >= 1 && done < 1000, qPrintable(run.out));
    QVERIFY(!result.value("finalists").toArray().isEmpty());
    QVERIFY(result.value("best").isObject());
}

QTEST_MAIN(OptimiseBatchTest)
#include "optimise_batch_test.moc"
