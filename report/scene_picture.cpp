#include "report/scene_picture.h"

#include "plot/round_ticks.h"
#include "scene/scene_edit.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QColor kLampColour(240, 160, 30);
const QColor kRodColour(200, 40, 50);
const QColor kTubeColour(60, 160, 200);

Point2 BodyCentre(const Scene& scene, BodyKind kind, int index) {
    return kind == BodyKind::Lamp ? Point2{scene.lamps[index].x, scene.lamps[index].y}
                                  : Point2{scene.rods[index].x, scene.rods[index].y};
}

} // namespace

double SceneReach(const Scene& scene) {
    double reach = 0;
    for (const Point2& p : WallOutline(scene.wall)) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    const auto disc = [&](double x, double y, double r) {
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(r)) {
            reach = std::max({reach, std::fabs(x) + r, std::fabs(y) + r});
        }
    };
    for (const LampSpec& l : scene.lamps) {
        disc(l.x, l.y, l.radius);
    }
    for (const RodSpec& r : scene.rods) {
        disc(r.x, r.y, r.radius);
    }
    return 1.05 * std::max(reach, 1e-9);
}

SceneFrame FitScene(const Scene& scene, const QRectF& area) {
    const double reach = SceneReach(scene);
    return {area, {0, 0}, std::min(area.width(), area.height()) / (2 * reach)};
}

void PaintScene(QPainter& p, const SceneFrame& frame, const Scene& scene, const SceneStyle& style) {
    p.save();
    p.setClipRect(frame.area);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = frame.scale;

    // Step: the axes' grid at round values, and their labels inside the area
    if (style.axes) {
        const Point2 low = frame.Back(frame.area.bottomLeft());
        const Point2 high = frame.Back(frame.area.topRight());
        const AxisTicks xs = RoundTicks(low.x, high.x, 5);
        const AxisTicks ys = RoundTicks(low.y, high.y, 5);
        p.setPen(QPen(QColor(228, 228, 228), 1));
        for (double v : xs.values) {
            p.drawLine(frame.At(v, low.y), frame.At(v, high.y));
        }
        for (double v : ys.values) {
            p.drawLine(frame.At(low.x, v), frame.At(high.x, v));
        }
        p.setPen(QColor(110, 110, 110));
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        for (double v : xs.values) {
            const QPointF at = frame.At(v, low.y);
            p.drawText(QRectF(at.x() - 40, frame.area.bottom() - 16, 80, 14), Qt::AlignCenter,
                       QString::number(v, 'f', xs.decimals));
        }
        for (double v : ys.values) {
            const QPointF at = frame.At(low.x, v);
            p.drawText(QRectF(frame.area.left() + 2, at.y() - 7, 60, 14),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(v, 'f', ys.decimals));
        }
        p.drawText(frame.area.adjusted(0, 2, -4, 0), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("x, y in %1").arg(QString::fromUtf8(UnitName(scene.unit))));
    }

    // Step: the wall, and the aperture as a dashed line across it
    const std::vector<Point2> outline = WallOutline(scene.wall);
    if (!outline.empty()) {
        QPainterPath path;
        path.moveTo(frame.At(outline[0].x, outline[0].y));
        for (std::size_t i = 1; i < outline.size(); ++i) {
            path.lineTo(frame.At(outline[i].x, outline[i].y));
        }
        path.closeSubpath();
        p.setPen(QPen(style.wall, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    if (scene.apertureX) {
        const double reach = SceneReach(scene);
        p.setPen(QPen(QColor(90, 90, 90), 1.5, Qt::DashLine));
        p.drawLine(frame.At(*scene.apertureX, -reach), frame.At(*scene.apertureX, reach));
    }

    // Step: the traced rays, faint, under the bodies
    if (style.rays) {
        p.setPen(QPen(QColor(40, 150, 60, 70), 1));
        QPolygonF line;
        for (const std::vector<Point2>& path : *style.rays) {
            line.clear();
            for (const Point2& point : path) {
                line << frame.At(point.x, point.y);
            }
            p.drawPolyline(line);
        }
    }

    // Step: the tubes, then the lamps and rods on top
    for (const TubeSpec& t : scene.tubes) {
        const bool lamp = t.around == BodyKind::Lamp;
        const std::size_t count = lamp ? scene.lamps.size() : scene.rods.size();
        if (t.body < 0 || static_cast<std::size_t>(t.body) >= count) {
            continue;
        }
        const Point2 c = BodyCentre(scene, t.around, t.body);
        QColor fill = kTubeColour;
        fill.setAlpha(50);
        p.setPen(QPen(kTubeColour.darker(120), 1.2));
        p.setBrush(fill);
        p.drawEllipse(frame.At(c.x, c.y), t.outer * scale, t.outer * scale);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(frame.At(c.x, c.y), t.inner * scale, t.inner * scale);
    }
    const auto body = [&](BodyKind kind, int index, double radius, const QColor& colour) {
        const Point2 c = BodyCentre(scene, kind, index);
        const bool flagged =
            style.flagged && style.flagged->kind == kind && style.flagged->index == index;
        QColor fill = colour;
        fill.setAlpha(170);
        p.setPen(flagged ? QPen(Qt::red, 3, Qt::DashLine) : QPen(colour.darker(130), 1.5));
        p.setBrush(fill);
        p.drawEllipse(frame.At(c.x, c.y), radius * scale, radius * scale);
    };
    for (std::size_t i = 0; i < scene.lamps.size(); ++i) {
        body(BodyKind::Lamp, static_cast<int>(i), scene.lamps[i].radius, kLampColour);
    }
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        body(BodyKind::Rod, static_cast<int>(i), scene.rods[i].radius, kRodColour);
    }

    // Step: the foci
    if (style.foci) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        for (const Point2& f : WallFoci(scene.wall)) {
            const QPointF at = frame.At(f.x, f.y);
            p.drawLine(at + QPointF(-4, 0), at + QPointF(4, 0));
            p.drawLine(at + QPointF(0, -4), at + QPointF(0, 4));
        }
    }
    p.restore();
}

std::optional<ScenePart> PartAt(const Scene& scene, Point2 p) {
    for (int i = static_cast<int>(scene.rods.size()) - 1; i >= 0; --i) {
        const RodSpec& r = scene.rods[i];
        if (std::hypot(p.x - r.x, p.y - r.y) <= r.radius) {
            return ScenePart{BodyKind::Rod, i};
        }
    }
    for (int i = static_cast<int>(scene.lamps.size()) - 1; i >= 0; --i) {
        const LampSpec& l = scene.lamps[i];
        if (std::hypot(p.x - l.x, p.y - l.y) <= l.radius) {
            return ScenePart{BodyKind::Lamp, i};
        }
    }
    return std::nullopt;
}
