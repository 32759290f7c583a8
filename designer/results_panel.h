#pragma once

// The designer's figures: what the last run gave, with its half-widths (the fractions, the
// paths, each body, the watts and the thermal lens), the rod's map with its colour bar, its
// profiles across and along the rod, and, for a scene with spectra or a thermal lens, their
// charts.

#include "analysis/analysis.h"
#include "scene/scene.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

class ResultsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    /// Shows the figures of `result` for `scene`, headed by `status` ("preview, 30000 rays").
    void ShowResult(const AnalysisResult& result, const Scene& scene, const QString& status);
    /// Shows that there are no figures, and why.
    void ShowNothing(const QString& why);
    /// The figures' text shown.
    QString FiguresText() const;

  private:
    QLabel* status_;
    QPlainTextEdit* figures_;
    QLabel* map_;
    QLabel* profiles_;
    QLabel* spectrum_;
    QLabel* thermal_;
};
