#include "window/orvane_unit1.h"

#include "window/design_form.h"
#include "window/picture_menu.h"
#include "window/results_text.h"
#include "window/return_keys.h"
#include "window/toolkit.h"

#include <QCheckBox>
#include <QFont>
#include <QLineEdit>

// The diagram lives in the static window library's resources, which must be registered.
static void InitWindowResources() {
    Q_INIT_RESOURCE(orvane_unit1);
}

namespace {

const char* const kFormCaption = "Orvane v 0.47 alfa";

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), dialogs_(std::make_unique<DialogSeam>(this)) {
    InitWindowResources();
    ui.setupUi(this);
    setWindowTitle(QString::fromLatin1(kFormCaption));
    setGeometry(234, 141, 799, 520);

    // The window's font: a narrow face at 10 pixels to the em, so that every caption, "Lost
    // due to limits of calcs =" the longest for its place, fits the width it has. The large
    // parameter fields and their captions use the same face 24 pixels high: 20 pixels to the
    // em, whose ascent and descent make 24.
    QFont windowFont(QStringLiteral("DejaVu Sans Condensed"));
    windowFont.setPixelSize(10);
    setFont(windowFont);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Label1, ui.Label2, ui.Label3, ui.Label4,
                                                      ui.Label5, ui.Label7, ui.Label18, ui.Label25,
                                                      ui.Label31, ui.Edit1, ui.Edit2, ui.Edit4,
                                                      ui.Edit5, ui.Edit7, ui.Edit9, ui.Edit13}) {
        QFont font = w->font();
        font.setPixelSize(20);
        w->setFont(font);
    }
    // Check boxes keep their captions within their narrow places.
    for (QCheckBox* box : {ui.CheckBox1, ui.CheckBox2, ui.CheckBox3, ui.CheckBox4}) {
        box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    }
    // The value labels grow with their text; Label18 keeps its size.
    for (QLabel* label :
         {ui.Label9, ui.Label11, ui.Label13, ui.Label15, ui.Label17, ui.Label20, ui.Label24}) {
        label->setProperty("autoSize", true);
    }

    connect(ui.Button1, &QPushButton::clicked, this, &TForm1::PressButton1);
    connect(ui.Button2, &QPushButton::clicked, this, [this] { RunHandler(&TForm1::Button2Click); });
    connect(ui.Button3, &QPushButton::clicked, this, [this] { RunHandler(&TForm1::Button3Click); });

    // Beyond the controls: the results can be selected, Return presses the fields' button, and
    // the picture's context menu with the window's shortcuts.
    for (QLabel* label : {ui.Label9, ui.Label11, ui.Label13, ui.Label15, ui.Label17, ui.Label24,
                          ui.Label18, ui.Label20}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    ConnectReturnKeys(*this);
    new PictureMenu(*this);
    AddPanelMenu();

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetMessageSeam(MessageSeam* seam) {
    seam_ = seam;
}

MessageSeam& TForm1::Messages() {
    return seam_ ? *seam_ : *dialogs_;
}

std::vector<ShownMessage> TForm1::RunMessages() const {
    std::vector<ShownMessage> messages = setupMessages_;
    messages.insert(messages.end(), sweepMessages_.begin(), sweepMessages_.end());
    return messages;
}

void TForm1::Tell(const ShownMessage& message) {
    if (record_) {
        record_->push_back(message);
    }
    Messages().Show(message);
}

void TForm1::Warn(const QString& text) {
    Tell({QStringLiteral("WARNING"), text, MessageIcon::Error, false});
}

void TForm1::PanelError(const QString& text) {
    Messages().Show({QStringLiteral("ERROR:"), text, MessageIcon::None, false});
}

void TForm1::RunHandler(void (TForm1::*handler)()) {
    record_ = nullptr;
    try {
        (this->*handler)();
    } catch (const ConvertError& error) {
        Tell({QStringLiteral("Error"), error.message, MessageIcon::Error, true});
    }
    record_ = nullptr;
    ui.Image1->update();
}

void TForm1::FormCreate() {}

bool TForm1::InOkState() const {
    return ui.Button1->text() == QLatin1String("OK");
}

const RunRecord* TForm1::ShownRun() const {
    if (lastFigures_) {
        return &*lastFigures_;
    }
    return lastPress_ ? &*lastPress_ : nullptr;
}

void TForm1::PressButton1() {
    // what this press reads: at OK the fields and boxes as typed; at Raytrace the texts and
    // Cutoff that the setup read, with Npnt and the boxes that the sweep reads
    RunRecord run;
    run.ran = DesignOf(*this);
    if (InOkState()) {
        setupTyped_ = run.ran;
    } else {
        const Design sweep = run.ran;
        run.ran = setupTyped_;
        run.ran.npnt = sweep.npnt;
        run.ran.automatic = sweep.automatic;
        run.ran.lambert = sweep.lambert;
        run.ran.oval = sweep.oval;
    }
    labelsWritten_ = false;
    RunHandler(&TForm1::Button1Click);

    run.shown = DesignOf(*this);
    run.shown.cutoff = run.ran.cutoff;
    run.text = TraceText(*this, RunMessages());
    run.figures = labelsWritten_;
    if (run.figures) {
        lastFigures_ = run;
    }
    lastPress_ = std::move(run);
}

void TForm1::Button1Click() {
    if (InOkState()) {
        setupMessages_.clear();
        sweepMessages_.clear();
        record_ = &setupMessages_;
        CalcSetup();
    } else {
        sweepMessages_.clear();
        record_ = &sweepMessages_;
        RunSweep();
    }
}

void TForm1::SetParameterFieldsEnabled(bool enabled) {
    for (QLineEdit* field : {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit7, ui.Edit8,
                             ui.Edit9, ui.Edit13}) {
        field->setEnabled(enabled);
    }
}

void TForm1::EnterRaytraceState() {
    ui.Button1->setText(QStringLiteral("Raytrace"));
    ui.Button2->setEnabled(true);
    SetParameterFieldsEnabled(false);
}

void TForm1::Button2Click() {
    ui.Button1->setText(QStringLiteral("OK"));
    ui.Button2->setEnabled(false);
    SetParameterFieldsEnabled(true);
    ui.Image1->Clear();
}
