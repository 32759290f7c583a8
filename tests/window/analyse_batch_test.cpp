// orvane-batch analyse end to end: the built executable run as a separate process, its exit
// status, its text and JSON output, its usage errors and the map files it writes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Only there to catch a hang; every run here traces a few tens of thousands of rays.
constexpr int kTimeoutMs = 120000;

// Few rays keep the runs short; the figures' values are the core tests' business.
const QStringList kFewRays{"--rays", "20000"};

// The outcome of one orvane-batch process. `finished` is true only when the process ended by
// itself within kTimeoutMs with a normal exit, so a hang or a crash leaves it false. The checks
// test it first and print Describe on failure.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the executable named by the build-time macro ORVANE_BATCH_EXE with `args` and blocks
// until it ends or the timeout passes. Exit code and both streams are read in every case, so even
// a killed run reports what it printed before it stopped.
Run RunBatch(const QStringList& args) {
    QProcess process;
    process.setProgram(QStringLiteral(ORVANE_BATCH_EXE));
    process.setArguments(args);
    process.start();
    Run run;
    // waitForFinished returns false on timeout, and a crash ends with CrashExit rather than
    // NormalExit. Either one leaves `finished` false.
    run.finished =
        process.waitForFinished(kTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        // A timed-out process is killed and then waited for, so it is not left running past the
        // test and its pipes can still be drained below.
        process.kill();
        process.waitForFinished();
    }
    // QProcess gives a meaningful exit code only for a normal exit. That is why every check looks
    // at `finished` before it trusts `exitCode`.
    run.exitCode = process.exitCode();
    // Both streams are read whole, as UTF-8, only after the process has ended, so nothing printed
    // late is lost.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The failure text for QVERIFY2: exit code, then stdout and stderr in full, so a failing row shows
// everything the run printed.
QString Describe(const Run& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// Parses stdout as one JSON document. If the text is not JSON or not an object, object() yields an
// empty object, so the key checks that follow fail instead of crashing.
QJsonObject Json(const Run& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// The object's top-level keys as a set, so key checks ignore order. QSet::contains(set) is a
// subset test, which lets the JSON carry more keys than a test names.
QSet<QString> Keys(const QJsonObject& object) {
    const QStringList keys = object.keys();
    return {keys.begin(), keys.end()};
}

// The output without what depends on the clock or on the number of threads.
QString WithoutTimings(const QString& text) {
    // Lines are matched by prefix, so every line whose name begins with one of these words is
    // dropped. For example "rays per second = …" goes, while "rays = 20000" stays.
    QStringList kept;
    for (const QString& line : text.split('\n')) {
        if (!line.startsWith("seconds") && !line.startsWith("rays per second") &&
            !line.startsWith("threads")) {
            kept << line;
        }
    }
    return kept.join('\n');
}

} // namespace

// Each slot runs the built executable as a child process and checks only what it prints, writes
// and returns. Rows with a `_data` slot repeat the slot once per row.
class AnalyseBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void refusedSetup_data();
    void refusedSetup();
    void badOptions_data();
    void badOptions();
    void json_data();
    void json();
    void text();
    void mapFiles_data();
    void mapFiles();
    void unwritableMap();
    void wattsAndLens();
    void extremesGrid_data();
    void extremesGrid();
    void unitScalesTheCavity();
    void greyRodUnderSpectra();
    void plotWithNothingToShow_data();
    void plotWithNothingToShow();
    void clampedReflectivity_data();
    void clampedReflectivity();
    void sameOutputOnOneAndTwoThreads_data();
    void sameOutputOnOneAndTwoThreads();
};

// `field` is the option name that the text output must put before the message when its caption is
// "Error", that is, when a value is not a number. Rows refused for their geometry or height leave
// it empty. "0,9" fails because of its comma.
void AnalyseBatchTest::refusedSetup_data() {
    QTest::addColumn<QStringList>("cavity");
    QTest::addColumn<QString>("field"); // of a text that is not a number
    QTest::newRow("r1 too large") << QStringList{"--r1", "5.8"} << "";
    QTest::newRow("overlap and r2 too small") << QStringList{"--r2", "0.01", "--d1", "-9"} << "";
    QTest::newRow("a is not a number") << QStringList{"--a", "abc"} << "a";
    QTest::newRow("end-refl is not a number") << QStringList{"--end-refl", "0,9"} << "end-refl";
    QTest::newRow("no height") << QStringList{"--h", "0"} << "";
}

// The setup's messages, as orvane-batch trace shows them (in JSON; on stderr, a text that is
// not a number with its field's name), exit status 1 and nothing traced.
void AnalyseBatchTest::refusedSetup() {
    QFETCH(QStringList, cavity);
    QFETCH(QString, field);
    // trace's JSON messages are the reference: analyse must refuse the same setup with the very
    // same message array.
    const Run trace = RunBatch(QStringList{"trace"} + cavity + QStringList{"--json"});
    QVERIFY2(trace.finished, qPrintable(Describe(trace)));
    QCOMPARE(trace.exitCode, 1);
    const QJsonArray traceMessages = Json(trace).value("messages").toArray();
    QVERIFY(!traceMessages.isEmpty());

    const Run json = RunBatch(QStringList{"analyse"} + cavity + kFewRays + QStringList{"--json"});
    QVERIFY2(json.finished, qPrintable(Describe(json)));
    QCOMPARE(json.exitCode, 1);
    const QJsonObject result = Json(json);
    QCOMPARE(result.value("messages").toArray(), traceMessages);
    // State "OK" and no "fractions" key show the refused setup never reached a raytrace.
    QCOMPARE(result.value("state").toString(), QStringLiteral("OK"));
    QVERIFY(!result.contains("fractions"));

    const Run text = RunBatch(QStringList{"analyse"} + cavity + kFewRays);
    QCOMPARE(text.exitCode, 1);
    // Rebuilds trace's text form of each message. The caption is followed by ": ", or by a single
    // space if it already ends in ':'. For caption "Error", field "a" and text T, the line is
    // "Error: a: T".
    QStringList messageLines; // as trace's text mode prints them
    for (const QJsonValue& m : traceMessages) {
        const QString caption = m.toObject().value("caption").toString();
        const QString named = caption == "Error" ? field + ": " : QString();
        messageLines << caption + (caption.endsWith(':') ? " " : ": ") + named +
                            m.toObject().value("text").toString();
    }
    // The whole of stderr must be exactly these lines, each ended by a newline, and stdout must
    // stay empty.
    QCOMPARE(text.err, messageLines.join('\n') + '\n');
    QCOMPARE(text.out, QString());
    // analyse and trace must also agree on the text form, not only on the JSON messages.
    const Run traced = RunBatch(QStringList{"trace"} + cavity);
    QCOMPARE(traced.err, text.err);
}

// `says` is a fragment that must appear in the first line of stderr. The rows cover malformed
// values, out-of-range values, options that exclude or need each other, unknown names and wrong
// file kinds.
void AnalyseBatchTest::badOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("says");
    QTest::newRow("index below 1") << QStringList{"--rod-index", "0.9"} << "refractive index";
    QTest::newRow("negative absorption") << QStringList{"--rod-absorption", "-0.1"} << "absorption";
    QTest::newRow("absorption not a number")
        << QStringList{"--rod-absorption", "x"} << "not a number";
    QTest::newRow("no rays") << QStringList{"--rays", "0"} << "rays";
    QTest::newRow("rays not whole") << QStringList{"--rays", "10.5"} << "rays";
    QTest::newRow("error 0") << QStringList{"--error", "0"} << "target error";
    QTest::newRow("negative error") << QStringList{"--error", "-0.01"} << "target error";
    QTest::newRow("error of a whole share")
        << QStringList{"--error", "2"} << "greater than 0 and less than 1";
    QTest::newRow("rays and error") << QStringList{"--rays", "10", "--error", "0.01"} << "not both";
    QTest::newRow("unknown emission") << QStringList{"--emission", "laser"} << "emission";
    QTest::newRow("unknown rod") << QStringList{"--rod", "grey"} << "rod";
    QTest::newRow("black rod with an index")
        << QStringList{"--rod", "black", "--rod-index", "1.5"} << "dielectric";
    QTest::newRow("negative threads") << QStringList{"--threads", "-1"} << "threads";
    QTest::newRow("negative seed") << QStringList{"--seed", "-3"} << "seed";
    QTest::newRow("map of another kind") << QStringList{"--map", "map.txt"} << ".png or .csv";
    QTest::newRow("missing value") << QStringList{"--rays"} << "needs a value";
    QTest::newRow("unknown option") << QStringList{"--npnt", "8"} << "unknown option";
    QTest::newRow("lamp power without efficiency")
        << QStringList{"--lamp-power", "1500"} << "go together";
    QTest::newRow("efficiency above 1")
        << QStringList{"--lamp-power", "1500", "--efficiency", "1.5"} << "radiative efficiency";
    QTest::newRow("heat without watts")
        << QStringList{"--rod", "dielectric", "--heat-fraction", "0.3"} << "electrical power";
    QTest::newRow("heat of a black rod")
        << QStringList{"--lamp-power", "1500", "--efficiency", "0.5", "--heat-fraction", "0.3"}
        << "dielectric rod";
    QTest::newRow("unknown material")
        << QStringList{"--rod", "dielectric",      "--lamp-power", "1500",       "--efficiency",
                       "0.5",   "--heat-fraction", "0.3",          "--material", "glass"}
        << "unknown material";
    QTest::newRow("thermal plot of another kind")
        << QStringList{"--thermal-plot", "lens.jpg"} << ".png or .svg";
    QTest::newRow("unknown unit") << QStringList{"--unit", "ft"} << "the unit must be";
    QTest::newRow("unit of a scene")
        << QStringList{"--scene", ORVANE_EXAMPLES "/spectral_head.json", "--unit", "cm"}
        << "classic cavity";
    QTest::newRow("no extremes grid") << QStringList{"--extremes-grid", "0"} << "from 1 to 64";
    QTest::newRow("extremes grid finer than the map")
        << QStringList{"--extremes-grid", "65"} << "from 1 to 64";
    QTest::newRow("extremes grid not whole")
        << QStringList{"--extremes-grid", "7.5"} << "from 1 to 64";
    QTest::newRow("spectrum plot of another kind")
        << QStringList{"--spectrum-plot", "spectrum.pdf"} << ".png or .svg";
}

