// orvane-batch thermal end to end: the textbook Nd:YAG rod through --json however it is given,
// a material with constants over it, bad values refused in one line (exit status 2), usage
// errors, profile files good and bad, the plot written as PNG or SVG, and a plot that cannot be
// written (3).
#include "batch_process.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// Every failure message below carries the exit code and both streams, so a failing row shows what
// the program printed.
QString Describe(const BatchRun& run) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// The textbook rod: 6.35 mm across, 75 mm long, 100 W of heat.
const QStringList kRod{"thermal", "--radius", "3.175", "--length", "75", "--heat", "100"};

// Nd:YAG's constants, one by one.
const QStringList kYagConstants{"--conductivity", "0.14",    "--dn-dt", "7.3e-6", "--expansion",
                                "7.5e-6",         "--index", "1.82",    "--c-r",  "0.017",
                                "--c-theta",      "-0.0025", "--shock", "7.9"};

// The row's options come after the rod's own. A row that adds --heat again therefore names it
// twice.
BatchRun RunThermal(const QStringList& options) {
    return RunBatchProcess(kRod + options);
}

QJsonObject Json(const BatchRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// True only when the file opens and every byte is written. An empty array writes 0 of 0 bytes and
// counts as written, which the "empty" profile row needs.
bool Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Whether `value` is within 1% of `expected`.
bool WithinOnePercent(double value, double expected) {
    // The margin scales with the expected value: for 121.5, any value from 120.285 to 122.715
    // passes. An expected 0 needs an exact 0.
    return std::abs(value - expected) <= 0.01 * std::abs(expected);
}

} // namespace

class ThermalBatchTest : public QObject {
    Q_OBJECT

  private slots:
    void textbookRod_data();
    void textbookRod();
    void materialWithConstantsOver_data();
    void materialWithConstantsOver();
    void textOutput();
    void badValues_data();
    void badValues();
    void usageErrors_data();
    void usageErrors();
    void profileCsv_data();
    void profileCsv();
    void badProfileCsv_data();
    void badProfileCsv();
    void plotWritten_data();
    void plotWritten();
    void plotNotWritable();
};

void ThermalBatchTest::textbookRod_data() {
    QTest::addColumn<QStringList>("options");
    // The constants alone, with no --material. The radius and length are read as millimetres, as
    // the 0.3175 cm radius checked below shows.
    QTest::newRow("constants given, mm") << kYagConstants;
    QTest::newRow("nd-yag") << QStringList{"--material", "nd-yag"};
    // A parabolic profile given no --beta must reach the uniform rod's figures.
    QTest::newRow("parabolic, beta 0")
        << QStringList{"--material", "nd-yag", "--profile", "parabolic"};
}

