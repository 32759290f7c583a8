/*
 * Collects the options of a physical analysis of the classic cavity, runs it on an AnalysisWorker
 * and shows the figures, the rod's map and the watts and thermal lens that follow. The constructor
 * builds every widget and registers each figure's value label in figures_ by name. Run parses the
 * fields through ReadOptions and starts the worker, whose Progressed, Finished and Failed signals
 * come back to the slots of the same names. ShowResult then fills the labels by those names and
 * keeps the result and its options for the map, copy and rerun-command actions. AnalysisSession
 * carries the raw fields and the last result from one dialog to the next, and shows that result
 * again only for the same cavity.
 */
#include "window/analysis_dialog.h"

#include "analysis/classic_scene.h"
#include "scene/scene_file.h"
#include "scene/scene_names.h"
#include "thermal/material.h"

#include "numbers/text_number.h"
#include "report/heat_map.h"
#include "window/analysis_text.h"
#include "window/analysis_worker.h"
#include "window/file_chooser.h"
#include "window/message_seam.h"
#include "window/orvane_unit1.h"
#include "window/results_text.h"
#include "window/toolkit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>

namespace {

// The figures in the order shown: name (as the figures' text has it), caption, hint.
struct FigureRow {
    // The key under which FigureLabel registers the value label; ShowResult and ShowPowerFigures
    // look labels up by these same literal texts, so a name changed here must be changed there
    // too.
    const char* name;
    const char* caption;
    const char* hint;
};

// Filled by ShowResult from the PowerFractions members of the same names, each as an estimate with
// its half-width.
constexpr FigureRow kFractionRows[] = {
    {"rod", "Absorbed by the rod", "Share of the emitted power that the rod absorbs"},
    {"lamp", "Back to the lamp", "Share of the emitted power that returns to the lamp"},
    {"wall", "Absorbed by the wall", "Share of the emitted power that the wall absorbs"},
    {"caps", "Absorbed by the end caps", "Share of the emitted power that the end caps absorb"},
    {"escaped", "Escaped", "Share of the emitted power that leaves through the open cutoff"},
    {"limit", "Given up", "Share of the emitted power of rays given up after too many events"},
};

// Filled from the result's dielectric figures, then overwritten with "- (black rod)" when the
// run's rod is black.
constexpr FigureRow kDielectricRows[] = {
    {"reached rod", "Reaching the rod",
     "Power arriving at the rod's surface over the emitted power, every arrival counted"},
    {"absorbed share", "Share absorbed", "The share of the arriving power that the rod absorbs"},
    {"mean path in rod", "Mean path in the rod", "Mean path inside the rod of the absorbed power"},
};

// Placed under the Uniformity heading, whose text ShowResult switches between the map and the
// arrival by angle according to the rod model.
constexpr FigureRow kUniformityRows[] = {
    {"max/mean", "max/mean", "The largest mean over a cell of the grid below, over the mean"},
    {"min/mean", "min/mean", "The smallest mean over a cell of the grid below, over the mean"},
    {"extremes over", "Extremes over",
     "The grid that max/mean and min/mean are taken over, fixed before the run"},
    {"cv", "cv", "Coefficient of variation: standard deviation over mean"},
};

// The classic cavity's one rod is rod 0 of its figures.
constexpr FigureRow kPowerRows[] = {
    {"emitted W", "Emitted (W)",
     "The lamp's radiated power: its electrical power times its radiative efficiency"},
    {"rod 0 W", "Absorbed in the rod (W)", "The power the rod absorbs"},
    {"rod 0 W/cm3", "Absorbed per volume (W/cm\u00b3)", "The rod's absorbed power over its volume"},
    {"rod 0 heat W", "Heat in the rod (W)", "The absorbed power that heats the rod"},
    {"rod 0 delta T K", "Centre \u2212 surface \u0394T (K)",
     "The rod's temperature on its axis above that at its surface"},
    {"rod 0 focal radial cm", "Focal length, radial (cm)",
     "The thermal lens for light polarised radially: dn/dT, stress and end bulging"},
    {"rod 0 focal tangential cm", "Focal length, tangential (cm)",
     "The thermal lens for light polarised tangentially: dn/dT, stress and end bulging"},
    {"rod 0 fracture margin", "Fracture margin",
     "The most heat per length the rod takes before it fractures, over its heat per length"},
};

// Echo the run's own unit, ray count and seed, taken from the result rather than from the option
// fields.
constexpr FigureRow kRunRows[] = {
    {"length unit", "Length unit",
     "The unit of the cavity's lengths and of the rod's absorption, which the watts per volume "
     "and the thermal lens read"},
    {"rays", "Rays", "Rays traced"},
    {"seed", "Seed", "The seed of the random streams: the same seed gives the same figures"},
};

// The largest seed a JSON number carries exactly, as orvane-batch analyse takes it.
constexpr std::uint64_t kLargestSeed = 9007199254740992ULL; // 2^53

// QString::fromStdString reads the bytes as UTF-8, so the figure texts and material names pass
// through unchanged.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives `label` the width of the widest of `texts`, which its text never changes: a run that
// fills the figures does not widen the dialog.
void KeepWidth(QLabel* label, std::initializer_list<QString> texts) {
    int width = 0;
    for (const QString& text : texts) {
        width = std::max(width, label->fontMetrics().horizontalAdvance(text));
    }
    label->setMinimumWidth(width);
    // With the horizontal policy Ignored, the label's size hint, which follows its current text,
    // no longer sets the column's width; only the minimum width set above holds it.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
}

// Parses the field with the decimal separator that DecimalSeparator gives, so the same parse
// serves every numeric field; empty when TextToFloat finds no number in the text.
std::optional<double> Number(const QLineEdit* field) {
    const QByteArray utf8 = field->text().toUtf8();
    return TextToFloat(std::string_view(utf8.constData(), utf8.size()), DecimalSeparator());
}

} // namespace

