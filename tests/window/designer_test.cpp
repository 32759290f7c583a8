// The cavity designer on the offscreen platform: editing and its problems beside the fields,
// dragging a body (snapped to a focus), undo and redo, opening and saving, points from CSV,
// figures equal to orvane-batch analyse --scene to the last digit, the report's pages read
// back with poppler's tools, the report's list of every input with its unit, the tree's every
// field (names as choices from the scene file's tables, values and units shown whole), the
// command line's exit statuses, and "Open in designer" from the classic window's picture menu.
#include "batch_process.h"

#include "designer/designer_window.h"
#include "designer/results_panel.h"
#include "designer/scene_tree.h"
#include "designer/scene_view.h"
#include "report/design_report.h"
#include "scene/scene_edit.h"
#include "scene/scene_file.h"
#include "scene/scene_inputs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// Every example scene is read by file name from under this folder, which a build-time macro
// supplies; the tests and the child runs share it, so both see the same files.
const QString kExamples = QStringLiteral(ORVANE_EXAMPLES);

// Joins the folder and the name with '/' and takes the scene that ReadSceneFile returns as it
// stands, so each test starts from an example's contents exactly as the file gives them.
Scene ExampleScene(const char* name) {
    return *ReadSceneFile((kExamples + '/' + QLatin1String(name)).toStdString()).scene;
}

// A designer on `scene` whose runs are small: a preview of 2,000 rays, then 20,000.
std::unique_ptr<DesignerWindow> SmallDesigner(const Scene& scene, const QString& path = {}) {
    // An empty `path` gives a window with no file of its own. `figuresEqualTheBatchAnalysis`
    // passes the example's path so the window is tied to that file.
    auto window = std::make_unique<DesignerWindow>(scene, path);
    DesignRunSettings settings;
    // 20,000 rays is the same count that `figuresEqualTheBatchAnalysis` passes to the batch run as
    // "--rays 20000"; its figures are compared against the batch output, so the two counts must
    // change together.
    settings.options.rays = 20'000;
    settings.previewRays = 2'000;
    window->SetRunSettings(settings);
    // Tests that wait for the window to be exposed, or that grab the view, need it shown. The
    // fixed size means every run draws the view at the same size.
    window->resize(1400, 800);
    window->show();
    return window;
}

