#include "window/design_form.h"

#include "window/orvane_unit1.h"
#include "window/toolkit.h"

#include <QCheckBox>
#include <QLineEdit>

Design DesignOf(const TForm1& form) {
    Design design;
    for (const DesignText& t : DesignTexts()) {
        design.*t.text = form.findChild<QLineEdit*>(QLatin1String(t.field))->text();
    }
    for (const DesignBox& b : DesignBoxes()) {
        design.*b.checked = form.findChild<QCheckBox*>(QLatin1String(b.box))->isChecked();
    }
    return design;
}

void TypeDesign(TForm1& form, const Design& design) {
    for (const DesignText& t : DesignTexts()) {
        SetFieldText(form.findChild<QLineEdit*>(QLatin1String(t.field)), design.*t.text);
    }
    for (const DesignBox& b : DesignBoxes()) {
        form.findChild<QCheckBox*>(QLatin1String(b.box))->setChecked(design.*b.checked);
    }
}
