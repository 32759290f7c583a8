#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>

// The toolkit operations the window's handlers use: text and number conversions in the
// user's locale, and label captions that grow with their text.

/// A conversion that failed; `message` is what the general error report shows.
struct ConvertError {
    QString message;
};

/// The user's decimal separator, or '.' when the locale's is not a single ASCII character.
char DecimalSeparator();

/// The field's text as a finite double, '.' or the user's separator accepted.
/// Throws ConvertError("\"<text>\" is an invalid float") otherwise.
double StrToFloat(const QString& text);
/// The field's text as a 32-bit integer. Throws ConvertError("\"<text>\" is an invalid integer").
int StrToInt(const QString& text);
/// General format, 15 significant digits, trailing zeros dropped, the user's separator.
QString FloatToStr(double value);
/// Plain decimal digits.
QString IntToStr(long long value);

/// Sets a label's caption; a label with the "autoSize" property grows or shrinks to its text.
void SetCaption(QLabel* label, const QString& caption);

/// Sets a field's text and shows its beginning (the cursor before the first character).
void SetFieldText(QLineEdit* field, const QString& text);