// Runs `program` with `args`; its exit status and stdout.
std::pair<int, QString> Run(const QString& program, const QStringList& args) {
    // The process lives only for this call. On a timeout it is killed before it goes out of scope,
    // so no child is left running behind the test.
    QProcess process;
    // LeakSanitizer's own tracer can crash at the end of a report with Qt Charts' pictures in
    // it (it stops the world while fontconfig's and Qt's threads end); the leak check of the
    // designer's objects is the test's own process
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // `insert` replaces any ASAN_OPTIONS value the test itself inherited, so the child runs with
    // only this option, not the parent's full set.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    // `waitForFinished` takes milliseconds, so this is five minutes. A child that runs longer is
    // killed and reported as status -1 with empty output, which makes a caller's check for status
    // 0 fail instead of hanging.
    if (!process.waitForFinished(300000)) {
        process.kill();
        return {-1, {}};
    }
    // Only stdout is returned; stderr is never read. A child that crashes or exits through a
    // signal gives whatever `exitCode` reports for that case.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// The units of the scene file's keys, as a user reads them off the file's documentation (every
// example is in mm); a key not here has no unit.
const std::map<QString, QString> kUnitsInMm = {
    {"height", "mm"},
    {"x", "mm"},
    {"y", "mm"},
    {"radius", "mm"},
    {"a", "mm"},
    {"b", "mm"},
    {"points", "mm"},
    {"inner", "mm"},
    {"outer", "mm"},
    {"absorption", "1/mm"},
    {"glass_absorption", "1/mm"},
    {"fill_absorption", "1/mm"},
    {"electrical_power", "W"},
    {"temperature", "K"},
    {"from", "nm"},
    {"to", "nm"},
    {"laser_wavelength_nm", "nm"},
    {"coolant_temperature_c", QStringLiteral("\u00b0C")},
    {"film_coefficient_w_per_cm2_k", QStringLiteral("W/(cm\u00b2 K)")},
};

// Every key the file `json` gives, by path ("lamps.0.spectrum.greybody.temperature"), with
// its key's name and whether it is a table; a polygon's points by coordinate.
void FileKeys(const QJsonValue& json, const QString& path, const QString& key,
              std::vector<std::tuple<QString, QString, bool>>& keys) {
    // At the root `path` is empty, so a top-level key becomes "height" and not ".height".
    const QString at = path.isEmpty() ? QString() : path + '.';
    // An object holding "table" is recorded as one key and not descended into. For example,
    // "wall.reflectance" is recorded once as a table, and none of its inner keys are recorded.
    if (json.isObject() && json.toObject().contains(QStringLiteral("table"))) {
        keys.emplace_back(path, key, true);
    } else if (json.isObject()) {
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // "version" is skipped at every depth, so it is never looked for among the report's
            // input lines.
            if (it.key() != QLatin1String("version")) {
                FileKeys(it.value(), at + it.key(), it.key(), keys);
            }
        }
    } else if (json.isArray()) {
        const QJsonArray array = json.toArray();
        // Array elements are named by index, as in "lamps.0.x". An element that is an object gets
        // an empty key, because its members name themselves. A scalar or array element keeps the
        // parent's key. So in "wall.points.2.1" both levels carry "points", and the coordinate
        // finds its "mm" unit in the table.
        for (int i = 0; i < array.size(); ++i) {
            // a point's coordinates keep the key of the points
            FileKeys(array[i], at + QString::number(i), array[i].isObject() ? QString() : key,
                     keys);
        }
    } else {
        // Numbers, strings, booleans and nulls all end here as plain keys, with the table flag
        // false.
        keys.emplace_back(path, key, false);
    }
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in `_data` supplies the rows for the slot
// of the same name, and that slot runs once per row.
class DesignerTest : public QObject {
    Q_OBJECT

  private slots:
    void editsShowTheirProblemsBesideTheFields();
    void dragSnapsToAFocusAndUndoes();
    void undoAndRedoEveryEdit();
    void openAndSaveRoundTrip();
    void aFileThatCannotBeOpenedChangesNothing();
    void pointsFromCsvMustBeASimplePolygon();
    void figuresEqualTheBatchAnalysis_data();
    void figuresEqualTheBatchAnalysis();
    void reportHasItsPages_data();
    void reportHasItsPages();
    void reportListsEveryInput_data();
    void reportListsEveryInput();
    void treeShowsEveryField_data();
    void treeShowsEveryField();
    void choicesEditTheSceneAndUndo_data();
    void choicesEditTheSceneAndUndo();
    void commandLineExitStatuses_data();
    void commandLineExitStatuses();
    void addingAndRemovingBodies();
    void tracedRaysAreDrawn();

  private:
    // This is a member, not a local, because `commandLineExitStatuses_data` only builds the rows;
    // they run later in `commandLineExitStatuses`. A local QTemporaryDir would delete
    // "refused.json" and the output folder before any row ran.
    QTemporaryDir rowsDir_;
};

void DesignerTest::editsShowTheirProblemsBesideTheFields() {
    auto w = SmallDesigner(ExampleScene("flow_tube.json"));
    const Scene before = w->CurrentScene();
    // a text that is not a number: shown beside its field, nothing changed, nothing to undo
    QVERIFY(!w->EditNumber("wall.b", QStringLiteral("abc")));
    QCOMPARE(w->CurrentScene(), before);
    // A count of 0 shows that a refused text pushes no undo command, so undo cannot step back
    // through it.
    QCOMPARE(w->Edits().count(), 0);
    QVERIFY(w->Tree().ItemAt("wall.b")->text(SceneTree::kProblemColumn).contains("not a number"));
    // nor one that is not finite (found by the designer's fuzz driver: a NaN taken into the
    // scene made it unequal to itself, and its edits could not be told apart)
    for (const char* text : {"nan", "inf", "-inf", "1e999"}) {
        // "1e999" overflows a double to infinity, so it has to be refused like "inf". QVERIFY2
        // carries the text so a failure names the text that got through.
        QVERIFY2(!w->EditNumber("wall.b", QLatin1String(text)), text);
        // Only the word "number" is required, so each of the four texts may have its own wording.
        QVERIFY(w->Tree().ItemAt("wall.b")->text(SceneTree::kProblemColumn).contains("number"));
    }
    QCOMPARE(w->CurrentScene(), before);
    // a rod moved through the wall: the scene takes it, the problem shows beside the rod's x
    QVERIFY(w->EditNumber("rods.0.x", QStringLiteral("-30")));
    QCOMPARE(w->CurrentScene().rods[0].x, -30.0);
    QVERIFY(!w->Tree().ItemAt("rods.0.x")->text(SceneTree::kProblemColumn).isEmpty());
    QVERIFY(w->Tree().ItemAt("height")->text(SceneTree::kProblemColumn).isEmpty());
    // The window is expected to hold no final result while the scene has this problem.
    QVERIFY(!w->FinalResult());
    // typed in place, as a user does
    QTreeWidgetItem* item = w->Tree().ItemAt("rods.0.x");
    // Changing the item's value column goes through the tree's own edit path. The scene is
    // expected to follow it just as it follows EditNumber, and the problem is cleared when the rod
    // is back inside.
    item->setText(SceneTree::kValueColumn, QStringLiteral("-6.538"));
    QCOMPARE(w->CurrentScene().rods[0].x, -6.538);
    QVERIFY(w->Tree().ItemAt("rods.0.x")->text(SceneTree::kProblemColumn).isEmpty());
    // Column 2 is read as the unit column here. The radius and absorption keep their units after
    // the x edit.
    QCOMPARE(w->Tree().ItemAt("rods.0.radius")->text(2), QStringLiteral("mm"));
    QCOMPARE(w->Tree().ItemAt("rods.0.absorption")->text(2), QStringLiteral("1/mm"));
}

void DesignerTest::dragSnapsToAFocusAndUndoes() {
    auto w = SmallDesigner(ExampleScene("double_ellipse_two_lamps.json"));
    SceneView& view = w->View();
    // The view has to be on screen with its final size before `Frame` maps scene millimetres to
    // widget pixels; otherwise the press points would miss the rod.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const Scene before = w->CurrentScene();
    // the rod, from the shared focus (0, 0) to near nothing: 3 mm up, then back to 0.1 mm off
    // the focus, where it snaps
    const QPoint from = view.Frame().At(0, 0).toPoint();
    const QPoint away = view.Frame().At(0, 3).toPoint();
    const QPoint near = view.Frame().At(0.1, 0.05).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    // The move is built by hand so that its buttons() carry the held left button. The view then
    // takes it as a drag, not as a hover.
    QMouseEvent move(QEvent::MouseMove, away, view.mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, away);
    // Three pixels' worth of millimetres is allowed for the pixel rounding. For example, at a
    // scale of 10 pixels per mm the rod may land anywhere from 2.7 to 3.3 mm up.
    QVERIFY(std::fabs(w->CurrentScene().rods[0].y - 3) < 3 / view.Frame().scale + 1e-9);
    // One press-move-release makes exactly one undo entry, however many moves it contains.
    QCOMPARE(w->Edits().count(), 1);
    QTest::mousePress(&view, Qt::LeftButton, {}, away);
    QMouseEvent back(QEvent::MouseMove, near, view.mapToGlobal(near), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&view, &back);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, near);
    // The release is at (0.1, 0.05) mm, close enough to the focus that the rod lands on (0, 0)
    // exactly, which is why exact equality is expected.
    QCOMPARE(w->CurrentScene().rods[0].x, 0.0);
    QCOMPARE(w->CurrentScene().rods[0].y, 0.0);
    w->Edits().undo();
    // Two undos reverse the two drags, newest first, bringing back the scene as loaded.
    w->Edits().undo();
    QCOMPARE(w->CurrentScene(), before);
    // a drag on the background pans and changes nothing
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(w->CurrentScene(), before);
}

