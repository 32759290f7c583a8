/*
 * Drives a DesignerWindow through random user actions and checks its invariants after each one.
 * Step draws one of 13 outcomes, runs the matching action (each records what it did in last_),
 * waits a random moment so run events can arrive, then calls Check. Check compares the tree with
 * the scene, the message and any final figures, and on every 50th call it also checks the undo
 * history through CheckHistory. start_ is the scene at index 0 of the undo history: it is taken in
 * the constructor and taken again whenever Open succeeds. Every decision goes through ch_, so the
 * same choices replay the same run.
 */
#include "designer_driver.h"

#include "designer/designer_window.h"
#include "designer/scene_tree.h"
#include "designer/scene_view.h"
#include "numbers/text_number.h"
#include "scene/scene_edit.h"
#include "scene/scene_file.h"
#include "scene/scene_inputs.h"
#include "scene/scene_paths.h"
#include "scene/validate.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidgetItem>
#include <QUndoStack>

#include <cmath>
#include <iterator>
#include <map>
#include <vector>

namespace {

// The first number in which two scenes differ, for a failure's message.
std::string FirstDifference(const Scene& got, const Scene& expected) {
    std::map<std::string, double> want;
    ForEachSceneNumber(expected, [&](const std::string& path, double v) { want[path] = v; });
    std::string found;
    ForEachSceneNumber(got, [&](const std::string& path, double v) {
        const auto at = want.find(path);
        // Written as !(a == b) so that a NaN on either side counts as a difference, since NaN
        // never equals itself. Only the first mismatch is kept, because found stops being empty.
        if (found.empty() && (at == want.end() || !(at->second == v))) {
            found = path + " is " + ShortestText(v) +
                    (at == want.end() ? std::string(", not there")
                                      : ", not " + ShortestText(at->second));
        }
    });
    // This text covers scenes whose numbers all match but which still compare unequal.
    return found.empty() ? std::string("the same numbers, otherwise different") : found;
}

} // namespace

Scene ExampleScene(const QString& name) {
    // ORVANE_EXAMPLES is a string literal, so the slash is joined to it at compile time.
    return *ReadSceneFile((QStringLiteral(ORVANE_EXAMPLES "/") + name).toStdString()).scene;
}

DesignerDriver::DesignerDriver(DesignerWindow& window, Choices& choices)
    : window_(window), ch_(choices) {
    DesignRunSettings settings;
    settings.options.rays = 4'000;
    settings.options.threads = 2;
    settings.previewRays = 500;
    window_.SetRunSettings(settings);
    // Every unsaved-changes question is answered Discard, so opening a file never waits on a
    // dialog.
    window_.SetUnsavedQuestion([] { return QMessageBox::Discard; });
    window_.resize(1200, 760);
    window_.show();
    // Taken after the settings and the first show, so undoing every later edit must lead back to
    // this scene.
    start_ = window_.CurrentScene();
}

std::string DesignerDriver::Step() {
    ++steps_;
    // Cases 0 to 2 all type a number, so typing happens 3 times in 13. Outcome 12 falls to the
    // wall-shape default.
    switch (Below(13)) {
    case 0:
    case 1:
    case 2:
        TypeNumber();
        break;
    case 3:
        Drag();
        break;
    case 4:
        AddOrRemove();
        break;
    case 5:
        last_ = "undo";
        window_.Edits().undo();
        break;
    case 6:
        last_ = "redo";
        window_.Edits().redo();
        break;
    case 7:
        OpenOrSave();
        break;
    case 8:
        Import();
        break;
    case 9:
        last_ = "cancel the run";
        window_.CancelRun();
        break;
    case 10:
        last_ = "export a report to an unwritable place";
        // The export is expected to fail. A failure is reported only when the export returned
        // false and the window gave no message; an export that reports success passes.
        if (!window_.ExportReport(QStringLiteral("/proc/no-such-folder/report.pdf")) &&
            window_.Message().isEmpty()) {
            return "a report that was not written said nothing";
        }
        break;
    case 11:
        Choose();
        break;
    default: {
        // Draws only the WallShape values 0 to 3.
        const auto shape = static_cast<WallShape>(Below(4));
        last_ = "wall shape " + std::to_string(static_cast<int>(shape));
        Scene s = window_.CurrentScene();
        SetWallShape(s, shape);
        window_.Change(s, QStringLiteral("shape"));
    }
    }
    // Waits 0, 5, 10 or 15 ms.
    QTest::qWait(static_cast<int>(Below(4)) * 5); // the runs' events, at random moments
    return Check();
}