// Each caption's text is joined straight to its field's text with nothing between them, and the
// pairs are joined by two spaces; the oval check box and the cutoff state add a closing word each.
QString CavityDescription(const TForm1& form) {
    const Ui::TForm1& ui = form.ui;
    const std::pair<QLabel*, QLineEdit*> fields[] = {
        {ui.Label1, ui.Edit1},  {ui.Label2, ui.Edit2},  {ui.Label4, ui.Edit4},
        {ui.Label5, ui.Edit5},  {ui.Label7, ui.Edit7},  {ui.Label31, ui.Edit13},
        {ui.Label25, ui.Edit9}, {ui.Label22, ui.Edit8}, {ui.Label21, ui.Edit3},
    };
    QStringList parts;
    for (const auto& [caption, field] : fields) {
        parts << caption->text() + field->text();
    }
    QString line = QStringLiteral("Cavity: ") + parts.join(QStringLiteral("  "));
    line += ui.CheckBox4->isChecked() ? QStringLiteral(", oval") : QStringLiteral(", ellipse");
    if (form.State.CutoffOn) {
        line += QStringLiteral(", cutoff");
    }
    return line;
}

// Starts from WindowDesign of a default CavityDesign and overwrites nine text members through
// pointers to members, so one loop writes every number as its ShortestText form.
Design DesignOfCavity(const CavityState& s, bool oval) {
    Design design = WindowDesign(CavityDesign{});
    const std::pair<QString Design::*, double> numbers[] = {
        {&Design::a, s.SemiMajor},     {&Design::b, s.SemiMinor},    {&Design::r1, s.SourceRadius},
        {&Design::r2, s.TargetRadius}, {&Design::refl, s.WallRefl},  {&Design::endRefl, s.EndRefl},
        {&Design::h, s.CavityHeight},  {&Design::d1, s.SourceShift}, {&Design::d2, s.TargetShift},
    };
    for (const auto& [text, value] : numbers) {
        design.*text = Text(ShortestText(value));
    }
    design.cutoff = s.CutoffOn;
    design.oval = oval;
    return design;
}

// Exact comparison of eleven CavityState members, FocalHalf among them; AnalysisSession::Restore
// uses it to decide whether a kept result still belongs to the cavity the dialog was opened on.
bool SameCavity(const CavityState& a, const CavityState& b) {
    return a.SemiMajor == b.SemiMajor && a.SemiMinor == b.SemiMinor && a.FocalHalf == b.FocalHalf &&
           a.SourceRadius == b.SourceRadius && a.TargetRadius == b.TargetRadius &&
           a.SourceShift == b.SourceShift && a.TargetShift == b.TargetShift &&
           a.CavityHeight == b.CavityHeight && a.WallRefl == b.WallRefl && a.EndRefl == b.EndRefl &&
           a.CutoffOn == b.CutoffOn;
}

// Builds the batch command that repeats the run: index and absorption only for a dielectric rod,
// --error in place of --rays when a target error is set, and the watts options only when given.
// Each value passes through ShellWord. For example a black rod with 100000 rays and seed 7 gives
// "--rod black --rays 100000 --seed 7".
QString AnalyseCommand(const Design& design, const AnalysisOptions& o) {
    QStringList words{QStringLiteral("orvane-batch analyse"), CavityArguments(design)};
    const auto add = [&words](const char* option, const QString& value) {
        words << QLatin1String(option) << ShellWord(value);
    };
    const auto number = [](double value) { return Text(ShortestText(value)); };
    add("--emission",
        o.emission == Emission::Lambert ? QStringLiteral("lambert") : QStringLiteral("isotropic"));
    const bool dielectric = o.rod == RodModel::Dielectric;
    add("--rod", dielectric ? QStringLiteral("dielectric") : QStringLiteral("black"));
    if (dielectric) {
        add("--rod-index", number(o.rodIndex));
        add("--rod-absorption", number(o.rodAbsorption));
    }
    if (o.targetError) {
        add("--error", number(*o.targetError));
    } else {
        add("--rays", QString::number(o.rays));
    }
    add("--seed", QString::number(o.seed));
    add("--unit", QString::fromUtf8(UnitName(o.unit)));
    // Pointers to the optionals let one loop add each option that is set and skip each that is
    // empty.
    const std::pair<const char*, const std::optional<double>*> optionals[] = {
        {"--lamp-power", &o.lampPowerW},
        {"--efficiency", &o.radiativeEfficiency},
        {"--heat-fraction", &o.heatFraction},
    };
    for (const auto& [option, value] : optionals) {
        if (*value) {
            add(option, number(**value));
        }
    }
    add("--material", Text(o.material));
    return words.join(QLatin1Char(' '));
}

// The human-readable counterpart of AnalyseCommand: it lists every option, writing "none" for an
// unset optional, and formats numbers with FloatToStr and IntToStr rather than ShortestText.
QString OptionsDescription(const AnalysisOptions& o) {
    QStringList parts;
    parts << (o.emission == Emission::Lambert ? QStringLiteral("emission Lambert")
                                              : QStringLiteral("emission isotropic"));
    if (o.rod == RodModel::Dielectric) {
        parts << QStringLiteral("rod dielectric")
              << QStringLiteral("rod index ") + FloatToStr(o.rodIndex)
              << QStringLiteral("rod absorption ") + FloatToStr(o.rodAbsorption);
    } else {
        parts << QStringLiteral("rod black");
    }
    parts << (o.targetError ? QStringLiteral("target error ") + FloatToStr(*o.targetError)
                            : QStringLiteral("rays ") + IntToStr(o.rays));
    parts << QStringLiteral("seed ") + QString::number(o.seed);
    const auto optional = [](const std::optional<double>& value, const QString& unit) {
        return value ? FloatToStr(*value) + unit : QStringLiteral("none");
    };
    parts << QStringLiteral("lamp power ") + optional(o.lampPowerW, QStringLiteral(" W"))
          << QStringLiteral("radiative efficiency ") + optional(o.radiativeEfficiency, {})
          << QStringLiteral("heat fraction ") + optional(o.heatFraction, {})
          << QStringLiteral("material ") + Text(o.material)
          << QStringLiteral("unit ") + QString::fromUtf8(UnitName(o.unit));
    return QStringLiteral("Options: ") + parts.join(QStringLiteral(", "));
}

