// The window fuzz driver's actions through the picture menu: saving designs and opening them
// again, opening generated design files good and bad, physical analyses started, waited for,
// cancelled or closed at random moments, and the designer opened on the accepted cavity,
// worked by the designer driver and closed again. After each, the window must show exactly
// what the action promises and nothing else.

#include "design_files.h"
#include "designer_driver.h"
#include "window_driver.h"

#include "analysis/classic_scene.h"
#include "designer/designer_window.h"
#include "window/analysis_dialog.h"
#include "window/analysis_worker.h"
#include "window/design_file.h"
#include "window/design_form.h"
#include "window/message_seam.h"
#include "window/orvane_unit1.h"
#include "window/picture_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

QString Quoted(const QString& text) {
    return QString::fromStdString(Shown(text));
}

// The first text or box in which two designs differ, for a failure's message.
QString FirstDifference(const Design& got, const Design& expected) {
    for (const DesignText& t : DesignTexts()) {
        if (got.*t.text != expected.*t.text) {
            return QStringLiteral("%1 is %2, not %3")
                .arg(QLatin1String(t.key), Quoted(got.*t.text), Quoted(expected.*t.text));
        }
    }
    for (const DesignBox& b : DesignBoxes()) {
        if (got.*b.checked != expected.*b.checked) {
            return QStringLiteral("%1 is %2").arg(QLatin1String(b.key)).arg(got.*b.checked);
        }
    }
    return QStringLiteral("(the same)");
}

bool OneBoxStarting(const std::vector<ShownMessage>& shown, const QString& start) {
    return shown.size() == 1 && shown[0].caption == QLatin1String("WARNING") &&
           shown[0].text.startsWith(start);
}

QString Boxes(const std::vector<ShownMessage>& shown) {
    QStringList texts;
    for (const ShownMessage& m : shown) {
        texts << Quoted(m.caption + QStringLiteral(": ") + m.text);
    }
    return texts.isEmpty() ? QStringLiteral("no box") : texts.join(QStringLiteral("; "));
}

// Runs the event loop for `ms` milliseconds, or until the dialog's analysis ends or the dialog
// goes (a closed dialog is deleted by the loop, its analysis cancelled and waited for).
void RunEventsWhileAnalysing(AnalysisDialog* dialog, int ms) {
    if (!dialog->Running()) {
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&dialog->Worker(), &AnalysisWorker::Finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog->Worker(), &AnalysisWorker::Failed, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

// The designer windows that are shown.
QList<DesignerWindow*> ShownDesigners() {
    QList<DesignerWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* designer = qobject_cast<DesignerWindow*>(w); designer && designer->isVisible()) {
            found << designer;
        }
    }
    return found;
}