void DesignerDriver::TypeNumber() {
    const std::vector<std::string> paths = SceneNumberPaths(window_.CurrentScene());
    const std::string& path = paths[Below(paths.size())];
    static const char* const odd[] = {"abc", "",     "1e999",  "-0",       "nan", "inf", "1,5",
                                      " 2 ", "0x10", "1e-300", "\xff\xfe", "3.",  "--1"};
    QString text;
    // One text in three comes from the odd list; the rest are numbers near the path's current
    // value.
    if (Below(3) == 0) {
        text = QString::fromLatin1(odd[Below(std::size(odd))]);
    } else {
        double v = 0;
        std::string problem;
        Scene copy = window_.CurrentScene();
        if (double* at = SceneNumber(copy, path, problem)) {
            // The value is scaled by 0.5 + Unit(). For example, with a current 10 and Unit() at
            // 0.25 the text is 7.5. One time in four an offset of Unit() - 0.5 is added. If
            // SceneNumber finds no number at the path, v stays 0.
            v = *at * (0.5 + ch_.Unit()) + (Below(4) == 0 ? ch_.Unit() - 0.5 : 0);
        }
        text = QString::fromStdString(ShortestText(v));
    }
    last_ = "type " + Shown(text) + " into " + path;
    window_.EditNumber(path, text);
}

void DesignerDriver::Choose() {
    const std::vector<std::string> paths = window_.Tree().ChoicePaths();
    if (paths.empty()) {
        last_ = "choose nothing";
        return;
    }
    const std::string& path = paths[Below(paths.size())];
    QComboBox* box = window_.Tree().ChoiceAt(path);
    const int index = static_cast<int>(Below(static_cast<std::uint64_t>(box->count())));
    last_ = "choose " + box->itemText(index).toStdString() + " for " + path;
    box->setCurrentIndex(index);
}

void DesignerDriver::Drag() {
    const Scene& s = window_.CurrentScene();
    SceneView& view = window_.View();
    const bool lamp = Below(2) == 0;
    const std::size_t count = lamp ? s.lamps.size() : s.rods.size();
    if (count == 0) {
        last_ = "drag nothing";
        return;
    }
    const std::size_t i = Below(count);
    // The scene is read through s before the mouse events below change it.
    const Point2 c = lamp ? Point2{s.lamps[i].x, s.lamps[i].y} : Point2{s.rods[i].x, s.rods[i].y};
    const QPoint from = view.Frame().At(c.x, c.y).toPoint();
    // Each axis moves by between -100 and 99 pixels.
    const QPoint to =
        from + QPoint(static_cast<int>(Below(200)) - 100, static_cast<int>(Below(200)) - 100);
    last_ = std::string("drag ") + (lamp ? "lamp " : "rod ") + std::to_string(i) + " by (" +
            std::to_string(to.x() - from.x()) + ", " + std::to_string(to.y() - from.y()) + ")";
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    // The move reports LeftButton among the held buttons, so the view sees a drag rather than a
    // hover.
    QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
}

void DesignerDriver::AddOrRemove() {
    Scene s = window_.CurrentScene();
    switch (Below(6)) {
    case 0:
        last_ = "add a lamp";
        AddLamp(s);
        break;
    case 1:
        last_ = "add a rod";
        AddRod(s);
        break;
    case 2: {
        // The private Below returns 0 when n is 0, so with no rods the index is 0.
        const int rod = static_cast<int>(Below(s.rods.size()));
        last_ = "add a tube around rod " + std::to_string(rod);
        AddTube(s, BodyKind::Rod, rod);
        break;
    }
    case 3: {
        const int lamp = static_cast<int>(Below(s.lamps.size()));
        last_ = "remove lamp " + std::to_string(lamp);
        RemoveBody(s, BodyKind::Lamp, lamp);
        break;
    }
    case 4: {
        const int rod = static_cast<int>(Below(s.rods.size()));
        last_ = "remove rod " + std::to_string(rod);
        RemoveBody(s, BodyKind::Rod, rod);
        break;
    }
    default: {
        // The range includes s.tubes.size(), one past the last tube.
        const int tube = static_cast<int>(Below(s.tubes.size() + 1));
        last_ = "remove tube " + std::to_string(tube);
        RemoveTube(s, tube);
    }
    }
    // The edited copy goes back through Change with the label "bodies", as every edit in this
    // method does.
    window_.Change(s, QStringLiteral("bodies"));
}

