// The picture's context menu and the window's shortcuts: each entry reached both ways does
// what it says, saving reports a place that cannot be written and leaves no file, Copy results
// copies exactly what orvane-batch trace prints with the cavity that gave it (whose design file
// and command line, run again, print the same), says so when the fields have changed since,
// and the result labels can be selected.
#include "batch_args.h"
#include "batch_process.h"
#include "menu_fixture.h"

#include "designer/designer_window.h"

#include <QUndoStack>

#include "window/analysis_dialog.h"
#include "window/design_file.h"
#include "window/design_form.h"
#include "window/results_text.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

namespace {

// The picture as the window shows it, in one format for comparing pixels.
QImage Pixels(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// A design unlike the window's starting one in every text and box.
Design OtherDesign() {
    Design d;
    d.a = "12";
    d.b = "11";
    d.r1 = "1.5";
    d.r2 = "3";
    d.refl = "0.9";
    d.endRefl = "0.8";
    d.h = "40";
    d.d1 = "0.1";
    d.d2 = "-0.1";
    d.npnt = "4";
    d.automatic = false;
    d.lambert = true;
    d.cutoff = true;
    d.oval = true;
    return d;
}

} // namespace

class PictureMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void entries();
    void eachEntry_data();
    void eachEntry();
    void cancelledFileQuestionDoesNothing_data();
    void cancelledFileQuestionDoesNothing();
    void unwritablePlace_data();
    void unwritablePlace();
    void analysisOnlyInRaytraceState();
    void copyResultsIsTheBatchText_data();
    void copyResultsIsTheBatchText();
    void copyResultsAfterARetriedSweep();
    void copyResultsKeepsTheCavityOfTheFigures_data();
    void copyResultsKeepsTheCavityOfTheFigures();
    void resultLabelsSelectable_data();
    void resultLabelsSelectable();
};

// The menu offers the entries in this order, with these shortcuts.
void PictureMenuTest::entries() {
    MenuFixture f;
    QStringList shown;
    for (QAction* action : f.Menu().Menu()->actions()) {
        if (!action->isSeparator()) {
            shown << action->text() + " [" + action->shortcut().toString() + "]";
        }
    }
    QCOMPARE(shown, (QStringList{"Save picture... [Ctrl+S]", "Copy picture []",
                                 "Copy results [Ctrl+Shift+C]", "Save design... [Ctrl+Shift+S]",
                                 "Open design... [Ctrl+O]", "Physical analysis... []",
                                 "Open in designer []"}));
}

void PictureMenuTest::eachEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Route>("route");
    QTest::newRow("Save picture by Ctrl+S") << "savePicture" << Route::Shortcut;
    QTest::newRow("Save picture from the menu") << "savePicture" << Route::Menu;
    QTest::newRow("Copy picture from the menu") << "copyPicture" << Route::Menu;
    QTest::newRow("Copy results by Ctrl+Shift+C") << "copyResults" << Route::Shortcut;
    QTest::newRow("Copy results from the menu") << "copyResults" << Route::Menu;
    QTest::newRow("Save design by Ctrl+Shift+S") << "saveDesign" << Route::Shortcut;
    QTest::newRow("Save design from the menu") << "saveDesign" << Route::Menu;
    QTest::newRow("Open design by Ctrl+O") << "openDesign" << Route::Shortcut;
    QTest::newRow("Open design from the menu") << "openDesign" << Route::Menu;
    QTest::newRow("Physical analysis from the menu") << "physicalAnalysis" << Route::Menu;
    QTest::newRow("Open in designer from the menu") << "openInDesigner" << Route::Menu;
}

