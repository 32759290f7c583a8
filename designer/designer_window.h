#pragma once

// The cavity designer: a second main window for any scene. The scene's numbers in a table with
// their units and problems, its cross-section to scale (zoom, pan, bodies dragged and snapped
// to the foci), and the analysis after each edit (a quick preview, then the full run in the
// background, with progress and Cancel). Every edit is undoable; scenes open and save as scene
// files, with recent files and a prompt for unsaved changes; "Export report..." writes PDF or
// HTML.

#include "analysis/design_runs.h"
#include "scene/scene.h"
#include "window/file_chooser.h"

#include <QMainWindow>
#include <QMessageBox>

#include <functional>
#include <optional>

class DesignWorker;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QUndoStack;
class ResultsPanel;
class SceneTree;
class SceneView;
struct ScenePart;

class DesignerWindow : public QMainWindow {
    Q_OBJECT

  public:
    /// A designer showing `scene`, read from `path` (empty: not yet saved).
    explicit DesignerWindow(const Scene& scene, const QString& path = {},
                            QWidget* parent = nullptr);
    ~DesignerWindow() override;

    /// The scene as it stands.
    const Scene& CurrentScene() const { return scene_; }
    /// The scene file it was read from or saved to last; empty when there is none.
    const QString& Path() const { return path_; }
    /// The edits, for undo and redo.
    QUndoStack& Edits() { return *edits_; }
    /// The parts, for tests.
    SceneTree& Tree() { return *tree_; }
    SceneView& View() { return *view_; }
    ResultsPanel& Results() { return *results_; }
    /// The line that tells what the window could not do (a file it could not open, ...).
    QString Message() const;

    /// What each run traces; the full run is AnalyseScene(scene, settings.options).
    void SetRunSettings(const DesignRunSettings& settings);
    /// Takes file names from `chooser` (not owned) instead of dialogs; nullptr: the dialogs.
    void SetFileChooser(FileChooser* chooser);
    /// Asks what to do with unsaved changes (Save, Discard or Cancel) with `ask` instead of a
    /// box.
    void SetUnsavedQuestion(std::function<QMessageBox::StandardButton()> ask);

    /// Sets the number at `path` from `text` (an undoable edit); a text that is not a number,
    /// or a path that names none, is shown beside the field and changes nothing. False then.
    bool EditNumber(const std::string& path, const QString& text);
    /// Sets the choice at `path` (a name: a shape, a model, an emission, a transmission's kind)
    /// to `name` (an undoable edit); a name the choice does not offer is shown beside the field
    /// and changes nothing. False then.
    bool EditChoice(const std::string& path, const QString& name);
    /// Replaces the scene by `scene` as one undoable edit named `what`.
    void Change(const Scene& scene, const QString& what);
    /// Opens the scene file at `path`; when it cannot, says why in Message() and changes
    /// nothing. False then.
    bool OpenFile(const QString& path);
    /// Saves to `path`; false, saying why in Message(), when it cannot.
    bool SaveFile(const QString& path);
    /// Imports a polygon wall from the CSV file at `path`; refused, with the reason in
    /// Message(), when its points are not a simple polygon.
    bool ImportPoints(const QString& path);
    /// Writes the report of the scene, traced now with the run settings, to `path`.
    bool ExportReport(const QString& path);
    /// The last full run's figures, when it finished for the scene as it stands.
    const std::optional<AnalysisResult>& FinalResult() const { return final_; }
    /// Whether the runs of the scene as it stands are still going.
    bool Running() const;
    /// Stops the running analysis.
    void CancelRun();
    /// Shows the figures of `result` as the final ones of the scene as it stands (for a run
    /// made outside, as the screenshot's).
    void ShowFinal(const AnalysisResult& result);
    /// Draws a sample of `count` traced rays over the cross-section (0: none).
    void ShowRays(int count);
    /// The rays drawn in the cross-section (0: none).
    int RaysShown() const { return raysShown_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class SceneCommand;
    void Apply(const Scene& scene);
    void Rerun();
    void Say(const QString& message);
    bool MaySwitch();
    void AddRecent(const QString& path);
    void FillRecent();
    void DragBody(const ScenePart& part, Point2 from, Point2 to);
    void SetWallShape(WallShape shape);
    void OpenChosen();
    bool SaveChosen(bool ask);
    void BuildMenus();
    void UpdateTitle();
    FileChooser& Files();

    Scene scene_;
    QString path_;
    QUndoStack* edits_;
    SceneTree* tree_;
    SceneView* view_;
    ResultsPanel* results_;
    DesignWorker* worker_;
    QLabel* message_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QMenu* recent_ = nullptr;
    DesignRunSettings settings_;
    std::optional<AnalysisResult> final_;
    DialogFileChooser dialogs_;
    FileChooser* chooser_ = nullptr;
    std::function<QMessageBox::StandardButton()> askUnsaved_;
    int raysShown_ = 0;
};
