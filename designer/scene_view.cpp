#include "designer/scene_view.h"

#include "scene/scene_edit.h"
#include "scene/validate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

Point2 BodyCentre(const Scene& scene, const ScenePart& part) {
    return part.kind == BodyKind::Lamp
               ? Point2{scene.lamps[part.index].x, scene.lamps[part.index].y}
               : Point2{scene.rods[part.index].x, scene.rods[part.index].y};
}

} // namespace

SceneView::SceneView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 320);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
}

void SceneView::SetScene(const Scene& scene, bool fit) {
    scene_ = scene;
    if (fit || !fitted_) {
        FitAll();
    }
    update();
}

void SceneView::SetRays(std::vector<std::vector<Point2>> rays) {
    rays_ = std::move(rays);
    update();
}

void SceneView::FitAll() {
    frame_ = FitScene(scene_, QRectF(rect()).adjusted(8, 8, -8, -8));
    fitted_ = true;
    moved_ = false;
    update();
}

void SceneView::Zoom(double factor) {
    frame_.scale *= factor;
    moved_ = true;
    update();
}

void SceneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    SceneStyle style;
    if (dragged_ && flagged_) {
        style.flagged = dragged_;
    }
    if (!rays_.empty() && !dragged_) {
        style.rays = &rays_;
    }
    PaintScene(painter, frame_, scene_, style);
}

void SceneView::resizeEvent(QResizeEvent*) {
    if (moved_) { // keep the zoom and pan, in the new area
        frame_.area = QRectF(rect()).adjusted(8, 8, -8, -8);
    } else {
        FitAll();
    }
}

void SceneView::wheelEvent(QWheelEvent* event) {
    const double factor = std::pow(1.0015, event->angleDelta().y());
    const Point2 under = frame_.Back(event->position());
    frame_.scale *= factor;
    // keep the scene point under the pointer where it is
    const Point2 now = frame_.Back(event->position());
    frame_.centre = {frame_.centre.x + under.x - now.x, frame_.centre.y + under.y - now.y};
    moved_ = true;
    update();
}

void SceneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressAt_ = event->position();
    dragged_ = PartAt(scene_, frame_.Back(event->position()));
    if (dragged_) {
        dragFrom_ = BodyCentre(scene_, *dragged_);
    } else {
        panning_ = true;
        panFrom_ = frame_.centre;
    }
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF moved = event->position() - pressAt_;
    if (panning_) {
        frame_.centre = {panFrom_.x - moved.x() / frame_.scale,
                         panFrom_.y + moved.y() / frame_.scale};
        moved_ = true;
        update();
        return;
    }
    if (!dragged_) {
        return;
    }
    const Point2 to =
        SnapToFoci(scene_.wall,
                   {dragFrom_.x + moved.x() / frame_.scale, dragFrom_.y - moved.y() / frame_.scale},
                   kSnapPixels / frame_.scale);
    MoveBody(scene_, dragged_->kind, dragged_->index, to);
    flagged_ = !ValidateScene(scene_).empty();
    update();
}

void SceneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    panning_ = false;
    if (dragged_) {
        const ScenePart part = *dragged_;
        const Point2 to = BodyCentre(scene_, part);
        dragged_.reset();
        flagged_ = false;
        update();
        if (to.x != dragFrom_.x || to.y != dragFrom_.y) {
            emit BodyDragged(part, dragFrom_, to);
        }
    }
}
