#pragma once

// A main window whose message boxes are recorded, with small helpers to type into its
// fields and read its texts by control name.

#include "window/orvane_unit1.h"
#include "window/toolkit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStringList>

/// A number text written with '.' (and any words around it), as the window writes it: with
/// the decimal separator of the locale the test runs in.
inline QString Shown(QString text) {
    return text.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

/// Each text of `texts` as the window writes it.
inline QStringList Shown(QStringList texts) {
    for (QString& text : texts) {
        text = Shown(text);
    }
    return texts;
}

/// A number the window wrote, read with '.' in place of the locale's separator.
inline double ShownNumber(QString text, bool* ok) {
    return text.replace(QLatin1Char(DecimalSeparator()), QLatin1Char('.')).toDouble(ok);
}

struct FormFixture {
    FormFixture() { form.SetMessageSeam(&seam); }

    QLineEdit* Edit(const QString& name) { return form.findChild<QLineEdit*>(name); }
    QCheckBox* Box(const QString& name) { return form.findChild<QCheckBox*>(name); }

    /// The text of an edit field, or the caption of a label or button.
    QString Text(const QString& name) {
        if (auto* edit = form.findChild<QLineEdit*>(name)) {
            return edit->text();
        }
        if (auto* label = form.findChild<QLabel*>(name)) {
            return label->text();
        }
        if (auto* button = form.findChild<QAbstractButton*>(name)) {
            return button->text();
        }
        return QStringLiteral("<no control %1>").arg(name);
    }

    void Type(const QMap<QString, QString>& texts) {
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            Edit(it.key())->setText(it.value());
        }
    }

    void Check(const QMap<QString, bool>& boxes) {
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            Box(it.key())->setChecked(it.value());
        }
    }

    /// The recorded messages as "caption|text", in the order shown.
    QStringList Messages() const {
        QStringList list;
        for (const ShownMessage& m : seam.messages) {
            list << m.caption + QLatin1Char('|') + m.text;
        }
        return list;
    }

    void Press(const char* button) { form.findChild<QAbstractButton*>(button)->click(); }

    /// What `orvane-batch trace` does: types the texts (Edit6 only after the setup), sets the
    /// boxes, presses OK and, when the window reached the Raytrace state, Raytrace.
    void SetupThenSweep(const QMap<QString, QString>& texts, const QMap<QString, bool>& boxes) {
        QMap<QString, QString> setupTexts = texts;
        setupTexts.remove("Edit6");
        Type(setupTexts);
        Check(boxes);
        Press("Button1");
        if (form.InOkState()) {
            return;
        }
        if (texts.contains("Edit6")) {
            Type({{"Edit6", texts.value("Edit6")}});
        }
        Press("Button1");
    }

    TForm1 form;
    RecordingSeam seam;
};
