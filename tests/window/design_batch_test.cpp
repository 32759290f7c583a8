// Designs in orvane-batch: --save-design writes what a run typed and --design types it back
// (the options after it override its values), so a design saved by the window or the tool
// gives the tool's run what the window shows after Open design, OK and Raytrace; bad design
// files are usage errors and an unwritable --save-design stops before the run.
#include "batch_process.h"
#include "menu_fixture.h"

#include "window/design_file.h"
#include "window/design_form.h"

#include <QFile>
#include <QImage>
#include <QLocale>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

class DesignBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void savedDesignRunsTheSame_data();
    void savedDesignRunsTheSame();
    void windowDesignRunsAsTheWindowShows_data();
    void windowDesignRunsAsTheWindowShows();
    void optionsAfterTheDesignOverrideIt();
    void analyseTakesTheDesign();
    void badDesignIsAUsageError_data();
    void badDesignIsAUsageError();
    void unwritableSaveStopsBeforeTheRun_data();
    void unwritableSaveStopsBeforeTheRun();
    void analyseScreenshotIsTheDialog();

  private:
    QTemporaryDir dir_;
};

// The tool writes '.' decimals whatever the locale; so does the window here.
void DesignBatchTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
}

void DesignBatchTest::savedDesignRunsTheSame_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("starting texts") << QStringList{};
    QTest::newRow("every text and box")
        << QStringList{"--a",  "12",     "--b",  "10",         "--r1",      "1.5",      "--r2",
                       "2",    "--refl", "0.9",  "--end-refl", "0.8",       "--h",      "30",
                       "--d1", "0.1",    "--d2", "-0.1",       "--lambert", "--cutoff", "--oval"};
    QTest::newRow("a refused cavity") << QStringList{"--r1", "5.8"};
    QTest::newRow("a text that is not a number") << QStringList{"--h", "tall"};
}

// A run with --save-design, then a run of that design alone: the same output.
void DesignBatchTest::savedDesignRunsTheSame() {
    QFETCH(QStringList, args);
    const QString design = dir_.filePath(QString("saved-%1.json").arg(QTest::currentDataTag()));
    const BatchRun first =
        RunBatchProcess(QStringList{"trace"} + args + QStringList{"--save-design", design});
    const BatchRun second = RunBatchProcess({"trace", "--design", design});
    QVERIFY2(first.finished && second.finished, qPrintable(first.err + second.err));
    QCOMPARE(second.exitCode, first.exitCode);
    QCOMPARE(second.out, first.out);
}

void DesignBatchTest::windowDesignRunsAsTheWindowShows_data() {
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<Boxes>("boxes");
    QTest::newRow("starting design") << Texts{} << Boxes{};
    QTest::newRow("manual point 3, Lambert, oval")
        << Texts{{"Edit6", "3"}, {"Edit5", "1.5"}}
        << Boxes{{"CheckBox1", false}, {"CheckBox2", true}, {"CheckBox4", true}};
    QTest::newRow("refused before Npnt is written")
        << Texts{{"Edit1", "0"}, {"Edit6", "5"}} << Boxes{};
}

// A design saved by the window: the tool's run of it prints the results text that the window
// copies after Open design, OK and Raytrace; of a run without a sweep, the boxes it copies
// first, on stderr.
void DesignBatchTest::windowDesignRunsAsTheWindowShows() {
    QFETCH(Texts, texts);
    QFETCH(Boxes, boxes);
    MenuFixture f;
    f.Type(texts);
    f.Check(boxes);
    f.chooser.savePath = f.Path("window.json");
    f.Menu().SaveDesign();

    MenuFixture g;
    g.chooser.openPath = f.chooser.savePath;
    g.Menu().OpenDesign();
    g.Press("Button1");
    if (!g.form.InOkState()) {
        g.Press("Button1");
    }
    g.Menu().CopyResults();

    const BatchRun run = RunBatchProcess({"trace", "--design", f.chooser.savePath});
    QVERIFY2(run.finished, qPrintable(run.err));
    const QString copied = QApplication::clipboard()->text();
    if (run.exitCode == 0) {
        QVERIFY2(copied.startsWith(run.out),
                 qPrintable(run.out + "\nis not the start of\n" + copied));
    } else {
        QCOMPARE(run.out, QString());
        QVERIFY2(!run.err.isEmpty() && copied.startsWith(run.err), qPrintable(run.err));
    }
}

