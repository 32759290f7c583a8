#include "window/toolkit.h"

#include "numbers/text_number.h"

#include <QLocale>

char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.';
}

// The messages quote the field's own text: a text that is not valid UTF-16 (a lone surrogate)
// would not survive the round trip through the core's UTF-8.
double StrToFloat(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto value =
        TextToFloat(std::string_view(utf8.constData(), utf8.size()), DecimalSeparator());
    if (!value) {
        throw ConvertError{QStringLiteral("\"%1\" is an invalid float").arg(text)};
    }
    return *value;
}

int StrToInt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto value = TextToInt(std::string_view(utf8.constData(), utf8.size()));
    if (!value) {
        throw ConvertError{QStringLiteral("\"%1\" is an invalid integer").arg(text)};
    }
    return *value;
}

QString FloatToStr(double value) {
    return QString::fromStdString(FloatToText(value, DecimalSeparator()));
}

QString IntToStr(long long value) {
    return QString::number(value);
}

void SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    if (label->property("autoSize").toBool()) {
        label->resize(label->sizeHint());
    }
}

void SetFieldText(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->setCursorPosition(0);
}