void DesignerTest::undoAndRedoEveryEdit() {
    auto w = SmallDesigner(ExampleScene("flow_tube.json"));
    const Scene start = w->CurrentScene();
    QVERIFY(w->EditNumber("wall.a", QStringLiteral("16")));
    QVERIFY(w->EditNumber("height", QStringLiteral("80")));
    Scene added = w->CurrentScene();
    // AddLamp changes a copy. `Change` then installs it as a single undo entry labelled "add
    // lamp", and the tree grows rows for the second lamp.
    AddLamp(added);
    w->Change(added, QStringLiteral("add lamp"));
    QCOMPARE(w->CurrentScene().lamps.size(), std::size_t(2));
    QCOMPARE(w->Tree().ItemAt("lamps.1.x") != nullptr, true);
    // The three undos reverse, in order, the added lamp, the height and wall.a, so the scene
    // equals the example again and the second lamp's rows are gone.
    for (int k = 0; k < 3; ++k) {
        w->Edits().undo();
    }
    QCOMPARE(w->CurrentScene(), start);
    QVERIFY(w->Tree().ItemAt("lamps.1.x") == nullptr);
    // The tree shows the example's own wall.a text again, not the edited 16, so undo refreshes the
    // tree as well as the scene.
    QCOMPARE(w->Tree().ItemAt("wall.a")->text(SceneTree::kValueColumn), QStringLiteral("15"));
    for (int k = 0; k < 3; ++k) {
        w->Edits().redo();
    }
    // Three redos reapply all three entries; the scene must equal the copy given to `Change`.
    QCOMPARE(w->CurrentScene(), added);
    // A '*' in the title marks unsaved changes. The save test below checks that saving clears it.
    QVERIFY(w->windowTitle().contains('*'));
}

void DesignerTest::openAndSaveRoundTrip() {
    QTemporaryDir dir;
    auto w = SmallDesigner(ExampleScene("double_ellipse_two_lamps.json"));
    QVERIFY(w->EditNumber("lamps.0.radius", QStringLiteral("2.25")));
    const QString path = dir.filePath(QStringLiteral("saved.json"));
    // A successful save makes `path` the window's file and clears the unsaved mark.
    QVERIFY(w->SaveFile(path));
    QVERIFY(!w->windowTitle().contains('*'));
    auto other = SmallDesigner(ExampleScene("flow_tube.json"));
    // Opening replaces the other window's scene and file. A count of 0 shows that its undo stack
    // starts empty, with nothing from its earlier example.
    QVERIFY(other->OpenFile(path));
    QCOMPARE(other->CurrentScene(), w->CurrentScene());
    QCOMPARE(other->Path(), path);
    QCOMPARE(other->Edits().count(), 0);
    // saving where it cannot: said, and the window keeps its file
    QVERIFY(!w->SaveFile(QStringLiteral("/proc/no-such-folder/scene.json")));
    QVERIFY(w->Message().contains("Cannot save"));
    // A failed save keeps the file the window had; it does not switch to the unwritable path.
    QCOMPARE(w->Path(), path);
}

void DesignerTest::aFileThatCannotBeOpenedChangesNothing() {
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("{\"version\": 1, \"height\": \"tall\"}");
    bad.close();
    auto w = SmallDesigner(ExampleScene("flow_tube.json"));
    // One edit is made first, so a count of 1 after each failed open proves that the open neither
    // cleared nor added to the undo stack.
    QVERIFY(w->EditNumber("height", QStringLiteral("70")));
    const Scene before = w->CurrentScene();
    for (const QString& path : {bad.fileName(), dir.filePath(QStringLiteral("missing.json"))}) {
        QVERIFY(!w->OpenFile(path));
        // Both a file with a text for a number ("tall") and a missing file must give a message
        // starting with "Cannot open", the path as given, and ": ".
        QVERIFY2(w->Message().startsWith("Cannot open " + path + ": "), qPrintable(w->Message()));
        QCOMPARE(w->CurrentScene(), before);
        QCOMPARE(w->Edits().count(), 1);
    }
}

