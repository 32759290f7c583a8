#include "report/thermal_plot.h"

#include "report/picture_file.h"
#include "report/round_axis.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kMmPerCm = 10;

const QColor kTemperatureColour(200, 30, 40);
const QColor kOpdColour(40, 90, 200);
const QColor kParabolaColour(20, 20, 20);
const QColor kRadialColour(240, 150, 20);
const QColor kTangentialColour(40, 160, 90);
const QColor kApertureColour(150, 150, 150);

QString Figure(double value) {
    return QString::number(value, 'g', 4);
}

// A chart added to `scene` (which owns it) over `area`, titled with a subtitle.
QChart* AddChart(QGraphicsScene& scene, const QRectF& area, const QString& title,
                 const QString& subtitle) {
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setTitle(QStringLiteral("<b>%1</b><br><small>%2</small>")
                        .arg(title.toHtmlEscaped(), subtitle.toHtmlEscaped()));
    QFont font = chart->titleFont();
    font.setPixelSize(16);
    chart->setTitleFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setGeometry(area);
    return chart;
}

// An axis over `low` to `high` with round ticks.
QValueAxis* AddAxis(QChart& chart, Qt::Alignment side, const QString& title, double low,
                    double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(low, high);
    UseRoundTicks(*axis);
    chart.addAxis(axis, side);
    return axis;
}

// The range of `values` with a little room, never empty.
std::pair<double, double> Range(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (low == values.end() || *high - *low <= 1e-12 * std::max(1.0, std::abs(*high))) {
        const double middle = low == values.end() ? 0 : *low;
        return {middle - 1, middle + 1};
    }
    const double room = 0.05 * (*high - *low);
    return {*low - room, *high + room};
}

QLineSeries* AddLine(QChart& chart, QValueAxis* x, QValueAxis* y, const QString& name,
                     const QPen& pen, const std::vector<double>& r,
                     const std::vector<double>& values) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(pen);
    for (std::size_t i = 0; i < r.size(); ++i) {
        series->append(kMmPerCm * r[i], values[i]);
    }
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

QChart* AddTemperature(QGraphicsScene& scene, const QRectF& area, const RodThermal& t) {
    QChart* chart = AddChart(scene, area, QStringLiteral("Temperature"),
                             QStringLiteral("centre %1 C, surface %2 C, centre - surface %3 K")
                                 .arg(Figure(t.centreC), Figure(t.surfaceC), Figure(t.deltaTK)));
    chart->legend()->setVisible(false);
    const auto [low, high] = Range(t.temperatureC);
    QValueAxis* x =
        AddAxis(*chart, Qt::AlignBottom, QStringLiteral("r, mm"), 0, kMmPerCm * t.radiusCm.back());
    QValueAxis* y = AddAxis(*chart, Qt::AlignLeft, QStringLiteral("T, °C"), low, high);
    AddLine(*chart, x, y, QStringLiteral("T"), QPen(kTemperatureColour, 2), t.radiusCm,
            t.temperatureC);
    return chart;
}

QChart* AddLens(QGraphicsScene& scene, const QRectF& area, const RodThermal& t) {
    const double r0Mm = kMmPerCm * t.radiusCm.back();
    if (!t.dnDt) {
        QChart* chart = AddChart(scene, area, QStringLiteral("Optical path difference"),
                                 QStringLiteral("not known: it needs dn/dT"));
        AddAxis(*chart, Qt::AlignBottom, QStringLiteral("r, mm"), 0, r0Mm);
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("OPD, µm"), -1, 1);
        return chart;
    }
    const ThermalLens& lens = *t.dnDt;
    const QString focal = lens.fit.powerPerCm == 0
                              ? QStringLiteral("no lens")
                              : QStringLiteral("f %1 cm").arg(Figure(lens.fit.FocalCm()));
    QChart* chart =
        AddChart(scene, area, QStringLiteral("Optical path difference"),
                 QStringLiteral("dn/dT: %1, residual %2 µm rms over r <= %3 mm")
                     .arg(focal, Figure(lens.residualRmsUm), Figure(kMmPerCm * t.apertureCm)));

    // Step: the lines and their common range
    std::vector<double> parabola;
    for (double r : t.radiusCm) {
        parabola.push_back(lens.fit.AtUm(r));
    }
    std::vector<double> all = lens.opdUm;
    all.insert(all.end(), parabola.begin(), parabola.end());
    for (const std::optional<ThermalLens>* total : {&t.radial, &t.tangential}) {
        if (*total) {
            all.insert(all.end(), (*total)->opdUm.begin(), (*total)->opdUm.end());
        }
    }
    const auto [low, high] = Range(all);
    QValueAxis* x = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("r, mm"), 0, r0Mm);
    QValueAxis* y = AddAxis(*chart, Qt::AlignLeft, QStringLiteral("OPD, µm"), low, high);
    AddLine(*chart, x, y, QStringLiteral("OPD of dn/dT"), QPen(kOpdColour, 2.5), t.radiusCm,
            lens.opdUm);
    QPen dashed(kParabolaColour, 1.5);
    dashed.setStyle(Qt::DashLine);
    AddLine(*chart, x, y, QStringLiteral("its parabola"), dashed, t.radiusCm, parabola);
    if (t.radial) {
        AddLine(*chart, x, y, QStringLiteral("radial total"), QPen(kRadialColour, 1.5), t.radiusCm,
                t.radial->opdUm);
    }
    if (t.tangential) {
        AddLine(*chart, x, y, QStringLiteral("tangential total"), QPen(kTangentialColour, 1.5),
                t.radiusCm, t.tangential->opdUm);
    }
    QPen dotted(kApertureColour, 1);
    dotted.setStyle(Qt::DotLine);
    const double aperture = t.apertureCm;
    AddLine(*chart, x, y, QStringLiteral("aperture"), dotted, {aperture, aperture}, {low, high});
    return chart;
}

void Paint(const RodThermal& t, QPainter& painter, QSize size) {
    painter.setRenderHint(QPainter::Antialiasing);
    QGraphicsScene scene;
    const double half = size.width() / 2.0;
    for (QChart* chart : {AddTemperature(scene, QRectF(0, 0, half, size.height()), t),
                          AddLens(scene, QRectF(half, 0, half, size.height()), t)}) {
        chart->layout()->activate();
    }
    const QRectF whole(QPointF(0, 0), size);
    scene.setSceneRect(whole);
    scene.render(&painter, whole, whole);
}

} // namespace

bool WriteThermalPlot(const RodThermal& thermal, const std::string& path, std::string& error) {
    if (thermal.radiusCm.empty()) {
        error = "cannot write " + path + ": the rod has no temperature to plot";
        return false;
    }
    return WritePictureFile(
        path, kThermalPlotSize,
        [&](QPainter& painter, QSize size) { Paint(thermal, painter, size); }, error);
}
