// The physical analysis dialog: its figures, copied text and map files are those of
// orvane-batch analyse for the same cavity, options and seed, and the copied cavity and
// options run the tool again to the same figures; it starts with the analysis's defaults; the
// lamp's watts and the rod's heat go into its fields and back; its watts and thermal lens are
// the analysis text's, or "-" with the reason; bad options are refused before anything runs;
// Cancel stops even a run of billions of rays, the window working all along and left as it
// was; opened again it has the options it was closed with, and its result for the same
// cavity; a run does not change its size.
#include "batch_process.h"
#include "menu_fixture.h"

#include "cavity/setup_run.h"
#include "window/analysis_dialog.h"
#include "window/analysis_text.h"
#include "window/analysis_worker.h"
#include "window/design_file.h"
#include "window/toolkit.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;
Q_DECLARE_METATYPE(AnalysisOptions)

namespace {

constexpr int kHangMs = 300000; // only there to catch a hang

// The batch's "name = value" lines by name, without those of the clock and the threads.
QMap<QString, QString> Figures(const QString& text) {
    QMap<QString, QString> figures;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(" = ", 0, 0);
        if (name != "seconds" && name != "rays per second" && name != "threads") {
            figures.insert(name, line.section(" = ", 1));
        }
    }
    return figures;
}

QString WithoutTimings(const QString& text) {
    QStringList kept;
    for (const QString& line : text.split('\n')) {
        if (!line.startsWith("seconds") && !line.startsWith("rays per second") &&
            !line.startsWith("threads")) {
            kept << line;
        }
    }
    return kept.join('\n');
}

// Everything in the window that an analysis must leave as it was.
QStringList WindowTexts(FormFixture& f) {
    QStringList all;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8",
                             "Edit9", "Edit13", "Label9", "Label11", "Label13", "Label15",
                             "Label17", "Label18", "Label20", "Label24", "Button1"}) {
        all << f.Text(name);
    }
    return all;
}

struct AnalysisFixture : MenuFixture {
    /// Types `texts`, sets `boxes`, presses OK and opens the analysis dialog.
    AnalysisDialog* Open(const Texts& texts = {}, const Boxes& boxes = {}) {
        Type(texts);
        Check(boxes);
        Press("Button1");
        Menu().PhysicalAnalysis();
        return form.findChild<AnalysisDialog*>();
    }

    /// Sets the dialog's options: "rays=20000" types into a field, "rod=1" chooses an item,
    /// "byError=1" picks a radio button.
    static void Choose(AnalysisDialog* dialog, const QStringList& options) {
        for (const QString& option : options) {
            const QString name = option.section('=', 0, 0);
            const QString value = option.section('=', 1);
            if (auto* combo = dialog->findChild<QComboBox*>(name)) {
                combo->setCurrentIndex(value.toInt());
            } else if (auto* radio = dialog->findChild<QRadioButton*>(name)) {
                radio->setChecked(true);
            } else {
                QLineEdit* field = dialog->findChild<QLineEdit*>(name);
                QVERIFY2(field, qPrintable(name));
                field->setText(value);
            }
        }
    }

    static QPushButton* Button(AnalysisDialog* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(QLatin1String(name));
    }

    static QString Figure(AnalysisDialog* dialog, const QString& name) {
        const auto* label = dialog->findChild<QLabel*>("figure:" + name);
        return label ? label->text() : "<no figure " + name + ">";
    }

    /// Presses Run and waits for the run to end.
    static bool RunToEnd(AnalysisDialog* dialog) {
        QSignalSpy finished(&dialog->Worker(), &AnalysisWorker::Finished);
        QTest::mouseClick(Button(dialog, "run"), Qt::LeftButton);
        return dialog->Running() && finished.wait(kHangMs);
    }
};

// The rows of the watts and the rod's thermal lens, named as the analysis text names them.
const QStringList kPowerFigures = {"emitted W",
                                   "rod 0 W",
                                   "rod 0 W/cm3",
                                   "rod 0 heat W",
                                   "rod 0 delta T K",
                                   "rod 0 focal radial cm",
                                   "rod 0 focal tangential cm",
                                   "rod 0 fracture margin"};