// A clear message on stderr, exit status 2, and nothing traced (nothing on stdout).
void AnalyseBatchTest::badOptions() {
    QFETCH(QStringList, options);
    QFETCH(QString, says);
    const Run run = RunBatch(QStringList{"analyse"} + options);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    // Usage errors exit with 2. Refused setups and plots with nothing to show exit with 1, and an
    // unwritable map with 3, so a caller can tell them apart by status alone.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.out.isEmpty(), qPrintable(Describe(run)));
    QVERIFY2(run.err.startsWith("orvane-batch: "), qPrintable(Describe(run)));
    // Only the first line is searched: section('\n', 0, 0) cuts the text at the first newline.
    QVERIFY2(run.err.section('\n', 0, 0).contains(says), qPrintable(Describe(run)));
}

// `dielectric` says whether the rod-only figures and a radial profile are expected. The last row
// shows that --rod-index alone makes the rod dielectric.
void AnalyseBatchTest::json_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("dielectric");
    QTest::newRow("black") << QStringList{} << false;
    QTest::newRow("dielectric, isotropic, cutoff, oval")
        << QStringList{"--rod", "dielectric", "--emission", "isotropic", "--cutoff", "--oval"}
        << true;
    QTest::newRow("index implies dielectric") << QStringList{"--rod-index", "1.5"} << true;
}

