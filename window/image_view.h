#pragma once

#include "plot/plot_surface.h"

#include <QImage>
#include <QWidget>

/// The picture of the main window: shows the explanatory diagram until the first Prepare,
/// then the plot surface that the setup and the tracer draw on. Drawing only changes the
/// surface; the widget repaints when the handler that drew calls update().
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent = nullptr);

    /// Discards what is shown for a new white surface of the widget's size.
    void Prepare();
    /// Fills the shown surface with white (the diagram does not come back).
    void Clear();
    /// The drawing surface (size 0 x 0 until the first Prepare).
    PlotSurface& Canvas() { return canvas_; }
    const PlotSurface& Canvas() const { return canvas_; }
    /// True while the diagram is shown.
    bool ShowsDiagram() const { return showsDiagram_; }
    /// What the widget shows, as a black-and-white image of the widget's size.
    QImage Picture() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PlotSurface canvas_;
    mutable QImage diagram_; // rendered on first use
    bool showsDiagram_ = true;
};

/// The explanatory diagram rendered at the given size, black on white, two colours only.
QImage RenderDiagram(int width, int height);