const QStringList kHeatFigures = kPowerFigures.mid(3);

// Each of `names` shown as `text`.
Texts Each(const QStringList& names, const QString& text) {
    Texts texts;
    for (const QString& name : names) {
        texts.insert(name, text);
    }
    return texts;
}

// The options that the lamp's watts and the rod's heat set, in a line.
QString PowerOptions(const AnalysisOptions& o) {
    const auto number = [](const std::optional<double>& value) {
        return value ? QString::number(*value, 'g', 17) : QStringLiteral("none");
    };
    return QStringLiteral("power %1, efficiency %2, heat fraction %3, material %4")
        .arg(number(o.lampPowerW), number(o.radiativeEfficiency), number(o.heatFraction),
             QString::fromStdString(o.material));
}

} // namespace

class AnalysisDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void startsWithTheAnalysisDefaults();
    void powerOptionsRoundTrip_data();
    void powerOptionsRoundTrip();
    void powerFigures_data();
    void powerFigures();
    void sameAsBatch_data();
    void sameAsBatch();
    void badOption_data();
    void badOption();
    void cancelStopsAHugeRun();
    void closingStopsARun();
    void keepsOptionsAndResult_data();
    void keepsOptionsAndResult();
    void keepsItsSize();
};

// The fields hold the analysis's own defaults; the dielectric's fields wait for a dielectric.
void AnalysisDialogTest::startsWithTheAnalysisDefaults() {
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    const std::optional<AnalysisOptions> read = dialog->ReadOptions();
    QVERIFY(read);
    const AnalysisOptions defaults;
    QVERIFY(read->emission == defaults.emission);
    QVERIFY(read->rod == defaults.rod);
    QCOMPARE(read->rays, defaults.rays);
    QVERIFY(!read->targetError);
    QCOMPARE(read->seed, defaults.seed);
    QCOMPARE(read->threads, defaults.threads);
    QVERIFY(read->unit == LengthUnit::Mm);
    QCOMPARE(dialog->findChild<QComboBox*>("unit")->currentText(), QStringLiteral("mm"));
    QCOMPARE(PowerOptions(*read), PowerOptions(defaults));
    QVERIFY(!dialog->findChild<QLineEdit*>("rodIndex")->isEnabled());
    AnalysisFixture::Choose(dialog, {"rod=1"});
    QVERIFY(dialog->findChild<QLineEdit*>("rodIndex")->isEnabled());
    const std::optional<AnalysisOptions> dielectric = dialog->ReadOptions();
    QVERIFY(dielectric);
    QCOMPARE(dielectric->rodIndex, defaults.rodIndex);
    QCOMPARE(dielectric->rodAbsorption, defaults.rodAbsorption);
    QCOMPARE(f.Messages(), QStringList());
}

void AnalysisDialogTest::powerOptionsRoundTrip_data() {
    QTest::addColumn<AnalysisOptions>("given"); // by SetOptions
    QTest::addColumn<AnalysisOptions>("read");  // by ReadOptions
    QTest::addColumn<QStringList>("fields");    // "name=text" of fields in between
    AnalysisOptions heated;
    heated.rod = RodModel::Dielectric;
    heated.lampPowerW = 1500;
    heated.radiativeEfficiency = 0.45;
    heated.heatFraction = 0.3;
    QTest::newRow("watts and heat")
        << heated << heated
        << QStringList{"lampPower=1500", "efficiency=" + Shown("0.45"),
                       "heatFraction=" + Shown("0.3"), "material=nd-yag"};
    QTest::newRow("none") << AnalysisOptions{} << AnalysisOptions{}
                          << QStringList{"lampPower=", "efficiency=", "heatFraction="};
    AnalysisOptions black = heated;
    black.rod = RodModel::Black;
    AnalysisOptions blackRead = black;
    blackRead.heatFraction.reset();
    // as its index, a black rod's heat fraction waits in its disabled field
    QTest::newRow("heat fraction of a black rod left out") << black << blackRead << QStringList{};
    AnalysisOptions unknown;
    unknown.material = "sapphire";
    QTest::newRow("material not built in")
        << unknown << unknown << QStringList{"material=sapphire"};
}

