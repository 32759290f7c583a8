// A study's plot as drawn: a line chart marks each refused point with a cross on its x axis
// and a legend entry "refused" (none without refused points); the axes and the heat map's
// colour scale are labelled at round values, the lengths' titles with their unit; the legend
// names each fate, or each column chosen.
#include "report/study_plot.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Rows of `grid` of `model` whose rod's share at point i is rod(i) % (lamp 10, the reflector
// or the wall the rest), apart from the refused points; the analysis's with watts 200 + i.
std::vector<StudyRow> Rows(const StudyGrid& grid, const std::function<double(std::size_t)>& rod,
                           const QList<int>& refused, StudyModel model = StudyModel::Sweep) {
    std::vector<StudyRow> rows;
    for (std::size_t i = 0; i < grid.Size(); ++i) {
        StudyRow row;
        row.values = grid.Point(i);
        if (refused.contains(static_cast<int>(i))) {
            row.messages = {"source and target overlap"};
        } else {
            const double share = rod(i);
            const bool sweep = model == StudyModel::Sweep;
            const std::pair<const char*, double> figures[] = {
                {sweep ? "target_percent" : "rod", share},
                {sweep ? "source_percent" : "lamp", 10},
                {sweep ? "reflector_percent" : "wall", 90 - share}};
            row.figures.assign(AllFigureNames(model).size(), 0);
            for (const auto& [name, percent] : figures) {
                row.figures[FigureIndex(model, name).value()] = sweep ? percent : percent / 100;
            }
            if (!sweep) {
                row.figures[FigureIndex(model, "rod_w").value()] = 200 + static_cast<double>(i);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

double Rising(std::size_t i) {
    return 38 + static_cast<double>(i);
}

// The plot written to `name` in a fresh folder, read back as bytes.
QByteArray Written(const StudyPlot& plot, const QString& name) {
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    std::string error;
    if (!WriteStudyPlot(plot, path.toStdString(), error)) {
        qWarning("%s", error.c_str());
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels of the refused crosses' dark grey (the labels' grey is close: only differences count).
int DarkGreyPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            count += c.red() >= 50 && c.red() <= 70 && spread <= 6 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class StudyPlotTest : public QObject {
    Q_OBJECT

  private slots:
    void refusedPointsMarked();
    void roundLabels_data();
    void roundLabels();
    void legend_data();
    void legend();
};

// The same study with no refused point, one at the end and two (one between points that ran):
// the legend entry with the first, one more cross with the second.
void StudyPlotTest::refusedPointsMarked() {
    const StudyGrid grid{{{StudyParameter::B, 9, 10.6, 9}}};
    const QList<QList<int>> refusals{{}, {8}, {4, 8}};
    std::vector<int> dark;
    for (const QList<int>& refused : refusals) {
        const LineChart chart = MakeLineChart({}, grid, Rows(grid, Rising, refused));
        QCOMPARE(chart.refused.size(), static_cast<std::size_t>(refused.size()));
        const QByteArray svg = Written(chart, "shares.svg");
        QVERIFY(!svg.isEmpty());
        QCOMPARE(svg.contains(">refused</text>"), !refused.isEmpty());
        const QImage png = QImage::fromData(Written(chart, "shares.png"), "PNG");
        QCOMPARE(png.size(), kStudyPlotSize);
        dark.push_back(DarkGreyPixels(png));
    }
    QVERIFY2(dark[1] > dark[0], "no legend entry or cross for the refused point");
    const int cross = dark[2] - dark[1]; // the second cross alone: the legend is the same
    QVERIFY2(cross >= 10, qPrintable(QString::number(cross)));
}

void StudyPlotTest::roundLabels_data() {
    QTest::addColumn<bool>("grid");         // a heat map over b and r2, else b alone
    QTest::addColumn<QStringList>("shown"); // as the SVG's texts
    QTest::addColumn<QStringList>("notShown");
    // b from 9 to 10.6 (the heat map's cells from 8.9 to 10.7), r2 from 1.5 to 3.5 (cells from
    // 1.25 to 3.75), the shares 38 to 82
    QTest::newRow("line chart") << false
                                << QStringList{"9.0", "9.5", "10.0", "10.5",
                                               "b, semi-minor axis (length unit)"}
                                << QStringList{"9.00", "9.40", "10.60"};
    QTest::newRow("heat map")
        << true
        << QStringList{"9.0", "10.5", "1.5", "3.5", "40", "80", "r2, rod radius (length unit)"}
        << QStringList{"8.90", "9.35", "1.88", "38.00", "49.00"};
}

void StudyPlotTest::roundLabels() {
    QFETCH(bool, grid);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const StudyGrid line{{{StudyParameter::B, 9, 10.6, 9}}};
    const StudyGrid map{{{StudyParameter::B, 9, 10.6, 9}, {StudyParameter::R2, 1.5, 3.5, 5}}};
    const StudyPlot plot = grid ? StudyPlot(MakeHeatMap({}, map, Rows(map, Rising, {})))
                                : StudyPlot(MakeLineChart({}, line, Rows(line, Rising, {})));
    const QByteArray svg = Written(plot, "plot.svg");
    QVERIFY(!svg.isEmpty());
    for (const QString& label : shown) {
        QVERIFY2(svg.contains(">" + label.toUtf8() + "</text>"), qPrintable(label));
    }
    for (const QString& label : notShown) {
        QVERIFY2(!svg.contains(">" + label.toUtf8() + "</text>"), qPrintable(label));
    }
}

void StudyPlotTest::legend_data() {
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<QStringList>("chosen"); // --y
    QTest::addColumn<QStringList>("shown");  // the legend's names and the axis title
    QTest::addColumn<QStringList>("notShown");
    QTest::newRow("the sweep's shares")
        << false << QStringList{}
        << QStringList{"rod", "lamp", "reflector", "losses", "share of the emitted power (%)"}
        << QStringList{"wall"};
    QTest::newRow("the analysis's fates")
        << true << QStringList{}
        << QStringList{"rod", "lamp", "wall", "caps", "escaped", "limit", "tubes"}
        << QStringList{"reflector", "losses"};
    QTest::newRow("columns chosen")
        << true << QStringList{"rod_w", "lamp"} << QStringList{"rod_w", "lamp", "rod_w, lamp"}
        << QStringList{"rod", "wall", "share of the emitted power (%)"};
}

void StudyPlotTest::legend() {
    QFETCH(bool, analyse);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    StudySetup setup;
    setup.model = analyse ? StudyModel::Analyse : StudyModel::Sweep;
    std::vector<std::string> names;
    for (const QString& name : chosen) {
        names.push_back(name.toStdString());
    }
    std::string error;
    const auto columns = NamedColumns(setup.model, names, error);
    QVERIFY2(columns, error.c_str());
    const StudyGrid line{{{StudyParameter::B, 9, 10.6, 9}}};
    const LineChart chart =
        MakeLineChart(setup, line, Rows(line, Rising, {}, setup.model), *columns);
    const QByteArray svg = Written(chart, "plot.svg");
    QVERIFY(!svg.isEmpty());
    for (const QString& label : shown) {
        QVERIFY2(svg.contains(">" + label.toUtf8() + "</text>"), qPrintable(label));
    }
    for (const QString& label : notShown) {
        QVERIFY2(!svg.contains(">" + label.toUtf8() + "</text>"), qPrintable(label));
    }
}

QTEST_MAIN(StudyPlotTest)
#include "study_plot_test.moc"
