#include "designer/designer_window.h"

#include "analysis/classic_scene.h"
#include "analysis/ray_paths.h"
#include "designer/design_worker.h"
#include "designer/results_panel.h"
#include "designer/scene_tree.h"
#include "designer/scene_view.h"
#include "numbers/text_number.h"
#include "report/design_report.h"
#include "scene/scene_edit.h"
#include "scene/scene_file.h"
#include "scene/scene_inputs.h"
#include "scene/scene_paths.h"
#include "scene/validate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMostRecent = 8;
// The traced rays drawn over the cross-section when asked for.
constexpr int kSampleRays = 200;
const QString kRecentKey = QStringLiteral("designer/recentScenes");

const FileKind kSceneFile{QStringLiteral("Scene"), QStringLiteral("Scene files (*.json)"),
                          QStringLiteral("json"), QStringLiteral("scene.json")};
const FileKind kPointsFile{QStringLiteral("Import points"),
                           QStringLiteral("CSV files (*.csv);;All files (*)"),
                           QStringLiteral("csv"),
                           {}};
const FileKind kReportFile{QStringLiteral("Export report"),
                           QStringLiteral("PDF (*.pdf);;HTML (*.html)"), QStringLiteral("pdf"),
                           QStringLiteral("report.pdf")};

// The software's version, for reports.
std::string Version() {
    const QString v = QApplication::applicationVersion();
    return v.isEmpty() ? std::string(ORVANE_VERSION) : v.toStdString();
}

} // namespace

/// One edit: the scene before and after it.
class SceneCommand : public QUndoCommand {
  public:
    SceneCommand(DesignerWindow& window, Scene before, Scene after, const QString& text)
        : QUndoCommand(text), window_(window), before_(std::move(before)),
          after_(std::move(after)) {}
    void redo() override { window_.Apply(after_); }
    void undo() override { window_.Apply(before_); }

  private:
    DesignerWindow& window_;
    Scene before_;
    Scene after_;
};

DesignerWindow::DesignerWindow(const Scene& scene, const QString& path, QWidget* parent)
    : QMainWindow(parent), scene_(scene), path_(path), edits_(new QUndoStack(this)),
      tree_(new SceneTree), view_(new SceneView), results_(new ResultsPanel),
      worker_(new DesignWorker(this)), message_(new QLabel), progress_(new QProgressBar),
      cancel_(new QPushButton(QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("DesignerWindow"));
    // Step: the three panes under the message line
    auto* splitter = new QSplitter;
    splitter->addWidget(tree_);
    splitter->addWidget(view_);
    splitter->addWidget(results_);
    splitter->setStretchFactor(1, 1);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    message_->setObjectName(QStringLiteral("message"));
    message_->setStyleSheet(QStringLiteral("color: #b00000"));
    message_->setWordWrap(true);
    message_->hide();
    layout->addWidget(message_);
    layout->addWidget(splitter);
    setCentralWidget(central);
    tree_->setMinimumWidth(440);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    progress_->setMaximumWidth(220);
    cancel_->setEnabled(false);
    resize(1500, 820);

    BuildMenus();
    connect(tree_, &SceneTree::NumberEdited, this,
            [this](const std::string& p, const QString& text) { EditNumber(p, text); });
    connect(tree_, &SceneTree::ChoiceEdited, this,
            [this](const std::string& p, const QString& name) { EditChoice(p, name); });
    connect(view_, &SceneView::BodyDragged, this, &DesignerWindow::DragBody);
    connect(cancel_, &QPushButton::clicked, this, &DesignerWindow::CancelRun);
    connect(edits_, &QUndoStack::cleanChanged, this, &DesignerWindow::UpdateTitle);
    connect(worker_, &DesignWorker::Previewed, this, [this](const AnalysisResult& r) {
        results_->ShowResult(r, scene_,
                             QStringLiteral("preview: %1 rays; the full run follows").arg(r.rays));
    });
    connect(worker_, &DesignWorker::Progressed, this, [this](long long traced, long long planned) {
        progress_->setRange(0, 1000);
        progress_->setValue(planned > 0 ? static_cast<int>(1000 * traced / planned) : 0);
    });
    connect(worker_, &DesignWorker::Finished, this, &DesignerWindow::ShowFinal);
    connect(worker_, &DesignWorker::Failed, this, [this](const QString& problem) {
        cancel_->setEnabled(false);
        results_->ShowNothing(QStringLiteral("not traced: ") + problem);
    });
    Apply(scene_);
    view_->SetScene(scene_, true);
    UpdateTitle();
}