// The options put into the fields are read back from them: an empty field is no option.
void AnalysisDialogTest::powerOptionsRoundTrip() {
    QFETCH(AnalysisOptions, given);
    QFETCH(AnalysisOptions, read);
    QFETCH(QStringList, fields);
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    dialog->SetOptions(given);
    for (const QString& field : fields) {
        const QString name = field.section('=', 0, 0);
        const auto* combo = dialog->findChild<QComboBox*>(name);
        const auto* edit = dialog->findChild<QLineEdit*>(name);
        QVERIFY2(combo || edit, qPrintable(name));
        QCOMPARE(name + "=" + (combo ? combo->currentText() : edit->text()), field);
    }
    const std::optional<AnalysisOptions> back = dialog->ReadOptions();
    QCOMPARE(f.Messages(), QStringList());
    QVERIFY(back);
    QCOMPARE(PowerOptions(*back), PowerOptions(read));
    QVERIFY(back->rod == read.rod);
}

void AnalysisDialogTest::powerFigures_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Texts>("absent"); // the rows without a figure, as shown
    const QStringList dielectric = {"rod=1", "rays=20000", "seed=4"};
    const QStringList watts = {"lampPower=1500", "efficiency=0.45"};
    QTest::newRow("watts and lens")
        << dielectric + watts + QStringList{"heatFraction=0.3"} << Texts{};
    QTest::newRow("no lamp power") << dielectric << Each(kPowerFigures, "- (no lamp power)");
    QTest::newRow("black rod") << watts + QStringList{"rays=20000", "seed=4"}
                               << Each(kHeatFigures, "- (black rod)");
    QTest::newRow("no heat fraction")
        << dielectric + watts << Each(kHeatFigures, "- (no heat fraction)");
    QTest::newRow("no heat") << dielectric + watts + QStringList{"heatFraction=0"}
                             << Each(kHeatFigures, "- (no heat)");
}

// After a run every row of the watts and the thermal lens shows the analysis text's figure for
// the same options and seed, with the same separator, or "-" with why the run has none: even
// after a run that had them all.
void AnalysisDialogTest::powerFigures() {
    QFETCH(QStringList, options);
    QFETCH(Texts, absent);
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    AnalysisFixture::Choose(
        dialog, {"rod=1", "rays=20000", "lampPower=1500", "efficiency=0.45", "heatFraction=0.3"});
    QVERIFY(AnalysisFixture::RunToEnd(dialog));
    QVERIFY(AnalysisFixture::Figure(dialog, "rod 0 focal radial cm") != "-");

    dialog->SetOptions(AnalysisOptions{});
    AnalysisFixture::Choose(dialog, options);
    const std::optional<AnalysisOptions> o = dialog->ReadOptions();
    QVERIFY(o);
    QVERIFY(AnalysisFixture::RunToEnd(dialog));
    QCOMPARE(f.Messages(), QStringList());

    const AnalysisResult expected = Analyse(f.form.State, f.Box("CheckBox4")->isChecked(), *o);
    const QMap<QString, QString> text = Figures(QString::fromStdString(
        AnalysisText(expected, o->rod == RodModel::Dielectric, DecimalSeparator())));
    for (const QString& name : kPowerFigures) {
        const QString shown = absent.contains(name) ? absent.value(name) : text.value(name);
        QVERIFY2(absent.contains(name) != text.contains(name), qPrintable(name));
        QCOMPARE(name + ": " + AnalysisFixture::Figure(dialog, name), name + ": " + shown);
    }
    if (absent.isEmpty()) {
        // the options reach the run: 1500 W at 45% radiate 675 W, and Nd:YAG's lens focuses
        QCOMPARE(AnalysisFixture::Figure(dialog, "emitted W"), QStringLiteral("675"));
        bool ok = false;
        QVERIFY(ShownNumber(AnalysisFixture::Figure(dialog, "rod 0 focal radial cm"), &ok) > 0);
        QVERIFY(ok);
    }
}