void AnalyseBatchTest::json() {
    QFETCH(QStringList, options);
    QFETCH(bool, dielectric);
    // A fixed seed makes the run repeatable; the checks below only need structure and sums, not
    // particular values.
    const Run run = RunBatch(QStringList{"analyse", "--json", "--seed", "5"} + kFewRays + options);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject result = Json(run);
    const QSet<QString> keys{"state",   "messages",  "rays", "seed",       "threads",
                             "seconds", "fractions", "rod",  "uniformity", "radial_profile"};
    QVERIFY2(Keys(result).contains(keys), qPrintable(run.out));
    // "Raytrace" is the state after a completed trace, in contrast to "OK" for a setup refused
    // before tracing.
    QCOMPARE(result.value("state").toString(), QStringLiteral("Raytrace"));
    QCOMPARE(result.value("messages").toArray().size(), 0);
    QCOMPARE(result.value("rays").toInteger(), 20000);
    QCOMPARE(result.value("seed").toInteger(), 5);
    const QJsonObject units{{"length", "mm"}, {"absorption", "per mm"}, {"set_by", "--unit"}};
    QCOMPARE(result.value("units").toObject(), units);
    QCOMPARE(result.value("grey_absorption").toArray(), QJsonArray{QJsonValue::Null});
    QCOMPARE(result.value("notes").toArray(), QJsonArray{});

    const QJsonObject fractions = result.value("fractions").toObject();
    QCOMPARE(Keys(fractions),
             (QSet<QString>{"rod", "lamp", "wall", "caps", "tubes", "escaped", "limit"}));
    double sum = 0;
    for (const QString& fate : fractions.keys()) {
        const QJsonObject e = fractions.value(fate).toObject();
        QSet<QString> expected{"value", "half_width"};
        // A fate with value 0 must carry "upper_95" = 3/N, the rule-of-three 95% bound for zero
        // events in N trials. With N = 20000 that is 0.00015. Tubes are exempt, since this cavity
        // has none (bodies lists 0 tubes). Escaping is exempt unless --cutoff is on.
        if (e.value("value").toDouble() == 0 && fate != "tubes" &&
            (fate != "escaped" || options.contains("--cutoff"))) {
            expected.insert("upper_95"); // a fate that can happen but had no event
            QCOMPARE(e.value("upper_95").toDouble(), 3.0 / 20000);
        }
        QCOMPARE(Keys(e), expected);
        QVERIFY(e.value("half_width").toDouble() >= 0);
        sum += e.value("value").toDouble();
    }
    // The fates split all rays between them, so their values must sum to 1 within rounding.
    QVERIFY2(std::fabs(sum - 1) < 1e-9, qPrintable(QString::number(sum, 'g', 17)));
    QVERIFY(fractions.value("rod").toObject().value("value").toDouble() > 0.05);

    // each body's share, the rod's share by wall reflections, and the first arrival
    const QJsonObject bodies = result.value("bodies").toObject();
    QCOMPARE(bodies.value("rods").toArray().size(), 1);
    QCOMPARE(bodies.value("lamps").toArray().size(), 1);
    QCOMPARE(bodies.value("tubes").toArray().size(), 0);
    // With a single rod, that rod's body share must equal the rod fraction exactly.
    QCOMPARE(bodies.value("rods").toArray().at(0).toObject().value("value").toDouble(),
             fractions.value("rod").toObject().value("value").toDouble());
    const QJsonObject paths = result.value("paths").toObject();
    // The rod's share split by the number of wall reflections: 0, 1, 2 and 3 or more. The four
    // parts must add back to the rod fraction within 1e-12.
    QCOMPARE(Keys(paths), (QSet<QString>{"0", "1", "2", "3+"}));
    double byPaths = 0;
    for (const QString& k : paths.keys()) {
        byPaths += paths.value(k).toObject().value("value").toDouble();
    }
    QVERIFY(std::fabs(byPaths - fractions.value("rod").toObject().value("value").toDouble()) <
            1e-12);
    QVERIFY(result.value("first_arrival").toObject().value("value").toDouble() > 0.05);

    QVERIFY(Keys(result.value("uniformity").toObject())
                .contains({"max_over_mean", "min_over_mean", "cv"}));
    const QJsonObject rod = result.value("rod").toObject();
    const QJsonArray profile = result.value("radial_profile").toArray();
    // A dielectric rod gives absorption figures and a radial profile of at least 20 points. A
    // black rod gives no profile but an arrival array of at least 72 entries, the same count as
    // the arrival CSV's rows.
    if (dielectric) {
        QVERIFY(Keys(rod).contains({"reached", "absorbed_share", "mean_path"}));
        QVERIFY(profile.size() >= 20);
    } else {
        QCOMPARE(profile.size(), 0);
        QVERIFY(result.value("arrival").toArray().size() >= 72);
    }
}

