#pragma once

// The orvane-batch arguments that type the given field texts and set the given check boxes.

#include <QMap>
#include <QString>
#include <QStringList>

/// Field name -> option of `orvane-batch trace`.
inline const QMap<QString, QString> kTraceOption{
    {"Edit1", "--a"},    {"Edit2", "--b"},         {"Edit4", "--r1"}, {"Edit5", "--r2"},
    {"Edit7", "--refl"}, {"Edit13", "--end-refl"}, {"Edit9", "--h"},  {"Edit3", "--d1"},
    {"Edit8", "--d2"},   {"Edit6", "--npnt"},
};

/// Field name -> option of `orvane-batch helper`.
inline const QMap<QString, QString> kHelperOption{
    {"Edit10", "--c"}, {"Edit11", "--a"}, {"Edit12", "--b"}, {"Edit14", "--p"}};

/// The trace's flags for the check boxes: Auto cleared, Use Lambert, Cutoff, Oval ticked.
inline QStringList BoxFlags(const QMap<QString, bool>& boxes) {
    QStringList flags;
    if (!boxes.value("CheckBox1", true)) {
        flags << "--manual";
    }
    if (boxes.value("CheckBox2")) {
        flags << "--lambert";
    }
    if (boxes.value("CheckBox3")) {
        flags << "--cutoff";
    }
    if (boxes.value("CheckBox4")) {
        flags << "--oval";
    }
    return flags;
}
