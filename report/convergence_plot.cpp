#include "report/convergence_plot.h"

#include "report/picture_file.h"
#include "report/round_axis.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QColor kColours[] = {QColor(120, 120, 120), QColor(30, 80, 200), QColor(200, 40, 50),
                           QColor(40, 160, 90)};

void Paint(const std::vector<NamedHistory>& searches, const std::string& goal, QPainter& painter,
           QSize size) {
    painter.setRenderHint(QPainter::Antialiasing);
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setTitle(QStringLiteral("<b>Convergence</b><br><small>each design's %1 in the order "
                                   "traced (dots) and the best so far (line), with the "
                                   "search's seed</small>")
                        .arg(QString::fromStdString(goal).toHtmlEscaped()));
    QFont font = chart->titleFont();
    font.setPixelSize(16);
    chart->setTitleFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // Step: the ranges: every design that kept the rules, and the most designs of a search
    double low = INFINITY;
    double high = -INFINITY;
    int most = 1;
    for (const NamedHistory& s : searches) {
        most = std::max(most, static_cast<int>(s.rows.size()));
        for (const HistoryRow& row : s.rows) {
            if (row.figure) {
                low = std::min(low, *row.figure);
                high = std::max(high, *row.figure);
            }
        }
    }
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    const double room = std::max(0.05 * (high - low), 1e-9);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("design"));
    x->setRange(0, most);
    UseRoundTicks(*x);
    chart->addAxis(x, Qt::AlignBottom);
    auto* y = new QValueAxis;
    y->setTitleText(QString::fromStdString(goal));
    y->setRange(low - room, high + room);
    UseRoundTicks(*y);
    chart->addAxis(y, Qt::AlignLeft);

    // Step: a search's dots and its best so far
    for (std::size_t k = 0; k < searches.size(); ++k) {
        const QColor colour = kColours[k % std::size(kColours)];
        auto* dots = new QScatterSeries;
        dots->setName(QString::fromStdString(searches[k].name) + QStringLiteral(": designs"));
        dots->setMarkerSize(4);
        QColor faint = colour;
        faint.setAlpha(90);
        dots->setColor(faint);
        dots->setBorderColor(faint);
        auto* best = new QLineSeries;
        best->setName(QString::fromStdString(searches[k].name) + QStringLiteral(": best so far"));
        best->setPen(QPen(colour, 2.5));
        for (const HistoryRow& row : searches[k].rows) {
            if (row.figure) {
                dots->append(row.evaluation, *row.figure);
            }
            if (row.best) {
                best->append(row.evaluation, *row.best);
            }
        }
        for (QXYSeries* series : {static_cast<QXYSeries*>(dots), static_cast<QXYSeries*>(best)}) {
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
    }
    const QRectF whole(QPointF(0, 0), size);
    chart->setGeometry(whole);
    chart->layout()->activate();
    scene.setSceneRect(whole);
    scene.render(&painter, whole, whole);
}

} // namespace

bool WriteConvergencePlot(const std::vector<NamedHistory>& searches, const std::string& goal,
                          const std::string& path, std::string& error) {
    return WritePictureFile(
        path, kConvergencePlotSize,
        [&](QPainter& painter, QSize size) { Paint(searches, goal, painter, size); }, error);
}
