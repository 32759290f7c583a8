#include "report/wall_picture.h"

#include "plot/round_ticks.h"
#include "report/picture_file.h"
#include "report/scene_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QColor kOverColour(30, 80, 200);
const QColor kUnderColour(120, 120, 120);
const QColor kLampColour(240, 160, 30);
const QColor kRodColour(200, 40, 50);
const QColor kTubeColour(60, 160, 200);

// The scene's bodies as discs: (x, y, radius, colour, tube).
struct Disc {
    double x, y, r;
    QColor colour;
};

std::vector<Disc> Discs(const Scene& scene) {
    std::vector<Disc> discs;
    for (const TubeSpec& t : scene.tubes) {
        const bool lamp = t.around == BodyKind::Lamp;
        const double x = lamp ? scene.lamps[t.body].x : scene.rods[t.body].x;
        const double y = lamp ? scene.lamps[t.body].y : scene.rods[t.body].y;
        discs.push_back({x, y, t.outer, kTubeColour});
    }
    for (const LampSpec& l : scene.lamps) {
        discs.push_back({l.x, l.y, l.radius, kLampColour});
    }
    for (const RodSpec& r : scene.rods) {
        discs.push_back({r.x, r.y, r.radius, kRodColour});
    }
    return discs;
}

} // namespace

bool WriteWallPicture(const Scene& over, const Scene& under, const std::string& overLabel,
                      const std::string& underLabel, const std::string& path, std::string& error) {
    const std::vector<Point2> overLine = WallOutline(over.wall);
    const std::vector<Point2> underLine = WallOutline(under.wall);
    double extent = 0;
    for (const std::vector<Point2>* line : {&overLine, &underLine}) {
        for (const Point2& p : *line) {
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    const AxisTicks ticks = RoundTicks(-extent, extent, 5);
    const double reach = ticks.values.empty()
                             ? extent
                             : std::max({extent, -ticks.values.front(), ticks.values.back()});
    const QSize size(kWallPictureWidth, kWallPictureHeight);
    const QString unit = QString::fromUtf8(UnitName(over.unit));

    const auto paint = [&](QPainter& p, QSize) {
        // Step: the frame, to scale: the same pixels per unit along x and y
        const QRectF plot(90, 40, 640, 640);
        const double scale = plot.width() / (2 * reach);
        const auto at = [&](double x, double y) {
            return QPointF(plot.center().x() + x * scale, plot.center().y() - y * scale);
        };
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);

        // Step: the axes' ticks and grid, at round values
        p.setPen(QPen(QColor(225, 225, 225), 1));
        for (double v : ticks.values) {
            p.drawLine(at(v, -reach), at(v, reach));
            p.drawLine(at(-reach, v), at(reach, v));
        }
        p.setPen(Qt::black);
        p.drawRect(plot);
        for (double v : ticks.values) {
            const QString label = QString::number(v, 'f', ticks.decimals);
            const QPointF bottom = at(v, -reach);
            p.drawText(QRectF(bottom.x() - 40, plot.bottom() + 4, 80, 20), Qt::AlignCenter, label);
            const QPointF left = at(-reach, v);
            p.drawText(QRectF(plot.left() - 64, left.y() - 10, 58, 20),
                       Qt::AlignRight | Qt::AlignVCenter, label);
        }
        p.drawText(QRectF(plot.left(), plot.bottom() + 24, plot.width(), 20), Qt::AlignCenter,
                   QStringLiteral("x (%1)").arg(unit));
        p.save();
        p.translate(22, plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-100, -10, 200, 20), Qt::AlignCenter, QStringLiteral("y (%1)").arg(unit));
        p.restore();

        // Step: the walls, the ellipse dashed under the free form
        const auto drawLine = [&](const std::vector<Point2>& line, const QPen& pen) {
            QPainterPath path;
            for (std::size_t i = 0; i < line.size(); ++i) {
                i == 0 ? path.moveTo(at(line[i].x, line[i].y))
                       : path.lineTo(at(line[i].x, line[i].y));
            }
            path.closeSubpath();
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        };
        drawLine(underLine, QPen(kUnderColour, 2, Qt::DashLine));
        drawLine(overLine, QPen(kOverColour, 2.5));

        // Step: the bodies: the free form's filled, the ellipse's outlined where they differ
        const std::vector<Disc> overDiscs = Discs(over);
        for (const Disc& d : Discs(under)) {
            const bool same = std::any_of(overDiscs.begin(), overDiscs.end(), [&](const Disc& o) {
                return o.x == d.x && o.y == d.y && o.r == d.r;
            });
            if (!same) {
                p.setPen(QPen(d.colour, 1.5, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(at(d.x, d.y), d.r * scale, d.r * scale);
            }
        }
        for (const Disc& d : overDiscs) {
            QColor fill = d.colour;
            fill.setAlpha(d.colour == kTubeColour ? 60 : 170);
            p.setPen(QPen(d.colour.darker(130), 1.5));
            p.setBrush(fill);
            p.drawEllipse(at(d.x, d.y), d.r * scale, d.r * scale);
        }

        // Step: the legend
        const double top = plot.top();
        const double left = plot.right() + 16;
        const auto legendLine = [&](double y, const QPen& pen, const QString& text) {
            p.setPen(pen);
            p.drawLine(QPointF(left, y), QPointF(left + 30, y));
            p.setPen(Qt::black);
            p.drawText(QRectF(left, y + 6, size.width() - left - 8, 60),
                       Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        };
        legendLine(top + 10, QPen(kOverColour, 2.5), QString::fromStdString(overLabel));
        legendLine(top + 90, QPen(kUnderColour, 2, Qt::DashLine),
                   QString::fromStdString(underLabel));
        const auto legendDisc = [&](double y, const QColor& colour, const QString& text) {
            QColor fill = colour;
            fill.setAlpha(170);
            p.setPen(QPen(colour.darker(130), 1.5));
            p.setBrush(fill);
            p.drawEllipse(QPointF(left + 15, y), 8, 8);
            p.setPen(Qt::black);
            p.drawText(QRectF(left + 32, y - 10, 120, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
        };
        legendDisc(top + 180, kLampColour, QStringLiteral("lamp"));
        legendDisc(top + 206, kRodColour, QStringLiteral("rod"));
        if (!over.tubes.empty()) {
            legendDisc(top + 232, kTubeColour, QStringLiteral("tube"));
        }
    };
    return WritePictureFile(path, size, paint, error);
}
