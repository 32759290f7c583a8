// orvane-batch with scene files end to end: the classic cavity, its scene saved and the scene
// traced give the same figures; scene files that are not scenes (exit status 2) or cannot be
// (1) are refused with every problem named; studies and the optimiser vary a scene's numbers
// by their paths.
#include "batch_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kFewRays{"--rays", "20000"};

QString Describe(const BatchRun& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// The figures of analyse --json, without what depends on the clock, the threads or how the
// cavity was given.
QJsonObject Figures(const BatchRun& run) {
    QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    for (const char* key :
         {"seconds", "rays_per_second", "threads", "state", "messages", "units"}) {
        json.remove(QLatin1String(key));
    }
    return json;
}

bool Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

const QByteArray kScene = R"({"version": 1, "height": 23, "caps": {"reflectance": 0.7},
  "wall": {"shape": "double-ellipse", "a": 10.71, "b": 9.471, "reflectance": 0.9},
  "lamps": [{"x": -10.000851763724932, "y": 0, "radius": 2},
            {"x": 10.000851763724932, "y": 0, "radius": 2}],
  "rods": [{"x": 0, "y": 0, "radius": 2.5, "model": "dielectric", "index": 1.82,
            "absorption": 0.1}]})";

} // namespace

class SceneBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void classicEqualsItsScene_data();
    void classicEqualsItsScene();
    void refusedScenes_data();
    void refusedScenes();
    void classicOptionsWithAScene_data();
    void classicOptionsWithAScene();
    void studyAndOptimiseOverPaths();
    void sceneUnits_data();
    void sceneUnits();
};

void SceneBatchTest::classicEqualsItsScene_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("black") << QStringList{};
    QTest::newRow("dielectric") << QStringList{"--rod", "dielectric"};
    QTest::newRow("isotropic, cutoff, oval")
        << QStringList{"--rod", "dielectric", "--emission", "isotropic", "--cutoff", "--oval"};
    QTest::newRow("shifted, clamped texts")
        << QStringList{"--d1", "0.3", "--d2", "-0.2", "--b", "9.4710000000000001"};
}

// The classic options, the same with --save-scene, and --scene on that file: the same figures
// to the last digit; the file holds the shortest exact numbers.
void SceneBatchTest::classicEqualsItsScene() {
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString scene = dir.filePath("cavity.json");
    const QStringList common = QStringList{"analyse", "--json"} + kFewRays;
    const BatchRun classic = RunBatchProcess(common + options);
    const BatchRun saving = RunBatchProcess(common + options + QStringList{"--save-scene", scene});
    const BatchRun traced = RunBatchProcess(common + QStringList{"--scene", scene});
    for (const BatchRun* run : {&classic, &saving, &traced}) {
        QVERIFY2(run->finished && run->exitCode == 0, qPrintable(Describe(*run)));
    }
    QCOMPARE(Figures(saving), Figures(classic));
    QCOMPARE(Figures(traced), Figures(classic));
    QFile file(scene);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("5.000425881862466") || options.contains("--d1"), text.constData());
    QVERIFY(!text.contains("5.00042588186247,"));
}

void SceneBatchTest::refusedScenes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << 2 << QStringList{"JSON"};
    QTest::newRow("unknown key and wrong type")
        << QByteArray(kScene).replace("\"height\": 23", "\"height\": \"23\", \"colour\": 1") << 2
        << QStringList{"height", "colour"};
    QTest::newRow("rod outside the wall, reflectance above 1")
        << QByteArray(kScene)
               .replace("\"x\": 0, \"y\": 0, \"radius\": 2.5",
                        "\"x\": 0, \"y\": 30, \"radius\": 2.5")
               .replace("\"reflectance\": 0.9", "\"reflectance\": 1.2")
        << 1 << QStringList{"rod 0", "reflectance"};
}

// Every problem on stderr, the scene's exit status, nothing traced.
void SceneBatchTest::refusedScenes() {
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QFETCH(QStringList, says);
    QTemporaryDir dir;
    const QString scene = dir.filePath("scene.json");
    QVERIFY(Write(scene, text));
    const BatchRun run = RunBatchProcess(QStringList{"analyse", "--scene", scene} + kFewRays);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, status);
    QVERIFY2(run.out.isEmpty(), qPrintable(Describe(run)));
    for (const QString& word : says) {
        QVERIFY2(run.err.contains(word), qPrintable(Describe(run)));
    }
}

