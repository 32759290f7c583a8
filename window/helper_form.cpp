// The side panel's Calculate: converts its four fields, solves, writes the unknowns back.
#include "ellipse/helper_panel.h"
#include "window/orvane_unit1.h"
#include "window/toolkit.h"

void TForm1::Button3Click() {
    PanelInput in;
    in.c = StrToFloat(ui.Edit10->text());
    in.a = StrToFloat(ui.Edit11->text());
    in.b = StrToFloat(ui.Edit12->text());
    in.p = StrToFloat(ui.Edit14->text());
    in.cText = ui.Edit10->text().toStdString();
    in.aText = ui.Edit11->text().toStdString();
    in.bText = ui.Edit12->text().toStdString();
    in.pText = ui.Edit14->text().toStdString();

    const PanelOutcome outcome = SolvePanel(in);
    switch (outcome.kind) {
    case PanelOutcome::Kind::Nothing:
        return;
    case PanelOutcome::Kind::Message:
        PanelError(QString::fromStdString(outcome.message));
        return;
    case PanelOutcome::Kind::Write:
        break;
    }
    for (const PanelWrite& write : outcome.writes) {
        QLineEdit* field = nullptr;
        switch (write.field) {
        case PanelField::C:
            field = ui.Edit10;
            break;
        case PanelField::A:
            field = ui.Edit11;
            break;
        case PanelField::B:
            field = ui.Edit12;
            break;
        case PanelField::P:
            field = ui.Edit14;
            break;
        }
        SetFieldText(field, FloatToStr(write.value));
    }
}
