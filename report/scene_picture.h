#pragma once

// A scene's cross-section drawn to scale with QPainter: the wall, the lamps, rods and tubes,
// the aperture and the foci, over axes in the scene's unit. The designer's view, its reports
// and the wall pictures all draw with it.

#include "scene/scene.h"
#include "scene/scene_edit.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

/// The square of the scene's own extent about the origin (every wall point and body inside),
/// with a margin of 5%.
double SceneReach(const Scene& scene);

/// Which part of the scene a point picks.
struct ScenePart {
    BodyKind kind = BodyKind::Lamp;
    int index = 0;
};

/// Where the scene lies in the picture: the scene point at `centre` is drawn at the middle of
/// the area, `scale` pixels to the unit, y up.
struct SceneFrame {
    QRectF area;
    Point2 centre;
    double scale = 1;

    /// The picture point of the scene point (x, y).
    QPointF At(double x, double y) const {
        return {area.center().x() + (x - centre.x) * scale,
                area.center().y() - (y - centre.y) * scale};
    }
    /// The scene point of the picture point `p`.
    Point2 Back(QPointF p) const {
        return {centre.x + (p.x() - area.center().x()) / scale,
                centre.y - (p.y() - area.center().y()) / scale};
    }
};

/// The frame that shows the whole scene in `area`.
SceneFrame FitScene(const Scene& scene, const QRectF& area);

/// What to draw besides the scene.
struct SceneStyle {
    bool axes = true;                 ///< ticks at round values and the unit
    bool foci = true;                 ///< the wall's foci as small crosses
    std::optional<ScenePart> flagged; ///< drawn with a red outline (a body in the wrong place)
    QColor wall = QColor(30, 80, 200);
    /// Paths of traced rays drawn under the bodies (SampleRayPaths), when not null.
    const std::vector<std::vector<Point2>>* rays = nullptr;
};

/// Draws `scene` in `frame` (clipped to its area).
void PaintScene(QPainter& painter, const SceneFrame& frame, const Scene& scene,
                const SceneStyle& style = {});

/// The lamp or rod under the scene point `p` (the last drawn, on top), if any.
std::optional<ScenePart> PartAt(const Scene& scene, Point2 p);