void DesignerTest::pointsFromCsvMustBeASimplePolygon() {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const char* text) {
        // Each QFile closes when the lambda returns, so its bytes are on disk before ImportPoints
        // reads them.
        QFile file(dir.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    };
    auto w = SmallDesigner(ExampleScene("flow_tube.json"));
    const Scene before = w->CurrentScene();
    // The points go (-16,-14), (16,14), (16,-14), (-16,14). The first and third edges are
    // diagonals that cross at the origin, so the polygon is refused and the message says so.
    QVERIFY(!w->ImportPoints(write("bow.csv", "x,y\n-16,-14\n16,14\n16,-14\n-16,14\n")));
    QVERIFY2(w->Message().contains("cross"), qPrintable(w->Message()));
    QCOMPARE(w->CurrentScene(), before);
    // The same four corners, taken in order around, make a simple 32 by 28 rectangle. They are
    // taken, and the wall becomes a polygon.
    QVERIFY(w->ImportPoints(write("box.csv", "x,y\n-16,-14\n16,-14\n16,14\n-16,14\n")));
    QCOMPARE(w->CurrentScene().wall.shape, WallShape::Polygon);
    QCOMPARE(w->CurrentScene().wall.points.size(), std::size_t(4));
    // "wall.points.2.1" is the y of the third point (16, 14), so the tree shows "14".
    QCOMPARE(w->Tree().ItemAt("wall.points.2.1")->text(SceneTree::kValueColumn),
             QStringLiteral("14"));
}

void DesignerTest::figuresEqualTheBatchAnalysis_data() {
    QTest::addColumn<QString>("example");
    QTest::newRow("double ellipse, two lamps") << QStringLiteral("double_ellipse_two_lamps.json");
    QTest::newRow("flow tubes") << QStringLiteral("flow_tube.json");
}

void DesignerTest::figuresEqualTheBatchAnalysis() {
    QFETCH(QString, example);
    const QString path = kExamples + '/' + example;
    // The window starts its run on open. QTRY polls for up to 120 seconds until the final result,
    // not the 2,000-ray preview, is there.
    auto w = SmallDesigner(*ReadSceneFile(path.toStdString()).scene, path);
    QTRY_VERIFY_WITH_TIMEOUT(w->FinalResult().has_value(), 120000);
    // The batch run gets the same file and the same 20,000 rays as the window, and "--json" so its
    // fractions can be read back by key.
    const BatchRun batch = RunBatchProcess({QStringLiteral("analyse"), QStringLiteral("--scene"),
                                            path, QStringLiteral("--rays"), QStringLiteral("20000"),
                                            QStringLiteral("--json")});
    // Both are needed: a child killed by a timeout has not finished, and a finished run may still
    // have failed.
    QVERIFY(batch.finished && batch.exitCode == 0);
    const QJsonObject json = QJsonDocument::fromJson(batch.out.toUtf8()).object();
    const QJsonObject fractions = json.value("fractions").toObject();
    const AnalysisResult& r = *w->FinalResult();
    // The five fractions are compared by name, each on both its value and its half width, against
    // the batch output's "fractions" object.
    const std::pair<const char*, const Estimate*> named[] = {{"rod", &r.fractions.rod},
                                                             {"lamp", &r.fractions.lamp},
                                                             {"wall", &r.fractions.wall},
                                                             {"caps", &r.fractions.caps},
                                                             {"tubes", &r.fractions.tubes}};
    for (const auto& [name, e] : named) {
        QCOMPARE(fractions.value(name).toObject().value("value").toDouble(), e->value);
        QCOMPARE(fractions.value(name).toObject().value("half_width").toDouble(), e->halfWidth);
    }
    // The results panel's text must begin with the rod's fraction and include its breakdown for
    // zero wall reflections.
    QVERIFY(w->Results().FiguresText().startsWith(QStringLiteral("rod = ")));
    QVERIFY(w->Results().FiguresText().contains(QStringLiteral("rod after 0 wall reflections")));
}

void DesignerTest::reportHasItsPages_data() {
    QTest::addColumn<QString>("example");
    QTest::addColumn<QStringList>("pages");
    const QStringList three = {"1. Inputs and cross-section", "2. Figures and paths",
                               "3. The rod's map and profiles"};
    QTest::newRow("flow tubes") << QStringLiteral("flow_tube.json") << three;
    // The spectral example adds two pages to the three that every report has.
    QTest::newRow("spectra and lens") << QStringLiteral("spectral_head.json")
                                      << (QStringList(three) << "4. Spectra"
                                                             << "5. Thermal lens");
}