// The published figures of the rod, each to 1%; the profiles over the default grid.
void ThermalBatchTest::textbookRod() {
    QFETCH(QStringList, options);
    const BatchRun run = RunThermal(options + QStringList{"--json"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject json = Json(run);
    const struct {
        const char* key;
        double expected;
    } figures[] = {{"delta_t_k", 7.58},
                   {"focal_dn_dt_cm", 121.5},
                   {"focal_radial_cm", 94.8},
                   {"focal_tangential_cm", 116.8},
                   {"fracture_limit_w_per_cm", 198.5},
                   {"fracture_margin", 14.9}};
    // textOutput shows the unrounded values, for example 7.57881 K against 7.58 and 121.471 cm
    // against 121.5, both well inside 1%.
    for (const auto& f : figures) {
        const double value = json.value(QLatin1String(f.key)).toDouble();
        QVERIFY2(WithinOnePercent(value, f.expected),
                 qPrintable(QStringLiteral("%1 = %2").arg(f.key).arg(value)));
    }
    // 3.175 mm is reported as 0.3175 cm. QCOMPARE compares doubles fuzzily, so the conversion's
    // rounding passes.
    QCOMPARE(json.value("radius_cm").toDouble(), 0.3175);
    const QJsonObject profiles = json.value("profiles").toObject();
    // With no --cells, all three profiles share one radial grid of 401 points.
    QCOMPARE(profiles.value("radius_cm").toArray().size(), 401);
    QCOMPARE(profiles.value("temperature_c").toArray().size(), 401);
    QCOMPARE(profiles.value("opd_radial_um").toArray().size(), 401);
}

void ThermalBatchTest::materialWithConstantsOver_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("expected"); // NaN: null
    const double nan = std::nan("");
    // The drop varies as 1 / conductivity. Given after the material, 0.07 overrides its 0.14 and
    // doubles 7.5788 K to 15.1576 K.
    QTest::newRow("half the conductivity doubles the drop")
        << QStringList{"--material", "nd-yag", "--conductivity", "0.07"} << "delta_t_k"
        << 2 * 7.578806813899777;
    // --shock 3.95 is half of nd-yag's 7.9, and the expected limit, 99.274, is half of 198.549.
    // This holds whether the constant comes before --material or after it.
    QTest::newRow("the constant after the material or before it")
        << QStringList{"--shock", "3.95", "--material", "nd-yag"} << "fracture_limit_w_per_cm"
        << 99.27432785343747;
    // With --film 1 the expected surface is 25 + 100 / (2π × 0.3175 × 7.5) ≈ 25 + 6.68 = 31.68,
    // where 0.3175 and 7.5 are the rod's radius and length in cm.
    QTest::newRow("a film lifts the surface")
        << QStringList{"--material", "nd-yag", "--coolant", "25", "--film", "1"} << "surface_c"
        << 25 + 100 / (2 * std::numbers::pi * 0.3175 * 7.5);
    // With only the conductivity, the drop is still computed, but the lens and fracture figures
    // have no constants to come from.
    QTest::newRow("conductivity alone: no lens")
        << QStringList{"--conductivity", "0.14"} << "focal_dn_dt_cm" << nan;
    QTest::newRow("conductivity alone: no fracture limit")
        << QStringList{"--conductivity", "0.14"} << "fracture_margin" << nan;
    // nd-yag's constants without --c-r, so the radial focal length alone has nothing to be
    // computed from.
    QTest::newRow("without C_r: no radial lens")
        << QStringList{"--conductivity", "0.14",    "--dn-dt", "7.3e-6",    "--expansion",
                       "7.5e-6",         "--index", "1.82",    "--c-theta", "-0.0025"}
        << "focal_radial_cm" << nan;
}

void ThermalBatchTest::materialWithConstantsOver() {
    QFETCH(QStringList, options);
    QFETCH(QString, key);
    QFETCH(double, expected);
    const BatchRun run = RunThermal(options + QStringList{"--json"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const QJsonObject json = Json(run);
    // The key must be present even when its value is null.
    QVERIFY2(json.contains(key), qPrintable(run.out));
    if (std::isnan(expected)) {
        QVERIFY2(json.value(key).isNull(), qPrintable(run.out));
        // A null figure does not stop the others: the uniform rod's drop is still 7.5788 K.
        QCOMPARE(json.value("delta_t_k").toDouble(), 7.578806813899777);
    } else {
        const double value = json.value(key).toDouble();
        QVERIFY2(std::abs(value - expected) <= 1e-9 * expected, qPrintable(QString::number(value)));
    }
}

// The readable text names each figure with its unit, with '.' decimals under any locale; --help
// gives the command's own usage.
void ThermalBatchTest::textOutput() {
    const BatchRun help = RunBatchProcess({"thermal", "--help"});
    QVERIFY2(help.finished && help.exitCode == 0, qPrintable(Describe(help)));
    QVERIFY2(help.out.startsWith("usage: orvane-batch thermal"), qPrintable(help.out));

    const BatchRun run = RunThermal({"--material", "nd-yag"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    // 0.823242 dpt is 100 / 121.471 cm, and 0.254 cm is 80% of the 0.3175 cm radius. The margin
    // 14.8911 is 198.549 W/cm over this rod's 100 W / 7.5 cm = 13.333 W/cm.
    for (const char* line :
         {"centre - surface 7.57881 K", "focal length, dn/dT alone: 121.471 cm (0.823242 dpt)",
          "focal length, radial polarisation: 94.7574 cm",
          "focal length, tangential polarisation: 116.759 cm", "over r <= 0.254 cm (80% of",
          "fracture limit (for this heat's shape): 198.549 W/cm, margin 14.8911 (fracture "
          "stress 159.129 MPa from R_T)",
          "largest stress (hoop and axial, at the surface): 10.6861 MPa"}) {
        QVERIFY2(run.out.contains(QLatin1String(line)), qPrintable(line + ("\n" + run.out)));
    }
    // heat peaked on the axis: the stress of its own mean temperature, a smaller margin
    const BatchRun peaked =
        RunThermal({"--material", "nd-yag", "--profile", "parabolic", "--beta", "-0.9"});
    QVERIFY2(peaked.finished && peaked.exitCode == 0, qPrintable(Describe(peaked)));
    for (const char* line : {"largest stress (hoop and axial, at the surface): 13.6005 MPa",
                             "156.002 W/cm, margin 11.7002"}) {
        QVERIFY2(peaked.out.contains(QLatin1String(line)), qPrintable(line + ("\n" + peaked.out)));
    }
}

void ThermalBatchTest::badValues_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("says");
    const QStringList yag{"--material", "nd-yag"};
    // The first two rows spell out the rod's options, so the bad value replaces one of them
    // instead of being given twice.
    QTest::newRow("negative radius")
        << QStringList{"thermal", "--radius", "-1", "--length", "75", "--heat", "100"} + yag
        << "--radius -1: must be greater than 0";
    QTest::newRow("heat not a number")
        << QStringList{"thermal", "--radius", "3", "--length", "75", "--heat", "lots"} + yag
        << "--heat lots: not a number";
    // The message ends with the known materials in brackets.
    QTest::newRow("unknown material") << kRod + QStringList{"--material", "ruby"}
                                      << "--material ruby: not a material this program knows "
                                         "(nd-yag)";
    QTest::newRow("unknown unit") << kRod + yag + QStringList{"--unit", "ft"}
                                  << "--unit ft: use mm, cm, m or in";
    QTest::newRow("unknown profile") << kRod + yag + QStringList{"--profile", "gaussian"}
                                     << "--profile gaussian: use uniform or parabolic";
    QTest::newRow("beta below -1")
        << kRod + yag + QStringList{"--profile", "parabolic", "--beta", "-2"}
        << "--beta -2: must be at least -1";
    // The expected text is a prefix of the message, and contains() accepts whatever upper bound
    // follows it.
    QTest::newRow("Poisson's ratio 0.5") << kRod + yag + QStringList{"--poisson", "0.5"}
                                         << "--poisson 0.5: must be greater than -1 and less";
    QTest::newRow("aperture above 1") << kRod + yag + QStringList{"--aperture", "1.5"}
                                      << "--aperture 1.5: must be greater than 0 and at most 1";
    // A lens constant given with no material and no conductivity is refused for the missing
    // conductivity.
    QTest::newRow("no conductivity")
        << kRod + QStringList{"--dn-dt", "7.3e-6"} << "the conductivity is not known";
    QTest::newRow("too few cells")
        << kRod + yag + QStringList{"--cells", "2"} << "--cells 2: a whole number from 4";
}

// Exit status 2, one line that names the value, nothing on stdout.
void ThermalBatchTest::badValues() {
    QFETCH(QStringList, options);
    QFETCH(QString, says);
    const BatchRun run = RunBatchProcess(options);
    // A refused value gives status 2, as a usage error does. Status 3 belongs to a plot that
    // cannot be written.
    QVERIFY2(run.finished && run.exitCode == 2, qPrintable(Describe(run)));
    QVERIFY2(run.out.isEmpty(), qPrintable(Describe(run)));
    // Exactly one newline, at the end, so the error is a single line.
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, qPrintable(Describe(run)));
    // The line starts with the program's name, and the row's text may appear anywhere after it.
    QVERIFY2(run.err.startsWith("orvane-batch: ") && run.err.contains(says),
             qPrintable(Describe(run)));
}

void ThermalBatchTest::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    // Only the option's name is checked, not the wording around it.
    QTest::newRow("unknown option") << kRod + QStringList{"--colour", "red"} << "--colour";
    QTest::newRow("no heat") << QStringList{"thermal", "--radius", "3", "--length", "75"}
                             << "thermal needs --heat";
    QTest::newRow("given twice") << kRod + QStringList{"--heat", "50"} << "--heat is given twice";
    QTest::newRow("beta without parabolic")
        << kRod + QStringList{"--beta", "1"} << "--beta needs --profile parabolic";
    QTest::newRow("profile and file")
        << kRod + QStringList{"--profile", "uniform", "--profile-csv", "p.csv"} << "not both";
    QTest::newRow("plot not png or svg")
        << kRod + QStringList{"--thermal-plot", "t.jpg"} << "must end in .png or .svg";
    QTest::newRow("json with a value") << kRod + QStringList{"--json=1"} << "takes no value";
}

void ThermalBatchTest::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const BatchRun run = RunBatchProcess(args);
    QVERIFY2(run.finished && run.exitCode == 2, qPrintable(Describe(run)));
    // Unlike badValues, stderr must hold both the row's text and the usage line, so a usage error
    // also prints the usage.
    QVERIFY2(run.err.contains(says) && run.err.contains("usage: orvane-batch"),
             qPrintable(Describe(run)));
}

// The core-heated row expects 7.5788 × (1 + 2 ln 2) = 7.5788 × 2.3863 ≈ 18.09 K. Its heat steps
// from 1 to 0 at 1.5875 mm, half the radius, by giving that radius twice.
void ThermalBatchTest::profileCsv_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<double>("deltaT");
    const double uniform = 7.578806813899777;
    // 0.3175 cm is the rod's surface, and a constant heat of 2 gives the uniform drop, so the
    // heat's level is relative. Spaces around fields, CRLF endings and a trailing blank line are
    // accepted.
    QTest::newRow("uniform, radii in cm, CRLF and blanks")
        << QByteArray("r_cm, relative_heat\r\n0, 2\r\n0.3175 ,2\r\n\r\n") << uniform;
    // heat in the inner half: P_h / (4 pi K L) (1 + 2 ln 2)
    QTest::newRow("core-heated, a step, radii in mm")
        << QByteArray("r_mm,relative_heat\n0,1\n1.5875,1\n1.5875,0\n3.175,0\n")
        << uniform * (1 + 2 * std::log(2.0));
}

