// The side panel's Calculate: converts its four fields, solves, writes the unknowns back. Its
// context menu takes the panel's a and b into the cavity's fields.
#include "ellipse/helper_panel.h"
#include "window/orvane_unit1.h"
#include "window/toolkit.h"

#include <QAction>
#include <QMenu>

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

void TForm1::AddPanelMenu() {
    panelMenu_ = new QMenu(this);
    panelMenu_->setObjectName(QStringLiteral("panelContextMenu"));
    usePanelAxes_ = panelMenu_->addAction(QStringLiteral("Use a and b in the cavity"));
    usePanelAxes_->setObjectName(QStringLiteral("usePanelAxes"));
    usePanelAxes_->setToolTip(QStringLiteral("Types the panel's a and b into the cavity's a and b "
                                             "(before OK; Reset first after it)"));
    connect(usePanelAxes_, &QAction::triggered, this, &TForm1::UsePanelAxes);
    // the panel shows this menu; its fields their editing menu with the entry below it
    ui.GroupBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.GroupBox1, &QWidget::customContextMenuRequested, this, &TForm1::PopupPanelMenu);
    for (QLineEdit* field : {ui.Edit10, ui.Edit11, ui.Edit12, ui.Edit14}) {
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field](const QPoint& pos) { PopupPanelFieldMenu(field, pos); });
    }
}

void TForm1::PopupPanelMenu(const QPoint& pos) {
    usePanelAxes_->setEnabled(InOkState());
    panelMenu_->popup(ui.GroupBox1->mapToGlobal(pos));
}

void TForm1::PopupPanelFieldMenu(QLineEdit* field, const QPoint& pos) {
    QMenu* menu = field->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("panelFieldContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    usePanelAxes_->setEnabled(InOkState());
    menu->addAction(usePanelAxes_);
    menu->popup(field->mapToGlobal(pos));
}

void TForm1::UsePanelAxes() {
    if (!InOkState()) {
        Messages().Show({QStringLiteral("WARNING"),
                         QStringLiteral("Press Reset first: the cavity's a and b take the "
                                        "panel's in the OK state only"),
                         MessageIcon::Error, false});
        return;
    }
    SetFieldText(ui.Edit1, ui.Edit11->text());
    SetFieldText(ui.Edit2, ui.Edit12->text());
}