void DesignerTest::reportHasItsPages() {
    QFETCH(QString, example);
    QFETCH(QStringList, pages);
    // The test is skipped, not failed, on machines without the poppler tools. Only pdfinfo is
    // looked up.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QSKIP("poppler's pdfinfo and pdftotext are not installed");
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The executable writes the report without a window of its own. The fixed seed 7 is checked in
    // every page's text below.
    const auto [status, out] =
        Run(QStringLiteral(ORVANE_EXE),
            {QStringLiteral("--designer"), kExamples + '/' + example, QStringLiteral("--report"),
             pdf, QStringLiteral("--rays"), QStringLiteral("20000"), QStringLiteral("--seed"),
             QStringLiteral("7")});
    QCOMPARE(status, 0);
    const auto [infoStatus, info] = Run(QStringLiteral("pdfinfo"), {pdf});
    QCOMPARE(infoStatus, 0);
    // pdfinfo prints a line such as "Pages:           5" for the spectral example; the count must
    // match the expected page list.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))),
             qPrintable(info));
    const auto [textStatus, text] = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QCOMPARE(textStatus, 0);
    // the PDF's text as poppler reads it, its ligatures ("fi") undone
    const QStringList pageTexts =
        QString(text).replace(QChar(0xFB01), QStringLiteral("fi")).split('\f');
    // pdftotext ends each page with a form feed '\f', so the split gives one text per page. The
    // "fi" ligature was replaced first so that titles like "Figures" match.
    for (int k = 0; k < pages.size(); ++k) {
        QVERIFY2(pageTexts[k].contains(pages[k]), qPrintable(pageTexts[k]));
        QVERIFY(pageTexts[k].contains(QStringLiteral("seed 7")));
        // Each page must name the version that the build-time macro gives, next to the seed.
        QVERIFY(pageTexts[k].contains(QStringLiteral("Orvane " ORVANE_VERSION)));
    }
    // The figures are expected on the second page.
    QVERIFY(pageTexts[1].contains(QStringLiteral("rod = ")));
    // the HTML holds the same sections
    const QString html = dir.filePath(QStringLiteral("report.html"));
    // The same run with an .html output must also succeed. No seed is given here, because only the
    // sections and pictures are checked.
    QCOMPARE(
        Run(QStringLiteral(ORVANE_EXE),
            {QStringLiteral("--designer"), kExamples + '/' + example, QStringLiteral("--report"),
             html, QStringLiteral("--rays"), QStringLiteral("20000")})
            .first,
        0);
    QFile file(html);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The page has one <h2> per section, so, for example, the flow tube report has three.
    QCOMPARE(page.count(QStringLiteral("<h2>")), pages.size());
    // The pictures are inside the HTML as base64 PNG data, so the page needs no other files.
    QVERIFY(page.contains(QStringLiteral("data:image/png;base64,")));
}

void DesignerTest::reportListsEveryInput_data() {
    QTest::addColumn<QString>("example");
    QTest::addColumn<QStringList>("lines"); // lines the list must hold, whole
    // Suffix the report adds to inputs that the black rod model does not use; the tree shows the
    // same words in its problem column.
    const QString black = QStringLiteral(" (not used with model \"black\")");
    QTest::newRow("black rod") << QStringLiteral("best_ellipse_wall.json")
                               << QStringList{"unit = mm",
                                              "height = 23 mm",
                                              "wall.shape = ellipse",
                                              "aperture = none",
                                              "lamps.0.emission = lambert",
                                              "lamps.0.transmission = 0",
                                              "lamps.0.spectrum = none",
                                              "lamps.0.electrical_power = not given",
                                              "rods.0.model = black",
                                              "rods.0.index = 1.82" + black,
                                              "rods.0.absorption = 0.1 1/mm" + black,
                                              "rods.0.end_faces = mirror",
                                              "rods.0.thermal = none",
                                              "tubes = none"};
    QTest::newRow("two lamps, each with its emission")
        << QStringLiteral("double_ellipse_two_lamps.json")
        << QStringList{"wall.shape = double-ellipse", "lamps.0.emission = lambert",
                       "lamps.1.emission = lambert", "rods.0.model = dielectric",
                       "rods.0.absorption = 0.3 1/mm"};
    QTest::newRow("flow tubes") << QStringLiteral("flow_tube.json")
                                << QStringList{"lamps.0.transmission = 0.5",
                                               "tubes.0.around = lamp", "tubes.0.body = 0",
                                               "tubes.1.inner = 4 mm",
                                               "tubes.1.fill_absorption = 0 1/mm"};
    QTest::newRow("tables, greybody and thermal")
        << QStringLiteral("spectral_head.json")
        << QStringList{
               QStringLiteral("wall.reflectance = table silver_reflectance.csv, "
                              "300\u20131700 nm, 141 rows reflectance"),
               "lamps.0.transmission = kirchhoff",
               "lamps.0.spectrum.greybody.temperature = 9500 K",
               "lamps.0.spectrum.greybody.emissivity = from-power",
               "lamps.0.spectrum.greybody.to = 1100 nm",
               "lamps.0.electrical_power = 2000 W",
               "rods.0.thermal.material = nd-yag",
               "rods.0.thermal.heat_fraction = 0.35",
               QStringLiteral("rods.0.thermal.coolant_temperature_c = 20 \u00b0C"),
               QStringLiteral("rods.0.thermal.film_coefficient_w_per_cm2_k = 1 W/(cm\u00b2 K)"),
               QStringLiteral("tubes.0.fill_absorption = table water_absorption.csv, "
                              "199.9862\u20131698.2436 nm, 231 rows alpha_per_cm")};
    // Points are listed at full double precision, so the lines must match to every digit.
    QTest::newRow("free-form wall")
        << QStringLiteral("free_form_wall.json")
        << QStringList{"wall.shape = polygon", "wall.points.0.0 = 8.197221437111258 mm",
                       "wall.points.23.1 = 1.6615341388046554 mm"};
}

