// The spectrum plot of a spectral run: written as PNG or SVG at its size, the spectra above and
// the first rod's absorption coefficient below, labelled per nm as shares or in W/nm with
// watts; the coefficient in 1/cm from grey numbers and tables of any length unit; a run without
// spectra and a file that cannot be written refused, with nothing left behind.
#include "report/spectrum_plot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/scenes.h"

namespace {

// The rod line's colour (the first rod's absorbed spectrum) and the absorption coefficient's.
bool IsRodRed(const QColor& c) {
    // Accepts a strong red with little green and blue. The red ranges of this test and the purple
    // one cannot overlap (above 160 here, below 160 there), so no pixel counts as both.
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}
// Accepts a medium red with strong blue and little green: the colour of the absorption
// coefficient's line in the lower panel.
bool IsAlphaPurple(const QColor& c) {
    return c.red() > 90 && c.red() < 160 && c.green() < 80 && c.blue() > 130;
}

// An absorption table of `column` (inline in the scene).
SpectralTable AlphaTable(SpectralColumn column, std::vector<double> nm, std::vector<double> a) {
    // Only the column and the two parallel vectors are set. Every caller here passes four
    // wavelengths rising from 400 to 1000 nm, with one value each.
    SpectralTable table;
    table.column = column;
    table.wavelengthNm = std::move(nm);
    table.value = std::move(a);
    return table;
}

// The default cavity whose lamp is a 6000 K greybody from 400 to 1000 nm; with `watts`, of
// 1000 W electrical at half efficiency (its emissivity 0.04 radiates about those 500 W from the
// lamp's surface).
Scene SpectralScene(RodModel model, bool watts, std::optional<SpectralTable> alpha) {
    // DefaultScene alone yields no spectra (see refusedWithoutSpectra). The greybody set below on
    // the first lamp is what gives the plot its data.
    Scene scene = testscene::DefaultScene(0.9, 0.9);
    LampSpec& lamp = scene.lamps.front();
    lamp.spectrum = LampSpectrum{};
    lamp.spectrum->greybody = Greybody{6000, 0.04, 400, 1000};
    // Without watts the lamp keeps its default power fields, and the result then carries no power.
    // This is what moves the labels from W/nm to shares in written_data.
    if (watts) {
        lamp.electricalPower = 1000;
        lamp.radiativeEfficiency = 0.5;
    }
    RodSpec& rod = scene.rods.front();
    rod.model = model;
    rod.absorption = 0.3; // per mm
    // The grey number stays set alongside the table. With std::nullopt only the grey 0.3 per mm is
    // left, which the SVG shows as 3 1/cm.
    rod.absorption.table = std::move(alpha);
    return scene;
}

AnalysisResult Run(const Scene& scene) {
    AnalysisOptions options;
    // Every run in this file uses these same 20 000 rays on two threads.
    options.rays = 20'000;
    options.threads = 2;
    return AnalyseScene(scene, options);
}

} // namespace

// QTest::addColumn<RodModel> and QFETCH(RodModel, ...) both need the enum registered as a
// metatype.
Q_DECLARE_METATYPE(RodModel)

class SpectrumPlotTest : public QObject {
    Q_OBJECT

  private slots:
    void written_data();
    void written();
    void absorptionPerCm_data();
    void absorptionPerCm();
    void refusedWithoutSpectra();
    void unwritablePath();
};