void DesignerDriver::OpenOrSave() {
    // Case 0 always saves to this one path, so the default case can reopen the last save.
    const QString saved = dir_.filePath(QStringLiteral("saved.json"));
    switch (Below(5)) {
    case 0:
        last_ = "save";
        window_.SaveFile(saved);
        break;
    case 1:
        last_ = "save to an unwritable place";
        window_.SaveFile(QStringLiteral("/proc/no-such-folder/scene.json"));
        break;
    case 2: {
        static const char* const names[] = {"flow_tube.json", "double_ellipse_two_lamps.json",
                                            "spectral_head.json", "free_form_wall.json"};
        Open(QStringLiteral(ORVANE_EXAMPLES "/") + QLatin1String(names[Below(std::size(names))]));
        break;
    }
    case 3: {
        QFile broken(dir_.filePath(QStringLiteral("broken.json")));
        broken.open(QIODevice::WriteOnly);
        // The file ends after the height value, so it is never complete JSON. For example, a draw
        // of 42 gives {"version": 1, "height": 42.
        broken.write(QByteArray("{\"version\": 1, \"height\": ")
                         .append(QByteArray::number(static_cast<int>(Below(100)))));
        broken.close();
        Open(broken.fileName());
        break;
    }
    default:
        // Reopens the last save if one was written; otherwise opens a file that does not exist.
        Open(QFile::exists(saved) ? saved : dir_.filePath(QStringLiteral("missing.json")));
    }
}

void DesignerDriver::Open(const QString& path) {
    last_ = "open " + QFileInfo(path).fileName().toStdString();
    if (window_.OpenFile(path)) {
        // Only a successful open resets start_. After a failed open, the old history and its start
        // still hold.
        start_ = window_.CurrentScene(); // a new history begins
    }
}

void DesignerDriver::Import() {
    QFile csv(dir_.filePath(QStringLiteral("points.csv")));
    csv.open(QIODevice::WriteOnly);
    // Imports 1 to 12 points.
    const int n = 1 + static_cast<int>(Below(12));
    last_ = "import " + std::to_string(n) + " points";
    for (int k = 0; k < n; ++k) {
        // Points lie on an ellipse with radii 20 and 18. Angles are evenly spaced, except that one
        // draw in three is a random angle. For example, with n = 4 and k = 1, t is about pi/2 and
        // the point is about (0, 18).
        const double t = 2 * 3.14159265358979 * (Below(3) == 0 ? ch_.Unit() : k / double(n));
        csv.write(QByteArray::number(20 * std::cos(t)) + ',' +
                  QByteArray::number(18 * std::sin(t)) + '\n');
    }
    csv.close();
    window_.ImportPoints(csv.fileName());
}

std::string DesignerDriver::Check() {
    const Scene& s = window_.CurrentScene();
    // the tree shows the scene as it stands
    std::string failed;
    // The check compares the value column with ShortestText, so the tree must show exactly the
    // shortest text of each number.
    ForEachSceneNumber(s, [&](const std::string& path, double value) {
        const QTreeWidgetItem* item = window_.Tree().ItemAt(path);
        if (failed.empty() && (!item || item->text(SceneTree::kValueColumn) !=
                                            QString::fromStdString(ShortestText(value)))) {
            failed = "the tree does not show " + path + " = " + ShortestText(value);
        }
    });
    for (const SceneInput& input : SceneInputs(s)) {
        const QComboBox* box = window_.Tree().ChoiceAt(input.path);
        // Inputs with no choices have no box to compare, so they are skipped.
        if (failed.empty() && !input.choices.empty() &&
            (!box || box->currentText().toStdString() != input.choice)) {
            failed = "the tree does not show " + input.path + " as " + input.choice;
        }
    }
    if (!failed.empty()) {
        return failed;
    }
    if (window_.Message().contains('\n')) {
        return "a message of more than one line";
    }
    if (const auto& r = window_.FinalResult()) {
        if (!ValidateScene(s).empty()) {
            return "final figures for a refused scene";
        }
        const PowerFractions& f = r->fractions;
        // Seven fractions are added, tubes among them.
        const double sum = f.rod.value + f.lamp.value + f.wall.value + f.caps.value +
                           f.tubes.value + f.escaped.value + f.limit.value;
        // A NaN or infinite fraction makes the sum non-finite; otherwise the sum may be off from 1
        // by at most 1e-9.
        if (!std::isfinite(sum) || std::fabs(sum - 1) > 1e-9) {
            return "the fractions sum to " + ShortestText(sum);
        }
    }
    // checks_ counts every call, so the history is checked on calls 50, 100 and so on.
    if (++checks_ % 50 == 0) { // now and then: undo everything, redo everything
        return CheckHistory();
    }
    return {};
}

std::string DesignerDriver::CheckHistory() {
    const Scene now = window_.CurrentScene();
    // The current index is saved rather than the stack's count, so commands that were undone
    // before this check are not redone.
    const int at = window_.Edits().index(); // edits undone since stay undone
    // Index 0 undoes every command on the stack.
    window_.Edits().setIndex(0);
    if (!(window_.CurrentScene() == start_)) {
        return "undoing every edit does not give back the scene the driver began with: " +
               FirstDifference(window_.CurrentScene(), start_);
    }
    window_.Edits().setIndex(at);
    if (!(window_.CurrentScene() == now)) {
        return "redoing the edits does not give back the scene as it stood: " +
               FirstDifference(window_.CurrentScene(), now);
    }
    return {};
}