// Runs the event loop until `window` is deleted or `ms` milliseconds have passed.
void RunEventsUntilGone(const QPointer<QWidget>& window, int ms) {
    QElapsedTimer gone;
    gone.start();
    while (window && gone.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

PictureMenu& WindowDriver::Menu() const {
    auto* menu = form_.findChild<PictureMenu*>();
    if (!menu) {
        Fail(QStringLiteral("the window has no picture menu"));
    }
    return *menu;
}

QString WindowDriver::DesignFieldText(const char* key) {
    if (QLatin1String(key) == QLatin1String("npnt")) {
        return Edit6Text();
    }
    for (const DesignText& t : DesignTexts()) {
        if (QLatin1String(key) == QLatin1String(t.key)) {
            return ParameterText(QString::fromLatin1(t.field));
        }
    }
    Fail(QStringLiteral("no field for the key %1").arg(QLatin1String(key)));
}

// Save design; in the OK state often other texts and then the saved design opened again: the
// fields and boxes come back exactly. A place that cannot be written gives one box and no file.
void WindowDriver::SaveDesign() {
    const Snapshot before = Take();
    const Design held = DesignOf(form_);
    const auto where = ch_.Below(12);
    QString path = dir_.filePath(QStringLiteral("design-%1.json").arg(ch_.Below(3)));
    if (where == 0) {
        path = dir_.filePath(QStringLiteral("no such folder/design.json"));
    } else if (where == 1) {
        path = dir_.path(); // a folder
    }
    const bool writable = where > 1;
    files_.save = path;
    Handle(QStringLiteral("save design to %1").arg(QFileInfo(path).fileName()),
           [this] { Menu().SaveDesign(); });
    const std::vector<ShownMessage> shown = CheckedMessages(before);
    const Snapshot after = Take();
    Require(after.texts == before.texts && SameState(after.state, before.state) &&
                after.black == before.black && DesignOf(form_) == held,
            QStringLiteral("saving a design changed the window"));
    if (!writable) {
        Require(OneBoxStarting(shown, QStringLiteral("Cannot save the design")),
                QStringLiteral("saving to %1 showed %2").arg(Quoted(path), Boxes(shown)));
        Require(!QFileInfo(path).isFile(), QStringLiteral("a file appeared at %1").arg(path));
        ++stats_.designSavesRefused;
        return;
    }
    Require(shown.empty(), QStringLiteral("saving a design showed %1").arg(Boxes(shown)));
    QString problem;
    const std::optional<Design> read = ReadDesign(path, problem);
    Require(read.has_value(), QStringLiteral("the saved design cannot be read: %1").arg(problem));
    Require(*read == held, QStringLiteral("the saved design reads back otherwise: %1")
                               .arg(FirstDifference(*read, held)));
    ++stats_.designSaves;
    if (!InOk() || ch_.Chance(0.3)) {
        return;
    }

    // other texts and boxes, then the saved design again
    if (ch_.Chance(0.5)) {
        TypeProfile();
    } else {
        TypeParameter();
        TypeEdit6();
    }
    SetBoxes();
    const Snapshot typed = Take();
    files_.open = path;
    Handle(QStringLiteral("open design %1").arg(QFileInfo(path).fileName()),
           [this] { Menu().OpenDesign(); });
    const std::vector<ShownMessage> reopened = CheckedMessages(typed);
    Require(reopened.empty(),
            QStringLiteral("opening the saved design showed %1").arg(Boxes(reopened)));
    Require(DesignOf(form_) == held, QStringLiteral("the saved design came back otherwise: %1")
                                         .arg(FirstDifference(DesignOf(form_), held)));
    Require(InOk() && SameState(form_.State, typed.state),
            QStringLiteral("opening a design ran the setup"));
    ++stats_.designsReopened;
}

// Open design with a generated file: a good one comes in exactly, a bad one gives one box and
// changes nothing. In the Raytrace state every file is refused with the same box.
void WindowDriver::OpenDesignFile() {
    const DesignFileCase file =
        GenerateDesignFile(ch_, [this](const char* key) { return DesignFieldText(key); });
    QString path = dir_.filePath(QStringLiteral("open.json"));
    QFile out(path);
    Require(out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                out.write(file.bytes) == file.bytes.size(),
            QStringLiteral("cannot write %1").arg(path));
    out.close();
    QString kind = file.kind;
    DesignVerdict verdict = file.verdict;
    if (ch_.Chance(0.03)) {
        path = dir_.filePath(QStringLiteral("missing.json"));
        kind = QStringLiteral("a file that is not there");
        verdict = DesignVerdict::Refuse;
    }
    const Snapshot before = Take();
    const Design held = DesignOf(form_);
    const bool ok = InOk();
    files_.open = path;
    Handle(QStringLiteral("open design file: %1, %2 bytes").arg(kind).arg(file.bytes.size()),
           [this] { Menu().OpenDesign(); });
    const std::vector<ShownMessage> shown = CheckedMessages(before);
    ++stats_.designFiles;
    const Snapshot after = Take();
    Require(SameState(after.state, before.state) && after.black == before.black &&
                after.texts.at("Button1") == before.texts.at("Button1"),
            QStringLiteral("opening a design file ran a handler"));

    if (!ok) {
        Require(
            OneBoxStarting(shown, QStringLiteral("Press Reset first")),
            QStringLiteral("a design opened in the Raytrace state showed %1").arg(Boxes(shown)));
        Require(after.texts == before.texts, QStringLiteral("a refused design changed a text"));
        ++stats_.designFilesRefused;
        return;
    }
    if (shown.empty()) {
        Require(verdict != DesignVerdict::Refuse,
                QStringLiteral("a bad design file was opened: %1").arg(kind));
        Require(DesignOf(form_) == *file.design,
                QStringLiteral("the design file (%1) came in otherwise: %2")
                    .arg(kind, FirstDifference(DesignOf(form_), *file.design)));
        return;
    }
    Require(OneBoxStarting(shown, QStringLiteral("Cannot open the design")),
            QStringLiteral("opening a design file (%1) showed %2").arg(kind, Boxes(shown)));
    Require(verdict != DesignVerdict::Accept,
            QStringLiteral("a good design file (%1) was refused: %2").arg(kind, Boxes(shown)));
    Require(after.texts == before.texts && DesignOf(form_) == held,
            QStringLiteral("a refused design file (%1) changed the fields").arg(kind));
    ++stats_.designFilesRefused;
}

// Physical analysis: the dialog for the accepted cavity, options chosen at random (some not
// valid), Run, and then the run waited for, cancelled, or its dialog closed, at a random
// moment. A run that ends shows finite fractions that add up to 1; the window stays as it was.
void WindowDriver::RunAnalysis() {
    const Snapshot before = Take();
    if (InOk()) {
        Handle(QStringLiteral("physical analysis (OK state)"),
               [this] { Menu().PhysicalAnalysis(); });
        const std::vector<ShownMessage> shown = CheckedMessages(before);
        Require(OneBoxStarting(shown, QStringLiteral("Press OK first")),
                QStringLiteral("the analysis in the OK state showed %1").arg(Boxes(shown)));
        return;
    }
    Handle(QStringLiteral("physical analysis"), [this] { Menu().PhysicalAnalysis(); });
    const QList<AnalysisDialog*> dialogs = form_.findChildren<AnalysisDialog*>();
    Require(dialogs.size() == 1,
            QStringLiteral("%1 analysis dialogs are open, not one").arg(dialogs.size()));
    QPointer<AnalysisDialog> dialog = dialogs.front();
    ++stats_.analyses;

    // the options
    // mostly options that run, now and then one that is not valid
    static const char* const kRays[] = {"1024", "3000", "20000", "100000", "1e4", "1000000000"};
    static const char* const kBadRays[] = {"1", "0", "-5", "abc", "", "99999999999999999999"};
    static const char* const kErrors[] = {"0.01", "0.02", "0.006", "1e-9"};
    static const char* const kBadErrors[] = {"0", "-1", "nan", "x"};
    static const char* const kSeeds[] = {"1", "0", "42", "9007199254740992"};
    static const char* const kBadSeeds[] = {"9007199254740993", "18446744073709551615", "-1", "abc",
                                            ""};
    static const char* const kIndices[] = {"1.82", "1", "1.0000001", "3", "1e308"};
    static const char* const kBadIndices[] = {"0.5", "nan", ""};
    static const char* const kAbsorptions[] = {"0.1", "0", "1e3", "5", "1e-300"};
    static const char* const kBadAbsorptions[] = {"-1", "inf"};
    auto pick = [&](const auto& good, const auto& bad) {
        return ch_.Chance(0.9) ? ch_.Pick(good) : ch_.Pick(bad);
    };
    QStringList chosen;
    for (const char* name : {"emission", "rod"}) {
        auto* combo = dialog->findChild<QComboBox*>(QLatin1String(name));
        combo->setCurrentIndex(static_cast<int>(ch_.Below(combo->count())));
        chosen << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(combo->currentIndex());
    }
    const bool byRays = ch_.Chance(0.8);
    dialog->findChild<QRadioButton*>(byRays ? "byRays" : "byError")->setChecked(true);
    auto type = [&](const char* name, const char* text) {
        auto* field = dialog->findChild<QLineEdit*>(QLatin1String(name));
        if (field->isEnabled()) {
            field->setText(QLatin1String(text));
            chosen << QStringLiteral("%1=%2").arg(QLatin1String(name), Quoted(QLatin1String(text)));
        }
    };
    const char* rays = pick(kRays, kBadRays);
    const char* error = pick(kErrors, kBadErrors);
    if (byRays) {
        type("rays", rays);
    } else {
        type("targetError", error);
    }
    if (ch_.Chance(0.3)) {
        type("seed", pick(kSeeds, kBadSeeds));
    }
    if (ch_.Chance(0.5)) {
        type("rodIndex", pick(kIndices, kBadIndices));
        type("rodAbsorption", pick(kAbsorptions, kBadAbsorptions));
    }
    // a run that may take long (above 20,000 rays, or a small target error) is never waited
    // for to its end
    const bool mayBeLong =
        byRays ? std::strtod(rays, nullptr) > 20000 : std::strtod(error, nullptr) < 0.006;
    const auto ending = ch_.Below(4);
    static const int kWaits[] = {0, 1, 5, 20, 60};
    const int wait = ch_.Pick(kWaits);
    static const char* const kEndings[] = {"wait for the end", "cancel", "close the dialog",
                                           "press Run again, then cancel"};
    const bool waitForEnd = ending == 0 && !mayBeLong;
    const QString plan = waitForEnd ? QString::fromLatin1(kEndings[0])
                                    : QStringLiteral("%1 after %2 ms")
                                          .arg(QLatin1String(kEndings[ending == 0 ? 1 : ending]))
                                          .arg(wait);

    bool closed = false;
    Handle(QStringLiteral("analyse: %1; %2").arg(chosen.join(' '), plan), [&] {
        const Snapshot atRun = Take();
        dialog->findChild<QPushButton*>("run")->click();
        if (!dialog->Running()) {
            const std::vector<ShownMessage> shown = NewMessages(atRun);
            Require(shown.size() == 1 && shown[0].caption == QLatin1String("WARNING"),
                    QStringLiteral("Run with options it did not take showed %1").arg(Boxes(shown)));
            ++stats_.analysisOptionsRefused;
            return;
        }
        if (waitForEnd) {
            RunEventsWhileAnalysing(dialog, static_cast<int>(bound_ * 1000));
        } else {
            RunEventsWhileAnalysing(dialog, wait);
            if (ending == 3) {
                // ignored while the run goes on, a second run once it has ended
                dialog->findChild<QPushButton*>("run")->click();
            }
            if (ending == 2) {
                dialog->findChild<QPushButton*>("close")->click();
                closed = true;
                ++stats_.analysesClosed;
            } else {
                dialog->findChild<QPushButton*>("cancel")->click();
            }
            if (dialog) {
                RunEventsWhileAnalysing(dialog, static_cast<int>(bound_ * 1000));
            }
        }
        if (!dialog) {
            return; // closed and deleted: its analysis was cancelled and waited for
        }
        Require(!dialog->Running(), QStringLiteral("the analysis did not end"));
        const std::vector<ShownMessage> shown = NewMessages(atRun);
        const AnalysisResult& r = dialog->Worker().Result();
        const QString status = dialog->findChild<QLabel*>("status")->text();
        if (!shown.empty()) { // a cavity the analysis does not take
            Require(OneBoxStarting(shown, QStringLiteral("The cavity cannot be analysed")),
                    QStringLiteral("the analysis showed %1").arg(Boxes(shown)));
        } else if (r.cancelled) {
            Require(closed || status.startsWith(QLatin1String("Cancelled after")),
                    QStringLiteral("a cancelled run's status reads %1").arg(Quoted(status)));
            ++stats_.analysesCancelled;
        } else {
            const PowerFractions& f = r.fractions;
            const double values[] = {f.rod.value,  f.lamp.value,    f.wall.value,
                                     f.caps.value, f.escaped.value, f.limit.value};
            double sum = 0;
            for (const double v : values) {
                // a fraction is a sum of shares of the rays' power: 1 to rounding when one
                // fate takes every ray
                Require(std::isfinite(v) && v >= 0 && v <= 1 + 1e-12,
                        QStringLiteral("a fraction of the analysis is %1").arg(v, 0, 'g', 17));
                sum += v;
            }
            Require(r.rays > 0 && std::fabs(sum - 1) < 1e-9,
                    QStringLiteral("the fractions of %1 rays add up to %2").arg(r.rays).arg(sum));
            if (!closed) {
                for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                    Require(!label->text().contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                                !label->text().contains(QLatin1String("inf"), Qt::CaseInsensitive),
                            QStringLiteral("the dialog's %1 reads %2")
                                .arg(label->objectName(), Quoted(label->text())));
                }
            }
            ++stats_.analysesFinished;
        }
    });

    // the dialog goes, whichever way it was left
    if (dialog && !closed) {
        dialog->close(); // as the window's frame closes it
    }
    QElapsedTimer gone;
    gone.start();
    while (dialog && gone.elapsed() < bound_ * 1000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    Require(!dialog, QStringLiteral("the closed analysis dialog stayed"));
    const std::vector<ShownMessage> shown = CheckedMessages(before);
    const Snapshot after = Take();
    Require(after.texts == before.texts && SameState(after.state, before.state) &&
                after.black == before.black && after.boxes[0] == before.boxes[0] &&
                after.boxes[3] == before.boxes[3],
            QStringLiteral("the analysis changed the window"));
}

// Open in designer, chosen from the picture's context menu as a user would: a designer shows
// the accepted cavity; the designer driver works it for a few to a few dozen steps with its
// own invariants; then it is closed: as it is (unsaved changes discarded when asked), after a
// save, or with a first close answered by Cancel. The unsaved question comes exactly when
// there are unsaved changes, the closed designer goes, and the window stays as it was.
void WindowDriver::VisitDesigner() {
    const Snapshot before = Take();
    const Design held = DesignOf(form_);
    Require(ShownDesigners().isEmpty(), QStringLiteral("a designer is open before the visit"));
    auto* action = form_.findChild<QAction*>(QStringLiteral("openInDesigner"));
    Require(action != nullptr, QStringLiteral("the window has no action Open in designer"));

    // the context menu on the picture, and a click on the entry
    QWidget* picture = form_.ui.Image1;
    const QPoint at(picture->width() / 2, picture->height() / 2);
    QMenu* menu = Menu().Menu();
    Handle(QStringLiteral("open in designer"), [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, picture->mapToGlobal(at));
        QApplication::sendEvent(picture, &event);
        Require(menu->isVisible(), QStringLiteral("the picture's menu did not open"));
        Require(action->isEnabled() == !InOk(),
                QStringLiteral("Open in designer is %1 in the %2 state")
                    .arg(action->isEnabled() ? "enabled" : "disabled",
                         Text(QStringLiteral("Button1"))));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        if (menu->isVisible()) { // a platform whose menus take no click: as the keyboard does
            menu->hide();
            action->trigger();
        }
    });
    const QList<DesignerWindow*> opened = ShownDesigners();
    Require(opened.size() == 1,
            QStringLiteral("%1 designers are open after Open in designer").arg(opened.size()));
    QPointer<DesignerWindow> designer = opened.front();
    Require(Menu().LastDesigner() == designer.data(),
            QStringLiteral("the picture's menu does not know the designer it opened"));
    Require(designer->CurrentScene() ==
                ClassicScene(form_.State, form_.ui.CheckBox4->isChecked(), AnalysisOptions{}),
            QStringLiteral("the designer does not show the accepted cavity"));
    // whatever ends the visit, the designer goes with it
    const std::unique_ptr<QPointer<DesignerWindow>, void (*)(QPointer<DesignerWindow>*)> closer(
        &designer, [](QPointer<DesignerWindow>* d) { delete d->data(); });

    DesignerDriver driver(*designer, ch_);
    const int steps = 3 + static_cast<int>(ch_.Below(28)); // 3 to 30
    for (int k = 1; k <= steps && !ch_.Exhausted(); ++k) {
        std::string failed;
        Handle(QStringLiteral("designer step %1 of %2").arg(k).arg(steps),
               [&] { failed = driver.Step(); });
        AddToLog(QStringLiteral(": ") + QString::fromStdString(driver.LastAction()));
        ++stats_.designerSteps;
        Require(failed.empty(), QStringLiteral("the designer at its step %1 (%2): %3")
                                    .arg(k)
                                    .arg(QString::fromStdString(driver.LastAction()),
                                         QString::fromStdString(failed)));
    }
    const std::string history = driver.CheckHistory();
    Require(history.empty(), QStringLiteral("the designer after %1 steps: %2")
                                 .arg(steps)
                                 .arg(QString::fromStdString(history)));

    // closing, the unsaved question counted
    const auto asked = std::make_shared<int>(0);
    const auto answer = std::make_shared<QMessageBox::StandardButton>(QMessageBox::Discard);
    designer->SetUnsavedQuestion([asked, answer] {
        ++*asked;
        return *answer;
    });
    const auto ending = ch_.Below(4);
    static const char* const kEndings[] = {"as it is", "as it is", "after a save",
                                           "with Cancel first, then Discard"};
    Handle(QStringLiteral("close the designer %1").arg(QLatin1String(kEndings[ending])), [&] {
        if (ending == 2) {
            const QString path = dir_.filePath(QStringLiteral("designer.json"));
            Require(designer->SaveFile(path), QStringLiteral("the designer cannot save to %1: %2")
                                                  .arg(path, designer->Message()));
            Require(designer->Edits().isClean(),
                    QStringLiteral("the designer has unsaved changes after a save"));
        }
        const bool unsaved = !designer->Edits().isClean();
        if (ending == 3) {
            *answer = QMessageBox::Cancel;
            designer->close();
            Require(*asked == (unsaved ? 1 : 0),
                    QStringLiteral("closing a designer %1 unsaved changes asked %2 times")
                        .arg(unsaved ? "with" : "without")
                        .arg(*asked));
            Require(designer && designer->isVisible() == unsaved,
                    QStringLiteral("a designer closed with Cancel to the question went"));
            if (unsaved) {
                ++stats_.designerClosesRefused;
            }
            *answer = QMessageBox::Discard;
            *asked = 0;
        }
        if (designer->isVisible()) {
            designer->close();
        }
        Require(*asked == (unsaved ? 1 : 0),
                QStringLiteral("closing a designer %1 unsaved changes asked %2 times")
                    .arg(unsaved ? "with" : "without")
                    .arg(*asked));
        if (unsaved) {
            ++stats_.designerClosedUnsaved;
        }
        RunEventsUntilGone(designer.data(), static_cast<int>(bound_ * 1000));
    });
    Require(!designer, QStringLiteral("the closed designer stayed"));
    Require(!Menu().LastDesigner(),
            QStringLiteral("the picture's menu still knows the closed designer"));
    ++stats_.designerVisits;

    const std::vector<ShownMessage> shown = CheckedMessages(before);
    Require(shown.empty(), QStringLiteral("the designer's visit showed %1").arg(Boxes(shown)));
    const Snapshot after = Take();
    Require(
        after.texts == before.texts && SameState(after.state, before.state) &&
            after.black == before.black && after.button2Enabled == before.button2Enabled &&
            std::equal(std::begin(after.boxes), std::end(after.boxes), std::begin(before.boxes)) &&
            after.showsDiagram == before.showsDiagram && DesignOf(form_) == held,
        QStringLiteral("the designer changed the window"));
}
