// The setup: the window's side of it. Hands the parameter texts to the core's setup and shows
// what it did, step by step, in its order: fields written back, boxes, the run state.
#include "cavity/setup_run.h"
#include "window/orvane_unit1.h"
#include "window/toolkit.h"

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QLineEdit* TForm1::ParameterField(SetupField field) const {
    switch (field) {
    case SetupField::A:
        return ui.Edit1;
    case SetupField::B:
        return ui.Edit2;
    case SetupField::D1:
        return ui.Edit3;
    case SetupField::D2:
        return ui.Edit8;
    case SetupField::R1:
        return ui.Edit4;
    case SetupField::R2:
        return ui.Edit5;
    case SetupField::Refl:
        return ui.Edit7;
    case SetupField::EndRefl:
        return ui.Edit13;
    case SetupField::H:
        break;
    }
    return ui.Edit9;
}

void TForm1::CalcSetup() {
    // a new blank picture, then the whole setup on the window's state
    ui.Image1->Prepare();
    SetupTexts texts;
    texts.a = ui.Edit1->text().toStdString();
    texts.b = ui.Edit2->text().toStdString();
    texts.d1 = ui.Edit3->text().toStdString();
    texts.d2 = ui.Edit8->text().toStdString();
    texts.r1 = ui.Edit4->text().toStdString();
    texts.r2 = ui.Edit5->text().toStdString();
    texts.refl = ui.Edit7->text().toStdString();
    texts.endRefl = ui.Edit13->text().toStdString();
    texts.h = ui.Edit9->text().toStdString();
    texts.cutoff = ui.CheckBox3->isChecked();
    texts.oval = ui.CheckBox4->isChecked();
    const SetupRun run = RunSetup(texts, DecimalSeparator(), State, &ui.Image1->Canvas());

    // show it
    using Kind = SetupStep::Kind;
    for (const SetupStep& step : run.steps) {
        switch (step.kind) {
        case Kind::WriteA:
            SetFieldText(ui.Edit1, Text(step.text));
            break;
        case Kind::WriteB:
            SetFieldText(ui.Edit2, Text(step.text));
            break;
        case Kind::WriteC:
            SetCaption(ui.Label18, Text(step.text));
            break;
        case Kind::Warning:
            Warn(Text(step.text));
            break;
        case Kind::WriteR1:
            SetFieldText(ui.Edit4, Text(step.text));
            break;
        case Kind::WriteR2:
            SetFieldText(ui.Edit5, Text(step.text));
            break;
        case Kind::WriteNpnt:
            SetFieldText(ui.Edit6, Text(step.text));
            break;
        case Kind::InvalidFloat:
            // the field's own text fails the window's conversion just as it failed the core's
            StrToFloat(ParameterField(step.field)->text());
            return;
        case Kind::EnterRaytrace:
            EnterRaytraceState();
            break;
        case Kind::WritePerimeter:
            SetCaption(ui.Label20, Text(step.text));
            break;
        }
    }
}
