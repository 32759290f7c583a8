// The rod's map as a picture and as CSV. The picture: cells clipped to the rod's circle, the
// colour scale's top set by cells at least half inside (not by a noisy sliver at the rim), its
// size kept, drawn +y upward as the cross-section is, so that its bright side lies where the
// CSV's does, each lamp named in its direction from the rod. The CSV: comment lines that quote and
// explain the spread figures, a header, one row per cell at least partly inside the rod with its
// centre in the rod's frame and its share inside, values of area-weighted mean 1; a black rod's
// arrival by angle, of mean 1.
#include "report/heat_map.h"
#include "window/analysis_text.h"

#include <QColor>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <numeric>
#include <span>

#include "tests/support/scenes.h"

namespace {

// The cells of a grid `n` a side over a rod of radius `r`, each with its share inside the rod
// and the value 1, normalised as the analysis normalises them.
RodMapFigures UniformMap(int n, double r) {
    RodMapFigures f;
    f.gridSize = n;
    f.radius = r;
    const double side = 2 * r / n;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const double x0 = -r + column * side;
            const double y0 = -r + row * side;
            const double share = CellAreaInDisk(x0, x0 + side, y0, y0 + side, r) / (side * side);
            f.cellInDisk.push_back(share);
            f.map.push_back(share > 0 ? 1 : 0);
        }
    }
    return f;
}

// Where the picture drew the rod: the box around the coloured pixels left of the colour
// scale (the texts are black, the outline grey).
QRect DiskBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() / 2 + 150; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 60) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The pixel at (u, v) in the rod's frame (+v upward), in radii from its centre, within `box`.
QColor At(const QImage& image, const QRect& box, double u, double v) {
    const double x = box.left() + (u + 1) / 2 * box.width();
    const double y = box.top() + (1 - v) / 2 * box.height();
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

// The angle of (x, y), in degrees counter-clockwise from +x.
double Degrees(double x, double y) {
    return std::atan2(y, x) * 180 / 3.14159265358979323846;
}

// How far apart two angles are, in degrees from 0 to 180.
double AngleApart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// Where the picture's brightness centres on: each coloured pixel in `box` weighted by its
// place on the heat scale, as an angle about the box's centre (+y upward).
double BrightnessAngle(const QImage& image, const QRect& box) {
    std::vector<QColor> scale;
    for (int k = 0; k <= 255; ++k) {
        scale.push_back(HeatColour(k / 255.0));
    }
    const QPointF centre = QRectF(box).center();
    double sx = 0;
    double sy = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() <= 60) {
                continue; // white, the grey outline, the black texts
            }
            int nearest = 0;
            int best = 1 << 30;
            for (int k = 0; k < static_cast<int>(scale.size()); ++k) {
                const int dr = c.red() - scale[k].red();
                const int dg = c.green() - scale[k].green();
                const int db = c.blue() - scale[k].blue();
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    nearest = k;
                }
            }
            sx += nearest * (x + 0.5 - centre.x());
            sy -= nearest * (y + 0.5 - centre.y());
        }
    }
    return Degrees(sx, sy);
}

// Where the picture's black text outside the rod's outline centres on, below the header and
// left of the colour scale (the lamps' names), as an angle about the rod's centre (+y upward).
double LampNameAngle(const QImage& image, const QRect& box) {
    const QPointF centre = QRectF(box).center();
    const double radius = box.width() / 2.0 + 3;
    double sx = 0;
    double sy = 0;
    for (int y = 52; y < image.height(); ++y) {
        for (int x = 0; x < 495; ++x) {
            const QColor c = image.pixelColor(x, y);
            const double u = x + 0.5 - centre.x();
            const double v = centre.y() - (y + 0.5);
            if (c.lightness() < 100 && std::hypot(u, v) > radius) {
                sx += u;
                sy += v;
            }
        }
    }
    return Degrees(sx, sy);
}

bool IsWhite(const QColor& c) {
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

// The analysis of the default cavity with few rays; the rod dielectric or black.
AnalysisResult Run(RodModel model) {
    Scene scene = testscene::DefaultScene();
    scene.rods.front().model = model;
    AnalysisOptions options;
    options.rays = 20'000;
    options.threads = 2;
    return AnalyseScene(scene, options);
}

// A CSV's comment lines (without "# "), its header and its rows split at commas.
struct Csv {
    QStringList comments;
    QString header;
    std::vector<std::vector<double>> rows;
};

Csv Parse(const std::string& text) {
    Csv csv;
    const QStringList lines = QString::fromStdString(text).split('\n', Qt::SkipEmptyParts);
    int i = 0;
    while (i < lines.size() && lines[i].startsWith("# ")) {
        csv.comments << lines[i++].mid(2);
    }
    if (i < lines.size()) {
        csv.header = lines[i++];
    }
    for (; i < lines.size(); ++i) {
        std::vector<double> row;
        for (const QString& field : lines[i].split(',')) {
            bool ok = false;
            row.push_back(field.toDouble(&ok));
            if (!ok) {
                row.push_back(std::nan("")); // a field that is not a number fails the width
            }
        }
        csv.rows.push_back(row);
    }
    return csv;
}

} // namespace