DesignerWindow::~DesignerWindow() {
    // the parts go after this window's own destructor has run: none may call back into it then
    // (the undo stack, cleared as it goes, tells that it is clean)
    for (QObject* part : std::initializer_list<QObject*>{edits_, worker_, tree_, view_, cancel_}) {
        part->disconnect(this);
    }
    worker_->Cancel();
}

void DesignerWindow::BuildMenus() {
    const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys,
                            auto handler) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("&New"), QKeySequence::New, [this] {
        if (MaySwitch()) {
            path_.clear();
            edits_->clear();
            Apply(StartingScene());
            view_->FitAll();
            UpdateTitle();
        }
    });
    add(file, QStringLiteral("&Open..."), QKeySequence::Open, [this] { OpenChosen(); });
    recent_ = file->addMenu(QStringLiteral("Open &Recent"));
    FillRecent();
    add(file, QStringLiteral("&Save"), QKeySequence::Save, [this] { SaveChosen(path_.isEmpty()); });
    add(file, QStringLiteral("Save &As..."), QKeySequence::SaveAs, [this] { SaveChosen(true); });
    file->addSeparator();
    add(file, QStringLiteral("&Import points from CSV..."), QKeySequence(), [this] {
        const QString p = Files().OpenPath(this, kPointsFile);
        if (!p.isEmpty()) {
            ImportPoints(p);
        }
    });
    add(file, QStringLiteral("&Export report..."), QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        const QString p = Files().SavePath(this, kReportFile);
        if (!p.isEmpty()) {
            ExportReport(p);
        }
    });
    file->addSeparator();
    add(file, QStringLiteral("&Close"), QKeySequence::Close, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* undo = edits_->createUndoAction(this);
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = edits_->createRedoAction(this);
    redo->setShortcut(QKeySequence::Redo);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    add(edit, QStringLiteral("Add &lamp"), QKeySequence(), [this] {
        Scene s = scene_;
        AddLamp(s);
        Change(s, QStringLiteral("add lamp"));
    });
    add(edit, QStringLiteral("Add &rod"), QKeySequence(), [this] {
        Scene s = scene_;
        AddRod(s);
        Change(s, QStringLiteral("add rod"));
    });
    add(edit, QStringLiteral("Add &tube around rod 0"), QKeySequence(), [this] {
        Scene s = scene_;
        AddTube(s, BodyKind::Rod, 0);
        Change(s, QStringLiteral("add tube"));
    });
    add(edit, QStringLiteral("Remove last &lamp"), QKeySequence(), [this] {
        Scene s = scene_;
        if (RemoveBody(s, BodyKind::Lamp, static_cast<int>(s.lamps.size()) - 1)) {
            Change(s, QStringLiteral("remove lamp"));
        } else {
            Say(QStringLiteral("A scene keeps at least one lamp."));
        }
    });
    add(edit, QStringLiteral("Remove last r&od"), QKeySequence(), [this] {
        Scene s = scene_;
        if (RemoveBody(s, BodyKind::Rod, static_cast<int>(s.rods.size()) - 1)) {
            Change(s, QStringLiteral("remove rod"));
        } else {
            Say(QStringLiteral("A scene keeps at least one rod."));
        }
    });
    add(edit, QStringLiteral("Remove last t&ube"), QKeySequence(), [this] {
        Scene s = scene_;
        if (RemoveTube(s, static_cast<int>(s.tubes.size()) - 1)) {
            Change(s, QStringLiteral("remove tube"));
        }
    });
    QMenu* shape = edit->addMenu(QStringLiteral("Wall &shape"));
    for (WallShape w :
         {WallShape::Ellipse, WallShape::Oval, WallShape::DoubleEllipse, WallShape::Polygon}) {
        add(shape, QString::fromUtf8(WallShapeName(w)), QKeySequence(),
            [this, w] { SetWallShape(w); });
    }

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* rays = view->addAction(QStringLiteral("Show traced &rays"));
    rays->setCheckable(true);
    connect(rays, &QAction::toggled, this, [this](bool on) { ShowRays(on ? kSampleRays : 0); });
    add(view, QStringLiteral("&Fit"), QKeySequence(Qt::CTRL | Qt::Key_0),
        [this] { view_->FitAll(); });
    add(view, QStringLiteral("Zoom &in"), QKeySequence::ZoomIn, [this] { view_->Zoom(1.25); });
    add(view, QStringLiteral("Zoom &out"), QKeySequence::ZoomOut, [this] { view_->Zoom(0.8); });
    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
    add(analysis, QStringLiteral("&Cancel"), QKeySequence(Qt::Key_Escape), [this] { CancelRun(); });
}

FileChooser& DesignerWindow::Files() {
    return chooser_ ? *chooser_ : dialogs_;
}

void DesignerWindow::SetFileChooser(FileChooser* chooser) {
    chooser_ = chooser;
}