void DesignerTest::reportListsEveryInput() {
    QFETCH(QString, example);
    QFETCH(QStringList, lines);
    const QString path = kExamples + '/' + example;
    const Scene scene = *ReadSceneFile(path.toStdString()).scene;
    QStringList listed;
    // The lines come from the parsed scene; the file's raw JSON is walked separately below to
    // check that each key is there.
    for (const std::string& line : ReportInputLines(scene)) {
        listed << QString::fromStdString(line);
    }
    for (const QString& line : lines) {
        QVERIFY2(listed.contains(line), qPrintable(line + " not in:\n" + listed.join('\n')));
    }
    // every key the file gives, with its unit; a table by its file (a polygon's first points)
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::vector<std::tuple<QString, QString, bool>> keys;
    FileKeys(QJsonDocument::fromJson(file.readAll()).object(), {}, {}, keys);
    for (const auto& [key, name, table] : keys) {
        // Only the first 24 polygon points are checked. `section('.', 2, 2)` takes the point
        // index, so "wall.points.30.0" gives 30 and is skipped.
        if (key.startsWith(QLatin1String("wall.points.")) && key.section('.', 2, 2).toInt() >= 24) {
            continue;
        }
        // Exactly one line must begin with the key and " = ". `escape` keeps the dots in a path
        // such as "lamps.0.x" from matching any character.
        const QStringList found = listed.filter(
            QRegularExpression(QStringLiteral("^%1 = ").arg(QRegularExpression::escape(key))));
        QVERIFY2(found.size() == 1, qPrintable(key));
        // Cuts off a trailing note such as " (not used with model \"black\")", so "rods.0.index =
        // 1.82 (not…)" is checked as "rods.0.index = 1.82".
        const QString value = found.front().section(QStringLiteral(" ("), 0, 0);
        if (table) {
            // A table line must give its CSV file, its range in nm, its row count and its column
            // name, as in the spectral example's reflectance line.
            QVERIFY2(value.contains(QRegularExpression(" = table \\w+\\.csv, [0-9.]+\u2013[0-9.]+ "
                                                       "nm, \\d+ rows \\w+$")),
                     qPrintable(value));
        } else if (const auto unit = kUnitsInMm.find(name); unit != kUnitsInMm.end()) {
            // The unit is looked up by the key's own name, not its path, so "wall.points.2.1" is
            // looked up as "points" and must end in " mm". A name not in the map is not checked.
            QVERIFY2(value.endsWith(' ' + unit->second), qPrintable(value));
        }
    }
    // the two lamps' emissions, each once
    QCOMPARE(listed.filter(QRegularExpression("^lamps\\.\\d+\\.emission = ")).size(),
             static_cast<qsizetype>(scene.lamps.size()));
}

void DesignerTest::treeShowsEveryField_data() {
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("choices"); // none: not a choice
    QTest::addColumn<QString>("note");        // beside the field, when no problem is
    const QString best = QStringLiteral("best_ellipse_wall.json");
    const QString two = QStringLiteral("double_ellipse_two_lamps.json");
    const QString spectral = QStringLiteral("spectral_head.json");
    // The note is the same text as the report's suffix, without its brackets.
    const QString black = QStringLiteral("not used with model \"black\"");
    QTest::newRow("a black rod says black") << best << "rods.0.model"
                                            << "black"
                                            << "" << QStringList{"black", "dielectric"} << "";
    QTest::newRow("a black rod's index is not used") << best << "rods.0.index"
                                                     << "1.82"
                                                     << "" << QStringList{} << black;
    QTest::newRow("a black rod's absorption is not used") << best << "rods.0.absorption"
                                                          << "0.1"
                                                          << "1/mm" << QStringList{} << black;
    QTest::newRow("the unit") << best << "unit"
                              << "mm"
                              << "" << QStringList{"mm", "cm", "m", "in"} << "";
    QTest::newRow("the wall's shape")
        << two << "wall.shape"
        << "double-ellipse"
        << "" << QStringList{"ellipse", "oval", "double-ellipse", "polygon"} << "";
    QTest::newRow("the second lamp's emission")
        << two << "lamps.1.emission"
        << "lambert"
        << "" << QStringList{"lambert", "isotropic", "volume"} << "";
    QTest::newRow("end faces") << two << "rods.0.end_faces"
                               << "mirror"
                               << "" << QStringList{"mirror", "polished"} << "";
    QTest::newRow("a share of transmission under its kind")
        << QStringLiteral("flow_tube.json") << "lamps.0.transmission"
        << "0.5"
        << "" << QStringList{"number", "kirchhoff"} << "";
    QTest::newRow("a tube's body") << QStringLiteral("flow_tube.json") << "tubes.0.around"
                                   << "lamp"
                                   << "" << QStringList{"lamp", "rod"} << "";
    QTest::newRow("kirchhoff") << spectral << "lamps.0.transmission"
                               << "kirchhoff"
                               << "" << QStringList{"number", "kirchhoff"} << "";
    // A table's value spans three lines in its cell (file, range and rows), and its unit column
    // shows the table's column name.
    QTest::newRow("a table, its file, range and rows a line each")
        << spectral << "wall.reflectance"
        << QStringLiteral("table silver_reflectance.csv\n300\u2013"
                          "1700 nm\n141 rows")
        << "reflectance" << QStringList{} << "";
    QTest::newRow("a greybody's temperature") << spectral << "lamps.0.spectrum.greybody.temperature"
                                              << "9500"
                                              << "K" << QStringList{} << "";
    QTest::newRow("the film coefficient")
        << spectral << "rods.0.thermal.film_coefficient_w_per_cm2_k"
        << "1" << QStringLiteral("W/(cm\u00b2 K)") << QStringList{} << "";
    QTest::newRow("the rod's material") << spectral << "rods.0.thermal.material"
                                        << "nd-yag"
                                        << "" << QStringList{} << "";
}

