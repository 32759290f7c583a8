#include "designer/results_panel.h"

#include "report/heat_map.h"
#include "report/picture_file.h"
#include "report/profile_plot.h"
#include "report/spectrum_plot.h"
#include "report/thermal_plot.h"
#include "window/analysis_text.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kPictureWidth = 460;

QPixmap Scaled(const QImage& image) {
    return image.isNull()
               ? QPixmap()
               : QPixmap::fromImage(image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation));
}

} // namespace

ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent), status_(new QLabel(this)), figures_(new QPlainTextEdit(this)),
      map_(new QLabel(this)), profiles_(new QLabel(this)), spectrum_(new QLabel(this)),
      thermal_(new QLabel(this)) {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    figures_->setReadOnly(true);
    figures_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    figures_->setMinimumHeight(260);
    status_->setObjectName(QStringLiteral("status"));
    figures_->setObjectName(QStringLiteral("figures"));
    map_->setObjectName(QStringLiteral("map"));
    profiles_->setObjectName(QStringLiteral("profiles"));
    for (QWidget* w : {static_cast<QWidget*>(status_), static_cast<QWidget*>(figures_),
                       static_cast<QWidget*>(map_), static_cast<QWidget*>(profiles_),
                       static_cast<QWidget*>(spectrum_), static_cast<QWidget*>(thermal_)}) {
        layout->addWidget(w);
    }
    layout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    setMinimumWidth(kPictureWidth + 40);
}

void ResultsPanel::ShowResult(const AnalysisResult& result, const Scene& scene,
                              const QString& status) {
    status_->setText(status);
    figures_->setPlainText(QString::fromStdString(SceneFiguresText(result, scene)));
    map_->setPixmap(Scaled(RodMapImage(result)));
    QImage profiles(kProfilePlotSize, QImage::Format_ARGB32_Premultiplied);
    profiles.fill(Qt::white);
    {
        QPainter painter(&profiles);
        PaintProfiles(painter, kProfilePlotSize, result, UnitName(scene.unit));
    }
    profiles_->setPixmap(Scaled(profiles));
    spectrum_->setPixmap(result.spectrum.edgesNm.empty()
                             ? QPixmap()
                             : Scaled(RenderedPicture([&](const std::string& path, std::string& e) {
                                   return WriteSpectrumPlot(result, scene, path, e);
                               })));
    const bool lens = !result.thermal.empty() && result.thermal.front();
    thermal_->setPixmap(lens ? Scaled(RenderedPicture([&](const std::string& path, std::string& e) {
        return WriteThermalPlot(*result.thermal.front(), path, e);
    }))
                             : QPixmap());
}

void ResultsPanel::ShowNothing(const QString& why) {
    status_->setText(why);
    figures_->clear();
    for (QLabel* label : {map_, profiles_, spectrum_, thermal_}) {
        label->setPixmap(QPixmap());
    }
}

QString ResultsPanel::FiguresText() const {
    return figures_->toPlainText();
}