// Widgets are created without parents and are reparented to the dialog when their layouts are set
// on it; the worker has the dialog as its parent. SetOptions fills the fields before
// SetRunning(false) sets the enabled states from them.
AnalysisDialog::AnalysisDialog(const CavityState& s, bool oval, const QString& cavity,
                               const AnalysisOptions& options, MessageSeam& messages,
                               FileChooser& files, QWidget* parent)
    : QDialog(parent), state_(s), oval_(oval), cavity_(cavity), messages_(messages), files_(files),
      worker_(new AnalysisWorker(this)) {
    setWindowTitle(QStringLiteral("Physical analysis"));

    // the cavity
    auto* cavityLabel = new QLabel(cavity);
    cavityLabel->setObjectName(QStringLiteral("cavity"));
    cavityLabel->setWordWrap(true);
    cavityLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // the options
    emission_ = new QComboBox;
    emission_->setObjectName(QStringLiteral("emission"));
    emission_->addItem(QStringLiteral("Lambert"));
    emission_->addItem(QStringLiteral("isotropic"));
    emission_->setToolTip(QStringLiteral("How the lamp's surface emits"));
    rod_ = new QComboBox;
    rod_->setObjectName(QStringLiteral("rod"));
    rod_->addItem(QStringLiteral("black"));
    rod_->addItem(QStringLiteral("dielectric"));
    rod_->setToolTip(QStringLiteral("A black rod absorbs all that reaches it; a dielectric one "
                                    "refracts, reflects and absorbs in its bulk"));
    rodIndex_ = new QLineEdit;
    rodIndex_->setObjectName(QStringLiteral("rodIndex"));
    rodIndex_->setToolTip(QStringLiteral("The dielectric rod's refractive index n, at least 1"));
    rodAbsorption_ = new QLineEdit;
    rodAbsorption_->setObjectName(QStringLiteral("rodAbsorption"));
    rodAbsorption_->setToolTip(
        QStringLiteral("The dielectric rod's absorption coefficient alpha per length unit"));
    unit_ = new QComboBox;
    unit_->setObjectName(QStringLiteral("unit"));
    for (const EnumName<LengthUnit>& row : kUnitNames) {
        unit_->addItem(QString::fromUtf8(row.name));
    }
    unit_->setToolTip(QStringLiteral("The unit of the cavity's lengths and of the rod's "
                                     "absorption: the watts per volume and the thermal lens "
                                     "read it"));
    byRays_ = new QRadioButton(QStringLiteral("Rays"));
    byRays_->setObjectName(QStringLiteral("byRays"));
    byError_ = new QRadioButton(QStringLiteral("Target error"));
    byError_->setObjectName(QStringLiteral("byError"));
    // Ties the two radio buttons into one exclusive choice: whether the run stops after a count of
    // rays or at a target error.
    auto* stopGroup = new QButtonGroup(this);
    stopGroup->addButton(byRays_);
    stopGroup->addButton(byError_);
    rays_ = new QLineEdit;
    rays_->setObjectName(QStringLiteral("rays"));
    rays_->setToolTip(QStringLiteral("How many rays to trace"));
    targetError_ = new QLineEdit;
    targetError_->setObjectName(QStringLiteral("targetError"));
    targetError_->setToolTip(
        QStringLiteral("Trace until the rod's 95% half-width is at most this"));
    seed_ = new QLineEdit;
    seed_->setObjectName(QStringLiteral("seed"));
    seed_->setToolTip(QStringLiteral("The same seed gives the same figures"));
    lampPower_ = new QLineEdit;
    lampPower_->setObjectName(QStringLiteral("lampPower"));
    lampPower_->setToolTip(QStringLiteral("The lamp's electrical power in W, given with the "
                                          "radiative efficiency; empty: no figures in watts"));
    efficiency_ = new QLineEdit;
    efficiency_->setObjectName(QStringLiteral("efficiency"));
    efficiency_->setToolTip(QStringLiteral("The share of the electrical power that the lamp "
                                           "radiates, above 0 and at most 1"));
    heatFraction_ = new QLineEdit;
    heatFraction_->setObjectName(QStringLiteral("heatFraction"));
    heatFraction_->setToolTip(
        QStringLiteral("The share of the dielectric rod's absorbed power that heats it, 0 to 1: "
                       "with the lamp power, the rod's temperature and thermal lens; empty: none"));
    material_ = new QComboBox;
    material_->setObjectName(QStringLiteral("material"));
    for (const std::string& name : BuiltInMaterialNames()) {
        material_->addItem(Text(name));
    }
    material_->setToolTip(
        QStringLiteral("The rod's material: the constants of its temperature and thermal lens"));

    auto* optionsBox = new QGroupBox(QStringLiteral("Options"));
    auto* form = new QFormLayout(optionsBox);
    form->addRow(QStringLiteral("Emission"), emission_);
    form->addRow(QStringLiteral("Rod"), rod_);
    form->addRow(QStringLiteral("Rod index n"), rodIndex_);
    form->addRow(QStringLiteral("Rod absorption alpha"), rodAbsorption_);
    form->addRow(QStringLiteral("Length unit"), unit_);
    form->addRow(byRays_, rays_);
    form->addRow(byError_, targetError_);
    form->addRow(QStringLiteral("Seed"), seed_);
    form->addRow(QStringLiteral("Lamp power (W)"), lampPower_);
    form->addRow(QStringLiteral("Radiative efficiency"), efficiency_);
    form->addRow(QStringLiteral("Heat fraction"), heatFraction_);
    form->addRow(QStringLiteral("Material"), material_);

    run_ = new QPushButton(QStringLiteral("Run"));
    run_->setObjectName(QStringLiteral("run"));
    // In a QDialog push buttons are auto-default, so Enter in a line edit would press one; turning
    // that off keeps Enter from starting a run.
    run_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 1000 gives Progressed tenths of a percent: 250000 of 1000000 rays shows as
    // 250.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_ = new QLabel(QStringLiteral("Set the options and press Run."));
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    runRow->addWidget(progress_, 1);

    // the figures
    auto* figuresBox = new QGroupBox(QStringLiteral("Where the lamp's power goes"));
    auto* grid = new QGridLayout(figuresBox);
    int row = 0;
    // Each row gets a caption and a value label sharing the hint; FigureLabel registers the value
    // by name, and `row` advances by reference so successive groups stack in the same grid.
    const auto addRows = [this](QGridLayout* grid, int& row, std::span<const FigureRow> rows) {
        for (const FigureRow& r : rows) {
            auto* caption = new QLabel(QString::fromUtf8(r.caption));
            caption->setToolTip(QString::fromUtf8(r.hint));
            QLabel* value = FigureLabel(QString::fromLatin1(r.name));
            value->setToolTip(QString::fromUtf8(r.hint));
            grid->addWidget(caption, row, 0);
            grid->addWidget(value, row, 1);
            ++row;
        }
    };
    addRows(grid, row, kFractionRows);
    addRows(grid, row, kDielectricRows);
    uniformityOf_ = new QLabel(QStringLiteral("Uniformity"));
    uniformityOf_->setObjectName(QStringLiteral("uniformityOf"));
    QFont heading = uniformityOf_->font();
    heading.setBold(true);
    uniformityOf_->setFont(heading);
    // Reserved for both headings ShowResult can set, so switching the rod model does not resize
    // the column.
    KeepWidth(uniformityOf_, {QStringLiteral("Uniformity of the map"),
                              QStringLiteral("Uniformity of the arrival by angle")});
    // The heading spans both the caption and the value column.
    grid->addWidget(uniformityOf_, row++, 0, 1, 2);
    addRows(grid, row, kUniformityRows);
    addRows(grid, row, kRunRows);
    grid->setColumnStretch(1, 1);

    auto* powerBox = new QGroupBox(QStringLiteral("Watts and the thermal lens"));
    powerBox->setObjectName(QStringLiteral("power"));
    auto* powerGrid = new QGridLayout(powerBox);
    int powerRow = 0;
    addRows(powerGrid, powerRow, kPowerRows);
    greyNote_ = new QLabel;
    greyNote_->setObjectName(QStringLiteral("greyNote"));
    greyNote_->setWordWrap(true);
    // Stays hidden until ShowPowerFigures gets a non-empty note from GreyAbsorptionNote.
    greyNote_->setVisible(false);
    powerGrid->addWidget(greyNote_, powerRow++, 0, 1, 2);
    powerGrid->setColumnStretch(1, 1);

    // the map and what can be done with the result
    map_ = new QLabel(QStringLiteral("The rod's map appears here after a run."));
    map_->setObjectName(QStringLiteral("map"));
    map_->setAlignment(Qt::AlignCenter);
    // Fixed, so ShowResult can scale each map to map_->size() and the dialog keeps one size across
    // runs.
    map_->setFixedSize(480, 390);
    map_->setToolTip(QStringLiteral("The rod's absorption over its cross-section (a black rod: "
                                    "the power arriving by angle), lamp to the right"));
    saveMapPng_ = new QPushButton(QStringLiteral("Save map as PNG..."));
    saveMapPng_->setObjectName(QStringLiteral("saveMapPng"));
    saveMapCsv_ = new QPushButton(QStringLiteral("Save map as CSV..."));
    saveMapCsv_->setObjectName(QStringLiteral("saveMapCsv"));
    copyFigures_ = new QPushButton(QStringLiteral("Copy figures"));
    copyFigures_->setObjectName(QStringLiteral("copyFigures"));
    saveScene_ = new QPushButton(QStringLiteral("Save scene..."));
    saveScene_->setObjectName(QStringLiteral("saveScene"));
    saveScene_->setToolTip(QStringLiteral("The cavity with the lamp's emission and the rod of "
                                          "the options above, as a scene file"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    for (QPushButton* button : {saveMapPng_, saveMapCsv_, copyFigures_, saveScene_, close}) {
        button->setAutoDefault(false);
    }
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(saveMapPng_);
    resultRow->addWidget(saveMapCsv_);
    resultRow->addWidget(copyFigures_);
    resultRow->addWidget(saveScene_);
    resultRow->addStretch(1);
    resultRow->addWidget(close);

    // three columns, low enough for a screen 768 pixels high: the options and Run, the
    // figures, the map
    auto* left = new QVBoxLayout;
    left->addWidget(optionsBox);
    left->addLayout(runRow);
    left->addWidget(status_);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(figuresBox);
    middle->addWidget(powerBox);
    middle->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(map_, 0, Qt::AlignTop);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(cavityLabel);
    whole->addLayout(columns);
    whole->addLayout(resultRow);

    // Changing the rod model or the stop choice only refreshes which fields are enabled; nothing
    // is parsed until Run.
    connect(rod_, &QComboBox::currentIndexChanged, this, &AnalysisDialog::UpdateEnabled);
    connect(byRays_, &QRadioButton::toggled, this, &AnalysisDialog::UpdateEnabled);
    connect(run_, &QPushButton::clicked, this, &AnalysisDialog::Run);
    connect(cancel_, &QPushButton::clicked, this, &AnalysisDialog::CancelRun);
    connect(saveMapPng_, &QPushButton::clicked, this, &AnalysisDialog::SaveMapPng);
    connect(saveMapCsv_, &QPushButton::clicked, this, &AnalysisDialog::SaveMapCsv);
    connect(copyFigures_, &QPushButton::clicked, this, &AnalysisDialog::CopyFigures);
    connect(saveScene_, &QPushButton::clicked, this, &AnalysisDialog::SaveScene);
    connect(close, &QPushButton::clicked, this, &AnalysisDialog::reject);
    // The worker's signals are the only way a run reports back: progress, a finished result
    // (possibly cancelled) or a failure text.
    connect(worker_, &AnalysisWorker::Progressed, this, &AnalysisDialog::Progressed);
    connect(worker_, &AnalysisWorker::Finished, this, &AnalysisDialog::Finished);
    connect(worker_, &AnalysisWorker::Failed, this, &AnalysisDialog::Failed);

    SetOptions(options);
    SetRunning(false);
}

AnalysisDialog::~AnalysisDialog() = default;

// The label's object name is "figure:" followed by the row's name, and it starts as "-" until a
// run fills it. Inserting a name already in figures_ replaces the earlier entry.
QLabel* AnalysisDialog::FigureLabel(const QString& name) {
    auto* label = new QLabel(QStringLiteral("-"));
    label->setObjectName(QStringLiteral("figure:") + name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // the longest reason for no figure, and a figure with a half-width of six decimals
    KeepWidth(label, {QStringLiteral("- (not known for the material)"),
                      QStringLiteral("-0.000000 \u00b1 0.000000")});
    figures_.insert(name, label);
    return label;
}

// The combo indices assume the item order of the constructor: Lambert then isotropic, black then
// dielectric. setCurrentText on the unit combo leaves the current item unchanged when no item has
// that name.
void AnalysisDialog::SetOptions(const AnalysisOptions& o) {
    emission_->setCurrentIndex(o.emission == Emission::Lambert ? 0 : 1);
    rod_->setCurrentIndex(o.rod == RodModel::Black ? 0 : 1);
    rodIndex_->setText(FloatToStr(o.rodIndex));
    rodAbsorption_->setText(FloatToStr(o.rodAbsorption));
    // Taken from UnitName, so it matches the items the constructor added from kUnitNames.
    unit_->setCurrentText(QString::fromUtf8(UnitName(o.unit)));
    rays_->setText(IntToStr(o.rays));
    // the field offers a target error even while rays are chosen
    targetError_->setText(FloatToStr(o.targetError.value_or(0.001)));
    (o.targetError ? byError_ : byRays_)->setChecked(true);
    seed_->setText(QString::number(o.seed));
    const auto optional = [](const std::optional<double>& value) {
        return value ? FloatToStr(*value) : QString();
    };
    lampPower_->setText(optional(o.lampPowerW));
    efficiency_->setText(optional(o.radiativeEfficiency));
    heatFraction_->setText(optional(o.heatFraction));
    // a material the list does not know stays as given, for the analysis to name
    if (material_->findText(Text(o.material)) < 0) {
        material_->addItem(Text(o.material));
    }
    material_->setCurrentText(Text(o.material));
    UpdateEnabled();
}

// Takes the fields as raw text and indices without parsing them, so a session can restore input
// that is not yet valid; SetFields is its inverse.
AnalysisFields AnalysisDialog::Fields() const {
    AnalysisFields f;
    f.emission = emission_->currentIndex();
    f.rod = rod_->currentIndex();
    f.unit = unit_->currentIndex();
    f.byError = byError_->isChecked();
    f.rodIndex = rodIndex_->text();
    f.rodAbsorption = rodAbsorption_->text();
    f.rays = rays_->text();
    f.targetError = targetError_->text();
    f.seed = seed_->text();
    f.lampPower = lampPower_->text();
    f.efficiency = efficiency_->text();
    f.heatFraction = heatFraction_->text();
    f.material = material_->currentText();
    return f;
}

// Sets the combo indices directly, trusting the same item order as when the fields were read, and
// adds a material the list lacks before selecting it.
void AnalysisDialog::SetFields(const AnalysisFields& f) {
    emission_->setCurrentIndex(f.emission);
    rod_->setCurrentIndex(f.rod);
    unit_->setCurrentIndex(f.unit);
    (f.byError ? byError_ : byRays_)->setChecked(true);
    const std::pair<QLineEdit*, const QString*> texts[] = {
        {rodIndex_, &f.rodIndex},
        {rodAbsorption_, &f.rodAbsorption},
        {rays_, &f.rays},
        {targetError_, &f.targetError},
        {seed_, &f.seed},
        {lampPower_, &f.lampPower},
        {efficiency_, &f.efficiency},
        {heatFraction_, &f.heatFraction},
    };
    for (const auto& [field, text] : texts) {
        field->setText(*text);
    }
    if (material_->findText(f.material) < 0) {
        material_->addItem(f.material);
    }
    material_->setCurrentText(f.material);
    UpdateEnabled();
}

// Checks in order the dielectric rod's numbers, the stop rule, the seed, the optional watts and
// then OptionsProblem on the whole; the first failure warns and gives an empty result. For a black
// rod the index and absorption fields are not read and the option defaults stay. A unit name that
// does not parse falls back to millimetres.
std::optional<AnalysisOptions> AnalysisDialog::ReadOptions() {
    AnalysisOptions o;
    o.emission = emission_->currentIndex() == 0 ? Emission::Lambert : Emission::Isotropic;
    o.rod = rod_->currentIndex() == 0 ? RodModel::Black : RodModel::Dielectric;
    o.unit = FromName<LengthUnit>(unit_->currentText().toStdString()).value_or(LengthUnit::Mm);
    // The lambda returns std::nullopt_t, which each `return refuse(...)` converts to an empty
    // std::optional<AnalysisOptions>.
    const auto refuse = [this](const QString& why) {
        Warn(why);
        return std::nullopt;
    };
    if (o.rod == RodModel::Dielectric) {
        const std::optional<double> index = Number(rodIndex_);
        const std::optional<double> absorption = Number(rodAbsorption_);
        if (!index) {
            return refuse(
                QStringLiteral("The rod index \"%1\" is not a number").arg(rodIndex_->text()));
        }
        if (!absorption) {
            return refuse(QStringLiteral("The rod absorption \"%1\" is not a number")
                              .arg(rodAbsorption_->text()));
        }
        o.rodIndex = *index;
        o.rodAbsorption = *absorption;
    }
    if (byRays_->isChecked()) {
        const std::optional<double> rays = Number(rays_);
        // The bounds are tested on the double before the cast, so the conversion to long long
        // stays in range; the floor test refuses fractions. For example "2.5" fails the floor test
        // and "0" fails the lower bound.
        if (!rays || *rays < 1 || *rays > static_cast<double>(kMostRays) ||
            std::floor(*rays) != *rays) {
            return refuse(QStringLiteral("The number of rays must be a whole number from 1 to %1")
                              .arg(kMostRays));
        }
        o.rays = static_cast<long long>(*rays);
    } else {
        const std::optional<double> error = Number(targetError_);
        if (!error) {
            return refuse(QStringLiteral("The target error \"%1\" is not a number")
                              .arg(targetError_->text()));
        }
        o.targetError = *error;
    }
    // std::from_chars takes no sign or whitespace, and last must reach the end, so "12abc" is
    // refused; an out-of-range value sets `problem`, and anything above 2^53 is refused so the
    // command line's JSON seed carries it exactly.
    const QByteArray seed = seed_->text().trimmed().toLatin1();
    const char* end = seed.constData() + seed.size();
    const auto [last, problem] = std::from_chars(seed.constData(), end, o.seed);
    if (seed.isEmpty() || problem != std::errc() || last != end || o.seed > kLargestSeed) {
        return refuse(
            QStringLiteral("The seed must be a whole number from 0 to %1").arg(kLargestSeed));
    }
    // an empty field leaves its option unset; the heat is a dielectric rod's
    const std::tuple<QLineEdit*, const char*, std::optional<double>*> optionals[] = {
        {lampPower_, "lamp power", &o.lampPowerW},
        {efficiency_, "radiative efficiency", &o.radiativeEfficiency},
        {heatFraction_, "heat fraction", o.rod == RodModel::Dielectric ? &o.heatFraction : nullptr},
    };
    // A null target skips the heat fraction for a black rod, so text left in its disabled field is
    // ignored; a field holding only spaces counts as empty.
    for (const auto& [field, what, value] : optionals) {
        if (value == nullptr || field->text().trimmed().isEmpty()) {
            continue;
        }
        *value = Number(field);
        if (!*value) {
            return refuse(QStringLiteral("The %1 \"%2\" is not a number")
                              .arg(QLatin1String(what), field->text()));
        }
    }
    o.material = material_->currentText().toStdString();
    // OptionsProblem checks the options as a whole; its message is capitalised for the dialog.
    if (const std::string problem = OptionsProblem(o); !problem.empty()) {
        QString text = Text(problem);
        text[0] = text[0].toUpper();
        return refuse(text);
    }
    return o;
}

// A second click while tracing is ignored. running_ keeps the run's own options, so Finished shows
// the result with them even if the fields change meanwhile.
void AnalysisDialog::Run() {
    if (Running()) {
        return;
    }
    const std::optional<AnalysisOptions> options = ReadOptions();
    if (!options) {
        return;
    }
    running_ = *options;
    progress_->setValue(0);
    status_->setText(QStringLiteral("Tracing..."));
    // Start must come before SetRunning(true): UpdateEnabled reads the worker's Running() rather
    // than the argument, so the order decides which controls end up disabled.
    worker_->Start(state_, oval_, running_);
    SetRunning(true);
}

// Only asks the worker to stop; the result arrives later through Finished with `cancelled` set.
void AnalysisDialog::CancelRun() {
    if (Running()) {
        worker_->Cancel();
        status_->setText(QStringLiteral("Cancelling..."));
    }
}

bool AnalysisDialog::Running() const {
    return worker_->Running();
}

// Cancels the worker even when idle, so closing the dialog never leaves a trace running behind it.
void AnalysisDialog::reject() {
    worker_->Cancel();
    QDialog::reject();
}

void AnalysisDialog::Progressed(long long traced, long long planned) {
    // Computed in double, so a large count cannot overflow the product; a planned count of zero
    // shows an empty bar.
    progress_->setValue(planned > 0 ? static_cast<int>(1000.0 * traced / planned) : 0);
    status_->setText(QStringLiteral("Tracing... %1 of %2 rays").arg(traced).arg(planned));
}

// SetRunning(false) comes first so the buttons reflect the stopped worker. A cancelled run leaves
// result_ and every label as they were.
void AnalysisDialog::Finished() {
    SetRunning(false);
    const AnalysisResult& r = worker_->Result();
    if (r.cancelled) {
        progress_->setValue(0);
        status_->setText(
            QStringLiteral("Cancelled after %1 rays; the figures below are as they were.")
                .arg(r.rays));
        return;
    }
    ShowResult(r, running_);
}

// The figures of any earlier run stay shown; only the bar and the status are reset before the
// warning.
void AnalysisDialog::Failed(const QString& problem) {
    SetRunning(false);
    progress_->setValue(0);
    status_->setText(QStringLiteral("Not run."));
    Warn(QStringLiteral("The cavity cannot be analysed: %1").arg(problem));
}

// Keeps the result and its options, which the map, copy and session actions read. It is also
// called by AnalysisSession::Restore, so it must not depend on a run having just finished.
void AnalysisDialog::ShowResult(const AnalysisResult& r, const AnalysisOptions& options) {
    result_ = r;
    resultOptions_ = options;
    const char separator = DecimalSeparator();
    const bool dielectric = options.rod == RodModel::Dielectric;
    const PowerFractions& f = r.fractions;
    const std::pair<const char*, const Estimate*> estimates[] = {
        {"rod", &f.rod},
        {"lamp", &f.lamp},
        {"wall", &f.wall},
        {"caps", &f.caps},
        {"escaped", &f.escaped},
        {"limit", &f.limit},
        {"reached rod", &r.dielectric.reached},
        {"absorbed share", &r.dielectric.absorbedShare},
        {"mean path in rod", &r.dielectric.meanPath},
    };
    for (const auto& [name, e] : estimates) {
        // figures_.value finds the label that FigureLabel registered under the same name.
        figures_.value(QLatin1String(name))->setText(Text(EstimateText(*e, separator)));
    }
    // For a black rod the dielectric figures written just above are replaced by the reason they do
    // not apply.
    for (const FigureRow& row : kDielectricRows) {
        if (!dielectric) {
            figures_.value(QLatin1String(row.name))->setText(QStringLiteral("- (black rod)"));
        }
    }
    uniformityOf_->setText(dielectric ? QStringLiteral("Uniformity of the map")
                                      : QStringLiteral("Uniformity of the arrival by angle"));
    const Uniformity& u = r.uniformity;
    figures_.value(QStringLiteral("max/mean"))
        ->setText(Text(EstimateText({u.maxOverMean, u.maxHalfWidth}, separator)));
    figures_.value(QStringLiteral("min/mean"))
        ->setText(Text(EstimateText({u.minOverMean, u.minHalfWidth}, separator)));
    figures_.value(QStringLiteral("extremes over"))->setText(Text(ExtremesOver(u)));
    figures_.value(QStringLiteral("cv"))
        ->setText(Text(EstimateText({u.cv, u.cvHalfWidth}, separator)));
    ShowPowerFigures(r, options, separator);
    figures_.value(QStringLiteral("length unit"))->setText(QString::fromUtf8(UnitName(r.unit)));
    figures_.value(QStringLiteral("rays"))->setText(IntToStr(r.rays));
    figures_.value(QStringLiteral("seed"))->setText(QString::number(r.seed));
    // The map is drawn at its own size and scaled down to the fixed label, keeping its aspect
    // ratio.
    map_->setPixmap(QPixmap::fromImage(RodMapImage(r))
                        .scaled(map_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    progress_->setValue(1000);
    status_->setText(
        r.targetReached
            ? QStringLiteral("Done: %1 rays.").arg(r.rays)
            : QStringLiteral("The target error was not reached within %1 rays.").arg(r.rays));
    // With result_ now set, the map and copy buttons become enabled.
    UpdateEnabled();
}

// p is set only when power figures exist for at least one rod, and t only when p is set and rod 0
// has a temperature, so t implies p. Each empty row shows the first missing cause: with a
// dielectric rod, a lamp power and an empty heat fraction, the heat rows read "- (no heat
// fraction)".
void AnalysisDialog::ShowPowerFigures(const AnalysisResult& r, const AnalysisOptions& options,
                                      char separator) {
    const PowerFigures* p = r.power && !r.power->rodsW.empty() ? &*r.power : nullptr;
    const RodThermal* t = p && !r.thermal.empty() && r.thermal[0] ? &*r.thermal[0] : nullptr;
    // why a row has no figure
    const QString noWatts = QStringLiteral("- (no lamp power)");
    const QString noHeat = !p                               ? noWatts
                           : options.rod == RodModel::Black ? QStringLiteral("- (black rod)")
                           : !options.heatFraction          ? QStringLiteral("- (no heat fraction)")
                                                            : QStringLiteral("- (no heat)");
    // With a temperature solved but a material constant missing, the lens and fracture rows say
    // the material is the cause; otherwise they share the heat rows' reason.
    const QString notKnown = t ? QStringLiteral("- (not known for the material)") : noHeat;
    using Shown = std::optional<std::string>;
    const auto figure = [separator](double value) { return Shown(FigureText(value, separator)); };
    const auto estimate = [separator](const Estimate& e) {
        return Shown(EstimateText(e, separator));
    };
    // Both focal rows need both polarisations, so they show together or not at all.
    const bool lens = t && t->radial && t->tangential;
    // The heat row tests t but reads p; since t is set only when p is, that access is reached only
    // with p set.
    const std::tuple<const char*, Shown, QString> rows[] = {
        {"emitted W", p ? figure(p->emittedW) : Shown(), noWatts},
        {"rod 0 W", p ? estimate(p->rodsW[0]) : Shown(), noWatts},
        {"rod 0 W/cm3", p ? figure(p->rodsDensityWPerCm3[0]) : Shown(), noWatts},
        {"rod 0 heat W", t ? estimate(p->rodsHeatW[0]) : Shown(), noHeat},
        {"rod 0 delta T K", t ? figure(t->deltaTK) : Shown(), noHeat},
        {"rod 0 focal radial cm", lens ? figure(t->radial->fit.FocalCm()) : Shown(), notKnown},
        {"rod 0 focal tangential cm", lens ? figure(t->tangential->fit.FocalCm()) : Shown(),
         notKnown},
        {"rod 0 fracture margin", t && t->fractureMargin ? figure(*t->fractureMargin) : Shown(),
         notKnown},
    };
    for (const auto& [name, text, none] : rows) {
        figures_.value(QLatin1String(name))->setText(text ? Text(*text) : none);
    }
    // The note for rod 0 is shown only when there is one, so the row takes no space otherwise.
    const std::string note = GreyAbsorptionNote(r, 0);
    greyNote_->setText(Text(note));
    greyNote_->setVisible(!note.empty());
}

// Disables the controls that are always relevant; the ones that depend on the rod model, the stop
// choice or a result are left to UpdateEnabled, which reads the worker's own Running().
void AnalysisDialog::SetRunning(bool running) {
    for (QWidget* w : std::initializer_list<QWidget*>{emission_, rod_, unit_, byRays_, byError_,
                                                      seed_, lampPower_, efficiency_}) {
        w->setEnabled(!running);
    }
    cancel_->setEnabled(running);
    UpdateEnabled();
}

// Rod index, absorption, heat fraction and material apply to a dielectric rod only, and rays and
// target error follow the stop choice. The map and copy buttons also need a shown result, while
// Save scene needs only valid options.
void AnalysisDialog::UpdateEnabled() {
    const bool idle = !Running();
    const bool dielectric = rod_->currentIndex() == 1;
    rodIndex_->setEnabled(idle && dielectric);
    rodAbsorption_->setEnabled(idle && dielectric);
    heatFraction_->setEnabled(idle && dielectric);
    material_->setEnabled(idle && dielectric);
    rays_->setEnabled(idle && byRays_->isChecked());
    targetError_->setEnabled(idle && !byRays_->isChecked());
    run_->setEnabled(idle);
    const bool shown = idle && result_.has_value();
    saveMapPng_->setEnabled(shown);
    saveMapCsv_->setEnabled(shown);
    copyFigures_->setEnabled(shown);
    saveScene_->setEnabled(idle);
}

// Every refusal and failure in the dialog reaches the user through this one call on the
// MessageSeam.
void AnalysisDialog::Warn(const QString& text) {
    messages_.Show({QStringLiteral("WARNING"), text, MessageIcon::Error, false});
}

// The image is drawn again from result_ at full size rather than taken from the scaled pixmap.
// QSaveFile writes to a temporary file that commit puts in place, so a failed open, encode or
// commit leaves the target untouched and cancelWriting drops the temporary.
void AnalysisDialog::SaveMapPng() {
    if (!result_) {
        return;
    }
    const QString path = files_.SavePath(
        this, {QStringLiteral("Save the rod's map"), QStringLiteral("PNG pictures (*.png)"),
               QStringLiteral("png"), QStringLiteral("rod-map.png")});
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !RodMapImage(*result_).save(&file, "PNG") ||
        !file.commit()) {
        Warn(QStringLiteral("Cannot save the map %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
    }
}

// Same pattern as SaveMapPng with the CSV text of the result; a negative write count counts as a
// failure.
void AnalysisDialog::SaveMapCsv() {
    if (!result_) {
        return;
    }
    const QString path = files_.SavePath(
        this, {QStringLiteral("Save the rod's map as CSV"), QStringLiteral("CSV files (*.csv)"),
               QStringLiteral("csv"), QStringLiteral("rod-map.csv")});
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::fromStdString(RodMapCsv(*result_))) < 0 || !file.commit()) {
        Warn(QStringLiteral("Cannot save the map %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
    }
}

// Uses resultOptions_, the options of the shown run, not the current fields, so the rerun command
// reproduces the figures above it; the design is rebuilt from the cavity state the dialog was
// opened with.
QString AnalysisDialog::FiguresText() const {
    if (!result_) {
        return {};
    }
    const bool dielectric = resultOptions_.rod == RodModel::Dielectric;
    const Design design = DesignOfCavity(state_, oval_);
    return Text(AnalysisText(*result_, dielectric, DecimalSeparator())) + QLatin1Char('\n') +
           cavity_ + QLatin1Char('\n') + OptionsDescription(resultOptions_) + QLatin1Char('\n') +
           RerunText(design, AnalyseCommand(design, resultOptions_));
}

// Copies nothing without a result, matching the disabled button.
void AnalysisDialog::CopyFigures() {
    if (result_) {
        QApplication::clipboard()->setText(FiguresText());
    }
}

// Reads the current option fields, not a result's options, so a scene can be saved before any run;
// bad input warns through ReadOptions and stops here.
void AnalysisDialog::SaveScene() {
    const std::optional<AnalysisOptions> options = ReadOptions();
    if (!options) {
        return;
    }
    const QString path = files_.SavePath(
        this, {QStringLiteral("Save the cavity as a scene"), QStringLiteral("Scene files (*.json)"),
               QStringLiteral("json"), QStringLiteral("cavity.scene.json")});
    if (path.isEmpty()) {
        return;
    }
    std::string problem;
    if (!WriteSceneFile(path.toStdString(), ClassicScene(state_, oval_, *options), problem)) {
        Warn(QStringLiteral("Cannot save the scene %1: %2")
                 .arg(path, QString::fromStdString(problem)));
    }
}

// Fields are restored first, then the kept result only when the oval flag and every cavity number
// match, so a result from an edited cavity is never shown.
void AnalysisSession::Restore(AnalysisDialog& dialog) const {
    if (fields_) {
        dialog.SetFields(*fields_);
    }
    if (result_ && result_->oval == dialog.Oval() && SameCavity(result_->state, dialog.Cavity())) {
        dialog.ShowResult(result_->result, result_->options);
    }
}

// The fields are always kept; the result only when the dialog has one, so a dialog closed before
// any run leaves the previous kept result in place.
void AnalysisSession::Keep(const AnalysisDialog& dialog) {
    fields_ = dialog.Fields();
    if (dialog.Result()) {
        result_ =
            KeptResult{dialog.Cavity(), dialog.Oval(), *dialog.Result(), dialog.ResultOptions()};
    }
}