void AnalysisDialogTest::sameAsBatch_data() {
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QStringList>("options"); // the dialog's
    QTest::addColumn<QStringList>("args");    // orvane-batch analyse's
    QTest::addColumn<QString>("named");       // the copied options' line, with '.'
    const QString none =
        ", lamp power none, radiative efficiency none, heat fraction none, material nd-yag, unit "
        "mm";
    QTest::newRow("black rod, Lambert")
        << Texts{} << Boxes{} << QStringList{"rays=20000", "seed=7"}
        << QStringList{"--rays", "20000", "--seed", "7"}
        << "Options: emission Lambert, rod black, rays 20000, seed 7" + none;
    // the setup orders the axes and clamps the reflectivity: the copy gives what it took
    QTest::newRow("a below b, refl above 1")
        << Texts{{"Edit1", "9.471"}, {"Edit2", "10.71"}, {"Edit7", "95"}} << Boxes{}
        << QStringList{"rays=20000", "seed=2"}
        << QStringList{"--a", "9.471",  "--b",   "10.71",  "--refl",
                       "95",  "--rays", "20000", "--seed", "2"}
        << "Options: emission Lambert, rod black, rays 20000, seed 2" + none;
    QTest::newRow("dielectric rod")
        << Texts{} << Boxes{}
        << QStringList{"rod=1", "rodIndex=1.5", "rodAbsorption=0.25", "rays=20000", "seed=3"}
        << QStringList{"--rod", "dielectric", "--rod-index", "1.5",    "--rod-absorption",
                       "0.25",  "--rays",     "20000",       "--seed", "3"}
        << "Options: emission Lambert, rod dielectric, rod index 1.5, rod absorption 0.25, rays "
           "20000, seed 3" +
               none;
    QTest::newRow("isotropic to a target error")
        << Texts{} << Boxes{}
        << QStringList{"emission=1", "byError=1", "targetError=0.01", "seed=11"}
        << QStringList{"--emission", "isotropic", "--error", "0.01", "--seed", "11"}
        << "Options: emission isotropic, rod black, target error 0.01, seed 11" + none;
    QTest::newRow("oval with cutoff, thin rod")
        << Texts{{"Edit5", "1.5"}, {"Edit9", "12"}}
        << Boxes{{"CheckBox3", true}, {"CheckBox4", true}}
        << QStringList{"rod=1", "rays=20000", "seed=5"}
        << QStringList{"--r2",  "1.5",        "--h",    "12",    "--cutoff", "--oval",
                       "--rod", "dielectric", "--rays", "20000", "--seed",   "5"}
        << "Options: emission Lambert, rod dielectric, rod index 1.82, rod absorption 0.1, rays "
           "20000, seed 5" +
               none;
    QTest::newRow("watts and the thermal lens")
        << Texts{} << Boxes{}
        << QStringList{"rod=1",      "lampPower=1500", "efficiency=0.45", "heatFraction=0.3",
                       "rays=20000", "seed=4"}
        << QStringList{"--rod",        "dielectric", "--lamp-power",    "1500",
                       "--efficiency", "0.45",       "--heat-fraction", "0.3",
                       "--rays",       "20000",      "--seed",          "4"}
        << QString("Options: emission Lambert, rod dielectric, rod index 1.82, rod absorption "
                   "0.1, rays 20000, seed 4, lamp power 1500 W, radiative efficiency 0.45, heat "
                   "fraction 0.3, material nd-yag, unit mm");
    // the cavity's lengths in cm: its watts per volume and lens as the tool's with --unit cm
    QTest::newRow("lengths in cm")
        << Texts{} << Boxes{}
        << QStringList{"rod=1",           "unit=1",           "lampPower=1500",
                       "efficiency=0.45", "heatFraction=0.3", "rays=20000",
                       "seed=4"}
        << QStringList{"--rod",           "dielectric", "--unit",       "cm",
                       "--lamp-power",    "1500",       "--efficiency", "0.45",
                       "--heat-fraction", "0.3",        "--rays",       "20000",
                       "--seed",          "4"}
        << QString("Options: emission Lambert, rod dielectric, rod index 1.82, rod absorption "
                   "0.1, rays 20000, seed 4, lamp power 1500 W, radiative efficiency 0.45, heat "
                   "fraction 0.3, material nd-yag, unit cm");
}