// Each entry, after a setup and a sweep have drawn the picture and written the results (and a
// Reset where the entry needs the OK state), does its one thing and shows no box.
void PictureMenuTest::eachEntry() {
    QFETCH(QString, entry);
    QFETCH(Route, route);
    MenuFixture f;
    f.SetupThenSweep({{"Edit5", "2"}}, {{"CheckBox2", true}});
    QVERIFY(!f.form.InOkState());
    const Design other = OtherDesign();
    if (entry == "openDesign") {
        f.Press("Button2");
        f.chooser.openPath = f.Path("other.json");
        QString problem;
        QVERIFY2(WriteDesign(f.chooser.openPath, other, problem), qPrintable(problem));
    }
    f.chooser.savePath = f.Path("saved");
    const QImage picture = Pixels(f.form.ui.Image1->Picture());
    const Design before = DesignOf(f.form);

    QVERIFY(f.Use(entry, route));

    QCOMPARE(f.Messages(), QStringList());
    if (entry == "savePicture") {
        const QImage saved(f.chooser.savePath, "PNG");
        QVERIFY(!saved.isNull());
        QCOMPARE(Pixels(saved), picture);
    } else if (entry == "copyPicture") {
        QCOMPARE(Pixels(QApplication::clipboard()->image()), picture);
    } else if (entry == "copyResults") {
        const QString text = QApplication::clipboard()->text();
        QVERIFY2(text.startsWith("a= " + f.Text("Edit1") + "\n"), qPrintable(text));
        QVERIFY2(text.contains("\nAbsorbed by target = " + f.Text("Label11") + "\n"),
                 qPrintable(text));
    } else if (entry == "saveDesign") {
        QString problem;
        const std::optional<Design> saved = ReadDesign(f.chooser.savePath, problem);
        QVERIFY2(saved, qPrintable(problem));
        QVERIFY(*saved == before);
    } else if (entry == "openDesign") {
        QVERIFY(DesignOf(f.form) == other);
        QVERIFY(f.form.InOkState()); // nothing was run
    } else if (entry == "physicalAnalysis") {
        auto* dialog = f.form.findChild<AnalysisDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->Running()); // it waits for Run
        dialog->close();
    } else if (entry == "openInDesigner") {
        // the cavity the setup accepted, as a scene: the ellipse, the lamp and the rod of r2 2
        auto* designer = qobject_cast<DesignerWindow*>(f.Menu().LastDesigner());
        QVERIFY(designer);
        QVERIFY(designer->isVisible());
        const Scene& scene = designer->CurrentScene();
        QCOMPARE(scene.wall.a, f.form.State.SemiMajor);
        QCOMPARE(scene.wall.b, f.form.State.SemiMinor);
        QCOMPARE(scene.rods.at(0).radius, 2.0);
        QCOMPARE(scene.rods.at(0).x, -f.form.State.FocalHalf);
        QCOMPARE(scene.lamps.at(0).x, f.form.State.FocalHalf);
        QCOMPARE(scene.unit, LengthUnit::Mm);
        designer->Edits().clear();
        designer->close();
        delete designer; // before the test's window goes
    }
}

void PictureMenuTest::cancelledFileQuestionDoesNothing_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("Save picture") << "savePicture";
    QTest::newRow("Save design") << "saveDesign";
    QTest::newRow("Open design") << "openDesign";
}

// The user cancels the file dialog: no box, no file, no field changed.
void PictureMenuTest::cancelledFileQuestionDoesNothing() {
    QFETCH(QString, entry);
    MenuFixture f;
    f.Type({{"Edit1", "11"}});
    const Design before = DesignOf(f.form);
    QVERIFY(f.Use(entry, Route::Menu));
    QCOMPARE(f.chooser.asked, 1);
    QCOMPARE(f.Messages(), QStringList());
    QVERIFY(DesignOf(f.form) == before);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void PictureMenuTest::unwritablePlace_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("intro");
    QTest::newRow("picture into a missing folder") << "savePicture"
                                                   << "missing/picture.png"
                                                   << "Cannot save the picture ";
    QTest::newRow("picture onto a folder") << "savePicture"
                                           << "folder"
                                           << "Cannot save the picture ";
    QTest::newRow("design into a missing folder") << "saveDesign"
                                                  << "missing/cavity.json"
                                                  << "Cannot save the design ";
    QTest::newRow("design onto a folder") << "saveDesign"
                                          << "folder"
                                          << "Cannot save the design ";
}