// Options given after --design override its values, options before it are overridden.
void DesignBatchTest::optionsAfterTheDesignOverrideIt() {
    Design d;
    d.a = "12";
    d.b = "10";
    d.r1 = "1.5";
    d.r2 = "2";
    d.refl = "0.9";
    d.endRefl = "0.8";
    d.h = "30";
    d.d1 = "0";
    d.d2 = "0";
    d.npnt = "0";
    d.lambert = true;
    const QString path = dir_.filePath("override.json");
    QString problem;
    QVERIFY2(WriteDesign(path, d, problem), qPrintable(problem));
    const QStringList same{"--a", "12",         "--b", "10",  "--r1", "1.5",      "--refl",
                           "0.9", "--end-refl", "0.8", "--h", "30",   "--lambert"};

    const BatchRun after =
        RunBatchProcess({"trace", "--design", path, "--r2", "2.5", "--npnt", "4"});
    const BatchRun plain =
        RunBatchProcess(QStringList{"trace"} + same + QStringList{"--r2", "2.5", "--npnt", "4"});
    QVERIFY(after.finished && plain.finished);
    QCOMPARE(after.out, plain.out);

    const BatchRun before =
        RunBatchProcess({"trace", "--r2", "2.5", "--npnt", "4", "--design", path});
    const BatchRun design = RunBatchProcess(QStringList{"trace"} + same + QStringList{"--r2", "2"});
    QVERIFY(before.finished && design.finished);
    QCOMPARE(before.out, design.out);
}

// analyse types the design's cavity, and its --save-design keeps the design's sweep settings.
void DesignBatchTest::analyseTakesTheDesign() {
    const QString path = dir_.filePath("analyse.json");
    QVERIFY(RunBatchProcess({"trace", "--r2", "1.5", "--cutoff", "--manual", "--npnt", "3",
                             "--save-design", path})
                .finished);
    const QStringList few{"--rays", "20000", "--seed", "4"};
    const BatchRun fromDesign = RunBatchProcess(QStringList{"analyse", "--design", path} + few);
    const BatchRun plain = RunBatchProcess(QStringList{"analyse", "--r2", "1.5", "--cutoff"} + few);
    QVERIFY2(fromDesign.finished && fromDesign.exitCode == 0, qPrintable(fromDesign.err));
    QCOMPARE(fromDesign.out.section("\nthreads", 0, 0), plain.out.section("\nthreads", 0, 0));

    const QString again = dir_.filePath("again.json");
    QVERIFY(RunBatchProcess(QStringList{"analyse", "--design", path, "--save-design", again} + few)
                .finished);
    QString problem;
    const std::optional<Design> first = ReadDesign(path, problem);
    const std::optional<Design> second = ReadDesign(again, problem);
    QVERIFY2(first && second, qPrintable(problem));
    QVERIFY(*first == *second);
    QCOMPARE(second->npnt, QStringLiteral("3"));
    QVERIFY(!second->automatic);
}

void DesignBatchTest::badDesignIsAUsageError_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    for (const char* command : {"trace", "analyse"}) {
        QTest::addRow("%s: no such file", command) << command << QByteArray() << "No such file";
        QTest::addRow("%s: not JSON", command) << command << QByteArray("{") << "it is not JSON";
        QTest::addRow("%s: a key missing", command)
            << command << QByteArray("{\"version\": 1}") << "\"a\" is missing";
    }
}

// A bad --design: exit status 2, what is wrong on stderr, nothing run.
void DesignBatchTest::badDesignIsAUsageError() {
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    const QString path =
        dir_.filePath(QString("bad-%1.json").arg(QTest::currentDataTag()).replace(':', '-'));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const BatchRun run = RunBatchProcess({command, "--design", path});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("orvane-batch: Cannot open the design " + path + ": " + why),
             qPrintable(run.err));
}

void DesignBatchTest::unwritableSaveStopsBeforeTheRun_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("trace") << "trace";
    QTest::newRow("analyse") << "analyse";
}

// A --save-design that cannot be written: exit status 3, nothing run, nothing left behind.
void DesignBatchTest::unwritableSaveStopsBeforeTheRun() {
    QFETCH(QString, command);
    const QString path = dir_.filePath("missing/design.json");
    const BatchRun run = RunBatchProcess({command, "--save-design", path});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("orvane-batch: Cannot save the design " + path),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(path));
}

// analyse --screenshot writes the analysis dialog as the window shows it after a run.
void DesignBatchTest::analyseScreenshotIsTheDialog() {
    const QString path = dir_.filePath("dialog.png");
    const BatchRun run = RunBatchProcess({"analyse", "--rays", "20000", "--screenshot", path});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QImage shot(path);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() > 480 && shot.height() > 390); // the map's place and more
}

QTEST_MAIN(DesignBatchTest)
#include "design_batch_test.moc"