// Run in the dialog and by the tool: the same figures in each place, the same copied text
// and the same map as CSV and as picture; the cavity and options copied run the tool again.
void AnalysisDialogTest::sameAsBatch() {
    QFETCH(Texts, texts);
    QFETCH(Boxes, boxes);
    QFETCH(QStringList, options);
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open(texts, boxes);
    QVERIFY(dialog);
    AnalysisFixture::Choose(dialog, options);
    QSignalSpy finished(&dialog->Worker(), &AnalysisWorker::Finished);
    QTest::mouseClick(AnalysisFixture::Button(dialog, "run"), Qt::LeftButton);
    QVERIFY(dialog->Running());
    QVERIFY(finished.wait(kHangMs));
    QCOMPARE(f.Messages(), QStringList());

    const QString csv = f.Path("batch.csv");
    const QString png = f.Path("batch.png");
    const BatchRun run = RunBatchProcess(QStringList{"analyse"} + args + QStringList{"--map", csv});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QVERIFY(RunBatchProcess(QStringList{"analyse"} + args + QStringList{"--map", png}).finished);

    // the figures, one by one
    const QMap<QString, QString> batch = Figures(run.out);
    QVERIFY(batch.contains("rod"));
    for (auto it = batch.begin(); it != batch.end(); ++it) {
        QString name = it.key();
        name.remove(QRegularExpression("^(map|arrival) "));
        QCOMPARE(name + ": " + AnalysisFixture::Figure(dialog, name),
                 name + ": " + Shown(it.value()));
    }

    // the copied text: the tool's figures, the cavity and the options in a line each, then the
    // cavity as a design file and the command line, which runs the tool to the same figures
    QTest::mouseClick(AnalysisFixture::Button(dialog, "copyFigures"), Qt::LeftButton);
    const CopiedText parts(QApplication::clipboard()->text());
    QVERIFY2(parts.ok, qPrintable(QApplication::clipboard()->text()));
    QStringList lines = parts.before.split('\n');
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY2(lines.size() > 3, qPrintable(parts.before));
    const QString optionsLine = lines.takeLast();
    const QString cavityLine = lines.takeLast();
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(WithoutTimings(lines.join('\n') + '\n'), Shown(WithoutTimings(run.out)));
    QCOMPARE(cavityLine, dialog->findChild<QLabel*>("cavity")->text());
    QCOMPARE(optionsLine, Shown(named));
    QCOMPARE(parts.program, QStringLiteral("orvane-batch"));
    const BatchRun again = RunBatchProcess(parts.args);
    QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(WithoutTimings(again.out), WithoutTimings(run.out));
    QString problem;
    const std::optional<Design> design = ParseDesign(parts.design, problem);
    QVERIFY2(design, qPrintable(problem));
    QCOMPARE(design->oval, boxes.value("CheckBox4"));
    CavityState pasted;
    QVERIFY(RunSetup(CoreDesign(*design).setup, DecimalSeparator(), pasted, nullptr).accepted);
    QVERIFY(SameCavity(pasted, dialog->Cavity()));

    // the map files
    f.chooser.savePath = f.Path("dialog.csv");
    QTest::mouseClick(AnalysisFixture::Button(dialog, "saveMapCsv"), Qt::LeftButton);
    f.chooser.savePath = f.Path("dialog.png");
    QTest::mouseClick(AnalysisFixture::Button(dialog, "saveMapPng"), Qt::LeftButton);
    QCOMPARE(f.Messages(), QStringList());
    QFile dialogCsv(f.Path("dialog.csv"));
    QFile batchCsv(csv);
    QVERIFY(dialogCsv.open(QIODevice::ReadOnly) && batchCsv.open(QIODevice::ReadOnly));
    QCOMPARE(dialogCsv.readAll(), batchCsv.readAll());
    const QImage dialogPng(f.Path("dialog.png"));
    QVERIFY(!dialogPng.isNull());
    QCOMPARE(dialogPng, QImage(png));

    // the cavity as a scene, as the tool's --save-scene writes it
    f.chooser.savePath = f.Path("dialog-scene.json");
    QTest::mouseClick(AnalysisFixture::Button(dialog, "saveScene"), Qt::LeftButton);
    QCOMPARE(f.Messages(), QStringList());
    const QString scene = f.Path("batch-scene.json");
    QVERIFY(RunBatchProcess(QStringList{"analyse"} + args + QStringList{"--save-scene", scene})
                .finished);
    QFile dialogScene(f.Path("dialog-scene.json"));
    QFile batchScene(scene);
    QVERIFY(dialogScene.open(QIODevice::ReadOnly) && batchScene.open(QIODevice::ReadOnly));
    QCOMPARE(dialogScene.readAll(), batchScene.readAll());
}