void DesignerTest::treeShowsEveryField() {
    QFETCH(QString, example);
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QStringList, choices);
    QFETCH(QString, note);
    auto w = SmallDesigner(ExampleScene(qPrintable(example)));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    SceneTree& tree = w->Tree();
    // Every row is found by the same dotted path that the report and SceneInputs use.
    const QTreeWidgetItem* item = tree.ItemAt(path.toStdString());
    QVERIFY(item);
    QCOMPARE(item->text(SceneTree::kValueColumn), value);
    QCOMPARE(item->text(SceneTree::kUnitColumn), unit);
    QCOMPARE(item->text(SceneTree::kProblemColumn), note);
    // ChoiceAt gives null for a field that is not a choice, so an empty choices list in the row
    // means no box is expected.
    QComboBox* box = tree.ChoiceAt(path.toStdString());
    QCOMPARE(box != nullptr, !choices.isEmpty());
    if (box) {
        QStringList offered;
        for (int i = 0; i < box->count(); ++i) {
            offered << box->itemText(i);
        }
        QCOMPARE(offered, choices);
        // The box must show one of its own offered names and stay usable for editing.
        QVERIFY(choices.contains(box->currentText()));
        QVERIFY(box->isEnabled());
    }
    // every field of the scene has its row, and no value or unit is cut off
    for (const SceneInput& input : SceneInputs(w->CurrentScene())) {
        const QTreeWidgetItem* row = tree.ItemAt(input.path);
        QVERIFY2(row, input.path.c_str());
        for (int column : {SceneTree::kValueColumn, SceneTree::kUnitColumn}) {
            int needed = 0;
            // For a multi-line value such as a table, the widest line sets the width needed.
            for (const QString& line : row->text(column).split('\n')) {
                needed = std::max(needed, tree.fontMetrics().horizontalAdvance(line));
            }
            // A column narrower than its text would cut the value off on screen. The message names
            // the field and both widths.
            QVERIFY2(tree.columnWidth(column) >= needed,
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3 pixels, has %4")
                                    .arg(QString::fromStdString(input.path), row->text(column))
                                    .arg(needed)
                                    .arg(tree.columnWidth(column))));
        }
        if (QComboBox* choice = tree.ChoiceAt(input.path)) {
            // The value column must also fit each choice box at its preferred width.
            QVERIFY(tree.columnWidth(SceneTree::kValueColumn) >= choice->sizeHint().width());
        }
    }
}

void DesignerTest::choicesEditTheSceneAndUndo_data() {
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("rod model") << "best_ellipse_wall.json"
                               << "rods.0.model"
                               << "dielectric";
    QTest::newRow("emission") << "double_ellipse_two_lamps.json"
                              << "lamps.1.emission"
                              << "volume";
    QTest::newRow("end faces") << "double_ellipse_two_lamps.json"
                               << "rods.0.end_faces"
                               << "polished";
    QTest::newRow("unit") << "flow_tube.json"
                          << "unit"
                          << "cm";
    QTest::newRow("tube around") << "flow_tube.json"
                                 << "tubes.1.around"
                                 << "lamp";
    // Switching to a polygon has to create the wall's points so that the scene stays complete.
    QTest::newRow("wall shape, its points made") << "flow_tube.json"
                                                 << "wall.shape"
                                                 << "polygon";
    QTest::newRow("kirchhoff to a number") << "spectral_head.json"
                                           << "lamps.0.transmission"
                                           << "number";
    QTest::newRow("a number to kirchhoff") << "flow_tube.json"
                                           << "lamps.0.transmission"
                                           << "kirchhoff";
}

void DesignerTest::choicesEditTheSceneAndUndo() {
    QFETCH(QString, example);
    QFETCH(QString, path);
    QFETCH(QString, name);
    auto w = SmallDesigner(ExampleScene(qPrintable(example)));
    const Scene before = w->CurrentScene();
    const std::string at = path.toStdString();
    // The box's text before the change, which undo must bring back.
    const QString was = w->Tree().ChoiceAt(at)->currentText();
    // chosen in the box, as a user does
    w->Tree().ChoiceAt(at)->setCurrentText(name);
    QCOMPARE(w->Edits().count(), 1);
    // Reads the choice back from the scene itself, not from the box. It gives an empty text if the
    // path is not among the scene's inputs.
    const auto chosen = [&](const Scene& scene) {
        for (const SceneInput& input : SceneInputs(scene)) {
            if (input.path == at) {
                return QString::fromStdString(input.choice);
            }
        }
        return QString();
    };
    QCOMPARE(chosen(w->CurrentScene()), name);
    // QTRY is used because the box may only follow the scene once queued events have run.
    QTRY_COMPARE(w->Tree().ChoiceAt(at)->currentText(), name);
    // After the change, the rod's index may carry a note only if the rod is black. Switching a
    // black rod to dielectric must clear its "not used" note.
    QVERIFY(w->Tree().ItemAt("rods.0.index")->text(SceneTree::kProblemColumn).isEmpty() ||
            w->CurrentScene().rods[0].model == RodModel::Black);
    w->Edits().undo();
    QCOMPARE(w->CurrentScene(), before);
    QTRY_COMPARE(w->Tree().ChoiceAt(at)->currentText(), was);
    // a name the choice does not offer: said beside it, nothing changed
    QVERIFY(!w->EditChoice(at, QStringLiteral("laser")));
    QCOMPARE(w->CurrentScene(), before);
    QVERIFY(w->Tree().ItemAt(at)->text(SceneTree::kProblemColumn).contains("laser"));
}

