#include "report/heat_map.h"

#include "plot/round_ticks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The picture's layout, in pixels: room around the rod for a lamp's name on every side.
constexpr int kWidth = 640;
constexpr int kHeight = 520;
constexpr int kHeaderLeft = 30;
constexpr int kPlotLeft = 50;
constexpr int kPlotTop = 72;
constexpr int kPlotSide = 400;
constexpr int kScaleLeft = 500;
constexpr int kScaleWidth = 24;
constexpr int kScaleTitleX = 592; // the middle of the scale's title, turned upright
constexpr int kFewestTicks = 4;
constexpr int kLampGap = 6; // from the rod's outline to the nearest point of a lamp's name
// A cell whose share inside the rod is at least this sets the top of the colour scale.
constexpr double kScaleCellShare = 0.5;

// Control points of the heat scale.
struct Stop {
    double t;
    int r, g, b;
};
constexpr Stop kStops[] = {
    {0.0, 0, 0, 4},      {0.25, 87, 16, 110},  {0.5, 188, 55, 84},
    {0.75, 249, 142, 9}, {1.0, 252, 255, 164},
};

QString Number(double v) {
    return QString::number(v, 'g', 3);
}

// The colour scale from 0 (bottom) to `top` with its round values and its title, beside the
// plot.
void DrawScale(QPainter& p, double top, const QString& title) {
    for (int y = 0; y < kPlotSide; ++y) {
        p.setPen(HeatColour(1 - (y + 0.5) / kPlotSide));
        p.drawLine(kScaleLeft, kPlotTop + y, kScaleLeft + kScaleWidth - 1, kPlotTop + y);
    }
    p.setPen(Qt::black);
    p.drawRect(kScaleLeft, kPlotTop, kScaleWidth - 1, kPlotSide - 1);
    const AxisTicks ticks = RoundTicks(0, top, kFewestTicks);
    for (double value : ticks.values) {
        const int y = kPlotTop + static_cast<int>(std::lround((1 - value / top) * (kPlotSide - 1)));
        p.drawLine(kScaleLeft + kScaleWidth, y, kScaleLeft + kScaleWidth + 4, y);
        p.drawText(kScaleLeft + kScaleWidth + 8, y + 5,
                   QString::number(value, 'f', ticks.decimals));
    }
    p.save();
    p.translate(kScaleTitleX, kPlotTop + kPlotSide / 2.0);
    p.rotate(-90);
    const QRectF box(-kPlotSide / 2.0, -10, kPlotSide, 20);
    p.drawText(box, Qt::AlignCenter, title);
    p.restore();
}

void DrawHeader(QPainter& p, const QString& title, const Uniformity& u) {
    p.setPen(Qt::black);
    p.drawText(kHeaderLeft, 25, title);
    p.drawText(kHeaderLeft, 45,
               QStringLiteral("max/mean %1   min/mean %2   cv %3")
                   .arg(Number(u.maxOverMean), Number(u.minOverMean), Number(u.cv)));
}

// The centre of the rod's outline in the picture.
QPointF DiskCentre() {
    return {kPlotLeft + kPlotSide / 2.0, kPlotTop + kPlotSide / 2.0};
}

// Each lamp's name beside the rod's outline, in the lamp's direction from the rod ("lamp" for
// one lamp, "lamp 0", "lamp 1", ... for several): its box as near as kLampGap to the outline.
void DrawLamps(QPainter& p, std::span<const Point2> lamps) {
    p.setPen(Qt::black);
    const QFontMetricsF metrics(p.font());
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        const double length = std::hypot(lamps[i].x, lamps[i].y);
        if (!(length > 0)) {
            continue; // a lamp on the rod's axis has no direction
        }
        const double ux = lamps[i].x / length;
        const double uy = -lamps[i].y / length; // the picture's y runs downward
        const QString name =
            lamps.size() == 1 ? QStringLiteral("lamp") : QStringLiteral("lamp %1").arg(i);
        const QSizeF size(metrics.horizontalAdvance(name), metrics.height());
        // the box's reach towards the rod, so that its nearest point is kLampGap out
        const double reach = size.width() / 2 * std::fabs(ux) + size.height() / 2 * std::fabs(uy);
        const double distance = kPlotSide / 2.0 + kLampGap + reach;
        QRectF box(QPointF(), size);
        box.moveCenter(DiskCentre() + QPointF(ux * distance, uy * distance));
        box.moveLeft(std::clamp(box.left(), 0.0, kWidth - box.width()));
        box.moveTop(std::clamp(box.top(), 0.0, kHeight - box.height()));
        p.drawText(box, Qt::AlignCenter, name);
    }
}