void AnalysisDialogTest::badOption_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("why");
    const QString rays = "The number of rays must be a whole number from 1 to ";
    QTest::newRow("rays not a number") << QStringList{"rays=abc"} << rays;
    QTest::newRow("no rays") << QStringList{"rays=0"} << rays;
    QTest::newRow("part of a ray") << QStringList{"rays=2.5"} << rays;
    QTest::newRow("more rays than ever traced") << QStringList{"rays=4000000001"} << rays;
    QTest::newRow("index below 1")
        << QStringList{"rod=1", "rodIndex=0.5"} << "The rod's refractive index must be";
    QTest::newRow("absorption not a number")
        << QStringList{"rod=1", "rodAbsorption=x"} << "The rod absorption \"x\" is not a number";
    QTest::newRow("negative absorption")
        << QStringList{"rod=1", "rodAbsorption=-1"} << "The rod's absorption coefficient must be";
    QTest::newRow("target error 0")
        << QStringList{"byError=1", "targetError=0"} << "The target error must be";
    QTest::newRow("negative seed") << QStringList{"seed=-1"} << "The seed must be a whole number";
    QTest::newRow("seed beyond 2^53")
        << QStringList{"seed=9007199254740993"} << "The seed must be a whole number";
    QTest::newRow("lamp power not a number") << QStringList{"lampPower=abc", "efficiency=0.5"}
                                             << "The lamp power \"abc\" is not a number";
    QTest::newRow("efficiency not a number") << QStringList{"lampPower=1000", "efficiency=half"}
                                             << "The radiative efficiency \"half\" is not a number";
    QTest::newRow("heat fraction not a number")
        << QStringList{"rod=1", "lampPower=1000", "efficiency=0.5", "heatFraction=x"}
        << "The heat fraction \"x\" is not a number";
    QTest::newRow("efficiency without lamp power")
        << QStringList{"efficiency=0.5"}
        << "The lamp's electrical power and radiative efficiency go together; give both";
    QTest::newRow("lamp power 0")
        << QStringList{"lampPower=0", "efficiency=0.5"}
        << "The lamp's electrical power must be a number greater than 0 W";
    QTest::newRow("heat fraction without lamp power")
        << QStringList{"rod=1", "heatFraction=0.3"}
        << "The heat fraction needs the lamp's electrical power and a dielectric rod";
}

// A bad option: one box in the window's style saying which, and nothing runs.
void AnalysisDialogTest::badOption() {
    QFETCH(QStringList, options);
    QFETCH(QString, why);
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    AnalysisFixture::Choose(dialog, options);
    QTest::mouseClick(AnalysisFixture::Button(dialog, "run"), Qt::LeftButton);
    QVERIFY(!dialog->Running());
    QCOMPARE(f.seam.messages.size(), std::size_t{1});
    const ShownMessage& m = f.seam.messages.front();
    QCOMPARE(m.caption, QStringLiteral("WARNING"));
    QVERIFY(m.icon == MessageIcon::Error);
    QVERIFY2(m.text.startsWith(why), qPrintable(m.text));
    QCOMPARE(AnalysisFixture::Figure(dialog, "rod"), QStringLiteral("-"));
}