// One "name = value ± half-width" line per figure.
void AnalyseBatchTest::text() {
    const Run run = RunBatch(QStringList{"analyse", "--rod", "dielectric"} + kFewRays);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const QStringList named{"rod",          "lamp",           "wall",
                            "caps",         "escaped",        "limit",
                            "reached rod",  "absorbed share", "mean path in rod",
                            "map max/mean", "map min/mean",   "map cv"};
    for (const QString& name : named) {
        // Each named figure must appear on exactly one line, as "name = value ± half-width". The
        // value may be negative and the half-width may not, and escape() keeps the '/' in names
        // literal.
        const QStringList found = lines.filter(QRegularExpression(
            "^" + QRegularExpression::escape(name) + " = -?[0-9.e+-]+ \u00b1 [0-9.e+-]+$"));
        QVERIFY2(found.size() == 1, qPrintable(name + "\n" + run.out));
    }
    // Counts such as rays carry no half-width, so their lines hold only "name = value".
    for (const char* name : {"rays"}) {
        QVERIFY2(!lines
                      .filter(QRegularExpression("^" + QRegularExpression::escape(name) +
                                                 " = [0-9.e+-]+$"))
                      .isEmpty(),
                 qPrintable(QString(name) + "\n" + run.out));
    }
}

// A dielectric rod writes a grid map and a black rod an arrival map. The ".CSV" row checks that
// the extension is matched without regard to case.
void AnalyseBatchTest::mapFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("csv, dielectric") << "map.csv" << QStringList{"--rod", "dielectric"};
    QTest::newRow("csv, black: the arrival") << "arrival.CSV" << QStringList{};
    QTest::newRow("png, dielectric") << "map.png" << QStringList{"--rod", "dielectric"};
    QTest::newRow("png, black") << "arrival.png" << QStringList{};
}

