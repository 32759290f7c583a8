// orvane-batch wall end to end, on a small budget: the figures it reports are the fresh traces
// of the walls it saves (traced again here from the saved files, to the last digit), the saved
// free-form wall keeps the rules, every file of --out is written, the same seed and --evals
// repeat the result, a time bound stops it with what it found, and bad input changes nothing.
// Both designs' fates (where the power ends) are reported, so that the gain can be read.
#include "batch_process.h"

#include "analysis/analysis.h"
#include "scene/scene_file.h"
#include "study/free_form_wall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

QString Describe(const BatchRun& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

QJsonObject Json(const BatchRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// A small search: a few designs of few rays each.
QStringList Small() {
    return {QStringLiteral("wall"),     QStringLiteral("--evals"),   QStringLiteral("30"),
            QStringLiteral("--rays"),   QStringLiteral("3000"),      QStringLiteral("--final-rays"),
            QStringLiteral("20000"),    QStringLiteral("--terms"),   QStringLiteral("4"),
            QStringLiteral("--facets"), QStringLiteral("180"),       QStringLiteral("--finalists"),
            QStringLiteral("2"),        QStringLiteral("--threads"), QStringLiteral("2"),
            QStringLiteral("--json"),   QStringLiteral("--quiet")};
}

// The fates of the scene in `path`, traced with `rays` and `seed`; nothing when it cannot be read.
std::optional<PowerFractions> Fates(const QString& path, long long rays, std::uint64_t seed) {
    const SceneReading reading = ReadSceneFile(path.toStdString());
    if (!reading.scene) {
        return std::nullopt;
    }
    AnalysisOptions options;
    options.rays = rays;
    options.seed = seed;
    return AnalyseScene(*reading.scene, options).fractions;
}

} // namespace

class WallBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void reportsTheFreshTracesOfTheSavedWalls();
    void repeatsItselfAndStopsAtItsTimeBound();
    void textNamesBothWallsAndTheGain();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
};

