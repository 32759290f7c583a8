#pragma once

// The physical analysis dialog: the analysis's options (with the analysis's defaults; the
// cavity's length unit; the lamp's watts and the rod's heat when asked for), a Run button that
// traces the cavity on a worker thread with a progress bar and Cancel, and the result: the six
// fractions with their half-widths, a dielectric rod's own figures, the uniformity, the rod's map
// with its colour scale, the watts and the rod's thermal lens, and buttons that save the map as PNG
// or CSV, copy the figures (with the cavity and the options, as a design file and as the
// orvane-batch command line that runs them again) and save the cavity with the options' lamp and
// rod as a scene file. The dialog analyses the cavity it was given when it was opened; it changes
// nothing in the window. An AnalysisSession keeps its option fields and its last result for
// its next opening.

#include "analysis/analysis.h"
#include "cavity/cavity_state.h"
#include "window/design_file.h"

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

/// The design that the setup reads back as the cavity `s` (oval wall when `oval`): each
/// parameter as the shortest text of its number, Cutoff as `s` has it; Npnt, Auto and Use
/// Lambert, which the analysis does not read, as the window starts with them.
Design DesignOfCavity(const CavityState& s, bool oval);

/// True when `a` and `b` are the same cavity: every parameter that the setup took, and
/// Cutoff, equal (the tallies of a sweep may differ).
bool SameCavity(const CavityState& a, const CavityState& b);

/// The command line that runs the analysis of `design`'s cavity with `options`:
/// "orvane-batch analyse", the cavity's options, then every analysis option that
/// ReadOptions can give ("--emission lambert --rod black --rays 1000000 --seed 1 --unit mm
/// ...").
QString AnalyseCommand(const Design& design, const AnalysisOptions& options);

/// The options in a line, as Copy figures names them: "Options: emission Lambert, rod black,
/// rays 1000000, seed 1, lamp power none, radiative efficiency none, heat fraction none,
/// material nd-yag, unit mm" (numbers with the user's separator).
QString OptionsDescription(const AnalysisOptions& options);

/// The option fields as the user left them: each text, each choice.
struct AnalysisFields {
    int emission = 0;
    int rod = 0;
    int unit = 0; ///< the length unit's place in the list: mm, cm, m, in
    bool byError = false;
    QString rodIndex, rodAbsorption, rays, targetError, seed, lampPower, efficiency, heatFraction;
    QString material;

    friend bool operator==(const AnalysisFields&, const AnalysisFields&) = default;
};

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
    /// The option fields as they stand, valid or not.
    AnalysisFields Fields() const;
    /// Puts `fields` into the option fields as they are.
    void SetFields(const AnalysisFields& fields);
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
    /// The cavity analysed.
    const CavityState& Cavity() const { return state_; }
    /// True for the oval wall.
    bool Oval() const { return oval_; }
    /// The result shown, if any.
    const std::optional<AnalysisResult>& Result() const { return result_; }
    /// The options that gave the result shown.
    const AnalysisOptions& ResultOptions() const { return resultOptions_; }
    /// Copy figures: the figures' text (AnalysisText), a blank line, the cavity's line, the
    /// options' line (OptionsDescription) and RerunText of the cavity with AnalyseCommand.
    QString FiguresText() const;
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
    QString cavity_; ///< the cavity's line
    MessageSeam& messages_;
    FileChooser& files_;
    AnalysisWorker* worker_;
    AnalysisOptions running_;              ///< the options of the run under way
    std::optional<AnalysisResult> result_; ///< the result shown
    AnalysisOptions resultOptions_;        ///< the options that gave it

    QComboBox* emission_;
    QComboBox* rod_;
    QComboBox* unit_;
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
    QLabel* greyNote_; ///< beside the watts: a grey rod under lamps with spectra
    QLabel* map_;
    QPushButton* saveMapPng_;
    QPushButton* saveMapCsv_;
    QPushButton* copyFigures_;
    QPushButton* saveScene_;
};

/// What the analysis dialog keeps between its openings in a window's session: the option
/// fields as the user left them, and the last result shown with the cavity it is of.
class AnalysisSession {
  public:
    /// Puts the kept fields into `dialog`, and the kept result when `dialog` is of its cavity
    /// (SameCavity, the same wall).
    void Restore(AnalysisDialog& dialog) const;
    /// Keeps `dialog`'s option fields, and its result when it shows one.
    void Keep(const AnalysisDialog& dialog);

  private:
    struct KeptResult {
        CavityState state;
        bool oval = false;
        AnalysisResult result;
        AnalysisOptions options;
    };
    std::optional<AnalysisFields> fields_;
    std::optional<KeptResult> result_;
};