void AnalyseBatchTest::mapFiles() {
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const Run run = RunBatch(QStringList{"analyse", "--map", path} + kFewRays + options);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    QVERIFY(QFileInfo::exists(path));
    // A PNG is only checked to load and to be at least 64 pixels each way; its pixel values are
    // not examined.
    if (file.endsWith(".png")) {
        const QImage image(path);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 64 && image.height() >= 64);
        return;
    }
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    // Leading lines starting with '#' are comments and come before the header row.
    while (!rows.isEmpty() && rows.front().startsWith('#')) {
        rows.pop_front(); // the comments
    }
    const bool grid = options.contains("dielectric");
    QVERIFY(!rows.isEmpty());
    // Grid rows give a cell's x, y, the share of its area inside the rod, and its value. Arrival
    // rows give an angle in degrees and a value, always 72 of them.
    QCOMPARE(rows.takeFirst(), QString(grid ? "x,y,area_share,value" : "angle_deg,value"));
    if (!grid) {
        QCOMPARE(rows.size(), 72);
    }
    // the values' mean is 1: over the rod's area, each cell weighted by its share inside
    double weighted = 0;
    double weights = 0;
    for (const QString& row : rows) {
        const QStringList cells = row.split(',');
        QCOMPARE(cells.size(), grid ? 4 : 2);
        bool valueOk = false;
        bool weightOk = true;
        const double value = cells.back().toDouble(&valueOk);
        const double weight = grid ? cells[2].toDouble(&weightOk) : 1;
        // A weight of 0 or below fails the test, so every grid row must lie at least partly inside
        // the rod.
        QVERIFY2(valueOk && weightOk && weight > 0, qPrintable(row));
        weighted += weight * value;
        weights += weight;
    }
    QVERIFY2(std::fabs(weighted / weights - 1) < 1e-12,
             qPrintable(QString::number(weighted / weights, 'g', 17)));
}

// A map that cannot be written: exit status 3 and no file left behind.
void AnalyseBatchTest::unwritableMap() {
    QTemporaryDir dir;
    // The "missing" directory is never created, so the write must fail.
    const QString path = dir.filePath("missing/map.png");
    const Run run = RunBatch(QStringList{"analyse", "--map", path} + kFewRays);
    QVERIFY2(run.finished, qPrintable(Describe(run)));
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.err.contains("cannot write"));
    QVERIFY(!QFileInfo::exists(path));
    // The temporary directory must stay empty: no partial file and no directory created on the
    // way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