// A profile file gives the closed form of its shape, whatever its unit.
void ThermalBatchTest::profileCsv() {
    QFETCH(QByteArray, csv);
    QFETCH(double, deltaT);
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.csv");
    QVERIFY(Write(path, csv));
    const BatchRun run = RunThermal({"--material", "nd-yag", "--profile-csv", path, "--json"});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    const double value = Json(run).value("delta_t_k").toDouble();
    // At 1e-9 relative, an expected 18.09 K must be met within about 1.8e-8 K.
    QVERIFY2(std::abs(value - deltaT) <= 1e-9 * deltaT, qPrintable(QString::number(value)));
}

void ThermalBatchTest::badProfileCsv_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("says");
    // Write succeeds for zero bytes, so the file exists and is empty rather than missing.
    QTest::newRow("empty") << QByteArray("") << "profile.csv: empty";
    QTest::newRow("header without a unit")
        << QByteArray("r,relative_heat\n0,1\n3.175,1\n") << "profile.csv, line 1: the header";
    QTest::newRow("unknown unit") << QByteArray("r_ft,relative_heat\n0,1\n0.0104,1\n")
                                  << "profile.csv, line 1: the header";
    QTest::newRow("not a number") << QByteArray("r_mm,relative_heat\n0,1\n\n1,x\n3.175,1\n")
                                  << "profile.csv, line 4: 'x' is not a number";
    QTest::newRow("three fields") << QByteArray("r_mm,relative_heat\n0,1,2\n3.175,1\n")
                                  << "profile.csv, line 2: a row has two numbers";
    QTest::newRow("not from the axis") << QByteArray("r_mm,relative_heat\n0.5,1\n3.175,1\n")
                                       << "profile.csv, line 2: the first radius must be 0";
    QTest::newRow("radius decreasing")
        << QByteArray("r_mm,relative_heat\n0,1\n2,1\n1,1\n3.175,1\n")
        << "profile.csv, line 4: the radius 1 is less than the one before";
    QTest::newRow("beyond the rod") << QByteArray("r_mm,relative_heat\n0,1\n3.5,1\n")
                                    << "profile.csv, line 3: the radius 3.5 is beyond the rod's";
    QTest::newRow("short of the surface") << QByteArray("r_mm,relative_heat\n0,1\n3,1\n")
                                          << "profile.csv, line 3: the last radius must be";
    QTest::newRow("negative heat") << QByteArray("r_mm,relative_heat\n0,1\n3.175,-1\n")
                                   << "profile.csv, line 3: the relative heat -1 is negative";
    // Rows that are each valid but all zero are refused as a whole, and the expected text names no
    // line.
    QTest::newRow("no heat at all")
        << QByteArray("r_mm,relative_heat\n0,0\n3.175,0\n") << "relative heat is 0 everywhere";
}