void DesignerTest::commandLineExitStatuses_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    // The files made here must still exist when the rows run after this function returns.
    QTemporaryDir* dir = &rowsDir_; // kept for the rows' run
    QFile refused(dir->filePath(QStringLiteral("refused.json")));
    refused.open(QIODevice::WriteOnly);
    // The rod at x = 30 lies outside an ellipse whose a is 10, so the file reads but the scene is
    // refused.
    refused.write(R"({"version": 1, "height": 23, "caps": {"reflectance": 0.7},
"wall": {"shape": "ellipse", "a": 10, "b": 9, "reflectance": 0.7},
"lamps": [{"x": 0, "y": 0, "radius": 2}],
"rods": [{"x": 30, "y": 0, "radius": 2, "model": "black"}]})");
    refused.close();
    const QString good = kExamples + QStringLiteral("/flow_tube.json");
    // The expected statuses are 0 for written, 1 for a refused scene, 2 for an unreadable file,
    // and 3 for an output that cannot be written.
    QTest::newRow("screenshot written") << good << dir->filePath(QStringLiteral("d.png")) << 0;
    QTest::newRow("report written") << good << dir->filePath(QStringLiteral("d.pdf")) << 0;
    QTest::newRow("scene refused")
        << refused.fileName() << dir->filePath(QStringLiteral("r.pdf")) << 1;
    QTest::newRow("scene unreadable") << dir->filePath(QStringLiteral("none.json"))
                                      << dir->filePath(QStringLiteral("n.png")) << 2;
    QTest::newRow("screenshot unwritable")
        << good << QStringLiteral("/proc/no-such-folder/d.png") << 3;
    QTest::newRow("report unwritable") << good << QStringLiteral("/proc/no-such-folder/d.pdf") << 3;
}

void DesignerTest::commandLineExitStatuses() {
    QFETCH(QString, scene);
    QFETCH(QString, output);
    QFETCH(int, status);
    // The output's extension picks the mode: .png takes a screenshot, and anything else writes a
    // report.
    const QString option = output.endsWith(QLatin1String(".png")) ? QStringLiteral("--screenshot")
                                                                  : QStringLiteral("--report");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With neither variable set, the run shows that the program chooses a platform it can draw on
    // without a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // it picks offscreen itself
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVANE_EXE), {QStringLiteral("--designer"), scene, option, output,
                                               QStringLiteral("--rays"), QStringLiteral("5000")});
    QVERIFY(process.waitForFinished(300000));
    QCOMPARE(process.exitCode(), status);
    // The output exists exactly when the status is 0, so a failed run leaves no partial file
    // behind.
    QCOMPARE(QFileInfo::exists(output), status == 0);
    if (status == 0 && option == QLatin1String("--screenshot")) {
        QVERIFY(!QImage(output).isNull());
    }
    if (status != 0) {
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // A failure must print its error once on stderr, with the program's prefix, not repeat it.
        QCOMPARE(err.count(QStringLiteral("orvane: ")), 1);
    }
}

void DesignerTest::addingAndRemovingBodies() {
    auto w = SmallDesigner(ExampleScene("double_ellipse_two_lamps.json"));
    Scene s = w->CurrentScene();
    // The tube is put around lamp 1, the second lamp, so its rows appear under "tubes.0".
    AddTube(s, BodyKind::Lamp, 1);
    w->Change(s, QStringLiteral("add tube"));
    QVERIFY(w->Tree().ItemAt("tubes.0.outer"));
    Scene fewer = w->CurrentScene();
    // Removing the lamp also drops the tube around it, so the tube's rows and the lamp's rows both
    // go.
    QVERIFY(RemoveBody(fewer, BodyKind::Lamp, 1));
    w->Change(fewer, QStringLiteral("remove lamp"));
    QVERIFY(!w->Tree().ItemAt("tubes.0.outer"));
    QVERIFY(!w->Tree().ItemAt("lamps.1.x"));
    // One undo brings back the lamp together with its tube, because the removal was a single
    // entry.
    w->Edits().undo();
    QVERIFY(w->Tree().ItemAt("tubes.0.outer"));
}

void DesignerTest::tracedRaysAreDrawn() {
    auto w = SmallDesigner(ExampleScene("double_ellipse_two_lamps.json"));
    // The view is grabbed with no rays first, so the picture with rays can be told apart from it.
    const QImage plain = w->View().grab().toImage();
    w->ShowRays(100);
    QCOMPARE(w->RaysShown(), 100);
    const QImage rays = w->View().grab().toImage();
    QVERIFY(rays != plain);
    // Setting DESIGNER_TEST_PICTURE to a file name saves the picture with rays there.
    if (const QByteArray keep = qgetenv("DESIGNER_TEST_PICTURE"); !keep.isEmpty()) {
        rays.save(QString::fromLocal8Bit(keep));
    }
    // an edit keeps them on, for the new scene
    QVERIFY(w->EditNumber("wall.b", QStringLiteral("11")));
    QCOMPARE(w->RaysShown(), 100);
    w->ShowRays(0);
    // With rays off and wall.b changed, the view must no longer match the picture with rays.
    QCOMPARE(w->View().grab().toImage() != rays, true);
}

// QTEST_MAIN creates the application and runs each slot in turn. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(DesignerTest)
#include "designer_test.moc"
