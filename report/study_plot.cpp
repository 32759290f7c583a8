#include "report/study_plot.h"

#include "report/heat_map.h"
#include "report/picture_file.h"
#include "report/round_axis.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <memory>

namespace {

// The lines' colours, in the lines' order (the sweep's rod, lamp, reflector and losses; the
// analysis's rod, lamp, wall, caps, escaped, limit and tubes).
const QColor kLineColours[] = {QColor(200, 30, 40),   QColor(240, 150, 20), QColor(40, 90, 200),
                               QColor(110, 110, 110), QColor(30, 150, 70),  QColor(150, 60, 170),
                               QColor(140, 90, 40),   QColor(20, 170, 190)};

// A refused point: a cross this many pixels across, in this colour.
constexpr int kRefusedMark = 11;
const QColor kRefusedColour(60, 60, 60);

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The cross that marks a refused point, centred on `centre`.
void PaintRefusedMark(QPainter& painter, QPointF centre) {
    const double half = (kRefusedMark - 3) / 2.0;
    painter.setPen(QPen(kRefusedColour, 2));
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// The same cross as a legend marker's picture, on a transparent ground.
QImage RefusedMark() {
    QImage mark(kRefusedMark, kRefusedMark, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintRefusedMark(painter, QPointF(kRefusedMark / 2.0, kRefusedMark / 2.0));
    return mark;
}

// A chart in a scene of its own, laid out at `size` with the title and the subtitle.
class ChartCanvas {
  public:
    ChartCanvas(QSize size, const std::string& title, const std::string& subtitle)
        : chart_(new QChart) {
        scene_.addItem(chart_); // the scene owns the chart
        chart_->setBackgroundRoundness(0);
        chart_->setTitle(QStringLiteral("<b>%1</b><br><small>%2</small>")
                             .arg(Text(title).toHtmlEscaped(), Text(subtitle).toHtmlEscaped()));
        QFont font = chart_->titleFont();
        font.setPixelSize(16);
        chart_->setTitleFont(font);
        chart_->setGeometry(QRectF(QPointF(0, 0), size));
        size_ = size;
    }

    QChart& Chart() { return *chart_; }

    QValueAxis* AddAxis(Qt::Alignment side, const std::string& title, double low, double high) {
        auto* axis = new QValueAxis;
        axis->setTitleText(Text(title));
        axis->setRange(low, high);
        chart_->addAxis(axis, side);
        return axis;
    }

    // Lays the chart out for the size and paints it; chart positions are then painter ones.
    void Render(QPainter& painter) {
        chart_->layout()->activate();
        scene_.setSceneRect(QRectF(QPointF(0, 0), size_));
        scene_.render(&painter, QRectF(QPointF(0, 0), size_), QRectF(QPointF(0, 0), size_));
    }

  private:
    QGraphicsScene scene_;
    QChart* chart_;
    QSize size_;
};

void PaintLineChart(const LineChart& data, QPainter& painter, QSize size) {
    ChartCanvas canvas(size, data.title, data.subtitle);
    QChart& chart = canvas.Chart();
    chart.legend()->setAlignment(Qt::AlignBottom);
    QValueAxis* x = canvas.AddAxis(Qt::AlignBottom, data.xTitle, data.xLow, data.xHigh);
    UseRoundTicks(*x);
    QValueAxis* y = canvas.AddAxis(Qt::AlignLeft, data.yTitle, data.yLow, data.yHigh);
    if (data.shares) {
        y->setTickCount(static_cast<int>(data.yHigh / 10) + 1);
        y->setLabelFormat(QStringLiteral("%.0f"));
    } else {
        UseRoundTicks(*y);
    }

    // Step: one series per run of a line; the line's first run carries its legend entry
    struct Bar {
        QLineSeries* series;
        PlotPoint point;
        QColor colour;
    };
    std::vector<Bar> bars;
    for (std::size_t k = 0; k < data.lines.size(); ++k) {
        const PlotLine& line = data.lines[k];
        const QColor colour = kLineColours[k % std::size(kLineColours)];
        for (std::size_t r = 0; r < line.runs.size(); ++r) {
            auto* series = new QLineSeries;
            series->setName(Text(line.name));
            series->setPen(QPen(colour, 2));
            series->setPointsVisible(true);
            for (const PlotPoint& p : line.runs[r]) {
                series->append(p.x, p.y);
                if (data.errorBars && p.halfWidth > 0) {
                    bars.push_back({series, p, colour});
                }
            }
            chart.addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            if (r > 0) {
                chart.legend()->markers(series).front()->setVisible(false);
            }
        }
    }

    // Step: the refused points' legend entry (the series has no points: the chart would clip
    // the crosses at its edges, so they are painted over it)
    QScatterSeries* refused = nullptr;
    if (!data.refused.empty()) {
        refused = new QScatterSeries;
        refused->setName(QStringLiteral("refused"));
        refused->setLightMarker(RefusedMark());
        refused->setMarkerSize(kRefusedMark);
        chart.addSeries(refused);
        refused->attachAxis(x);
        refused->attachAxis(y);
        chart.legend()->markers(refused).front()->setShape(QLegend::MarkerShapeFromSeries);
    }
    canvas.Render(painter);

    // Step: a cross on the x axis at each refused point
    if (refused) {
        for (double value : data.refused) {
            PaintRefusedMark(painter, chart.mapToPosition({value, data.yLow}, refused));
        }
    }

    // Step: the error bars over the rendered chart
    painter.save();
    painter.setClipRect(chart.plotArea());
    for (const Bar& bar : bars) {
        const QPointF top =
            chart.mapToPosition({bar.point.x, bar.point.y + bar.point.halfWidth}, bar.series);
        const QPointF bottom =
            chart.mapToPosition({bar.point.x, bar.point.y - bar.point.halfWidth}, bar.series);
        painter.setPen(QPen(bar.colour, 1.5));
        painter.drawLine(top, bottom);
        painter.drawLine(top - QPointF(4, 0), top + QPointF(4, 0));
        painter.drawLine(bottom - QPointF(4, 0), bottom + QPointF(4, 0));
    }
    painter.restore();
}

// A refused point's cell: light grey, crossed (no brush pattern: SVG readers differ on them).
void PaintRefused(QPainter& painter, const QRectF& cell) {
    painter.fillRect(cell, QColor(225, 225, 225));
    painter.save();
    painter.setClipRect(cell);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.drawLine(cell.topLeft(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.topRight());
    painter.restore();
}

// The colour scale right of the plot area, with its ticks and title, and a swatch for
// refused points when there are any.
void PaintScale(const HeatMap& data, QPainter& painter, const QRectF& plot, bool refused) {
    const QRectF bar(plot.right() + 30, plot.top(), 22, plot.height());
    const int steps = static_cast<int>(bar.height());
    for (int s = 0; s < steps; ++s) {
        const double t = 1 - (s + 0.5) / steps;
        painter.fillRect(QRectF(bar.left(), bar.top() + s, bar.width(), 1.0), HeatColour(t));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    for (double tick : data.ticks) {
        const double yPos = bar.bottom() - data.ScaleFraction(tick) * bar.height();
        painter.drawLine(QPointF(bar.right(), yPos), QPointF(bar.right() + 4, yPos));
        painter.drawText(QPointF(bar.right() + 7, yPos + 4),
                         QString::number(tick, 'f', data.tickDecimals));
    }
    painter.drawText(QPointF(bar.left() - 4, bar.top() - 10), Text(data.scaleTitle));
    if (refused) {
        const QRectF swatch(bar.left(), bar.bottom() + 16, bar.width(), 14);
        PaintRefused(painter, swatch);
        painter.setPen(Qt::black);
        painter.drawRect(swatch);
        painter.drawText(QPointF(swatch.right() + 7, swatch.bottom() - 2),
                         QStringLiteral("refused"));
    }
}

void PaintHeatMap(const HeatMap& data, QPainter& painter, QSize size) {
    ChartCanvas canvas(size, data.title, data.subtitle);
    QChart& chart = canvas.Chart();
    chart.setMargins(QMargins(10, 10, 130, 10)); // room for the colour scale
    chart.legend()->setVisible(false);           // the colour scale is the legend
    const auto [xLow, xHigh] = std::minmax(data.xEdges.front(), data.xEdges.back());
    const auto [yLow, yHigh] = std::minmax(data.yEdges.front(), data.yEdges.back());
    QValueAxis* x = canvas.AddAxis(Qt::AlignBottom, data.xTitle, xLow, xHigh);
    QValueAxis* y = canvas.AddAxis(Qt::AlignLeft, data.yTitle, yLow, yHigh);
    UseRoundTicks(*x);
    UseRoundTicks(*y);
    // An invisible series ties the axes to the chart's positions.
    auto* frame = new QScatterSeries;
    frame->append(xLow, yLow);
    frame->append(xHigh, yHigh);
    frame->setMarkerSize(0);
    frame->setPen(Qt::NoPen);
    frame->setBrush(Qt::NoBrush);
    chart.addSeries(frame);
    frame->attachAxis(x);
    frame->attachAxis(y);
    canvas.Render(painter);

    // Step: the cells over the plot area, edge to edge (no antialiased seams)
    painter.setRenderHint(QPainter::Antialiasing, false);
    bool refused = false;
    const std::size_t rows = data.Rows();
    for (std::size_t c = 0; c < data.Columns(); ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            const QRectF cell =
                QRectF(chart.mapToPosition({data.xEdges[c], data.yEdges[r]}, frame),
                       chart.mapToPosition({data.xEdges[c + 1], data.yEdges[r + 1]}, frame))
                    .normalized();
            const std::optional<double>& v = data.values[c * rows + r];
            if (v) {
                painter.fillRect(cell, HeatColour(data.ScaleFraction(*v)));
            } else {
                PaintRefused(painter, cell);
                refused = true;
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(chart.plotArea());
    PaintScale(data, painter, chart.plotArea(), refused);
}

void Paint(const StudyPlot& plot, QPainter& painter, QSize size) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto* line = std::get_if<LineChart>(&plot)) {
        PaintLineChart(*line, painter, size);
    } else {
        PaintHeatMap(std::get<HeatMap>(plot), painter, size);
    }
}

bool EndsWith(const std::string& path, const char* tail) {
    return QString::fromStdString(path).endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

} // namespace

bool IsPlotFileName(const std::string& path) {
    return EndsWith(path, ".png") || EndsWith(path, ".svg");
}

bool WriteStudyPlot(const StudyPlot& plot, const std::string& path, std::string& error) {
    return WritePictureFile(
        path, kStudyPlotSize, [&](QPainter& painter, QSize size) { Paint(plot, painter, size); },
        error);
}
