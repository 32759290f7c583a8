#pragma once

// The designer's cross-section, to scale: the scene drawn over axes in its unit. The wheel
// zooms about the pointer, dragging the background pans, and dragging a lamp or rod moves it:
// it snaps to the wall's foci, and is flagged red while the scene would be refused there.

#include "report/scene_picture.h"
#include "scene/scene.h"

#include <QWidget>

#include <optional>
#include <vector>

class SceneView : public QWidget {
    Q_OBJECT

  public:
    explicit SceneView(QWidget* parent = nullptr);

    /// Shows `scene`; the view fits it when `fit`, else keeps its zoom and pan.
    void SetScene(const Scene& scene, bool fit);
    /// Fits the whole scene in the view.
    void FitAll();
    /// Zooms by `factor` about the view's middle.
    void Zoom(double factor);
    /// Draws `rays` (paths in the scene's unit) under the bodies; empty: none.
    void SetRays(std::vector<std::vector<Point2>> rays);
    /// Where the scene lies in the view.
    const SceneFrame& Frame() const { return frame_; }

    /// The snapping distance, in pixels.
    static constexpr double kSnapPixels = 10;

  signals:
    /// A lamp or rod was dragged from `from` to `to` (scene points) and let go.
    void BodyDragged(ScenePart part, Point2 from, Point2 to);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Scene scene_;
    SceneFrame frame_;
    bool fitted_ = false;
    bool moved_ = false; ///< zoomed or panned by hand: a resize keeps the frame
    // Step: a drag in progress
    std::optional<ScenePart> dragged_;
    Point2 dragFrom_;
    QPointF pressAt_;
    Point2 panFrom_;
    bool panning_ = false;
    bool flagged_ = false;
    std::vector<std::vector<Point2>> rays_;
};
