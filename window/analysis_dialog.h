#pragma once

// The physical analysis dialog: the analysis's options (with the analysis's defaults; the
// lamp's watts and the rod's heat when asked for), a Run button that traces the cavity on a
// worker thread with a progress bar and Cancel, and the result: the six fractions with their
// half-widths, a dielectric rod's own figures, the uniformity, the rod's map with its colour
// scale, the watts and the rod's thermal lens, and buttons that save the map as PNG or CSV,
// copy the figures and save the cavity with the options' lamp and rod as a scene file. The
// dialog analyses the cavity it was given when it was opened; it changes nothing in the
// window.

#include "analysis/analysis.h"
#include "cavity/cavity_state.h"

#include <QDialog>
#include <QMap>

#include <optional>

class AnalysisWorker;
class FileChooser;
class MessageSeam;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TForm1;

/// The cavity of the window's last setup in a line, as the dialog names it: each parameter's
/// caption and text, the wall's shape and the cutoff.
QString CavityDescription(const TForm1& form);

class AnalysisDialog : public QDialog {
    Q_OBJECT

  public:
    /// A dialog for the cavity `s` (oval wall when `oval`), described to the user by
    /// `cavity`, with `options` in its fields; boxes go to `messages`, file names come from
    /// `files` (neither owned; both outlive the dialog).
    AnalysisDialog(const CavityState& s, bool oval, const QString& cavity,
                   const AnalysisOptions& options, MessageSeam& messages, FileChooser& files,
                   QWidget* parent = nullptr);
    ~AnalysisDialog() override;

    /// Puts `options` into the option fields.
    void SetOptions(const AnalysisOptions& options);
    /// The options the fields hold; nothing, after a "WARNING" box saying why, when one of
    /// them is not valid.
    std::optional<AnalysisOptions> ReadOptions();
    /// Run: starts the analysis with the fields' options, unless they are not valid.
    void Run();
    /// Cancel: asks the running analysis to stop; the shown result stays as it was.
    void CancelRun();
    /// Shows `result` of a run with `options`: figures, map, status line and the buttons that
    /// use them.
    void ShowResult(const AnalysisResult& result, const AnalysisOptions& options);
    /// True while an analysis runs.
    bool Running() const;
    /// The worker that runs the analysis (for its signals).
    AnalysisWorker& Worker() { return *worker_; }

  protected:
    /// Closing cancels a running analysis.
    void reject() override;

  private:
    void Finished();
    void Failed(const QString& problem);
    void Progressed(long long traced, long long planned);
    void SetRunning(bool running);
    void UpdateEnabled();
    void SaveMapPng();
    void SaveMapCsv();
    void CopyFigures();
    void SaveScene();
    void Warn(const QString& text);
    QLabel* FigureLabel(const QString& name);
    /// Shows the watts and the rod's thermal lens of `result`, or "-" with why it has none.
    void ShowPowerFigures(const AnalysisResult& result, const AnalysisOptions& options,
                          char separator);

    CavityState state_;
    bool oval_;
    MessageSeam& messages_;
    FileChooser& files_;
    AnalysisWorker* worker_;
    AnalysisOptions running_;              ///< the options of the run under way
    std::optional<AnalysisResult> result_; ///< the result shown
    AnalysisOptions resultOptions_;        ///< the options that gave it

    QComboBox* emission_;
    QComboBox* rod_;
    QLineEdit* rodIndex_;
    QLineEdit* rodAbsorption_;
    QRadioButton* byRays_;
    QRadioButton* byError_;
    QLineEdit* rays_;
    QLineEdit* targetError_;
    QLineEdit* seed_;
    QLineEdit* lampPower_;
    QLineEdit* efficiency_;
    QLineEdit* heatFraction_;
    QComboBox* material_;
    QPushButton* run_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* status_;
    QMap<QString, QLabel*> figures_; ///< name ("rod", "map cv") -> value label
    QLabel* uniformityOf_;
    QLabel* map_;
    QPushButton* saveMapPng_;
    QPushButton* saveMapCsv_;
    QPushButton* copyFigures_;
    QPushButton* saveScene_;
};
