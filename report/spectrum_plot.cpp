#include "report/spectrum_plot.h"

#include "report/picture_file.h"
#include "report/round_axis.h"
#include "scene/spectrum.h"

#include <QChart>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <vector>

namespace {

// The share of the plot's height the spectra take; the absorption coefficient has the rest.
constexpr double kSpectraShare = 0.62;
// The fewest ticks on the wavelength axis (the spectra span hundreds of nm).
constexpr int kWavelengthTicks = 6;

const QColor kEmittedColour(110, 110, 110);
// The rods' colours, in the scene's order (repeating).
const QColor kRodColours[] = {QColor(200, 30, 40), QColor(40, 90, 200), QColor(40, 160, 90),
                              QColor(240, 150, 20)};
const QColor kAlphaColour(120, 40, 160);

QString Figure(double value) {
    return QString::number(value, 'g', 4);
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A chart added to `scene` (which owns it) over `area`, titled with a subtitle.
QChart* AddChart(QGraphicsScene& scene, const QRectF& area, const QString& title,
                 const QString& subtitle) {
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setBackgroundRoundness(0);
    chart->setTitle(QStringLiteral("<b>%1</b><br><small>%2</small>")
                        .arg(title.toHtmlEscaped(), subtitle.toHtmlEscaped()));
    QFont font = chart->titleFont();
    font.setPixelSize(16);
    chart->setTitleFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setGeometry(area);
    return chart;
}

// An axis over `low` to `high`: the wavelengths exactly, with round ticks; a value axis widened
// to round ticks.
QValueAxis* AddAxis(QChart& chart, Qt::Alignment side, const QString& title, double low,
                    double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(low, high);
    if (side == Qt::AlignBottom) {
        UseRoundTicks(*axis, kWavelengthTicks);
    } else {
        axis->setLabelFormat(QStringLiteral("%g"));
        axis->applyNiceNumbers();
    }
    chart.addAxis(axis, side);
    return axis;
}

// From 0 to a little above the largest of `values`, never empty.
double Top(const std::vector<std::vector<double>>& values) {
    double top = 0;
    for (const std::vector<double>& v : values) {
        for (double x : v) {
            top = std::max(top, x);
        }
    }
    return top > 0 ? 1.05 * top : 1;
}

void AddLine(QChart& chart, QValueAxis* x, QValueAxis* y, const QString& name, const QPen& pen,
             const std::vector<QPointF>& points) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(pen);
    for (const QPointF& p : points) {
        series->append(p);
    }
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// The bins' values as steps: each value held flat across its bin.
std::vector<QPointF> Steps(const std::vector<double>& edges, const std::vector<double>& values,
                           double scale) {
    std::vector<QPointF> points;
    for (std::size_t b = 0; b < values.size() && b + 1 < edges.size(); ++b) {
        points.emplace_back(edges[b], scale * values[b]);
        points.emplace_back(edges[b + 1], scale * values[b]);
    }
    return points;
}

// The emitted spectrum and every rod's absorbed spectrum, per nm.
QChart* AddSpectra(QGraphicsScene& scene, const QRectF& area, const AnalysisResult& r) {
    const SpectrumFigures& s = r.spectrum;
    const std::optional<PowerFigures>& power = r.power;
    const double scale = power ? power->emittedW : 1;
    QString absorbed;
    for (std::size_t k = 0; k < s.rodsAbsorbed.size(); ++k) {
        const QString share =
            power && k < power->rodsW.size() ? Figure(power->rodsW[k].value) + QStringLiteral(" W")
            : k < r.bodies.rods.size() ? Figure(100 * r.bodies.rods[k].value) + QStringLiteral(" %")
                                       : QStringLiteral("-");
        absorbed +=
            (k ? QStringLiteral(", ") : QString()) + QStringLiteral("rod %1 %2").arg(k).arg(share);
    }
    const QString subtitle =
        (power ? QStringLiteral("emitted %1 W (%2 W electrical); absorbed: %3")
                     .arg(Figure(power->emittedW), Figure(power->electricalW), absorbed)
               : QStringLiteral("absorbed, of the emitted power: %1").arg(absorbed));
    QChart* chart = AddChart(scene, area, QStringLiteral("Emitted and absorbed spectra"), subtitle);

    std::vector<std::vector<double>> all = s.rodsAbsorbed;
    all.push_back(s.emitted);
    QValueAxis* x = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("wavelength, nm"),
                            s.edgesNm.front(), s.edgesNm.back());
    QValueAxis* y = AddAxis(*chart, Qt::AlignLeft,
                            power ? QStringLiteral("power per nm, W/nm")
                                  : QStringLiteral("per nm, share of emitted (1/nm)"),
                            0, scale * Top(all));
    AddLine(*chart, x, y, QStringLiteral("emitted by the lamps"), QPen(kEmittedColour, 2),
            Steps(s.edgesNm, s.emitted, scale));
    for (std::size_t k = 0; k < s.rodsAbsorbed.size(); ++k) {
        AddLine(*chart, x, y, QStringLiteral("absorbed in rod %1").arg(k),
                QPen(kRodColours[k % std::size(kRodColours)], 2),
                Steps(s.edgesNm, s.rodsAbsorbed[k], scale));
    }
    return chart;
}

// What the first rod's absorption is, for the subtitle.
QString AbsorptionSource(const RodSpec& rod, LengthUnit unit) {
    if (rod.model == RodModel::Black) {
        return QStringLiteral("a black rod absorbs all that reaches its surface");
    }
    if (!rod.absorption.table) {
        return QStringLiteral("grey: %1 per %2 (%3 1/cm) at every wavelength")
            .arg(Figure(rod.absorption.grey), UnitName(unit),
                 Figure(rod.absorption.grey / UnitCm(unit)));
    }
    const SpectralTable& table = *rod.absorption.table;
    const QString from =
        table.file.empty() ? QStringLiteral("the scene") : QFileInfo(Text(table.file)).fileName();
    return QStringLiteral("%1 from %2").arg(SpectralColumnName(table.column), from);
}

// The first rod's absorption coefficient over the wavelengths of the spectra: at the bins'
// edges and at every row of its table between them (the table is linear between rows).
QChart* AddAbsorption(QGraphicsScene& scene, const QRectF& area, const AnalysisResult& r,
                      const Scene& given) {
    const std::vector<double>& edges = r.spectrum.edgesNm;
    if (given.rods.empty()) {
        QChart* chart = AddChart(scene, area, QStringLiteral("Absorption coefficient"),
                                 QStringLiteral("the scene has no rod"));
        AddAxis(*chart, Qt::AlignBottom, QStringLiteral("wavelength, nm"), edges.front(),
                edges.back());
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("alpha, 1/cm"), 0, 1);
        return chart;
    }
    const RodSpec& rod = given.rods.front();
    QChart* chart = AddChart(scene, area, QStringLiteral("Absorption coefficient of rod 0"),
                             AbsorptionSource(rod, given.unit));
    chart->legend()->setVisible(false);
    std::vector<double> nm = edges;
    if (rod.absorption.table) {
        for (double w : rod.absorption.table->wavelengthNm) {
            if (w > edges.front() && w < edges.back()) {
                nm.push_back(w);
            }
        }
        std::sort(nm.begin(), nm.end());
    }
    std::vector<QPointF> points;
    std::vector<double> alpha;
    if (rod.model == RodModel::Dielectric) {
        for (double w : nm) {
            alpha.push_back(AbsorptionPerCm(rod, given.unit, w));
            points.emplace_back(w, alpha.back());
        }
    }
    QValueAxis* x = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("wavelength, nm"),
                            edges.front(), edges.back());
    QValueAxis* y = AddAxis(*chart, Qt::AlignLeft, QStringLiteral("alpha, 1/cm"), 0, Top({alpha}));
    if (!points.empty()) {
        AddLine(*chart, x, y, QStringLiteral("alpha"), QPen(kAlphaColour, 2), points);
    }
    return chart;
}