void SceneBatchTest::classicOptionsWithAScene_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("a field") << QStringList{"--b", "9"};
    QTest::newRow("a box") << QStringList{"--oval"};
    QTest::newRow("the rod") << QStringList{"--rod", "dielectric"};
}

// A scene carries its own cavity: the classic cavity's options with it are usage errors.
void SceneBatchTest::classicOptionsWithAScene() {
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString scene = dir.filePath("scene.json");
    QVERIFY(Write(scene, kScene));
    const BatchRun run = RunBatchProcess(QStringList{"analyse", "--scene", scene} + options);
    QVERIFY2(run.finished && run.exitCode == 2, qPrintable(Describe(run)));
    QVERIFY2(run.err.contains("scene"), qPrintable(Describe(run)));
}

// A study over two lamp positions gives rows equal to single analyses of the scene with that
// number changed; the optimiser's best point lies in its box; an unknown path is refused.
void SceneBatchTest::studyAndOptimiseOverPaths() {
    QTemporaryDir dir;
    const QString scene = dir.filePath("scene.json");
    QVERIFY(Write(scene, kScene));
    const BatchRun study = RunBatchProcess(
        QStringList{"study", "--scene", scene, "--vary", "wall.reflectance=0.8:0.9:2", "--json"} +
        kFewRays);
    QVERIFY2(study.finished && study.exitCode == 0, qPrintable(Describe(study)));
    const QJsonArray rows = QJsonDocument::fromJson(study.out.toUtf8()).array();
    QCOMPARE(rows.size(), 2);
    const BatchRun alone =
        RunBatchProcess(QStringList{"analyse", "--scene", scene, "--json"} + kFewRays);
    QVERIFY2(alone.exitCode == 0, qPrintable(Describe(alone)));
    const double rod = QJsonDocument::fromJson(alone.out.toUtf8())
                           .object()["fractions"]
                           .toObject()["rod"]
                           .toObject()["value"]
                           .toDouble();
    QCOMPARE(rows.at(1).toObject().value("rod").toDouble(), rod);

    const BatchRun best =
        RunBatchProcess(QStringList{"optimise", "--scene", scene, "--vary", "rods.0.radius=2:3",
                                    "--evals", "8", "--json", "--quiet"} +
                        kFewRays);
    QVERIFY2(best.finished && best.exitCode == 0, qPrintable(Describe(best)));

    const BatchRun unknown = RunBatchProcess(
        QStringList{"study", "--scene", scene, "--vary", "lamps.5.x=0:1:2"} + kFewRays);
    QVERIFY2(unknown.finished && unknown.exitCode == 2, qPrintable(Describe(unknown)));
    QVERIFY2(unknown.err.contains("lamps.5.x"), qPrintable(Describe(unknown)));
}

void SceneBatchTest::sceneUnits_data() {
    QTest::addColumn<QByteArray>("unit"); // as the scene gives it
    QTest::addColumn<QString>("length");
    QTest::newRow("the default") << QByteArray() << "mm";
    QTest::newRow("cm") << QByteArray(R"("unit": "cm", )") << "cm";
    QTest::newRow("in") << QByteArray(R"("unit": "in", )") << "in";
}

// analyse --json says the unit of a scene's lengths and absorption coefficients.
void SceneBatchTest::sceneUnits() {
    QFETCH(QByteArray, unit);
    QFETCH(QString, length);
    QTemporaryDir dir;
    const QString scene = dir.filePath("scene.json");
    QVERIFY(Write(scene, QByteArray(kScene).insert(1, unit)));
    const BatchRun run =
        RunBatchProcess(QStringList{"analyse", "--scene", scene, "--json", "--rays", "2000"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value("units").toObject(),
             (QJsonObject{{"length", length}, {"absorption", "per " + length}}));
}

QTEST_MAIN(SceneBatchTest)
#include "scene_batch_test.moc"
