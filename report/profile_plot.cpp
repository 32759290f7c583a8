#include "report/profile_plot.h"

#include "report/round_axis.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace {

const QColor kColour(200, 40, 50);

// A chart of `values` at `xs` in `area` of `scene`, titled, its axes round.
void AddChart(QGraphicsScene& scene, const QRectF& area, const QString& title,
              const QString& xTitle, const QString& yTitle, const std::vector<double>& xs,
              const std::vector<double>& values) {
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setTitle(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
    chart->legend()->setVisible(false);
    auto* series = new QLineSeries;
    series->setPen(QPen(kColour, 2.5));
    double high = 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        series->append(xs[i], values[i]);
        high = std::max(high, values[i]);
    }
    chart->addSeries(series);
    auto* x = new QValueAxis;
    x->setTitleText(xTitle);
    x->setRange(xs.empty() ? 0 : std::min(0.0, xs.front()), xs.empty() ? 1 : xs.back());
    UseRoundTicks(*x);
    auto* y = new QValueAxis;
    y->setTitleText(yTitle);
    y->setRange(0, 1.1 * high);
    UseRoundTicks(*y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->setGeometry(area);
    chart->layout()->activate();
}

// The middles of `n` equal bins over [low, high].
std::vector<double> Middles(std::size_t n, double low, double high) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < n; ++i) {
        xs.push_back(low + (high - low) * (i + 0.5) / static_cast<double>(n));
    }
    return xs;
}

} // namespace

void PaintProfiles(QPainter& painter, QSize size, const AnalysisResult& result, const char* unit) {
    painter.setRenderHint(QPainter::Antialiasing);
    QGraphicsScene scene;
    const RodMapFigures& map = result.rodMap;
    const double half = size.width() / 2.0;
    const QString u = QString::fromUtf8(unit);
    if (!map.radialProfile.empty()) {
        AddChart(scene, QRectF(0, 0, half, size.height()), QStringLiteral("Across the rod"),
                 QStringLiteral("r (%1)").arg(u), QStringLiteral("absorbed per area, mean 1"),
                 Middles(map.radialProfile.size(), 0, map.radius), map.radialProfile);
    } else {
        AddChart(scene, QRectF(0, 0, half, size.height()), QStringLiteral("Around the rod"),
                 QStringLiteral("angle (degrees)"), QStringLiteral("arriving per angle, mean 1"),
                 Middles(map.arrival.size(), 0, 360), map.arrival);
    }
    AddChart(scene, QRectF(half, 0, half, size.height()), QStringLiteral("Along the rod"),
             QStringLiteral("z (share of the height, from the lower cap)"),
             QStringLiteral("absorbed per length, mean 1"), Middles(map.axialProfile.size(), 0, 1),
             map.axialProfile);
    const QRectF whole(QPointF(0, 0), size);
    scene.setSceneRect(whole);
    scene.render(&painter, whole, whole);
}