void Paint(const AnalysisResult& result, const Scene& scene, QPainter& painter, QSize size) {
    painter.setRenderHint(QPainter::Antialiasing);
    QGraphicsScene canvas;
    const double split = kSpectraShare * size.height();
    for (QChart* chart :
         {AddSpectra(canvas, QRectF(0, 0, size.width(), split), result),
          AddAbsorption(canvas, QRectF(0, split, size.width(), size.height() - split), result,
                        scene)}) {
        chart->layout()->activate();
    }
    const QRectF whole(QPointF(0, 0), size);
    canvas.setSceneRect(whole);
    canvas.render(&painter, whole, whole);
}

} // namespace

double AbsorptionPerCm(const RodSpec& rod, LengthUnit unit, double nm) {
    if (rod.absorption.table) {
        return SpectralAt(*rod.absorption.table, nm) /
               AbsorptionLengthCm(rod.absorption.table->column);
    }
    return rod.absorption.grey / UnitCm(unit);
}

bool WriteSpectrumPlot(const AnalysisResult& result, const Scene& scene, const std::string& path,
                       std::string& error) {
    if (result.spectrum.edgesNm.size() < 2) {
        error = "the scene has no lamp spectra";
        return false;
    }
    return WritePictureFile(
        path, kSpectrumPlotSize,
        [&](QPainter& painter, QSize size) { Paint(result, scene, painter, size); }, error);
}