// The lamp's watts give the rod's watts; its heat fraction the lens, in JSON and as a plot.
void AnalyseBatchTest::wattsAndLens() {
    QTemporaryDir dir;
    const QString plot = dir.filePath("lens.svg");
    // Emitted power is 1500 W × 0.5 efficiency = 750 W. The rod's watts are 750 times its
    // fraction, and its heat is 0.3 of that. A fraction of 0.4 would give 300 W and 90 W.
    const Run run = RunBatch(QStringList{"analyse", "--json", "--rod", "dielectric", "--lamp-power",
                                         "1500", "--efficiency", "0.5", "--heat-fraction", "0.3",
                                         "--thermal-plot", plot} +
                             kFewRays);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject json = Json(run);
    const QJsonObject power = json["power"].toObject();
    QCOMPARE(power["emitted_w"].toDouble(), 750.0);
    const double rodW = power["rods_w"].toArray()[0].toDouble();
    QCOMPARE(rodW, 750 * json["fractions"].toObject()["rod"].toObject()["value"].toDouble());
    const QJsonObject thermal = json["thermal"].toArray()[0].toObject();
    QCOMPARE(thermal["heat_w"].toDouble(), 0.3 * rodW);
    for (const char* key :
         {"delta_t_k", "focal_radial_cm", "focal_tangential_cm", "fracture_margin"}) {
        // The thermal figures are only checked to be positive. Their values are left to the core's
        // own tests.
        QVERIFY2(thermal[key].toDouble() > 0, key);
    }
    QVERIFY(QFileInfo(plot).size() > 0);
}

// A map's extremes default to an 8 × 8 grid, or take --extremes-grid. Arrival extremes are over 24
// angles of 15 degrees, 360 degrees in all, whatever the option.
void AnalyseBatchTest::extremesGrid_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("of");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QString>("over");
    QTest::newRow("map, the default grid")
        << QStringList{"--rod", "dielectric"} << "map" << 8 << "8 x 8 cells over the rod";
    QTest::newRow("map, a grid given")
        << QStringList{"--rod", "dielectric", "--extremes-grid", "16"} << "map" << 16
        << "16 x 16 cells over the rod";
    QTest::newRow("map, a scene's")
        << QStringList{"--scene", ORVANE_EXAMPLES "/spectral_head.json", "--extremes-grid", "4"}
        << "map" << 4 << "4 x 4 cells over the rod";
    QTest::newRow("arrival") << QStringList{} << "arrival" << 24 << "24 angles of 15 degrees";
}

// The extremes are over a grid fixed before the run, the default one or that of
// --extremes-grid, and the JSON and the text say which.
void AnalyseBatchTest::extremesGrid() {
    QFETCH(QStringList, options);
    QFETCH(QString, of);
    QFETCH(int, grid);
    QFETCH(QString, over);
    const Run run = RunBatch(QStringList{"analyse", "--json"} + kFewRays + options);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject u = Json(run)["uniformity"].toObject();
    QCOMPARE(u["of"].toString(), of);
    QCOMPARE(u["extremes_grid"].toInt(), grid);
    QCOMPARE(u["extremes_over"].toString(), over);
    QVERIFY(u["max_half_width"].toDouble() > 0 && u["min_half_width"].toDouble() > 0);
    const Run text = RunBatch(QStringList{"analyse"} + kFewRays + options);
    // The text must hold the whole line "<of> extremes over = <over>", with newlines on both sides
    // so that no longer line matches.
    QVERIFY2(text.out.contains("\n" + of + " extremes over = " + over + "\n"),
             qPrintable(Describe(text)));
}