// A bad profile file: exit status 2, one line naming the file and the line.
void ThermalBatchTest::badProfileCsv() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.csv");
    QVERIFY(Write(path, csv));
    const BatchRun run = RunThermal({"--material", "nd-yag", "--profile-csv", path});
    QVERIFY2(run.finished && run.exitCode == 2, qPrintable(Describe(run)));
    QVERIFY2(run.err.count('\n') == 1 && run.err.contains(says), qPrintable(Describe(run)));

    // A file that does not exist in the fresh folder also gives status 2, with its own message.
    const BatchRun missing =
        RunThermal({"--material", "nd-yag", "--profile-csv", dir.filePath("none.csv")});
    QVERIFY2(missing.exitCode == 2 && missing.err.contains("cannot read the profile"),
             qPrintable(Describe(missing)));
}

void ThermalBatchTest::plotWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("png") << "rod.png" << QStringList{"--material", "nd-yag"};
    // The extension is accepted in upper case: "rod.SVG" must be written, and the check below
    // looks for a lowercase ".png", so this file goes to the SVG branch.
    QTest::newRow("svg, parabolic") << "rod.SVG" << QStringList{"--material", "nd-yag", "--profile",
                                                                "parabolic",  "--beta", "1"};
    // With only the conductivity, the plot is still written although no lens figures can be
    // computed.
    QTest::newRow("png without a lens") << "bare.png" << QStringList{"--conductivity", "0.14"};
}

