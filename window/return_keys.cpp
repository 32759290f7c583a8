#include "window/return_keys.h"

#include "window/orvane_unit1.h"

void ConnectReturnKeys(TForm1& form) {
    Ui::TForm1& ui = form.ui;
    for (QLineEdit* field : {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit7, ui.Edit8,
                             ui.Edit9, ui.Edit13, ui.Edit6}) {
        QObject::connect(field, &QLineEdit::returnPressed, ui.Button1, &QPushButton::click);
    }
    for (QLineEdit* field : {ui.Edit10, ui.Edit11, ui.Edit12, ui.Edit14}) {
        QObject::connect(field, &QLineEdit::returnPressed, ui.Button3, &QPushButton::click);
    }
}
