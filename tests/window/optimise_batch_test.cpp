// orvane-batch optimise end to end: its best design is inside the box, at least as good as
// every point of a study of the same box, reproduced by a trace of its texts, and listed
// with every other evaluation in the trace CSV; refused designs are never the best; bad input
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

} // namespace

class OptimiseBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void bestOfTheBox();
    void textOutput();
    void analysisGoals_data();
    void analysisGoals();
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
    QTest::newRow("unknown goal") << QStringList{"--vary", "b=8:9", "--maximise", "lamp"}
                                  << "--maximise rod";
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