// Saving to a place that cannot be written: one box in the window's style naming the place,
// and no file left behind, partial or whole.
void PictureMenuTest::unwritablePlace() {
    QFETCH(QString, entry);
    QFETCH(QString, place);
    QFETCH(QString, intro);
    MenuFixture f;
    QVERIFY(QDir(f.dir.path()).mkdir("folder"));
    f.chooser.savePath = f.Path(place);
    QVERIFY(f.Use(entry, Route::Menu));
    QCOMPARE(f.seam.messages.size(), std::size_t{1});
    const ShownMessage& m = f.seam.messages.front();
    QCOMPARE(m.caption, QStringLiteral("WARNING"));
    QVERIFY(m.icon == MessageIcon::Error);
    QVERIFY2(m.text.startsWith(intro + QDir::toNativeSeparators(f.chooser.savePath) + ": "),
             qPrintable(m.text));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"folder"});
    QCOMPARE(QDir(f.Path("folder")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

// The analysis needs the cavity the setup accepted: its entry is off in the OK state, and
// asking for it there says to press OK first and opens nothing.
void PictureMenuTest::analysisOnlyInRaytraceState() {
    MenuFixture f;
    f.RightClickPicture();
    QVERIFY(!f.Action("physicalAnalysis")->isEnabled());
    QVERIFY(!f.Action("openInDesigner")->isEnabled());
    f.Menu().Menu()->close();
    f.Menu().OpenInDesigner();
    QVERIFY(!f.Menu().LastDesigner());
    f.seam.messages.clear();
    f.Menu().PhysicalAnalysis();
    QCOMPARE(f.seam.messages.size(), std::size_t{1});
    QCOMPARE(f.seam.messages.front().caption, QStringLiteral("WARNING"));
    QVERIFY(f.seam.messages.front().text.startsWith("Press OK first"));
    QVERIFY(!f.form.findChild<AnalysisDialog*>());

    f.Press("Button1");
    f.RightClickPicture();
    QVERIFY(f.Action("physicalAnalysis")->isEnabled());
    QVERIFY(f.Action("openInDesigner")->isEnabled());
    f.Menu().Menu()->close();
    f.Press("Button2");
    f.RightClickPicture();
    QVERIFY(!f.Action("physicalAnalysis")->isEnabled());
}

void PictureMenuTest::copyResultsIsTheBatchText_data() {
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<Boxes>("boxes");
    QTest::newRow("starting texts") << Texts{} << Boxes{};
    QTest::newRow("manual point, Lambert")
        << Texts{{"Edit6", "3"}} << Boxes{{"CheckBox1", false}, {"CheckBox2", true}};
    QTest::newRow("oval with cutoff") << Texts{{"Edit5", "1.5"}, {"Edit9", "12"}}
                                      << Boxes{{"CheckBox3", true}, {"CheckBox4", true}};
    QTest::newRow("every parameter away from its start")
        << Texts{{"Edit1", "12"}, {"Edit2", "11"},  {"Edit4", "1.5"},
                 {"Edit5", "2"},  {"Edit7", "0.9"}, {"Edit13", "0.8"},
                 {"Edit9", "40"}, {"Edit3", "0.1"}, {"Edit8", "-0.1"}}
        << Boxes{{"CheckBox3", true}};
    QTest::newRow("a text a shell would split: blanks around h")
        << Texts{{"Edit9", " 23 "}} << Boxes{};
    QTest::newRow("setup stops: a quote after refl") << Texts{{"Edit7", "0.7'"}} << Boxes{};
    QTest::newRow("setup refuses: r1 too large") << Texts{{"Edit4", "5.8"}} << Boxes{};
    QTest::newRow("setup stops: a is not a number") << Texts{{"Edit1", "abc"}} << Boxes{};
    QTest::newRow("sweep stops: Npnt is not an integer")
        << Texts{{"Edit6", "x"}} << Boxes{{"CheckBox1", false}};
}

// The same inputs through the window then Copy results, and through orvane-batch trace: the
// copy begins with the boxes of the run as the window showed them, then the values as the tool
// prints them, then gives the cavity as typed, as a design file and as a command line; that
// command line, and the design file with the tool's --design, run the tool to the same end.
// The tool writes '.' decimals whatever the locale, as the window does here.
void PictureMenuTest::copyResultsIsTheBatchText() {
    QFETCH(Texts, texts);
    QFETCH(Boxes, boxes);
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    MenuFixture f;
    Design typed = DesignOf(f.form);
    f.SetupThenSweep(texts, boxes);
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        for (const DesignText& t : DesignTexts()) {
            if (it.key() == QLatin1String(t.field)) {
                typed.*t.text = it.value();
            }
        }
    }
    typed.automatic = boxes.value("CheckBox1", true);
    typed.lambert = boxes.value("CheckBox2");
    typed.cutoff = boxes.value("CheckBox3");
    typed.oval = boxes.value("CheckBox4");
    if (!f.form.InOkState() && !texts.contains("Edit6")) {
        typed.npnt = "8"; // the setup's, which the sweep read
    }
    QVERIFY(f.Use("copyResults", Route::Shortcut));
    const CopiedText parts(QApplication::clipboard()->text());
    QVERIFY2(parts.ok, qPrintable(QApplication::clipboard()->text()));

    QStringList args{"trace"};
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        args << kTraceOption.value(it.key()) << it.value();
    }
    args << BoxFlags(boxes);
    const BatchRun run = RunBatchProcess(args);
    QVERIFY2(run.finished, qPrintable(run.err));
    QString boxLines;
    for (const ShownMessage& m : f.seam.messages) {
        boxLines += MessageLine(m) + "\n";
    }
    QVERIFY2(parts.before.startsWith(boxLines), qPrintable(parts.before));
    QVERIFY2(parts.before.endsWith(run.out + "\n"), qPrintable(parts.before));
    QCOMPARE(run.exitCode == 0, f.seam.messages.empty());
    if (run.exitCode == 0) {
        QCOMPARE(parts.before, run.out + "\n");
    }

    // the design file is the cavity as typed, Npnt as the sweep read it
    QString problem;
    const std::optional<Design> design = ParseDesign(parts.design, problem);
    QVERIFY2(design, qPrintable(problem));
    QVERIFY(*design == typed);

    // the command line runs it again
    QCOMPARE(parts.program, QStringLiteral("orvane-batch"));
    const BatchRun again = RunBatchProcess(parts.args);
    QVERIFY2(again.finished, qPrintable(again.err));
    QCOMPARE(again.exitCode, run.exitCode);
    QCOMPARE(again.out, run.out);
    QCOMPARE(again.err, run.err);

    // and so does the design file, pasted into a file
    QFile file(f.Path("pasted.json"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(parts.design) == parts.design.size());
    file.close();
    const BatchRun fromFile =
        RunBatchProcess({"trace", "--design", file.fileName(), "--npnt", design->npnt});
    QLocale::setDefault(previous);
    QVERIFY2(fromFile.finished, qPrintable(fromFile.err));
    QCOMPARE(fromFile.exitCode, run.exitCode);
    QCOMPARE(fromFile.out, run.out);
}

// A sweep refused for its Npnt and then run with a good one: the copy holds only what
// explains the results now shown, as a single run of the tool with that Npnt prints.
void PictureMenuTest::copyResultsAfterARetriedSweep() {
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    MenuFixture f;
    f.SetupThenSweep({{"Edit6", "x"}}, {{"CheckBox1", false}});
    QCOMPARE(f.seam.messages.size(), std::size_t{1});
    f.Type({{"Edit6", "5"}});
    f.Press("Button1");
    f.Menu().CopyResults();
    const BatchRun run = RunBatchProcess({"trace", "--manual", "--npnt", "5"});
    QLocale::setDefault(previous);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const CopiedText parts(QApplication::clipboard()->text());
    QVERIFY(parts.ok);
    QCOMPARE(parts.before, run.out + "\n");
    QVERIFY2(parts.args.contains("--manual") && parts.args.join(' ').contains("--npnt 5"),
             qPrintable(parts.args.join(' ')));
}

void PictureMenuTest::copyResultsKeepsTheCavityOfTheFigures_data() {
    // after a sweep of the starting cavity: "press:Button2", "type:Edit6=3", "check:CheckBox4",
    // "uncheck:CheckBox1", "open" (OtherDesign by Open design), in order
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("changed"); // the copy says that the fields have changed
    QTest::newRow("nothing more") << QStringList{} << false;
    QTest::newRow("Reset") << QStringList{"press:Button2"} << false;
    QTest::newRow("Reset, then OK on the same fields")
        << QStringList{"press:Button2", "press:Button1"} << false;
    QTest::newRow("Reset, Open design") << QStringList{"press:Button2", "open"} << true;
    QTest::newRow("Reset, Open design, OK: set up, not swept")
        << QStringList{"press:Button2", "open", "press:Button1"} << true;
    QTest::newRow("Reset, a setup refused")
        << QStringList{"press:Button2", "type:Edit4=5.8", "press:Button1"} << true;
    QTest::newRow("Npnt typed after the sweep") << QStringList{"type:Edit6=3"} << true;
    QTest::newRow("Oval ticked after the sweep") << QStringList{"check:CheckBox4"} << true;
    QTest::newRow("a sweep refused for its Npnt")
        << QStringList{"uncheck:CheckBox1", "type:Edit6=x", "press:Button1"} << true;
    // the sweep traces the Cutoff that the setup read, not the box ticked since
    QTest::newRow("Cutoff ticked in the Raytrace state, swept again")
        << QStringList{"check:CheckBox3", "press:Button1"} << true;
}

// The labels keep the figures of the last sweep that wrote them through Reset, Open design and
// setups that do not sweep: Copy results copies those figures with the cavity that gave them,
// first saying so when the fields or boxes are no longer that cavity's.
void PictureMenuTest::copyResultsKeepsTheCavityOfTheFigures() {
    QFETCH(QStringList, steps);
    QFETCH(bool, changed);
    MenuFixture f;
    f.SetupThenSweep({}, {});
    const QString absorbed = f.Text("Label11");
    f.Menu().CopyResults();
    const QString first = QApplication::clipboard()->text();
    QVERIFY(!first.startsWith(QLatin1String(kFieldsChangedLine)));

    f.chooser.openPath = f.Path("other.json");
    QString problem;
    QVERIFY2(WriteDesign(f.chooser.openPath, OtherDesign(), problem), qPrintable(problem));
    for (const QString& step : steps) {
        const QString what = step.section(':', 0, 0);
        const QString name = step.section(':', 1).section('=', 0, 0);
        if (what == "press") {
            f.Press(qPrintable(name));
        } else if (what == "type") {
            f.Type({{name, step.section('=', 1)}});
        } else if (what == "check" || what == "uncheck") {
            f.Check({{name, what == "check"}});
        } else {
            f.Menu().OpenDesign();
        }
    }
    QCOMPARE(f.Text("Label11"), absorbed); // the figures shown are still the first sweep's

    f.Menu().CopyResults();
    const QString copied = QApplication::clipboard()->text();
    const QString note = QLatin1String(kFieldsChangedLine) + "\n";
    QCOMPARE(copied.startsWith(note), changed);
    QCOMPARE(changed ? copied.mid(note.size()) : copied, first);
}

void PictureMenuTest::resultLabelsSelectable_data() {
    QTest::addColumn<QString>("label");
    for (const char* name :
         {"Label9", "Label11", "Label13", "Label15", "Label17", "Label24", "Label18", "Label20"}) {
        QTest::newRow(name) << name;
    }
}

// After a sweep, dragging the mouse across a result label and beyond selects its whole text
// (Label18 keeps its size and shows only the beginning of a long c).
void PictureMenuTest::resultLabelsSelectable() {
    QFETCH(QString, label);
    MenuFixture f;
    f.SetupThenSweep({}, {});
    QVERIFY(f.Activate());
    auto* shown = f.form.findChild<QLabel*>(label);
    QVERIFY(shown);
    QVERIFY(!shown->hasSelectedText());
    const int middle = shown->height() / 2;
    QTest::mousePress(shown, Qt::LeftButton, {}, QPoint(0, middle));
    const QPoint beyond(shown->width() + 400, middle);
    QTest::mouseMove(shown, beyond);
    QTest::mouseRelease(shown, Qt::LeftButton, {}, beyond);
    QCOMPARE(shown->selectedText(), shown->text());
}

QTEST_MAIN(PictureMenuTest)
#include "picture_menu_test.moc"