void WallBatchTest::reportsTheFreshTracesOfTheSavedWalls() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const BatchRun run = RunBatchProcess(Small() << QStringLiteral("--out") << dir.path());
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject json = Json(run);
    QCOMPARE(json.value("complete").toBool(), true);
    const auto fresh = static_cast<std::uint64_t>(json.value("fresh_seed").toDouble());
    QVERIFY(fresh != 1);

    // Step: each reported figure is the fresh trace of the saved file
    const QString freePath = dir.filePath(QStringLiteral("free_form_wall.json"));
    const QString ellipsePath = dir.filePath(QStringLiteral("best_ellipse_wall.json"));
    const QJsonObject freeForm = json.value("free_form").toObject();
    const QJsonObject ellipse = json.value("ellipse").toObject();
    for (const auto& [path, design] :
         {std::pair{freePath, freeForm}, std::pair{ellipsePath, ellipse}}) {
        const std::optional<PowerFractions> fates = Fates(path, 20000, fresh);
        QVERIFY2(fates, qPrintable(path));
        QCOMPARE(fates->rod.value, design.value("figure").toObject().value("value").toDouble());
        // every fate of the fresh trace, and they hold all the power
        const QJsonObject reported = design.value("fates").toObject();
        QCOMPARE(reported.size(), static_cast<qsizetype>(std::size(kFateNames)));
        double sum = 0;
        for (const FateName& fate : kFateNames) {
            const QJsonObject figure = reported.value(QLatin1String(fate.name)).toObject();
            QCOMPARE(figure.value("value").toDouble(), ((*fates).*fate.member).value);
            QCOMPARE(figure.value("half_width").toDouble(), ((*fates).*fate.member).halfWidth);
            sum += figure.value("value").toDouble();
        }
        QVERIFY(std::fabs(sum - 1) < 1e-12);
    }
    const double gain = json.value("gain").toObject().value("value").toDouble();
    QCOMPARE(gain, freeForm.value("figure").toObject().value("value").toDouble() -
                       ellipse.value("figure").toObject().value("value").toDouble());

    // Step: the saved free form keeps the rules of the default box and gap
    const SceneReading saved = ReadSceneFile(freePath.toStdString());
    QVERIFY(saved.scene);
    QCOMPARE(saved.scene->wall.shape, WallShape::Polygon);
    QCOMPARE(saved.scene->wall.points.size(), std::size_t(180));
    WallRules rules;
    rules.gap = 0.5;
    rules.halfWidth = 10.71;
    rules.halfHeight = 9.471;
    QCOMPARE(QString::fromStdString(RuleBroken(*saved.scene, saved.scene->wall.points, rules)),
             QString());

    // Step: every file, the pictures readable
    for (const char* name : {"profile.csv", "profile.dxf", "profile.svg", "convergence.csv"}) {
        QVERIFY2(QFileInfo(dir.filePath(QLatin1String(name))).size() > 0, name);
    }
    for (const char* name : {"walls.png", "convergence.png"}) {
        QVERIFY2(!QImage(dir.filePath(QLatin1String(name))).isNull(), name);
    }
    QCOMPARE(json.value("files").toArray().size(), 8);
    QFile csv(dir.filePath(QStringLiteral("convergence.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.front(), QStringLiteral("search,evaluation,rod,best"));
    QCOMPARE(lines.size(),
             1 + ellipse.value("designs").toInt() + freeForm.value("designs").toInt());
}

void WallBatchTest::repeatsItselfAndStopsAtItsTimeBound() {
    const BatchRun first = RunBatchProcess(Small());
    const BatchRun second = RunBatchProcess(Small());
    QVERIFY2(first.finished && first.exitCode == 0, qPrintable(Describe(first)));
    QCOMPARE(Json(second).value("free_form").toObject().value("cosines"),
             Json(first).value("free_form").toObject().value("cosines"));
    QCOMPARE(Json(second).value("gain"), Json(first).value("gain"));

    // a bound too short for the budget: the searches stop early and still report
    const BatchRun bounded =
        RunBatchProcess(Small() << QStringLiteral("--evals") << QStringLiteral("100000")
                                << QStringLiteral("--seconds") << QStringLiteral("2"));
    QVERIFY2(bounded.finished && bounded.exitCode == 0, qPrintable(Describe(bounded)));
    const QJsonObject json = Json(bounded);
    QCOMPARE(json.value("complete").toBool(), false);
    QVERIFY(json.value("free_form").toObject().value("designs").toInt() < 100000);
}

void WallBatchTest::textNamesBothWallsAndTheGain() {
    QStringList args = Small();
    args.removeAll(QStringLiteral("--json"));
    const BatchRun run = RunBatchProcess(args);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    for (const char* line :
         {"goal = maximise rod\n", "rules = gap 0.5 mm, |x| <= 10.71, |y| <= 9.471 mm\n",
          "best ellipse = a ", "free-form wall = 4 terms, symmetric, 180 facets; lamp at (",
          "(fresh seed, 20000 rays)\n", "gain = ",
          // the fates side by side; the default cavity has no tubes and no aperture
          "fates =     best ellipse          free form\n", "\n  rod       0.", "\n  lamp      0.",
          "\n  wall      0.", "\n  caps      0."}) {
        QVERIFY2(run.out.contains(QLatin1String(line)),
                 qPrintable(QString::fromLatin1(line) + Describe(run)));
    }
    QVERIFY2(!run.out.contains(QLatin1String("  tubes")) &&
                 !run.out.contains(QLatin1String("  escaped")),
             qPrintable(Describe(run)));
}

void WallBatchTest::badInputChangesNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown goal") << QStringList{"wall", "--maximise", "speed"} << 2
                                  << "--maximise speed: use --maximise rod, --maximise rod-w or "
                                     "--minimise cv";
    QTest::newRow("cv maximised") << QStringList{"wall", "--maximise", "cv"} << 2
                                  << "use --maximise rod";
    QTest::newRow("no evaluations")
        << QStringList{"wall", "--evals", "0"} << 2 << "--evals 0: a whole number from 1 to 100000";
    QTest::newRow("bad box") << QStringList{"wall", "--box", "10"} << 2
                             << "--box 10: give X,Y (two numbers above 0) or none";
    QTest::newRow("misspelt option")
        << QStringList{"wall", "--termz", "4"} << 2 << "did you mean '--terms'?";
    QTest::newRow("watts without power")
        << QStringList{"wall", "--maximise", "rod-w"} << 2 << "need lamps with electrical powers";
    QTest::newRow("missing scene") << QStringList{"wall", "--scene", "/nonexistent/scene.json"} << 2
                                   << "/nonexistent/scene.json";
    QTest::newRow("gap no design keeps")
        << QStringList{"wall", "--gap", "30", "--evals", "5", "--quiet"} << 1
        << "no ellipse kept the rules";
    QTest::newRow("unwritable folder")
        << QStringList{"wall", "--out", "/proc/wall-out"} << 3 << "cannot";
}

void WallBatchTest::badInputChangesNothing() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const BatchRun run = RunBatchProcess(args);
    QVERIFY2(run.finished && run.exitCode == exitCode, qPrintable(Describe(run)));
    QVERIFY2(run.err.contains(message), qPrintable(Describe(run)));
    QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(WallBatchTest)
#include "wall_batch_test.moc"