void DesignerWindow::SetUnsavedQuestion(std::function<QMessageBox::StandardButton()> ask) {
    askUnsaved_ = std::move(ask);
}

void DesignerWindow::SetRunSettings(const DesignRunSettings& settings) {
    settings_ = settings;
    Rerun();
}

QString DesignerWindow::Message() const {
    return message_->isVisible() || !message_->text().isEmpty() ? message_->text() : QString();
}

void DesignerWindow::Say(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

void DesignerWindow::Apply(const Scene& scene) {
    scene_ = scene;
    tree_->SetScene(scene_);
    view_->SetScene(scene_, false);
    ShowRays(raysShown_);
    Rerun();
}

void DesignerWindow::ShowRays(int count) {
    raysShown_ = count;
    std::vector<std::vector<Point2>> paths;
    if (count > 0 && ValidateScene(scene_).empty()) {
        try {
            paths = SampleRayPaths(scene_, count, settings_.options.seed);
        } catch (const ProblemError&) {
            // a scene the analysis refuses shows no rays
        }
    }
    view_->SetRays(std::move(paths));
}

void DesignerWindow::Rerun() {
    final_.reset();
    const Problems problems = ValidateScene(scene_);
    tree_->ShowProblems(problems);
    if (!problems.empty()) {
        worker_->Cancel();
        cancel_->setEnabled(false);
        progress_->reset();
        results_->ShowNothing(QStringLiteral("not traced: %1 problem(s), shown beside their fields")
                                  .arg(problems.size()));
        worker_->Start(scene_, DesignRunSettings{}); // fails at once, and cancels the last run
        return;
    }
    cancel_->setEnabled(true);
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    worker_->Start(scene_, settings_);
}

bool DesignerWindow::Running() const {
    return worker_->Running();
}

void DesignerWindow::CancelRun() {
    worker_->Cancel();
}

void DesignerWindow::ShowFinal(const AnalysisResult& result) {
    cancel_->setEnabled(false);
    progress_->setValue(progress_->maximum());
    if (!result.cancelled) {
        final_ = result;
    }
    results_->ShowResult(result, scene_,
                         QStringLiteral("%1 rays, seed %2%3")
                             .arg(result.rays)
                             .arg(result.seed)
                             .arg(result.cancelled ? QStringLiteral(" (cancelled)") : QString()));
}

bool DesignerWindow::EditNumber(const std::string& path, const QString& text) {
    std::optional<double> value = TextToFloat(text.trimmed().toStdString());
    if (!value) {
        value = TextToFloat(text.trimmed().toStdString(), ',');
    }
    Scene s = scene_;
    std::string problem;
    double* number = SceneNumber(s, path, problem);
    if (!number || !value || !std::isfinite(*value)) {
        tree_->ShowFieldProblem(path,
                                !number ? QString::fromStdString(problem)
                                : value ? QStringLiteral("\"%1\" is not a finite number").arg(text)
                                        : QStringLiteral("\"%1\" is not a number").arg(text));
        return false;
    }
    if (*number == *value) {
        tree_->SetScene(scene_); // the text as it was
        return true;
    }
    *number = *value;
    Change(s, QStringLiteral("set %1").arg(QString::fromStdString(path)));
    return true;
}

bool DesignerWindow::EditChoice(const std::string& path, const QString& name) {
    Scene s = scene_;
    std::string problem;
    if (!SetSceneChoice(s, path, name.toStdString(), problem)) {
        tree_->SetScene(scene_); // the choice as it was
        tree_->ShowFieldProblem(path, QString::fromStdString(problem));
        return false;
    }
    if (s == scene_) {
        return true;
    }
    Change(s, QStringLiteral("set %1 to %2").arg(QString::fromStdString(path), name));
    return true;
}

void DesignerWindow::Change(const Scene& scene, const QString& what) {
    Say({});
    edits_->push(new SceneCommand(*this, scene_, scene, what));
}

void DesignerWindow::DragBody(const ScenePart& part, Point2 from, Point2 to) {
    Scene s = scene_;
    MoveBody(s, part.kind, part.index, to);
    (void)from;
    Change(s, QStringLiteral("move %1 %2")
                  .arg(part.kind == BodyKind::Lamp ? QStringLiteral("lamp") : QStringLiteral("rod"))
                  .arg(part.index));
}

void DesignerWindow::SetWallShape(WallShape shape) {
    if (shape != scene_.wall.shape) {
        Scene s = scene_;
        ::SetWallShape(s, shape);
        Change(s, QStringLiteral("wall shape %1").arg(QString::fromUtf8(WallShapeName(shape))));
    }
}

bool DesignerWindow::OpenFile(const QString& path) {
    SceneReading reading = ReadSceneFile(path.toStdString());
    if (!reading.scene) {
        Say(QStringLiteral("Cannot open %1: %2")
                .arg(path, QString::fromStdString(JoinedMessages(reading.problems))));
        return false;
    }
    Say({});
    path_ = path;
    edits_->clear();
    Apply(*reading.scene);
    view_->FitAll();
    AddRecent(path);
    UpdateTitle();
    return true;
}

bool DesignerWindow::SaveFile(const QString& path) {
    std::string problem;
    if (!WriteSceneFile(path.toStdString(), scene_, problem)) {
        Say(QStringLiteral("Cannot save: %1").arg(QString::fromStdString(problem)));
        return false;
    }
    Say({});
    path_ = path;
    edits_->setClean();
    AddRecent(path);
    UpdateTitle();
    return true;
}

bool DesignerWindow::ImportPoints(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("Cannot import %1: %2").arg(path, file.errorString()));
        return false;
    }
    std::string problem;
    const auto points = ReadPointsCsv(file.readAll().toStdString(), problem);
    if (!points) {
        Say(QStringLiteral("Cannot import %1: %2").arg(path, QString::fromStdString(problem)));
        return false;
    }
    Scene s = scene_;
    s.wall.shape = WallShape::Polygon;
    s.wall.points = *points;
    Change(s, QStringLiteral("import points"));
    return true;
}

