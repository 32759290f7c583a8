#include "window/results_text.h"

#include "study/parameters.h"
#include "window/design_form.h"
#include "window/orvane_unit1.h"

#include <QRegularExpression>

#include <iterator>
#include <span>

namespace {

// A caption label and the control that shows its value.
struct Line {
    const char* caption;
    const char* value;
};

constexpr Line kTraceLines[] = {
    {"Label1", "Edit1"},    {"Label2", "Edit2"},    {"Label3", "Label18"},  {"Label4", "Edit4"},
    {"Label5", "Edit5"},    {"Label6", "Edit6"},    {"Label19", "Label20"}, {"Label8", "Label9"},
    {"Label10", "Label11"}, {"Label12", "Label13"}, {"Label14", "Label15"}, {"Label16", "Label17"},
    {"Label23", "Label24"},
};

constexpr Line kHelperLines[] = {
    {"Label26", "Edit10"}, {"Label27", "Edit11"}, {"Label28", "Edit12"}, {"Label29", "Edit14"}};

QString TextOf(const TForm1& form, const char* name) {
    if (const auto* edit = form.findChild<QLineEdit*>(QLatin1String(name))) {
        return edit->text();
    }
    if (const auto* label = form.findChild<QLabel*>(QLatin1String(name))) {
        return label->text();
    }
    return {};
}

QString Text(const TForm1& form, const std::vector<ShownMessage>& messages,
             std::span<const Line> lines) {
    QString text;
    for (const ShownMessage& m : messages) {
        text += MessageLine(m) + QLatin1Char('\n');
    }
    for (const Line& line : lines) {
        text += TextOf(form, line.caption) + QLatin1Char(' ') + TextOf(form, line.value) +
                QLatin1Char('\n');
    }
    return text;
}

} // namespace

QString MessageLine(const ShownMessage& message) {
    const bool colon = message.caption.endsWith(QLatin1Char(':'));
    return message.caption + (colon ? QStringLiteral(" ") : QStringLiteral(": ")) + message.text;
}

QString TraceText(const TForm1& form, const std::vector<ShownMessage>& messages) {
    return Text(form, messages, kTraceLines);
}

QString HelperText(const TForm1& form, const std::vector<ShownMessage>& messages) {
    return Text(form, messages, kHelperLines);
}

QString CopiedResults(const TForm1& form) {
    const RunRecord* run = form.ShownRun();
    const Design now = DesignOf(form);
    QString text;
    if (run && now != run->shown) {
        text += QLatin1String(kFieldsChangedLine) + QLatin1Char('\n');
    }
    text += run ? run->text : TraceText(form, form.RunMessages());
    const Design& ran = run ? run->ran : now;
    return text + QLatin1Char('\n') + RerunText(ran, TraceCommand(ran));
}

QString ShellWord(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.,:/=+-]+$"));
    if (plain.match(text).hasMatch()) {
        return text;
    }
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

QString CavityArguments(const Design& design) {
    QStringList words;
    for (const ClassicParameter& p : ClassicParameters()) {
        if (!p.Typed()) {
            continue;
        }
        for (const DesignText& t : DesignTexts()) {
            if (p.field == t.field) {
                words << QString::fromStdString(p.Option()) << ShellWord(design.*t.text);
            }
        }
    }
    if (design.cutoff) {
        words << QStringLiteral("--cutoff");
    }
    if (design.oval) {
        words << QStringLiteral("--oval");
    }
    return words.join(QLatin1Char(' '));
}

QString TraceCommand(const Design& design) {
    QString command = QStringLiteral("orvane-batch trace ") + CavityArguments(design) +
                      QStringLiteral(" --npnt ") + ShellWord(design.npnt);
    if (!design.automatic) {
        command += QStringLiteral(" --manual");
    }
    if (design.lambert) {
        command += QStringLiteral(" --lambert");
    }
    return command;
}

QString RerunText(const Design& design, const QString& command) {
    return QStringLiteral("Design file of this cavity (Open design reads it):\n") +
           QString::fromUtf8(DesignJson(design)) +
           QStringLiteral("Command line that runs it again:\n") + command + QLatin1Char('\n');
}