// The same cavity typed in cm as in mm (lengths / 10, alpha per cm = 10 x per mm) gives the
// same watts per volume and thermal lens, and the text says which unit it read.
void AnalyseBatchTest::unitScalesTheCavity() {
    // Both runs share seed 3 and the same watts options, so they draw the same rays.
    const QStringList watts{"--json", "--rod",        "dielectric", "--lamp-power",
                            "1500",   "--efficiency", "0.5",        "--heat-fraction",
                            "0.3",    "--seed",       "3"};
    const Run mm = RunBatch(QStringList{"analyse"} + kFewRays + watts);
    // The default cavity's lengths divided by 10, in cm. Absorption 1 per cm stands for 0.1 per
    // mm.
    const Run cm =
        RunBatch(QStringList{"analyse", "--unit", "cm", "--a", "1.071", "--b", "0.9471", "--r1",
                             "0.2", "--r2", "0.25", "--h", "2.3", "--rod-absorption", "1"} +
                 kFewRays + watts);
    QVERIFY2(mm.finished && mm.exitCode == 0, qPrintable(Describe(mm)));
    QVERIFY2(cm.finished && cm.exitCode == 0, qPrintable(Describe(cm)));
    const QJsonObject a = Json(mm);
    const QJsonObject b = Json(cm);
    QCOMPARE(b["units"].toObject()["length"].toString(), QStringLiteral("cm"));
    // Relative tolerance 1e-6, since a change of unit may round differently but must not change
    // the physics.
    const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-6 * std::fabs(x); };
    // Watts per cm³ are reported in the same unit whatever --unit says, so the two runs must
    // agree.
    const double densityMm = a["power"].toObject()["rods_density_w_per_cm3"][0].toDouble();
    const double densityCm = b["power"].toObject()["rods_density_w_per_cm3"][0].toDouble();
    QVERIFY2(densityMm > 1 && near(densityMm, densityCm),
             qPrintable(QString("%1 %2").arg(densityMm).arg(densityCm)));
    for (const char* key : {"focal_radial_cm", "focal_tangential_cm", "fracture_margin"}) {
        const double x = a["thermal"][0].toObject()[key].toDouble();
        const double y = b["thermal"][0].toObject()[key].toDouble();
        QVERIFY2(x > 0 && near(x, y), qPrintable(QString("%1: %2 %3").arg(key).arg(x).arg(y)));
    }
    // --unit in is only checked to be echoed in the text; the cavity is left in its default
    // numbers.
    const Run text = RunBatch(QStringList{"analyse", "--unit", "in"} + kFewRays);
    QVERIFY2(text.out.contains("\nlength unit = in\n"), qPrintable(Describe(text)));
}

// A grey rod under lamps with spectra: the watts come with the note that says what they
// assume, in the text and the JSON.
void AnalyseBatchTest::greyRodUnderSpectra() {
    // The example scene has lamps with spectra and a rod with a grey absorption of 0.3 per mm.
    const QStringList scene{"analyse", "--scene", ORVANE_EXAMPLES "/spectral_head.json"};
    const Run text = RunBatch(scene + kFewRays);
    QVERIFY2(text.finished && text.exitCode == 0, qPrintable(Describe(text)));
    const QString note = "grey absorption: the watts, heat, lens and fracture margin assume the "
                         "rod absorbs every wavelength alike, at 0.3 per mm";
    // The note follows the rod's watts in the text as "rod 0 note = …". The JSON gives it in
    // "notes", prefixed with "rod 0: ".
    QVERIFY2(text.out.contains("\nrod 0 W = ") &&
                 text.out.contains("\nrod 0 note = " + note + "\n"),
             qPrintable(Describe(text)));
    const Run json = RunBatch(scene + kFewRays + QStringList{"--json"});
    // grey_absorption holds one entry per rod. In the default cavity's JSON test it is null; here
    // it is 0.3.
    QCOMPARE(Json(json)["grey_absorption"].toArray(), QJsonArray{0.3});
    QCOMPARE(Json(json)["notes"].toArray(), QJsonArray{"rod 0: " + note});
}

// The default cavity with no --heat-fraction has no heat figures and no lamp spectra, so each plot
// has nothing to draw.
void AnalyseBatchTest::plotWithNothingToShow_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("says");
    QTest::newRow("thermal plot without heat") << "--thermal-plot"
                                               << "no rod has heat figures";
    QTest::newRow("spectrum plot without spectra") << "--spectrum-plot"
                                                   << "no lamp spectra";
}