// A run of four billion rays: while it runs the window keeps working (a sweep runs in it),
// Cancel stops it, the dialog shows no partial figures, and the window is as it was.
void AnalysisDialogTest::cancelStopsAHugeRun() {
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    AnalysisFixture::Choose(dialog, {"rays=4000000000", "seed=2"});
    QSignalSpy progressed(&dialog->Worker(), &AnalysisWorker::Progressed);
    QSignalSpy finished(&dialog->Worker(), &AnalysisWorker::Finished);
    QTest::mouseClick(AnalysisFixture::Button(dialog, "run"), Qt::LeftButton);
    QVERIFY(dialog->Running());
    QVERIFY(!AnalysisFixture::Button(dialog, "run")->isEnabled());
    QVERIFY(progressed.wait(kHangMs));

    // the window works meanwhile
    f.Press("Button1");
    QVERIFY(f.Text("Label9") != QStringLiteral("0"));
    QVERIFY(dialog->Running());
    const QStringList before = WindowTexts(f);

    QTest::mouseClick(AnalysisFixture::Button(dialog, "cancel"), Qt::LeftButton);
    QVERIFY(finished.count() == 1 || finished.wait(kHangMs));
    QVERIFY(!dialog->Running());
    const AnalysisResult& r = dialog->Worker().Result();
    QVERIFY(r.cancelled);
    QVERIFY(r.rays < 4000000000LL);
    QVERIFY(dialog->findChild<QLabel*>("status")->text().startsWith("Cancelled after"));
    QCOMPARE(AnalysisFixture::Figure(dialog, "rod"), QStringLiteral("-"));
    QVERIFY(AnalysisFixture::Button(dialog, "run")->isEnabled());
    QVERIFY(!AnalysisFixture::Button(dialog, "copyFigures")->isEnabled());
    QCOMPARE(WindowTexts(f), before);
    QCOMPARE(f.Messages(), QStringList());
}

// Closing the dialog in the middle of a long run stops the run and the dialog goes away.
void AnalysisDialogTest::closingStopsARun() {
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    AnalysisFixture::Choose(dialog, {"rays=4000000000"});
    QSignalSpy progressed(&dialog->Worker(), &AnalysisWorker::Progressed);
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    QTest::mouseClick(AnalysisFixture::Button(dialog, "run"), Qt::LeftButton);
    QVERIFY(progressed.wait(kHangMs));
    QTest::mouseClick(AnalysisFixture::Button(dialog, "close"), Qt::LeftButton);
    QVERIFY(destroyed.count() == 1 || destroyed.wait(kHangMs));
    QVERIFY(!f.form.findChild<AnalysisDialog*>());
}

void AnalysisDialogTest::keepsOptionsAndResult_data() {
    // on the window between closing and opening again: "press:Button1", "type:Edit5=2",
    // "check:CheckBox4", in order
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("resultKept");
    QTest::newRow("opened again") << QStringList{} << true;
    QTest::newRow("after a sweep") << QStringList{"press:Button1"} << true;
    QTest::newRow("Reset, OK on the same fields")
        << QStringList{"press:Button2", "press:Button1"} << true;
    QTest::newRow("Reset, r2 typed otherwise, the same number")
        << QStringList{"press:Button2", "type:Edit5=2.50", "press:Button1"} << true;
    QTest::newRow("Reset, another r2")
        << QStringList{"press:Button2", "type:Edit5=2", "press:Button1"} << false;
    QTest::newRow("the oval wall ticked") << QStringList{"check:CheckBox4"} << false;
}

