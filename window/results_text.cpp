#include "window/results_text.h"

#include "window/orvane_unit1.h"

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