// The plot is written as asked, at its size, with the axes named with their units.
void ThermalBatchTest::plotWritten() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const BatchRun run = RunThermal(options + QStringList{"--thermal-plot", path});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Describe(run)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(".png")) {
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.size(), QSize(1200, 560));
        // Strong red pixels with low green and blue are counted in the left half only. More than
        // 300 of them show that the line was drawn.
        int red = 0; // the temperature's line
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width() / 2; ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            }
        }
        QVERIFY2(red > 300, qPrintable(QString::number(red)));
    } else {
        QVERIFY(bytes.contains("<svg"));
        // QByteArray::contains compares bytes, so the SVG must spell °C and µm in the same
        // encoding as these literals.
        for (const char* label : {"r, mm", "T, °C", "OPD, µm"}) {
            QVERIFY2(bytes.contains(label), label);
        }
    }
}

// A plot that cannot be written: exit status 3, the figures printed all the same.
void ThermalBatchTest::plotNotWritable() {
    QTemporaryDir dir;
    // The no-such-folder folder is never created, so the file cannot be opened.
    const QString path = dir.filePath("no-such-folder/rod.png");
    const BatchRun run = RunThermal({"--material", "nd-yag", "--thermal-plot", path});
    QVERIFY2(run.finished && run.exitCode == 3, qPrintable(Describe(run)));
    QVERIFY2(run.err.contains("cannot write") && run.err.contains(path), qPrintable(run.err));
    // The figures still reach stdout: 7.57881 K is the rod's drop, as in textOutput.
    QVERIFY2(run.out.contains("7.57881 K"), qPrintable(run.out));
}

QTEST_MAIN(ThermalBatchTest)
#include "thermal_batch_test.moc"