void SpectrumPlotTest::written_data() {
    // Each row names the file written, the rod model, whether the lamp has watts, whether the rod
    // uses the inline table, and the labels searched for. PNG rows leave the labels empty since a
    // raster holds no text.
    QTest::addColumn<QString>("file");
    QTest::addColumn<RodModel>("model");
    QTest::addColumn<bool>("watts");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QStringList>("labels"); // in the SVG
    QTest::newRow("watts, grey rod, PNG")
        << "spectra.png" << RodModel::Dielectric << true << false << QStringList{};
    // "3 1/cm" is 0.3 per mm times 10 mm per cm. "500 W" is the 1000 W electrical at the 0.5
    // efficiency set in SpectralScene.
    QTest::newRow("watts, grey rod, SVG")
        << "spectra.svg" << RodModel::Dielectric << true << false
        << QStringList{"wavelength, nm", "power per nm, W/nm", "alpha, 1/cm",
                       "grey: 0.3 per mm (3 1/cm)", "500 W (1000 W electrical)"};
    // The upper-case ".SVG" still goes down the SVG branch of written(), because endsWith(".png")
    // is case-sensitive. So the writer must produce an SVG that QSvgRenderer accepts for this
    // extension too.
    QTest::newRow("shares, table, SVG")
        << "spectra.SVG" << RodModel::Dielectric << false << true
        << QStringList{"per nm, share of emitted (1/nm)", "alpha, 1/cm",
                       "alpha_per_mm from the scene"};
    QTest::newRow("shares, table, PNG")
        << "table.png" << RodModel::Dielectric << false << true << QStringList{};
    QTest::newRow("black rod, PNG")
        << "black.png" << RodModel::Black << false << false << QStringList{};
}

void SpectrumPlotTest::written() {
    QFETCH(QString, file);
    QFETCH(RodModel, model);
    QFETCH(bool, watts);
    QFETCH(bool, table);
    QFETCH(QStringList, labels);
    std::optional<SpectralTable> alpha;
    if (table) {
        // Four rows from 400 to 1000 nm in per-mm units. The last value, 0, takes the coefficient
        // to zero at the spectrum's upper edge.
        alpha = AlphaTable(SpectralColumn::AlphaPerMm, {400, 600, 800, 1000}, {0.05, 0.4, 0.1, 0});
    }
    const Scene scene = SpectralScene(model, watts, alpha);
    const AnalysisResult result = Run(scene);
    // The result carries power exactly when the lamp was given watts.
    QCOMPARE(result.power.has_value(), watts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    std::string error;
    QVERIFY2(WriteSpectrumPlot(result, scene, path.toStdString(), error), error.c_str());
    // The listing must hold the plot alone, so any temporary or side file the writer makes must be
    // gone by the time it returns true.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file}); // nothing else left

    if (file.endsWith(".png")) {
        QImage image;
        QVERIFY(image.load(path, "PNG"));
        QCOMPARE(image.size(), kSpectrumPlotSize);
        // the rod's absorbed spectrum above, its absorption coefficient below (none when black)
        const int split = static_cast<int>(0.62 * image.height());
        int red = 0;
        int purpleAbove = 0;
        int purpleBelow = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The conditional binds after &&, so this adds 1 only for red pixels above the
                // split. Red below the split is not counted at all.
                red += y < split && IsRodRed(c) ? 1 : 0;
                (y < split ? purpleAbove : purpleBelow) += IsAlphaPurple(c) ? 1 : 0;
            }
        }
        // At least 301 red pixels must fall in the upper panel; on failure the count is shown.
        QVERIFY2(red > 300, qPrintable(QString::number(red)));
        QCOMPARE(purpleAbove, 0);
        // A black rod gets no coefficient line, so the lower panel must hold no purple at all.
        // Other models need more than 300 purple pixels there.
        if (model == RodModel::Black) {
            QCOMPARE(purpleBelow, 0);
        } else {
            QVERIFY2(purpleBelow > 300, qPrintable(QString::number(purpleBelow)));
        }
    } else {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        // The SVG's view box must start at the origin and have exactly the size the PNG has.
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), kSpectrumPlotSize));
        QFile text(path);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QByteArray content = text.readAll();
        for (const QString& label : labels) {
            // The search runs over the raw bytes, so each label must appear literally in the file
            // and not be split across elements.
            QVERIFY2(content.contains(label.toUtf8()), qPrintable(label));
        }
    }
}

