// orvane without a display: before Qt aborts for want of one, it says in one line how to run
// it instead and ends with status 2. Where a display or a platform that needs none is given, it
// leaves the start to Qt. The built orvane runs beside orvane-batch, as a separate process.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

// The orvane program built beside orvane-batch.
QString OrvaneExe() {
    const QFileInfo batch(QStringLiteral(ORVANE_BATCH_EXE));
    const QString suffix = batch.suffix().isEmpty() ? QString() : "." + batch.suffix();
    return batch.dir().filePath("orvane" + suffix);
}

using Environment = QMap<QString, QString>;

} // namespace

class NoDisplayTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void start_data();
    void start();
};

void NoDisplayTest::initTestCase() {
    QVERIFY2(QFileInfo(OrvaneExe()).isExecutable(),
             qPrintable("build the orvane target first: " + OrvaneExe()));
}

void NoDisplayTest::start_data() {
    QTest::addColumn<Environment>("environment"); // set over one without any display
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("refused"); // orvane refuses to start, with its line
    QTest::newRow("no display at all") << Environment{} << QStringList{} << true;
    QTest::newRow("display variables set but empty")
        << Environment{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}
        << QStringList{} << true;
    QTest::newRow("X11 asked for")
        << Environment{{"QT_QPA_PLATFORM", "xcb"}} << QStringList{} << true;
    QTest::newRow("Wayland asked for")
        << Environment{{"QT_QPA_PLATFORM", "wayland-egl"}} << QStringList{} << true;
    QTest::newRow("X11 asked for by -platform")
        << Environment{{"QT_QPA_PLATFORM", "offscreen"}} << QStringList{"-platform", "xcb"} << true;
    // Qt's own start, which fails here for the display or the platform named
    QTest::newRow("a display named")
        << Environment{{"DISPLAY", ":nowhere"}} << QStringList{} << false;
    QTest::newRow("a platform without a display named")
        << Environment{{"QT_QPA_PLATFORM", "no-such-platform"}} << QStringList{} << false;
}

void NoDisplayTest::start() {
    QFETCH(Environment, environment);
    QFETCH(QStringList, args);
    QFETCH(bool, refused);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        env.insert(it.key(), it.value());
    }
    QProcess orvane;
    orvane.setProcessEnvironment(env);
    orvane.start(OrvaneExe(), args);
    QVERIFY(orvane.waitForFinished(300000)); // only there to catch a hang
    const QString out = QString::fromUtf8(orvane.readAllStandardOutput());
    const QString err = QString::fromUtf8(orvane.readAllStandardError());
    const QString line = "orvane: no display to show the window on (DISPLAY and WAYLAND_DISPLAY "
                         "are not set): run it as 'xvfb-run orvane', or use orvane-batch for "
                         "scripts\n";
    if (refused) {
        QCOMPARE(orvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orvane.exitCode(), 2);
        QCOMPARE(err, line);
        QCOMPARE(out, QString());
    } else {
        QVERIFY2(!err.contains(line), qPrintable(err));
        QVERIFY(orvane.exitStatus() == QProcess::CrashExit || orvane.exitCode() != 0);
    }
}

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "no_display_test.moc"