// The cells clipped to the rod's circle, so that a cell on the rim shows only its part inside.
void DrawMap(QPainter& p, const RodMapFigures& f, double top) {
    const QRectF disk(kPlotLeft, kPlotTop, kPlotSide, kPlotSide);
    QPainterPath circle;
    circle.addEllipse(disk);
    p.save();
    p.setClipPath(circle);
    const int n = f.gridSize;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * n + column;
            if (f.cellInDisk[i] <= 0) {
                continue;
            }
            const int x0 = kPlotLeft + column * kPlotSide / n;
            const int x1 = kPlotLeft + (column + 1) * kPlotSide / n;
            const int y0 = kPlotTop + (n - 1 - row) * kPlotSide / n; // +y upward
            const int y1 = kPlotTop + (n - row) * kPlotSide / n;
            p.fillRect(x0, y0, x1 - x0, y1 - y0, HeatColour(top > 0 ? f.map[i] / top : 0));
        }
    }
    p.restore();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disk);
    p.restore();
}

// The top of the map's colour scale: its largest value over the cells at least half inside
// the rod (a sliver at the rim, whose small area makes its value noisy, does not set it).
double MapTop(const RodMapFigures& f) {
    double top = 0;
    for (std::size_t i = 0; i < f.map.size(); ++i) {
        if (f.cellInDisk[i] >= kScaleCellShare) {
            top = std::max(top, f.map[i]);
        }
    }
    return top;
}

// The arrival by angle: a ring of wedges around the rod, counter-clockwise from +x in the
// cavity's frame, drawn as the cross-section is, +y upward.
void DrawArrival(QPainter& p, const RodMapFigures& f, double top) {
    const QPointF centre = DiskCentre();
    const double outer = kPlotSide / 2.0 - 2;
    const double inner = outer * 0.75;
    const int bins = static_cast<int>(f.arrival.size());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < bins; ++k) {
        const double a0 = 2 * std::numbers::pi * k / bins;
        const double a1 = 2 * std::numbers::pi * (k + 1) / bins;
        const auto at = [&](double radius, double angle) {
            return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
        };
        QPainterPath wedge;
        wedge.moveTo(at(inner, a0));
        wedge.lineTo(at(outer, a0));
        wedge.lineTo(at(outer, a1));
        wedge.lineTo(at(inner, a1));
        wedge.closeSubpath();
        p.setBrush(HeatColour(top > 0 ? f.arrival[k] / top : 0));
        p.drawPath(wedge);
    }
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, inner, inner);
    p.restore();
}

} // namespace

QColor HeatColour(double t) {
    t = std::clamp(t, 0.0, 1.0);
    const Stop* hi = std::begin(kStops) + 1;
    while (hi->t < t && hi + 1 != std::end(kStops)) {
        ++hi;
    }
    const Stop* lo = hi - 1;
    const double s = (t - lo->t) / (hi->t - lo->t);
    auto mix = [s](int a, int b) { return static_cast<int>(std::lround(a + s * (b - a))); };
    return QColor(mix(lo->r, hi->r), mix(lo->g, hi->g), mix(lo->b, hi->b));
}

QImage RodMapImage(const RodMapFigures& figures, const Uniformity& uniformity,
                   std::span<const Point2> lamps) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    if (!figures.map.empty()) {
        const double top = MapTop(figures);
        DrawMap(p, figures, top);
        DrawHeader(p, QStringLiteral("Absorbed power per unit area over the rod (mean 1)"),
                   uniformity);
        DrawScale(p, top, QStringLiteral("per unit area, mean 1"));
    } else {
        const std::vector<double>& arrival = figures.arrival;
        const double top = arrival.empty() ? 0 : *std::max_element(arrival.begin(), arrival.end());
        DrawArrival(p, figures, top);
        DrawHeader(p, QStringLiteral("Power arriving per unit angle around the rod (mean 1)"),
                   uniformity);
        DrawScale(p, top, QStringLiteral("per unit angle, mean 1"));
    }
    DrawLamps(p, lamps);
    p.end();
    return image;
}

QImage RodMapImage(const AnalysisResult& result) {
    return RodMapImage(result.rodMap, result.uniformity, result.lampsFromRod);
}