// A plot with nothing to show: exit status 1, a message, no file.
void AnalyseBatchTest::plotWithNothingToShow() {
    QFETCH(QString, option);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString plot = dir.filePath("plot.png");
    const Run run = RunBatch(QStringList{"analyse", option, plot} + kFewRays);
    QVERIFY2(run.finished && run.exitCode == 1, qPrintable(Describe(run)));
    QVERIFY2(run.err.contains(says), qPrintable(Describe(run)));
    // Besides exit status 1 and the message, no file may be written, not even an empty one.
    QVERIFY(!QFileInfo::exists(plot));
}

// The value above 1 is brought down to 1. End reflectivity 0 with a dielectric rod is raised to
// 0.01.
void AnalyseBatchTest::clampedReflectivity_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("note");
    QTest::newRow("refl above 1") << QStringList{"--refl", "1.5"} << QStringList{"--refl", "1"}
                                  << "refl 1.5 is outside 0 to 1, so 1 is used";
    QTest::newRow("end-refl 0, a dielectric rod")
        << QStringList{"--end-refl", "0", "--rod", "dielectric"}
        << QStringList{"--end-refl", "0.01", "--rod", "dielectric"}
        << "end-refl 0 is not above 0, so 0.01 is used";
}

// A reflectivity outside 0 to 1 gives the figures of the value the window's setup uses, with
// a note on stderr.
void AnalyseBatchTest::clampedReflectivity() {
    QFETCH(QStringList, given);
    QFETCH(QStringList, used);
    QFETCH(QString, note);
    // Both runs use one thread and the default seed; removing the timing lines is then enough for
    // their output to match exactly.
    const QStringList run{"analyse", "--threads", "1"};
    const Run clamped = RunBatch(run + given + kFewRays);
    const Run plain = RunBatch(run + used + kFewRays);
    QVERIFY2(clamped.finished && clamped.exitCode == 0, qPrintable(Describe(clamped)));
    QVERIFY2(plain.finished && plain.exitCode == 0, qPrintable(Describe(plain)));
    // The clamped run's stderr is exactly one note line, and the run given the clamped value
    // directly prints nothing there.
    QCOMPARE(clamped.err, "orvane-batch: note: " + note + '\n');
    QCOMPARE(plain.err, QString());
    QCOMPARE(WithoutTimings(clamped.out), WithoutTimings(plain.out));
}

void AnalyseBatchTest::sameOutputOnOneAndTwoThreads_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("text, dielectric") << QStringList{"--rod", "dielectric", "--cutoff"};
    QTest::newRow("json, black") << QStringList{"--json"};
    QTest::newRow("json, target error") << QStringList{"--json", "--error", "0.005"};
}

void AnalyseBatchTest::sameOutputOnOneAndTwoThreads() {
    QFETCH(QStringList, options);
    // The target-error row gets no fixed ray count, because --rays and --error cannot be given
    // together.
    if (!options.contains("--error")) {
        options += kFewRays;
    }
    const Run one = RunBatch(QStringList{"analyse", "--threads", "1"} + options);
    const Run two = RunBatch(QStringList{"analyse", "--threads", "2"} + options);
    QVERIFY2(one.finished && one.exitCode == 0, qPrintable(Describe(one)));
    QVERIFY2(two.finished && two.exitCode == 0, qPrintable(Describe(two)));
    if (options.contains("--json")) {
        QJsonObject x = Json(one);
        QJsonObject y = Json(two);
        QCOMPARE(y.value("threads").toInt(), 2);
        // Only the clock figures and the thread count may differ; every other key must be equal,
        // so the results must not depend on how the work is split between threads.
        for (const char* key : {"seconds", "rays_per_second", "threads"}) {
            x.remove(key);
            y.remove(key);
        }
        QCOMPARE(x, y);
    } else {
        QCOMPARE(WithoutTimings(one.out), WithoutTimings(two.out));
    }
}

// The test program's main, which creates the Qt application and runs every slot of
// AnalyseBatchTest.
QTEST_MAIN(AnalyseBatchTest)
#include "analyse_batch_test.moc"