bool DesignerWindow::ExportReport(const QString& path) {
    const Problems problems = ValidateScene(scene_);
    if (!problems.empty()) {
        Say(QStringLiteral("Cannot report a scene that cannot be traced: %1")
                .arg(QString::fromStdString(JoinedMessages(problems))));
        return false;
    }
    DesignReport report;
    report.scene = scene_;
    try {
        report.result = final_ ? *final_ : AnalyseScene(scene_, settings_.options);
    } catch (const std::exception& e) {
        Say(QStringLiteral("Cannot report: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    report.source =
        path_.isEmpty() ? std::string("the designer's scene (unsaved)") : path_.toStdString();
    report.version = Version();
    std::string error;
    if (!WriteDesignReport(report, path.toStdString(), error)) {
        Say(QString::fromStdString(error));
        return false;
    }
    Say({});
    return true;
}

bool DesignerWindow::MaySwitch() {
    if (edits_->isClean()) {
        return true;
    }
    const QMessageBox::StandardButton answer =
        askUnsaved_
            ? askUnsaved_()
            : QMessageBox::question(this, QStringLiteral("Unsaved changes"),
                                    QStringLiteral("Save the changes to the scene?"),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save) {
        return SaveChosen(path_.isEmpty());
    }
    return answer == QMessageBox::Discard;
}

void DesignerWindow::OpenChosen() {
    if (!MaySwitch()) {
        return;
    }
    FileKind kind = kSceneFile;
    kind.caption = QStringLiteral("Open scene");
    const QString p = Files().OpenPath(this, kind);
    if (!p.isEmpty()) {
        OpenFile(p);
    }
}

bool DesignerWindow::SaveChosen(bool ask) {
    QString p = path_;
    if (ask || p.isEmpty()) {
        FileKind kind = kSceneFile;
        kind.caption = QStringLiteral("Save scene");
        p = Files().SavePath(this, kind);
        if (p.isEmpty()) {
            return false;
        }
    }
    return SaveFile(p);
}

void DesignerWindow::AddRecent(const QString& path) {
    QSettings settings(QStringLiteral("Orvane"), QStringLiteral("designer"));
    QStringList recent = settings.value(kRecentKey).toStringList();
    const QString full = QFileInfo(path).absoluteFilePath();
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > kMostRecent) {
        recent.removeLast();
    }
    settings.setValue(kRecentKey, recent);
    FillRecent();
}

void DesignerWindow::FillRecent() {
    recent_->clear();
    const QStringList recent = QSettings(QStringLiteral("Orvane"), QStringLiteral("designer"))
                                   .value(kRecentKey)
                                   .toStringList();
    for (const QString& p : recent) {
        connect(recent_->addAction(p), &QAction::triggered, this, [this, p] {
            if (MaySwitch()) {
                OpenFile(p);
            }
        });
    }
    recent_->setEnabled(!recent.isEmpty());
}

void DesignerWindow::UpdateTitle() {
    const QString name = path_.isEmpty() ? QStringLiteral("untitled") : QFileInfo(path_).fileName();
    setWindowTitle(QStringLiteral("%1%2 - Orvane designer")
                       .arg(name, edits_->isClean() ? QString() : QStringLiteral(" *")));
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    if (MaySwitch()) {
        worker_->Cancel();
        event->accept();
    } else {
        event->ignore();
    }
}