// Closed and opened again, the dialog has its option fields as they were left, even one that
// is not valid (and closing says nothing about it); for the same cavity and wall it also shows
// its last result, to copy and save as before; for another, no figures.
void AnalysisDialogTest::keepsOptionsAndResult() {
    QFETCH(QStringList, steps);
    QFETCH(bool, resultKept);
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    AnalysisFixture::Choose(dialog, {"emission=1", "rod=1", "rodIndex=1.6", "rays=20000", "seed=9",
                                     "lampPower=1500", "efficiency=0.45"});
    QVERIFY(AnalysisFixture::RunToEnd(dialog));
    AnalysisFixture::Choose(dialog, {"heatFraction=abc", "seed=10"}); // after the run
    const AnalysisFields fields = dialog->Fields();
    const QString rod = AnalysisFixture::Figure(dialog, "rod");
    const QString watts = AnalysisFixture::Figure(dialog, "rod 0 W");
    QTest::mouseClick(AnalysisFixture::Button(dialog, "copyFigures"), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    QTest::mouseClick(AnalysisFixture::Button(dialog, "close"), Qt::LeftButton);
    QVERIFY(destroyed.count() == 1 || destroyed.wait(kHangMs));

    for (const QString& step : steps) {
        const QString what = step.section(':', 0, 0);
        const QString name = step.section(':', 1).section('=', 0, 0);
        if (what == "press") {
            f.Press(qPrintable(name));
        } else if (what == "type") {
            f.Type({{name, step.section('=', 1)}});
        } else {
            f.Check({{name, true}});
        }
    }
    QVERIFY(!f.form.InOkState());
    f.Menu().PhysicalAnalysis();
    dialog = f.form.findChild<AnalysisDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->Fields() == fields);
    QCOMPARE(dialog->findChild<QLineEdit*>("heatFraction")->text(), QStringLiteral("abc"));
    QVERIFY(dialog->findChild<QLineEdit*>("rodIndex")->isEnabled()); // a dielectric rod
    QCOMPARE(AnalysisFixture::Figure(dialog, "rod"), resultKept ? rod : QStringLiteral("-"));
    QCOMPARE(AnalysisFixture::Figure(dialog, "rod 0 W"), resultKept ? watts : QStringLiteral("-"));
    QCOMPARE(AnalysisFixture::Button(dialog, "copyFigures")->isEnabled(), resultKept);
    if (resultKept) {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        QTest::mouseClick(AnalysisFixture::Button(dialog, "copyFigures"), Qt::LeftButton);
        QCOMPARE(clipboard->text(), copied);
    }
    QCOMPARE(f.Messages(), QStringList());
}

// A run fills the figures with longer texts than the dashes they start with: the dialog keeps
// its size, and every figure still fits its place. Opened again with its result, the same size.
void AnalysisDialogTest::keepsItsSize() {
    AnalysisFixture f;
    AnalysisDialog* dialog = f.Open();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QSize opened = dialog->size();
    const QList<QStringList> runs = {
        {"rod=1", "rays=20000", "lampPower=1500", "efficiency=0.45", "heatFraction=0.3"},
        {"rod=0", "byError=1", "targetError=0.02", "lampPower=", "efficiency="},
    };
    for (const QStringList& options : runs) {
        AnalysisFixture::Choose(dialog, options);
        QVERIFY(AnalysisFixture::RunToEnd(dialog));
        QApplication::processEvents();
        dialog->layout()->activate();
        QCOMPARE(dialog->size(), opened);
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->objectName().startsWith("figure:")) {
                QVERIFY2(label->sizeHint().width() <= label->width(),
                         qPrintable(label->objectName() + ": " + label->text()));
            }
        }
    }
    QCOMPARE(f.Messages(), QStringList());
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    dialog->close();
    QVERIFY(destroyed.count() == 1 || destroyed.wait(kHangMs));
    f.Menu().PhysicalAnalysis();
    dialog = f.form.findChild<AnalysisDialog*>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(AnalysisFixture::Button(dialog, "copyFigures")->isEnabled());
    QCOMPARE(dialog->size(), opened);
}

QTEST_MAIN(AnalysisDialogTest)
#include "analysis_dialog_test.moc"