void SpectrumPlotTest::absorptionPerCm_data() {
    // Units and columns travel as plain ints, which need no metatype registration. The lambdas
    // below convert the enums, and -1 marks a rod with only its grey number.
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("column"); // -1: a grey number
    QTest::addColumn<double>("nm");
    QTest::addColumn<double>("expected");
    const int grey = -1;
    const auto unit = [](LengthUnit u) { return static_cast<int>(u); };
    const auto column = [](SpectralColumn c) { return static_cast<int>(c); };
    // The grey 0.3 is per the scene's unit: per mm it is 3 1/cm, per m it is 0.3 / 100 = 0.003
    // 1/cm, and per inch it is 0.3 / 2.54 1/cm.
    QTest::newRow("grey per mm") << unit(LengthUnit::Mm) << grey << 700.0 << 3.0;
    QTest::newRow("grey per m") << unit(LengthUnit::M) << grey << 700.0 << 0.003;
    QTest::newRow("grey per inch") << unit(LengthUnit::In) << grey << 700.0 << 0.3 / 2.54;
    // the table's own unit, whatever the scene's
    QTest::newRow("per mm table at a row")
        << unit(LengthUnit::M) << column(SpectralColumn::AlphaPerMm) << 600.0 << 4.0;
    // Tables are read in their own column's unit, whatever the scene's. At the 600 nm row, 0.4 per
    // mm gives 4 1/cm. At 500 nm, the linear midpoint of 0.1 and 0.4 is 0.25 per m, or 0.0025
    // 1/cm. At 1200 nm, past the last row whose value is 0, the result is 0.
    QTest::newRow("per m table between rows")
        << unit(LengthUnit::Mm) << column(SpectralColumn::AlphaPerM) << 500.0 << 0.0025;
    QTest::newRow("per cm table beyond its rows")
        << unit(LengthUnit::Mm) << column(SpectralColumn::AlphaPerCm) << 1200.0 << 0.0;
}

void SpectrumPlotTest::absorptionPerCm() {
    QFETCH(int, unit);
    QFETCH(int, column);
    QFETCH(double, nm);
    QFETCH(double, expected);
    RodSpec rod = testscene::Rod(0, 0, 1, RodModel::Dielectric);
    rod.absorption = 0.3;
    // A non-negative column adds a table beside the grey 0.3, and the expected values show the
    // table then decides. Its 400 nm value is 0.1, not written()'s 0.05, which is what makes the
    // 500 nm midpoint 0.25.
    if (column >= 0) {
        rod.absorption.table = AlphaTable(static_cast<SpectralColumn>(column),
                                          {400, 600, 800, 1000}, {0.1, 0.4, 0.1, 0});
    }
    const double alpha = AbsorptionPerCm(rod, static_cast<LengthUnit>(unit), nm);
    // The tolerance is relative above 1 and absolute below, so small expectations such as 0.003
    // are held to 1e-12 outright. On failure the value is printed with 17 digits.
    QVERIFY2(std::abs(alpha - expected) <= 1e-12 * std::max(1.0, expected),
             qPrintable(QString::number(alpha, 'g', 17)));
}

void SpectrumPlotTest::refusedWithoutSpectra() {
    const Scene scene = testscene::DefaultScene();
    const AnalysisResult result = Run(scene);
    // The default scene has no lamp spectrum, so the analysis has no wavelength bin edges. The
    // writer must then refuse with exactly this message.
    QVERIFY(result.spectrum.edgesNm.empty());
    QTemporaryDir dir;
    std::string error;
    QVERIFY(!WriteSpectrumPlot(result, scene, dir.filePath("s.png").toStdString(), error));
    QCOMPARE(QString::fromStdString(error), QStringLiteral("the scene has no lamp spectra"));
    // No file may be left in the directory after the refusal.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void SpectrumPlotTest::unwritablePath() {
    const Scene scene = SpectralScene(RodModel::Dielectric, true, std::nullopt);
    const AnalysisResult result = Run(scene);
    QTemporaryDir dir;
    // The parent folder does not exist, so the write fails. The error must begin with "cannot
    // write " and the full path, and the directory must stay empty.
    const QString path = dir.filePath("no-such-folder/s.svg");
    std::string error;
    QVERIFY(!WriteSpectrumPlot(result, scene, path.toStdString(), error));
    QVERIFY2(QString::fromStdString(error).startsWith("cannot write " + path), error.c_str());
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_MAIN(SpectrumPlotTest)
#include "spectrum_plot_test.moc"