class HeatMapTest : public QObject {
    Q_OBJECT

  private slots:
    void cellsClippedToTheRod_data();
    void cellsClippedToTheRod();
    void aSliverDoesNotSetTheScale();
    void lampNamedInItsDirection_data();
    void lampNamedInItsDirection();
    void brightSideAsTheCsvSays_data();
    void brightSideAsTheCsvSays();
    void mapCsv();
    void arrivalCsv();
};

void HeatMapTest::cellsClippedToTheRod_data() {
    QTest::addColumn<double>("u"); // in the rod's frame, in radii
    QTest::addColumn<double>("v");
    QTest::addColumn<bool>("drawn");
    // the cell of row 0, column 1 of 8 (x from -0.75 to -0.5, y from -1 to -0.75) lies
    // partly inside the rod: only that part is drawn
    QTest::newRow("rim cell, inside the circle") << -0.55 << -0.8 << true;
    QTest::newRow("rim cell, outside the circle") << -0.72 << -0.97 << false;
    QTest::newRow("the square's corner") << -0.97 << -0.97 << false;
    QTest::newRow("the centre") << 0.0 << 0.0 << true;
}

void HeatMapTest::cellsClippedToTheRod() {
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(bool, drawn);
    const QImage image = RodMapImage(UniformMap(8, 1), {}, {});
    QCOMPARE(image.size(), QSize(640, 520));
    const QRect box = DiskBox(image);
    QVERIFY2(std::abs(box.width() - box.height()) <= 2, "the rod is not drawn round");
    const QColor c = At(image, box, u, v);
    QVERIFY2(IsWhite(c) != drawn, qPrintable(c.name()));
}

// A sliver at the rim holds so little area that its value is noisy; the colour scale ends at
// the largest value of the cells at least half inside, so that the rest keep their colours.
void HeatMapTest::aSliverDoesNotSetTheScale() {
    RodMapFigures f = UniformMap(8, 1);
    std::size_t sliver = 0;
    while (!(f.cellInDisk[sliver] > 0 && f.cellInDisk[sliver] < 0.5)) {
        ++sliver;
    }
    f.map[sliver] = 10;
    f.map[3 * 8 + 3] = 2; // x and y from -0.25 to 0
    const QImage image = RodMapImage(f, {}, {});
    const QColor centre = At(image, DiskBox(image), -0.125, -0.125);
    QCOMPARE(centre.name(), HeatColour(1).name());
}

// The lamp's name stands beside the rod's outline in the lamp's direction from the rod, +y
// upward: the classic cavity's lamp on +x to the right, the others around the outline.
void HeatMapTest::lampNamedInItsDirection_data() {
    QTest::addColumn<double>("x"); // the lamp's centre less the rod's
    QTest::addColumn<double>("y");
    QTest::newRow("classic: on +x") << 12.0 << 0.0;
    QTest::newRow("above") << 0.0 << 5.0;
    QTest::newRow("upper left") << -3.0 << 3.0;
    QTest::newRow("on -x") << -8.0 << 0.0;
    QTest::newRow("below") << 0.0 << -5.0;
    QTest::newRow("lower right") << 7.0 << -6.0;
}

void HeatMapTest::lampNamedInItsDirection() {
    QFETCH(double, x);
    QFETCH(double, y);
    const Point2 lamp{x, y};
    const QImage image = RodMapImage(UniformMap(8, 1), {}, std::span(&lamp, 1));
    const double angle = LampNameAngle(image, DiskBox(image));
    QVERIFY2(AngleApart(angle, Degrees(x, y)) < 8,
             qPrintable(QStringLiteral("named at %1 degrees").arg(angle)));
}

// A lamp off the axis, the rod off the centre and a black wall: the rod is brightest on the
// side facing the lamp. The picture's bright side lies where the CSV's does (the centroid of
// its values), which points towards the lamp, and the lamp is named there: for the map of a
// dielectric rod and for the arrival around a black one.
void HeatMapTest::brightSideAsTheCsvSays_data() {
    QTest::addColumn<bool>("dielectric");
    QTest::newRow("map") << true;
    QTest::newRow("arrival") << false;
}

void HeatMapTest::brightSideAsTheCsvSays() {
    QFETCH(bool, dielectric);
    Scene scene = testscene::DefaultScene(0, 0.7);
    scene.lamps.front() = testscene::Lamp(4, 4, 2);
    scene.rods.front() =
        testscene::Rod(-3, -2, 2.5, dielectric ? RodModel::Dielectric : RodModel::Black);
    AnalysisOptions options;
    options.rays = 400'000;
    options.threads = 2;
    const AnalysisResult r = AnalyseScene(scene, options);
    const double towardsLamp = Degrees(7, 6);

    // Step: the CSV's centroid
    const Csv csv = Parse(RodMapCsv(r));
    double sx = 0;
    double sy = 0;
    for (const std::vector<double>& row : csv.rows) {
        const double weight = dielectric ? row[2] * row[3] : row[1];
        const double angle =
            dielectric ? std::atan2(row[1], row[0]) : row[0] * 3.14159265358979323846 / 180;
        const double distance = dielectric ? std::hypot(row[0], row[1]) : 1;
        sx += weight * distance * std::cos(angle);
        sy += weight * distance * std::sin(angle);
    }
    const double csvAngle = Degrees(sx, sy);
    QVERIFY2(AngleApart(csvAngle, towardsLamp) < 15, qPrintable(QString::number(csvAngle)));

    // Step: the picture's
    const QImage image = RodMapImage(r);
    const QRect box = DiskBox(image);
    const double pictureAngle = BrightnessAngle(image, box);
    QVERIFY2(AngleApart(pictureAngle, csvAngle) < 5,
             qPrintable(QStringLiteral("the picture's bright side at %1 degrees, the CSV's at %2")
                            .arg(pictureAngle)
                            .arg(csvAngle)));
    const double named = LampNameAngle(image, box);
    QVERIFY2(AngleApart(named, towardsLamp) < 8, qPrintable(QString::number(named)));
}

void HeatMapTest::mapCsv() {
    const AnalysisResult r = Run(RodModel::Dielectric);
    const RodMapFigures& f = r.rodMap;
    const Csv csv = Parse(RodMapCsv(r));

    // Step: the comments say where the cells are and quote the spread figures
    const QString comments = csv.comments.join('\n');
    const Uniformity& u = r.uniformity;
    for (const std::string& quoted :
         {std::string("rod's frame"), std::string("length unit"),
          EstimateText({u.maxOverMean, u.maxHalfWidth}),
          EstimateText({u.minOverMean, u.minHalfWidth}), EstimateText({u.cv, u.cvHalfWidth}),
          std::string("pairs of independent groups of rays"), ExtremesOver(u)}) {
        QVERIFY2(comments.contains(QString::fromStdString(quoted)), quoted.c_str());
    }
    QCOMPARE(csv.header, QStringLiteral("x,y,area_share,value"));

    // Step: a row per cell partly inside, its centre and share in agreement, its value the map's
    const int n = f.gridSize;
    const double side = 2 * f.radius / n;
    const auto inside = std::count_if(f.cellInDisk.begin(), f.cellInDisk.end(),
                                      [](double share) { return share > 0; });
    QCOMPARE(static_cast<long>(csv.rows.size()), static_cast<long>(inside));
    double weighted = 0;
    double shares = 0;
    for (const std::vector<double>& row : csv.rows) {
        QCOMPARE(row.size(), std::size_t{4});
        const double x = row[0];
        const double y = row[1];
        const double column = (x + f.radius) / side - 0.5;
        const double gridRow = (y + f.radius) / side - 0.5;
        QVERIFY2(std::abs(column - std::round(column)) < 1e-9, qPrintable(QString::number(x)));
        QVERIFY2(std::abs(gridRow - std::round(gridRow)) < 1e-9, qPrintable(QString::number(y)));
        const std::size_t i = static_cast<std::size_t>(std::lround(gridRow)) * n +
                              static_cast<std::size_t>(std::lround(column));
        const double share =
            CellAreaInDisk(x - side / 2, x + side / 2, y - side / 2, y + side / 2, f.radius) /
            (side * side);
        QVERIFY(row[2] > 0 && row[2] <= 1);
        QVERIFY2(std::abs(row[2] - share) < 1e-12, qPrintable(QString::number(row[2])));
        QVERIFY2(std::abs(row[3] - f.map[i]) <= 1e-14 * f.map[i], qPrintable(QString::number(i)));
        weighted += row[2] * row[3];
        shares += row[2];
    }
    QVERIFY2(std::abs(weighted / shares - 1) < 1e-12, qPrintable(QString::number(weighted)));
}

void HeatMapTest::arrivalCsv() {
    const AnalysisResult r = Run(RodModel::Black);
    QVERIFY(r.rodMap.map.empty());
    const Csv csv = Parse(RodMapCsv(r));
    QVERIFY(csv.comments.join('\n').contains(
        QString::fromStdString(EstimateText({r.uniformity.cv, r.uniformity.cvHalfWidth}))));
    QCOMPARE(csv.header, QStringLiteral("angle_deg,value"));
    QCOMPARE(csv.rows.size(), r.rodMap.arrival.size());
    double sum = 0;
    for (std::size_t k = 0; k < csv.rows.size(); ++k) {
        QCOMPARE(csv.rows[k].size(), std::size_t{2});
        QCOMPARE(csv.rows[k][0], (k + 0.5) * 360.0 / static_cast<double>(csv.rows.size()));
        sum += csv.rows[k][1];
    }
    QVERIFY2(std::abs(sum / static_cast<double>(csv.rows.size()) - 1) < 1e-12,
             qPrintable(QString::number(sum)));
}

QTEST_MAIN(HeatMapTest)
#include "heat_map_test.moc"
