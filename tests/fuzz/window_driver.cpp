/*
 * Drives the window as a user would, choosing every action from a stream of input bytes, and
 * checks after each one what must hold. Step reads the run state from Button1's caption, picks a
 * weighted action for that state, and ends with CheckAlways. Typing, ticking and painting only
 * change widgets; each button press goes through Press, which snapshots the window with Take,
 * clicks inside Handle, validates new message boxes, then runs the check for that button against
 * the snapshot. Log keeps the recent actions and everything since the last setup, which Replay
 * turns into a report. Checks go through Require, and Fail throws a Violation.
 */
#include "window_driver.h"

#include "cavity/setup.h"
#include "ellipse/perimeter.h"
#include "numbers/text_number.h"
#include "raytrace/sweep.h"
#include "window/message_seam.h"
#include "window/orvane_unit1.h"
#include "window/picture_menu.h"
#include "window/toolkit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The nine parameter fields, in the order the window enables and disables them.
const char* const kParameters[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                                   "Edit7", "Edit8", "Edit9", "Edit13"};
// The same fields in the order the setup reads them.
const char* const kReadOrder[] = {"Edit1", "Edit2", "Edit3",  "Edit8", "Edit4",
                                  "Edit5", "Edit7", "Edit13", "Edit9"};
// The side panel's fields, in the order Calculate reads them: c, a, b, p.
const char* const kPanel[] = {"Edit10", "Edit11", "Edit12", "Edit14"};
// The result labels: total, target, source, limits, reflector, mean chord.
const char* const kResults[] = {"Label9", "Label11", "Label13", "Label15", "Label17", "Label24"};
// Parallel to kBoxNames: index i names the same box in both, and the checks read index 0 as the
// automatic sweep, 1 as Lambert, 2 as the cutoff and 3 as the oval option.
const char* const kBoxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
const char* const kBoxNames[] = {"Auto", "Lambert", "Cutoff", "Oval"};

// Log drops the oldest of recent_ once it holds more lines than this.
constexpr int kRecent = 40;
// Both limits serve only as extreme heights in TypeProfile.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// Converts with TextToFloat under the current DecimalSeparator(); an empty result is how the
// checks predict that a field does not convert and the window must report it.
std::optional<double> ParseFloat(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return TextToFloat(std::string_view(utf8.constData(), utf8.size()), DecimalSeparator());
}

// CheckSweep uses this to predict whether a manual sweep must refuse Edit6.
std::optional<int> ParseInt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return TextToInt(std::string_view(utf8.constData(), utf8.size()));
}

// Compares the bytes rather than the values, so 0 and -0 differ and a NaN equals a NaN with the
// same bits.
bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Copies both states and zeroes their tallies, so only the parameters and CutoffOn are compared; a
// sweep changes the tallies but must keep the rest.
bool SameParameters(const CavityState& x, const CavityState& y) {
    CavityState a = x;
    CavityState b = y;
    ZeroTallies(a);
    ZeroTallies(b);
    return SameState(a, b);
}

// A text that shows a value that is not a number or not finite.
bool ReadsNonFinite(const QString& text) {
    // A substring test with case ignored, so "-nan", "Infinity" and "INF" all count.
    return text.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

QString Quoted(const QString& text) {
    return QString::fromStdString(Shown(text));
}

// For example "[Error, report] \"...\"": the caption, ", report" when errorReport is set, then the
// quoted text.
QString MessageLine(const ShownMessage& m) {
    return QStringLiteral("[%1%2] %3")
        .arg(m.caption, m.errorReport ? QStringLiteral(", report") : QString(), Quoted(m.text));
}

QString MessageList(const std::vector<ShownMessage>& shown) {
    QStringList lines;
    for (const ShownMessage& m : shown) {
        lines << MessageLine(m);
    }
    // An empty list reads "(no message)" so failure texts never end in nothing.
    return lines.isEmpty() ? QStringLiteral("(no message)") : lines.join(QStringLiteral("; "));
}

} // namespace

// The two arrays must list the same 16 members in the same order; each pair is compared bit for
// bit, so a state that holds -0 where the other holds 0 counts as different.
bool SameState(const CavityState& x, const CavityState& y) {
    const double xs[] = {x.SemiMajor,    x.SemiMinor,    x.FocalHalf,           x.SourceRadius,
                         x.TargetRadius, x.SourceShift,  x.TargetShift,         x.CavityHeight,
                         x.WallRefl,     x.EndRefl,      x.LostToSource,        x.AbsorbedByTarget,
                         x.TotalEmitted, x.LostToLimits, x.AbsorbedByReflector, x.ChordSum};
    const double ys[] = {y.SemiMajor,    y.SemiMinor,    y.FocalHalf,           y.SourceRadius,
                         y.TargetRadius, y.SourceShift,  y.TargetShift,         y.CavityHeight,
                         y.WallRefl,     y.EndRefl,      y.LostToSource,        y.AbsorbedByTarget,
                         y.TotalEmitted, y.LostToLimits, y.AbsorbedByReflector, y.ChordSum};
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        if (!SameBits(xs[i], ys[i])) {
            return false;
        }
    }
    return x.CutoffOn == y.CutoffOn;
}

// ---------------------------------------------------------------------------------------------
// Choices from bytes

std::uint64_t ByteChoices::Below(std::uint64_t n) {
    // Reads one byte for each factor of 256 the range needs to reach n, big end first, and takes
    // the remainder. For n = 10 one byte is read; for n = 65536 two; for 1 << 32 four. The range
    // != 0 test ends the loop once the shift runs past 64 bits, after eight bytes. Past the end of
    // the data every byte reads as 0, so an exhausted input keeps choosing 0.
    std::uint64_t v = 0;
    for (std::uint64_t range = 1; range < n && range != 0; range <<= 8) {
        v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0);
    }
    return v % n;
}

double ByteChoices::Unit() {
    // Two bytes give a value in [0, 1) in steps of 1/65536.
    return static_cast<double>(Below(1u << 16)) / 65536.0;
}

// ---------------------------------------------------------------------------------------------

void PrepareQtForDriver() {
    // Without a display the window still gets created on the offscreen platform, unless the
    // environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Installing nullptr restores the default handler and returns the previous one; keeping it in
    // a static lets the lambda, which must capture nothing to become a function pointer, pass on
    // every message except the two filtered ones.
    static QtMessageHandler qtHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QLatin1String("OpenType support missing")) &&
                !text.startsWith(QLatin1String("This plugin does not support"))) {
                qtHandler(type, context, text);
            }
        });
}

std::string Shown(const QString& text) {
    QString s = text;
    if (s.size() > 80) {
        s = s.left(36) + QStringLiteral("...<%1 chars>...").arg(text.size()) + s.right(24);
    }
    std::string out = "\"";
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += static_cast<char>(u);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        }
    }
    return out + "\"";
}

// The form, seam and choices are held by reference and must outlive the driver; files_ becomes the
// menu's file chooser, and atSetup_ names the starting texts until the first setup replaces it.
WindowDriver::WindowDriver(TForm1& form, RecordingSeam& seam, Choices& choices,
                           double handlerBoundSeconds)
    : form_(form), seam_(seam), ch_(choices), bound_(handlerBoundSeconds) {
    atSetup_ = QStringLiteral("(the starting texts)");
    Menu().SetFileChooser(&files_);
}

// Returns null for a name that no line edit has; the callers dereference the result, so every name
// passed must exist.
QLineEdit* WindowDriver::Edit(const QString& name) const {
    return form_.findChild<QLineEdit*>(name);
}

// Tries a line edit, then a label, then any button, and gives an empty text when none has the
// name.
QString WindowDriver::Text(const QString& name) const {
    if (auto* edit = form_.findChild<QLineEdit*>(name)) {
        return edit->text();
    }
    if (auto* label = form_.findChild<QLabel*>(name)) {
        return label->text();
    }
    if (auto* button = form_.findChild<QAbstractButton*>(name)) {
        return button->text();
    }
    return QString();
}

// Button1's caption is the run state: "OK" before a setup is accepted, "Raytrace" after, as
// CheckAlways requires.
bool WindowDriver::InOk() const {
    return Text(QStringLiteral("Button1")) == QLatin1String("OK");
}

// recent_ is capped at kRecent lines, while sinceSetup_ grows until Press clears it at the next
// setup.
void WindowDriver::Log(const QString& line) {
    recent_.push_back(line.toStdString());
    if (recent_.size() > kRecent) {
        recent_.pop_front();
    }
    sinceSetup_ << line;
}

// Appends to the last line of both logs; with an empty log the text is dropped.
void WindowDriver::AddToLog(const QString& more) {
    if (!recent_.empty()) {
        recent_.back() += more.toStdString();
    }
    if (!sinceSetup_.isEmpty()) {
        sinceSetup_.last() += more;
    }
}

QString WindowDriver::Replay() const {
    return QStringLiteral("window at the last setup: %1\nactions since:\n  %2")
        .arg(atSetup_, sinceSetup_.join(QStringLiteral("\n  ")));
}

void WindowDriver::Fail(const QString& what) const {
    throw Violation{what.toStdString()};
}

// ---------------------------------------------------------------------------------------------
// Texts

// An ordinary number in one of the ways a user may write it.
QString WindowDriver::Number(double v) {
    char buf[64];
    const int style = static_cast<int>(ch_.Below(10));
    if (style < 5) {
        std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(1 + ch_.Below(17)), v);
    } else if (style < 8 && std::fabs(v) < 1e7) {
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(ch_.Below(13)), v);
    } else if (style < 9) {
        std::snprintf(buf, sizeof buf, "%.*E", static_cast<int>(ch_.Below(16)), v);
    } else {
        std::snprintf(buf, sizeof buf, "%.17g", v);
    }
    QString text = QString::fromLatin1(buf);
    // A leading plus, blanks around the text and a decimal comma are added independently, at 4%,
    // 4% and 3%.
    if (ch_.Chance(0.04) && !text.startsWith('-')) {
        text.prepend('+');
    }
    if (ch_.Chance(0.04)) {
        text = QStringLiteral(" ") + text + QStringLiteral("\t");
    }
    if (ch_.Chance(0.03)) {
        text.replace('.', ','); // the decimal comma of some locales
    }
    return text;
}

// The value written so that it converts back to exactly the same double.
QString WindowDriver::Exact(double v) {
    // Seventeen significant digits convert back to the same finite double, for example 0.1 becomes
    // "0.10000000000000001".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return QString::fromLatin1(buf);
}

// Signed zeros, the double range's ends and their neighbours, texts that overflow or underflow,
// and the fields' starting values.
QString WindowDriver::EdgeText() {
    static const char* const kEdges[] = {"0",
                                         "-0",
                                         "+0",
                                         "0.0",
                                         "1e-300",
                                         "-1e-300",
                                         "1e300",
                                         "-1e300",
                                         "1.7976931348623157e308",
                                         "-1.7976931348623157e308",
                                         "4.9406564584124654e-324",
                                         "2.2250738585072014e-308",
                                         "1e308",
                                         "1e-320",
                                         "1e154",
                                         "1.34e154",
                                         "1e-154",
                                         "1",
                                         "-1",
                                         "0.001",
                                         "0.01",
                                         "1e-12",
                                         "1e12",
                                         "1e-6",
                                         "1e6",
                                         "1e15",
                                         "1e-15",
                                         "1e29",
                                         "1e30",
                                         "1e20",
                                         "9.2e18",
                                         "1e-999",
                                         "0e999",
                                         "10.71",
                                         "9.471",
                                         "2",
                                         "2.5",
                                         "0.7",
                                         "23",
                                         "-10.71",
                                         "5.00042588186247"};
    return QString::fromLatin1(ch_.Pick(kEdges));
}

QString WindowDriver::HeightOrReflEdge(const QString& field) {
    // Edit9 gets heights; Edit7 and Edit13 get reflectances straddling the bounds the setup clamps
    // to, where anything above 1 becomes 1 and anything at or below 0 becomes 0.01.
    if (field == QLatin1String("Edit9")) {
        static const char* const kHeights[] = {"1e-300",
                                               "4.9406564584124654e-324",
                                               "1e-12",
                                               "1e-6",
                                               "1e12",
                                               "1e300",
                                               "1.7976931348623157e308",
                                               "1e308",
                                               "2e307",
                                               "8.98846567431158e307",
                                               "0",
                                               "-0",
                                               "-23",
                                               "23",
                                               "0.5",
                                               "1e-9"};
        return QString::fromLatin1(ch_.Pick(kHeights));
    }
    static const char* const kRefl[] = {"0",
                                        "1",
                                        "1.0000000000000002",
                                        "0.9999999999999999",
                                        "-0",
                                        "1e-300",
                                        "2",
                                        "-0.3",
                                        "0.01",
                                        "0.005",
                                        "1e300",
                                        "4.9406564584124654e-324"};
    return QString::fromLatin1(ch_.Pick(kRefl));
}

// Texts that a number parser may refuse or read in more than one way: blanks, commas, NaN and
// infinity spellings, hex, dangling signs and exponents, digits of other scripts, controls and
// junk.
QString WindowDriver::HostileText() {
    static const char16_t* const kHostile[] = {u"",
                                               u" ",
                                               u"\t",
                                               u"  \t ",
                                               u"1,5",
                                               u"1.5,0",
                                               u",",
                                               u"1,",
                                               u",5",
                                               u"nan",
                                               u"NaN",
                                               u"-nan",
                                               u"inf",
                                               u"-inf",
                                               u"Infinity",
                                               u"INF",
                                               u"1e999",
                                               u"-1e999",
                                               u"0x10",
                                               u"0X1A",
                                               u"0x1p3",
                                               u"1e",
                                               u"1e+",
                                               u"e5",
                                               u".",
                                               u"-",
                                               u"+",
                                               u"-.",
                                               u".5",
                                               u"5.",
                                               u"+-1",
                                               u"--1",
                                               u"1..2",
                                               u"1.2.3",
                                               u"1 2",
                                               u"1e5.5",
                                               u"1e0x",
                                               u"\u0661\u0662\u0663",
                                               u"\uff11\uff12",
                                               u"1\u066b5",
                                               u"\u00b2",
                                               u"\u00bd",
                                               u"1\u00a0",
                                               u"\u00a02",
                                               u"\u20072",
                                               u"\U0001d7d9",
                                               u"\n1",
                                               u"1\n",
                                               u"1\r",
                                               u"a",
                                               u"abc",
                                               u"10.71abc",
                                               u"$5",
                                               u"5%",
                                               u"1_000",
                                               u"1'000",
                                               u"\u0663.\u0665",
                                               u"1e+0308",
                                               u"1e-0308",
                                               u"-0e-0",
                                               u"000000000000000000000000000001",
                                               u"1e-99999999999999999999",
                                               u"1e99999999999999999999",
                                               u"2,5e1",
                                               u"\u22121"};
    // Kinds 0 to 6 pick from the table, so 7 in 12 of the hostile texts are fixed ones.
    const int kind = static_cast<int>(ch_.Below(12));
    if (kind < 7) {
        return QString::fromUtf16(ch_.Pick(kHostile));
    }
    if (kind == 7) { // a lone surrogate or an embedded NUL around a number
        QString t = QStringLiteral("12");
        // Position 0, 1 or 2 puts the unit before, between or after the two digits.
        t.insert(static_cast<int>(ch_.Below(3)), ch_.Chance(0.5) ? QChar(0xd800) : QChar(0));
        return t;
    }
    if (kind == 8) { // long digit strings
        // Every case gives exactly n characters, and n is at least 300, so each count n - 3 and so
        // on is positive; for example "0." + (n - 3) zeros + "1".
        const int n = ch_.Chance(0.5) ? 300 + static_cast<int>(ch_.Below(30)) : 10000;
        switch (ch_.Below(6)) {
        case 0:
            return QString(n, '9');
        case 1:
            return QStringLiteral("0.") + QString(n - 3, '0') + '1';
        case 2:
            return QString(n - 1, '0') + '1';
        case 3:
            return QStringLiteral("1.") + QString(n - 2, '0');
        case 4:
            return QStringLiteral("-") + QString(n - 1, '9');
        default:
            return QStringLiteral("1") + QString(n - 1, '0');
        }
    }
    if (kind == 9) { // 10,000 characters of junk or blanks
        if (ch_.Chance(0.3)) {
            return QString(10000, ' ');
        }
        QString t;
        t.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            // 0x20 plus 0 to 0x5e covers the printable ASCII range from blank to tilde.
            t += QChar(static_cast<ushort>(0x20 + ch_.Below(0x5f)));
        }
        return t;
    }
    // short random texts over a number's alphabet and a few strangers
    static const char16_t kAlphabet[] = u"0123456789..,eE+- \txX\u0660\u0967\uff10\u00a0";
    QString t;
    const int n = 1 + static_cast<int>(ch_.Below(20));
    for (int i = 0; i < n; ++i) {
        // size - 1 leaves out the array's terminating null unit.
        t += QChar(kAlphabet[ch_.Below(std::size(kAlphabet) - 1)]);
    }
    return t;
}

// Half the texts lie near the field's start, 15% are edge texts, the height and reflectance fields
// get their own edges for the next 10%, and the rest are hostile, 35% for the other six fields.
// kStart.at throws for an unknown name, so only names from kParameters may be passed.
QString WindowDriver::ParameterText(const QString& field) {
    const double u = ch_.Unit();
    if (u < 0.5) {
        // near the starting value of the field
        static const std::map<QString, double> kStart = {
            {"Edit1", 10.71}, {"Edit2", 9.471}, {"Edit3", 0},  {"Edit4", 2},   {"Edit5", 2.5},
            {"Edit7", 0.7},   {"Edit8", 0},     {"Edit9", 23}, {"Edit13", 0.7}};
        const double start = kStart.at(field);
        // A start of 0 spreads by 3, so Edit3 ranges over -2.4 to 2.4, while Edit1 ranges over
        // 10.71 plus or minus 8.568.
        const double spread = start == 0 ? 3 : start;
        return Number(start + spread * ch_.Uniform(-0.8, 0.8));
    }
    if (u < 0.65) {
        return EdgeText();
    }
    if (u < 0.75 && (field == "Edit9" || field == "Edit7" || field == "Edit13")) {
        return HeightOrReflEdge(field);
    }
    return HostileText();
}

// Integer texts for Edit6: the 32-bit limits and their neighbours, signs, blanks, leading zeros,
// other digit forms and texts that only look like integers.
QString WindowDriver::Edit6Text() {
    static const char16_t* const kPoints[] = {u"8",
                                              u"0",
                                              u"1",
                                              u"16",
                                              u"17",
                                              u"31",
                                              u"32",
                                              u"33",
                                              u"-1",
                                              u"-8",
                                              u"-32",
                                              u"64",
                                              u"1000",
                                              u"65536",
                                              u"2147483647",
                                              u"-2147483648",
                                              u"2147483648",
                                              u"-2147483649",
                                              u"99999999999999999999",
                                              u"8.0",
                                              u"8e0",
                                              u" 8",
                                              u"8 ",
                                              u"\t8",
                                              u"+8",
                                              u"++8",
                                              u"-+8",
                                              u"+-8",
                                              u"",
                                              u" ",
                                              u"abc",
                                              u"0x8",
                                              u"\u0668",
                                              u"\uff18",
                                              u"08",
                                              u"00000000000000000008",
                                              u"-0",
                                              u"+0",
                                              u"8,",
                                              u"1e3"};
    const double u = ch_.Unit();
    if (u < 0.6) {
        return QString::fromUtf16(ch_.Pick(kPoints));
    }
    if (u < 0.85) {
        // 25% are plain integers from -100 to 100.
        return QString::number(static_cast<int>(ch_.Below(201)) - 100);
    }
    if (u < 0.95) {
        // Four bytes, cast to a 32-bit int, so values above 2^31 - 1 wrap to negatives and
        // 4294967295 becomes -1.
        return QString::number(static_cast<std::int32_t>(ch_.Below(1ull << 32)));
    }
    return HostileText();
}

QString WindowDriver::PanelText() {
    const double u = ch_.Unit();
    if (u < 0.35) {
        // CheckPanel counts a field as unknown only when its text is exactly "0", so this is the
        // common way to make one.
        return QStringLiteral("0");
    }
    if (u < 0.7) {
        return Number(ch_.Uniform(0.05, 60));
    }
    if (u < 0.85) {
        return EdgeText();
    }
    return HostileText();
}

// Returns whether the text landed; a disabled field keeps its text, which the Step check for
// typing relies on.
bool WindowDriver::Type(const QString& field, const QString& text) {
    QLineEdit* edit = Edit(field);
    if (!edit->isEnabled()) {
        return false; // a disabled field takes no typing
    }
    edit->setText(text);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Actions

void WindowDriver::TypeParameter() {
    const QString field = QString::fromLatin1(ch_.Pick(kParameters));
    const QString text = ParameterText(field);
    // Typing into a disabled field changes nothing, so it is not logged and the replay stays
    // short.
    if (Edit(field)->isEnabled()) {
        Log(QStringLiteral("type %1 %2").arg(field, Quoted(text)));
    }
    Type(field, text);
}

// A whole parameter set: mostly a cavity that passes, sometimes one that narrowly does not,
// at the window's scale or far from it.
void WindowDriver::TypeProfile() {
    double scale = 1;
    if (ch_.Chance(0.3)) {
        // powers of two scale every length exactly; the widest scales reach the axes whose
        // squares leave the double range
        const double u = ch_.Unit();
        // Three ranges: a power of two from 2^-40 to 2^40, 10^-15 to 10^15, or 10^-160 to 10^160,
        // where a * a overflows and c can come out not a number.
        scale = u < 0.4   ? std::ldexp(1.0, static_cast<int>(ch_.Below(81)) - 40)
                : u < 0.8 ? std::pow(10.0, ch_.Uniform(-15, 15))
                          : std::pow(10.0, ch_.Uniform(-160, 160));
    }
    const double a = scale * ch_.Uniform(0.5, 40);
    double b = a * ch_.Uniform(0.05, 1);
    if (ch_.Chance(0.08)) {
        b = a; // a circle
    } else if (ch_.Chance(0.05)) {
        b = 0;
    }
    // A circle gives c = 0 and b = 0 gives c = a.
    const double c = std::sqrt(a * a - b * b);
    const double d1 = ch_.Chance(0.6) ? 0 : a * ch_.Uniform(-0.5, 0.5);
    const double d2 = ch_.Chance(0.6) ? 0 : a * ch_.Uniform(-0.5, 0.5);
    // These bounds mirror the setup's radius checks: r1 must lie strictly between 0.001 a and a -
    // c - d1, r2 strictly between 0.01 a and a - c + d2.
    const double lo1 = 0.001 * a;
    const double hi1 = a - c - d1;
    const double lo2 = 0.01 * a;
    const double hi2 = a - c + d2;
    double r1 = a * ch_.Uniform(0, 0.6);
    double r2 = a * ch_.Uniform(0, 0.6);
    // In 80% of profiles whose two intervals are not empty the radii are drawn inside them; the
    // rest keep draws up to 0.6 a that may fail any check.
    if (ch_.Chance(0.8) && hi1 > lo1 && hi2 > lo2) {
        r1 = ch_.Uniform(lo1, hi1);
        r2 = ch_.Uniform(lo2, hi2);
        // The radii must also sum below the distance 2c + d1 - d2. If they do not, both shrink by
        // f so the sum becomes 0.5 to 0.999 of it: distance 10, r1 = 6, r2 = 8 and a draw of 0.7
        // give f = 0.5 and radii 3 and 4. The floor at 1.01 times the lower bounds can push the
        // sum back over.
        const double distance = 2 * c + d1 - d2;
        if (r1 + r2 >= distance && distance > lo1 + lo2) {
            const double f = ch_.Uniform(0.5, 0.999) * distance / (r1 + r2);
            r1 = std::max(r1 * f, lo1 * 1.01);
            r2 = std::max(r2 * f, lo2 * 1.01);
        }
    }
    auto refl = [&] {
        // Besides the usual range this reaches values the setup clamps: 0, 1.5, -0.3 and 1e-300.
        static const double kRefl[] = {0, 1, 1.5, -0.3, 0.7, 1e-300, 0.01};
        return ch_.Chance(0.75) ? ch_.Uniform(0.02, 1) : ch_.Pick(kRefl);
    };
    double h = scale * ch_.Uniform(0.1, 100);
    if (ch_.Chance(0.12)) {
        static const double kHeights[] = {1e-300, kDenormMin, 1e-12, 1e300, kMax,
                                          1e308,  2e307,      0,     -1,    1e12};
        h = ch_.Pick(kHeights);
    }
    double ta = a;
    double tb = b;
    // Negated or swapped axes should still give the same cavity, since the setup takes absolute
    // values and makes a the larger.
    if (ch_.Chance(0.1)) {
        ta = -ta;
    }
    if (ch_.Chance(0.1)) {
        tb = -tb;
    }
    if (ch_.Chance(0.2)) {
        std::swap(ta, tb);
    }
    // Ordered as kParameters: Edit1 = a, Edit2 = b, Edit3 = d1, Edit4 = r1, Edit5 = r2, Edit7 =
    // wall reflectance, Edit8 = d2, Edit9 = h, Edit13 = end reflectance. The elements of a braced
    // list are evaluated in order, so the wall reflectance is always drawn before the end one.
    const double values[] = {ta, tb, d1, r1, r2, refl(), d2, h, refl()};
    QStringList typed;
    for (std::size_t i = 0; i < std::size(kParameters); ++i) {
        const QString field = QString::fromLatin1(kParameters[i]);
        // Seventy percent exact texts, the rest in a user's style, and 5% of fields replaced by
        // any parameter text.
        QString text = ch_.Chance(0.7) ? Exact(values[i]) : Number(values[i]);
        if (ch_.Chance(0.05)) {
            text = ParameterText(field);
        }
        // In the Raytrace state every field refuses the text, yet the log still lists what was
        // offered.
        Type(field, text);
        typed << QStringLiteral("%1=%2").arg(field, Quoted(text));
    }
    Log(QStringLiteral("type %1").arg(typed.join(' ')));
}

// A value exactly at, or one step beside, a bound of one of the setup's checks, computed from
// what the other fields hold.
void WindowDriver::TypeBoundary() {
    auto value = [&](const char* field) { return ParseFloat(Text(QString::fromLatin1(field))); };
    const auto ta = value("Edit1");
    const auto tb = value("Edit2");
    const auto td1 = value("Edit3");
    const auto td2 = value("Edit8");
    const auto tr1 = value("Edit4");
    // Without numbers for a, b, d1, d2 and r1 no bound can be computed, so an ordinary parameter
    // is typed instead.
    if (!ta || !tb || !td1 || !td2 || !tr1) {
        TypeParameter();
        return;
    }
    double a = std::fabs(*ta);
    double b = std::fabs(*tb);
    // Matches the setup: a is the larger absolute axis. With a = 5 and b = 4, c = 3.
    if (b > a) {
        std::swap(a, b);
    }
    const double c = std::sqrt(a * a - b * b);
    const double d1 = *td1;
    const double d2 = *td2;
    const double r1 = *tr1;
    QString field;
    double v = 0;
    // Each case lands on one check's bound given the other fields: with a = 5, b = 4 and d1 = 0,
    // case 0 types r1 = 2, where r1 >= a - c - d1 already fails. Case 4 sets r2 so that r1 + r2
    // meets 2c + d1 - d2, cases 5 and 6 make a circle or a flat ellipse, case 7 moves d1 onto r1's
    // bound, and the default makes a equal b.
    switch (ch_.Below(9)) {
    case 0:
        field = "Edit4";
        v = a - c - d1;
        break;
    case 1:
        field = "Edit4";
        v = 0.001 * a;
        break;
    case 2:
        field = "Edit5";
        v = a - c + d2;
        break;
    case 3:
        field = "Edit5";
        v = 0.01 * a;
        break;
    case 4:
        field = "Edit5";
        v = (2 * c + d1 - d2) - r1;
        break;
    case 5:
        field = "Edit2";
        v = a;
        break;
    case 6:
        field = "Edit2";
        v = 0;
        break;
    case 7:
        field = "Edit3";
        v = a - c - r1;
        break;
    default:
        field = "Edit1";
        v = b;
        break;
    }
    // The bound itself, one step below it, or one step above: HUGE_VAL is positive infinity, so
    // nextafter toward -HUGE_VAL gives the next smaller double, and from 2 the largest double
    // below 2, which passes.
    switch (ch_.Below(3)) {
    case 0:
        break;
    case 1:
        v = std::nextafter(v, -HUGE_VAL);
        break;
    default:
        v = std::nextafter(v, HUGE_VAL);
        break;
    }
    const QString text = Exact(v);
    Log(QStringLiteral("type %1 %2 (a bound)").arg(field, text));
    Type(field, text);
}

void WindowDriver::TypeEdit6() {
    const QString text = Edit6Text();
    // CheckAlways requires Edit6 to be enabled in both states, so this text always lands.
    Log(QStringLiteral("type Edit6 %1").arg(Quoted(text)));
    Type(QStringLiteral("Edit6"), text);
}

void WindowDriver::TypePanelField() {
    const QString field = QString::fromLatin1(ch_.Pick(kPanel));
    const QString text = PanelText();
    Log(QStringLiteral("type %1 %2").arg(field, Quoted(text)));
    Type(field, text);
}

// Two panel fields "0" and the other two from one ellipse, or near the ends of the solvers'
// ranges, or replaced by an edge or hostile text.
void WindowDriver::TypePanelCase() {
    double scale = 1;
    if (ch_.Chance(0.3)) {
        // Scales from 10^-300 to 10^300 reach axes whose squares overflow or underflow.
        scale = std::pow(10.0, ch_.Uniform(-300, 300));
    }
    const double a = scale * ch_.Uniform(0.1, 100);
    const double b = a * (ch_.Chance(0.1) ? 1 : ch_.Uniform(0.0001, 1));
    const double c = std::sqrt(a * a - b * b);
    // The order matches kPanel, so values[i] is the text for kPanel[i].
    double values[4] = {c, a, b, EllipsePerimeter(a, b)}; // Edit10, Edit11, Edit12, Edit14
    // the unknown pair: (a, b), (b, c), (a, c), (b, p), (c, p), (a, p)
    static const int kPairs[6][2] = {{1, 2}, {2, 0}, {1, 0}, {2, 3}, {0, 3}, {1, 3}};
    // The pair's indices are the two fields typed "0"; {2, 3} leaves c and a given and asks for b
    // and p.
    const int* pair = kPairs[ch_.Below(6)];
    if (ch_.Chance(0.25)) { // a perimeter at or beside the end of a solver's range
        static const double kFactors[] = {2, 3.99839, 4, 6.2831852, 15985.67, 3.1415926 * 2};
        const double f = ch_.Pick(kFactors) * (1 + ch_.Uniform(-1e-6, 1e-6));
        const double base = values[ch_.Below(3)];
        // The perimeter becomes a factor times c, a or b, off by up to a millionth. For an ellipse
        // with semi-major a the perimeter lies between 4a at b = 0 and 2πa for a circle, so with
        // base a the factors 4 and about 2π put p at those ends.
        values[3] = f * base;
    }
    if (ch_.Chance(0.1)) { // a below c
        // A semi-major axis below the focal half cannot belong to an ellipse.
        values[1] = values[0] * ch_.Uniform(0.5, 1);
    }
    QStringList typed;
    for (int i = 0; i < 4; ++i) {
        QString text = i == pair[0] || i == pair[1]
                           ? QStringLiteral("0")
                           : (ch_.Chance(0.6) ? Exact(values[i]) : Number(values[i]));
        // An edge or hostile text can turn an unknown into a given or a given into "0", so the
        // count of unknowns may differ from two.
        if (ch_.Chance(0.06)) {
            text = ch_.Chance(0.5) ? EdgeText() : HostileText();
        }
        const QString field = QString::fromLatin1(kPanel[i]);
        Type(field, text);
        typed << QStringLiteral("%1=%2").arg(field, Quoted(text));
    }
    Log(QStringLiteral("type %1").arg(typed.join(' ')));
}

void WindowDriver::SetBoxes() {
    // One byte, one bit per box: bits = 5 ticks Auto and Cutoff and clears Lambert and Oval.
    const auto bits = ch_.Below(16);
    QStringList line;
    for (int i = 0; i < 4; ++i) {
        const bool on = (bits >> i) & 1;
        form_.findChild<QCheckBox*>(QString::fromLatin1(kBoxes[i]))->setChecked(on);
        line << QStringLiteral("%1=%2").arg(QLatin1String(kBoxNames[i])).arg(on ? 1 : 0);
    }
    Log(QStringLiteral("boxes %1").arg(line.join(' ')));
}

void WindowDriver::Repaint() {
    Log(QStringLiteral("repaint"));
    // grab renders the whole window into a pixmap, running its paint code; a null pixmap means it
    // did not paint.
    const QPixmap picture = form_.grab();
    Require(!picture.isNull(), QStringLiteral("the window did not paint"));
    ++stats_.repaints;
}

// ---------------------------------------------------------------------------------------------
// Pressing a button and what must hold afterwards

WindowDriver::Snapshot WindowDriver::Take() const {
    Snapshot s;
    for (const char* name : kParameters) {
        s.texts[QString::fromLatin1(name)] = Text(QString::fromLatin1(name));
    }
    for (const char* name : kPanel) {
        s.texts[QString::fromLatin1(name)] = Text(QString::fromLatin1(name));
    }
    for (const char* name : kResults) {
        s.texts[QString::fromLatin1(name)] = Text(QString::fromLatin1(name));
    }
    for (const char* name : {"Edit6", "Label18", "Label20", "Button1"}) {
        s.texts[QString::fromLatin1(name)] = Text(QString::fromLatin1(name));
    }
    s.button2Enabled = form_.ui.Button2->isEnabled();
    for (int i = 0; i < 4; ++i) {
        s.boxes[i] = form_.findChild<QCheckBox*>(QString::fromLatin1(kBoxes[i]))->isChecked();
    }
    s.state = form_.State;
    s.messages = seam_.messages.size();
    s.black = form_.ui.Image1->Canvas().BlackCount();
    s.showsDiagram = form_.ui.Image1->ShowsDiagram();
    return s;
}

std::vector<ShownMessage> WindowDriver::NewMessages(const Snapshot& before) const {
    // The messages past the count in the snapshot; this relies on the seam only appending between
    // the snapshot and this call.
    return {seam_.messages.begin() + static_cast<long>(before.messages), seam_.messages.end()};
}

void WindowDriver::Press(const char* button) {
    const Snapshot before = Take();
    // Read before the click, since a handler may enable or disable the button it belongs to.
    const bool enabled = form_.findChild<QPushButton*>(QString::fromLatin1(button))->isEnabled();
    QString what = QStringLiteral("press %1").arg(QLatin1String(button));
    // Button1 sets up in the OK state and sweeps in the Raytrace state.
    const bool setup = QLatin1String(button) == QLatin1String("Button1") && InOk();
    if (QLatin1String(button) == QLatin1String("Button1")) {
        what += setup ? QStringLiteral(" (setup)")
                      : (before.boxes[0] ? QStringLiteral(" (automatic sweep)")
                                         : QStringLiteral(" (manual sweep)"));
    } else if (!enabled) {
        what += QStringLiteral(" (disabled)");
    }
    // A setup starts a new replay: its field texts and boxes become atSetup_ and the earlier
    // actions are cleared, so the replay begins with this press, which Handle logs next.
    if (setup) {
        QStringList fields;
        for (const auto& [name, text] : before.texts) {
            if (name.startsWith(QLatin1String("Edit"))) {
                fields << QStringLiteral("%1=%2").arg(name, Quoted(text));
            }
        }
        QStringList boxes;
        for (int i = 0; i < 4; ++i) {
            boxes << QStringLiteral("%1=%2").arg(QLatin1String(kBoxNames[i])).arg(before.boxes[i]);
        }
        atSetup_ = fields.join(' ') + QStringLiteral(" | ") + boxes.join(' ');
        sinceSetup_.clear();
    }
    Handle(what,
           [this, button] { form_.findChild<QPushButton*>(QString::fromLatin1(button))->click(); });

    // Every press has its messages checked for kind, even on a disabled button.
    const std::vector<ShownMessage> shown = CheckedMessages(before);

    if (!enabled) {
        CheckNothingChanged(before, "a disabled button");
        return;
    }
    if (QLatin1String(button) == QLatin1String("Button1")) {
        if (setup) {
            CheckSetup(before, shown);
        } else {
            // Button1 is never reported disabled, since CheckAlways keeps it enabled.
            CheckSweep(before, shown);
        }
    } else if (QLatin1String(button) == QLatin1String("Button2")) {
        CheckReset(before, shown);
    } else {
        // Any button other than Button1 and Button2 is taken as the panel's Calculate.
        CheckPanel(before, shown);
    }
}

// The hooks run outside the timed span, so only the action counts against the bound; the slowest
// step is kept with its description for the report.
void WindowDriver::Handle(const QString& what, const std::function<void()>& action) {
    Log(what);
    const std::string description = what.toStdString();
    if (beforePress) {
        beforePress(description);
    }
    const auto start = std::chrono::steady_clock::now();
    action();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (afterPress) {
        afterPress();
    }
    stats_.lastPressSeconds = seconds;
    if (seconds > stats_.slowestSeconds) {
        stats_.slowestSeconds = seconds;
        stats_.slowestStep = description;
    }
    Require(seconds <= bound_, QStringLiteral("%1 took %2 s, more than the bound of %3 s")
                                   .arg(what)
                                   .arg(seconds)
                                   .arg(bound_));
}

std::vector<ShownMessage> WindowDriver::CheckedMessages(const Snapshot& before) {
    const std::vector<ShownMessage> shown = NewMessages(before);
    stats_.messages += static_cast<long>(shown.size());
    for (const ShownMessage& m : shown) {
        // Three kinds are known: a WARNING with an error icon, an "ERROR:" with no icon, both
        // without a report, and an "Error" with an error icon that is an error report. A message
        // of any kind must carry text.
        const bool known =
            (m.caption == QLatin1String("WARNING") && m.icon == MessageIcon::Error &&
             !m.errorReport) ||
            (m.caption == QLatin1String("ERROR:") && m.icon == MessageIcon::None &&
             !m.errorReport) ||
            (m.caption == QLatin1String("Error") && m.icon == MessageIcon::Error && m.errorReport);
        Require(known && !m.text.isEmpty(),
                QStringLiteral("a message box of an unknown kind: %1").arg(MessageLine(m)));
    }
    return shown;
}

// The run state, the enabled states, and labels without "nan" or "inf".
void WindowDriver::CheckAlways() {
    // Only two captions are allowed, and each fixes which controls are enabled.
    const QString caption = Text(QStringLiteral("Button1"));
    Require(caption == QLatin1String("OK") || caption == QLatin1String("Raytrace"),
            QStringLiteral("Button1 reads %1").arg(Quoted(caption)));
    const bool ok = caption == QLatin1String("OK");
    Require(form_.ui.Button2->isEnabled() == !ok,
            QStringLiteral("Button2 is %1 in the %2 state")
                .arg(form_.ui.Button2->isEnabled() ? "enabled" : "disabled", caption));
    // The nine parameter fields are enabled exactly in the OK state; Edit6, the panel, the boxes,
    // Button1 and Button3 stay enabled in both.
    for (const char* name : kParameters) {
        Require(Edit(QString::fromLatin1(name))->isEnabled() == ok,
                QStringLiteral("%1 is %2 in the %3 state")
                    .arg(QLatin1String(name),
                         Edit(QString::fromLatin1(name))->isEnabled() ? "enabled" : "disabled",
                         caption));
    }
    for (const char* name : {"Edit6", "Edit10", "Edit11", "Edit12", "Edit14"}) {
        Require(Edit(QString::fromLatin1(name))->isEnabled(),
                QStringLiteral("%1 is disabled").arg(QLatin1String(name)));
    }
    for (const char* name : kBoxes) {
        Require(form_.findChild<QCheckBox*>(QString::fromLatin1(name))->isEnabled(),
                QStringLiteral("%1 is disabled").arg(QLatin1String(name)));
    }
    Require(form_.ui.Button1->isEnabled() && form_.ui.Button3->isEnabled() &&
                form_.ui.GroupBox1->isEnabled(),
            QStringLiteral("Button1, Button3 or the panel is disabled"));

    // The result labels, Label18 and Label20 must never show a value that is not a number or not
    // finite.
    for (const char* name :
         {"Label9", "Label11", "Label13", "Label15", "Label17", "Label24", "Label20", "Label18"}) {
        Require(!ReadsNonFinite(Text(QString::fromLatin1(name))),
                QStringLiteral("%1 reads %2")
                    .arg(QLatin1String(name), Quoted(Text(QString::fromLatin1(name)))));
    }
}

// Compares messages, texts, cavity state bit for bit and the black count; the boxes and the
// diagram flag are not compared.
void WindowDriver::CheckNothingChanged(const Snapshot& before, const char* what) {
    const Snapshot after = Take();
    Require(
        after.messages == before.messages,
        QStringLiteral("%1 showed %2").arg(QLatin1String(what), MessageList(NewMessages(before))));
    Require(after.texts == before.texts,
            QStringLiteral("%1 changed a text").arg(QLatin1String(what)));
    Require(SameState(after.state, before.state),
            QStringLiteral("%1 changed the cavity state").arg(QLatin1String(what)));
    Require(after.black == before.black,
            QStringLiteral("%1 changed the picture").arg(QLatin1String(what)));
}

void WindowDriver::CheckSetup(const Snapshot& before, const std::vector<ShownMessage>& shown) {
    ++stats_.setups;
    // An accepted setup leaves the OK state.
    const bool passed = !InOk();
    const CavityState& s = form_.State;
    // The texts typed before the press; the setup rewrites several fields.
    const auto& texts = before.texts;

    // the first field, in reading order, that does not convert
    double read[9] = {};
    int notNumber = -1;
    for (int i = 0; i < 9; ++i) {
        const auto v = ParseFloat(texts.at(QString::fromLatin1(kReadOrder[i])));
        if (!v) {
            notNumber = i;
            break;
        }
        read[i] = *v;
    }
    if (notNumber >= 0) {
        ++stats_.setupsStoppedByConversion;
        const QString field = QString::fromLatin1(kReadOrder[notNumber]);
        // A text that does not convert must stop the setup with its report, whose text repeats the
        // raw field text, not the escaped one.
        Require(
            !passed,
            QStringLiteral("the setup passed with %1 = %2").arg(field, Quoted(texts.at(field))));
        Require(!shown.empty() && shown.back().errorReport &&
                    shown.back().text ==
                        QStringLiteral("\"%1\" is an invalid float").arg(texts.at(field)),
                QStringLiteral("the setup stopped at %1 = %2 without its conversion report: %3")
                    .arg(field, Quoted(texts.at(field)), MessageList(shown)));
        // Only the radius warnings of fields already read may come before the report, and never
        // kCorrectData.
        for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
            Require(shown[i].caption == QLatin1String("WARNING") &&
                        shown[i].text != QLatin1String(kCorrectData),
                    QStringLiteral("unexpected message before the conversion report: %1")
                        .arg(MessageList(shown)));
        }
        // The first four fields read are a, b, d1 and d2, and no check can fire before r1 is read,
        // so a stop at any of them shows the report alone.
        Require(notNumber >= 4 || shown.size() == 1,
                QStringLiteral("messages before a, b, d1 and d2 were read: %1")
                    .arg(MessageList(shown)));
        return;
    }

    // every field converts: what the setup must have taken, and which of its checks fail
    double a = std::fabs(read[0]);
    double b = std::fabs(read[1]);
    if (read[0] == 0) {
        a = 0;
    }
    if (read[1] == 0) {
        b = 0;
    }
    const double d1 = read[2];
    const double d2 = read[3];
    // A typed -3 and 5 give a = 5, b = 3 and c = 4.
    if (b > a) {
        std::swap(a, b);
    }
    const double c = std::sqrt(a * a - b * b);
    const double r1 = read[4];
    const double r2 = read[5];
    // Above 1 becomes 1, at or below 0 becomes 0.01, so 1.5 gives 1 and -0.3 and -0 give 0.01; a
    // NaN passes both tests and is kept.
    auto clamp = [](double refl) { return refl > 1 ? 1.0 : refl <= 0 ? 0.01 : refl; };
    const double wallRefl = clamp(read[6]);
    const double endRefl = clamp(read[7]);
    const double h = read[8];
    // The checks in the order their warnings must appear. Every comparison with a NaN is false, so
    // a NaN radius adds none of them.
    QStringList checks;
    if (r1 >= a - c - d1)
        checks << QLatin1String(kR1TooLarge);
    if (r1 <= 0.001 * a)
        checks << QLatin1String(kR1TooSmall);
    if (r2 >= a - c + d2)
        checks << QLatin1String(kR2TooLarge);
    if (r2 <= 0.01 * a)
        checks << QLatin1String(kR2TooSmall);
    if (r1 + r2 >= 2 * c + d1 - d2)
        checks << QLatin1String(kOverlap);
    // the lamp and the rod, whose own axis checks passed, must lie inside the wall
    auto reachesWall = [&](double x0, double r) {
        return std::isfinite(x0) && std::isfinite(c) &&
               r >= WallClearance(a, b, c, x0) * (1 - 1e-9);
    };
    // Only radii that passed their own axis checks are tested against the wall.
    if (!checks.contains(QLatin1String(kR1TooLarge)) &&
        !checks.contains(QLatin1String(kR1TooSmall)) && reachesWall(c + d1, r1))
        checks << QLatin1String(kLampOutside);
    if (!checks.contains(QLatin1String(kR2TooLarge)) &&
        !checks.contains(QLatin1String(kR2TooSmall)) && reachesWall(d2 - c, r2))
        checks << QLatin1String(kRodOutside);

    const CavityState expected = [&] {
        CavityState e;
        e.SemiMajor = a;
        e.SemiMinor = b;
        e.FocalHalf = c;
        e.SourceRadius = r1;
        e.TargetRadius = r2;
        e.SourceShift = d1;
        e.TargetShift = d2;
        e.CavityHeight = h;
        e.WallRefl = wallRefl;
        e.EndRefl = endRefl;
        // The cutoff comes from the third box as it stood before the press.
        e.CutoffOn = before.boxes[2];
        return e;
    }();
    // a and b are compared by value: -0 typed is taken as 0 or as -0 alike
    CavityState taken = s;
    // x == 0 holds for -0 too, so assigning 0 makes it +0 before the bitwise compare.
    if (taken.SemiMajor == 0)
        taken.SemiMajor = 0;
    if (taken.SemiMinor == 0)
        taken.SemiMinor = 0;
    CavityState model = expected;
    if (model.SemiMajor == 0)
        model.SemiMajor = 0;
    if (model.SemiMinor == 0)
        model.SemiMinor = 0;
    // On a mismatch every value taken is reported exactly, with the tallies.
    if (!SameState(taken, model)) {
        Fail(QStringLiteral("the setup took a=%1 b=%2 c=%3 r1=%4 r2=%5 d1=%6 d2=%7 h=%8 refl=%9 "
                            "endRefl=%10 cutoff=%11 (tallies %12 %13 %14 %15 %16 %17)")
                 .arg(Exact(s.SemiMajor), Exact(s.SemiMinor), Exact(s.FocalHalf),
                      Exact(s.SourceRadius), Exact(s.TargetRadius), Exact(s.SourceShift),
                      Exact(s.TargetShift), Exact(s.CavityHeight), Exact(s.WallRefl))
                 .arg(Exact(s.EndRefl))
                 .arg(s.CutoffOn)
                 .arg(s.LostToSource)
                 .arg(s.AbsorbedByTarget)
                 .arg(s.TotalEmitted)
                 .arg(s.LostToLimits)
                 .arg(s.AbsorbedByReflector)
                 .arg(s.ChordSum));
    }
    // Passed or refused, the setup writes back the normalised axes and radii, c in Label18 or
    // "unknown" when c is not finite, and "8" in Edit6.
    Require(Text("Edit1") == FloatToStr(a) && Text("Edit2") == FloatToStr(b) &&
                Text("Label18") == (std::isfinite(c) ? FloatToStr(c) : QStringLiteral("unknown")) &&
                Text("Edit4") == FloatToStr(r1) && Text("Edit5") == FloatToStr(r2) &&
                Text("Edit6") == QLatin1String("8"),
            QStringLiteral("the setup wrote Edit1=%1 Edit2=%2 Label18=%3 Edit4=%4 Edit5=%5 "
                           "Edit6=%6")
                .arg(Text("Edit1"), Text("Edit2"), Text("Label18"), Text("Edit4"), Text("Edit5"),
                     Quoted(Text("Edit6"))));
    Require(!form_.ui.Image1->ShowsDiagram(), QStringLiteral("the diagram is still shown"));
    // Drawing may be skipped only where GeometryRefusal holds for a and c.
    Require(GeometryRefusal(a, c) || form_.ui.Image1->Canvas().BlackCount() > 0,
            QStringLiteral("the setup drew nothing"));

    // the radius checks' messages, in order, each once
    QStringList warnings;
    // With every field converting, each message must be a WARNING.
    for (const ShownMessage& m : shown) {
        Require(m.caption == QLatin1String("WARNING"),
                QStringLiteral("the setup showed %1").arg(MessageList(shown)));
        warnings << m.text;
    }
    QStringList radiusChecks;
    // Other warnings, kCorrectData among them, are left out here, and the radius warnings must
    // equal the predicted list in order, each once.
    for (const QString& w : warnings) {
        if (w == QLatin1String(kR1TooLarge) || w == QLatin1String(kR1TooSmall) ||
            w == QLatin1String(kR2TooLarge) || w == QLatin1String(kR2TooSmall) ||
            w == QLatin1String(kOverlap) || w == QLatin1String(kLampOutside) ||
            w == QLatin1String(kRodOutside)) {
            radiusChecks << w;
        }
    }
    Require(radiusChecks == checks,
            QStringLiteral("the radius checks showed %1, expected %2")
                .arg(MessageList(shown), checks.join(QStringLiteral("; "))));

    // the data no check of the five is about: nothing to plot, no positive height, or values
    // whose arithmetic leaves the double range
    const double perimeter = CavityPerimeter(a, b);
    // Only for ordinary data, an axis in range, a positive height and every derived value finite,
    // are the radius warnings the whole story, with kCorrectData last whenever one failed; other
    // data may bring further warnings.
    const bool ordinary = a >= kSmallestAxis && a <= kLargestAxis && h > 0 && std::isfinite(c) &&
                          std::isfinite(a - c - d1) && std::isfinite(a - c + d2) &&
                          std::isfinite(2 * c + d1 - d2) && std::isfinite(r1 + r2) &&
                          std::isfinite(perimeter);
    if (ordinary) {
        QStringList expectedMessages = checks;
        if (!checks.isEmpty()) {
            expectedMessages << QLatin1String(kCorrectData);
        }
        Require(warnings == expectedMessages,
                QStringLiteral("the setup showed %1 for ordinary data, expected %2")
                    .arg(MessageList(shown), expectedMessages.join(QStringLiteral("; "))));
    }

    if (passed) {
        ++stats_.setupsPassed;
        // An accepted setup shows nothing and satisfies every bound the radius checks test,
        // reflectances in (0, 1] and a finite positive height.
        Require(shown.empty(),
                QStringLiteral("the setup passed and showed %1").arg(MessageList(shown)));
        // what every accepted cavity satisfies
        Require(a > 0 && a >= b && b >= 0 && std::isfinite(c) && c >= 0 && c <= a &&
                    0.001 * a < r1 && r1 < a - c - d1 && 0.01 * a < r2 && r2 < a - c + d2 &&
                    r1 + r2 < 2 * c + d1 - d2 && r1 < WallClearance(a, b, c, c + d1) &&
                    r2 < WallClearance(a, b, c, d2 - c) && wallRefl > 0 && wallRefl <= 1 &&
                    endRefl > 0 && endRefl <= 1 && h > 0 && std::isfinite(h),
                QStringLiteral("the setup accepted a cavity outside the invariants"));
        // Every tally must start at 0 after an accepted setup.
        Require(s.LostToSource == 0 && s.AbsorbedByTarget == 0 && s.TotalEmitted == 0 &&
                    s.LostToLimits == 0 && s.AbsorbedByReflector == 0 && s.ChordSum == 0,
                QStringLiteral("the setup left tallies that are not 0"));
        const auto p = ParseFloat(Text("Label20"));
        Require(p && *p > 0, QStringLiteral("Label20 reads %1 after an accepted setup")
                                 .arg(Quoted(Text("Label20"))));
    } else {
        // A refused setup shows at least one warning and ends with kCorrectData.
        Require(shown.size() >= 2 && shown.back().text == QLatin1String(kCorrectData),
                QStringLiteral("the setup stayed in the OK state and showed %1")
                    .arg(MessageList(shown)));
        Require(Text("Label20") == texts.at("Label20"),
                QStringLiteral("a refused setup wrote Label20"));
    }
}

void WindowDriver::CheckSweep(const Snapshot& before, const std::vector<ShownMessage>& shown) {
    const bool automatic = before.boxes[0];
    const bool lambert = before.boxes[1];
    const CavityState& s = form_.State;
    // A sweep must keep the Raytrace state and every parameter; only the tallies and result labels
    // may change.
    Require(!InOk(), QStringLiteral("the sweep left the Raytrace state"));
    Require(SameParameters(s, before.state), QStringLiteral("the sweep changed the parameters"));
    for (const char* name : {"Edit6", "Label18", "Label20"}) {
        Require(Text(name) == before.texts.at(name),
                QStringLiteral("the sweep changed %1").arg(QLatin1String(name)));
    }

    // A manual sweep reads Edit6 as an integer and must refuse a text that does not convert with
    // exactly that report; an automatic sweep does not read Edit6.
    if (!automatic && !ParseInt(before.texts.at("Edit6"))) {
        ++stats_.sweepsRefused;
        Require(
            shown.size() == 1 && shown[0].errorReport &&
                shown[0].text ==
                    QStringLiteral("\"%1\" is an invalid integer").arg(before.texts.at("Edit6")),
            QStringLiteral("a manual sweep from Edit6 = %1 showed %2")
                .arg(Quoted(before.texts.at("Edit6")), MessageList(shown)));
        for (const char* name : kResults) {
            Require(Text(name) == before.texts.at(name),
                    QStringLiteral("a refused sweep wrote %1").arg(QLatin1String(name)));
        }
        return;
    }
    ++(automatic ? stats_.autoSweeps : stats_.manualSweeps);
    Require(shown.empty(), QStringLiteral("the sweep showed %1").arg(MessageList(shown)));
    // A sweep only adds to the picture, so its black count never falls.
    Require(form_.ui.Image1->Canvas().BlackCount() >= before.black,
            QStringLiteral("the sweep cleared part of the picture"));

    // the same inputs give the same labels
    std::string inputs(reinterpret_cast<const char*>(&s), offsetof(CavityState, LostToSource));
    inputs += before.boxes[0] ? 'A' : 'M';
    inputs += before.boxes[1] ? 'L' : 'U';
    inputs += form_.ui.CheckBox4->isChecked() ? 'O' : 'E';
    inputs += s.CutoffOn ? 'C' : '-';
    if (!automatic) {
        inputs += before.texts.at("Edit6").toStdString();
    }
    QStringList labels;
    for (const char* name : kResults) {
        labels << Text(name);
    }
    if (inputs == lastSweepInputs_) {
        ++stats_.repeatedSweeps;
        Require(labels == lastSweepLabels_,
                QStringLiteral("the same sweep again showed %1, before %2")
                    .arg(labels.join(QStringLiteral(" | ")),
                         lastSweepLabels_.join(QStringLiteral(" | "))));
    }
    lastSweepInputs_ = inputs;
    lastSweepLabels_ = labels;
    // One automatic sweep in ten is checked against one RayTrace per ray.
    if (automatic && ch_.Chance(0.1)) { // costly: one RayTrace per ray
        CheckAgainstPlainSweep(before);
    }

    // the labels: "<number>" and "<number> (<integer>%)"
    static const QRegularExpression share(QStringLiteral("^(\\S+) \\((-?[0-9]+)%\\)$"));
    auto number = [&](const char* label, const QString& text) {
        const auto v = ParseFloat(text);
        Require(v.has_value() && !ReadsNonFinite(text),
                QStringLiteral("%1 reads %2").arg(QLatin1String(label), Quoted(Text(label))));
        return *v;
    };
    const double total = number("Label9", Text("Label9"));
    const double chord = number("Label24", Text("Label24"));
    double values[4];
    long long percents[4];
    for (int i = 0; i < 4; ++i) {
        // kResults[1] to [4] are target, source, limits and reflector, the same order as the
        // tallies below.
        const char* label = kResults[i + 1];
        const auto m = share.match(Text(label));
        Require(m.hasMatch(),
                QStringLiteral("%1 reads %2").arg(QLatin1String(label), Quoted(Text(label))));
        values[i] = number(label, m.captured(1));
        percents[i] = m.captured(2).toLongLong();
    }

    // the total is the sum of the launch weights, whatever the cavity
    const double launched = !lambert ? (automatic ? 43928 : 17) : (automatic ? 18288.266 : 10.153);
    Require(std::fabs(total - launched) <= (lambert ? 0.01 : 0.0011),
            QStringLiteral("Label9 reads %1, the launch weights sum to %2")
                .arg(Text("Label9"))
                .arg(launched));
    // The label must convert back to exactly the stored total.
    Require(total == s.TotalEmitted, QStringLiteral("Label9 does not show TotalEmitted"));
    const double tallies[4] = {s.AbsorbedByTarget, s.LostToSource, s.LostToLimits,
                               s.AbsorbedByReflector};
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        Require(values[i] >= 0 && values[i] == tallies[i],
                QStringLiteral("%1 reads %2")
                    .arg(QLatin1String(kResults[i + 1]), Quoted(Text(kResults[i + 1]))));
        // The percent is 100 times the value over the total, cut toward zero: 7000 of 43928 reads
        // 15%.
        Require(percents[i] == static_cast<long long>(100 * values[i] / total) &&
                    percents[i] >= 0 && percents[i] <= 100,
                QStringLiteral("%1 reads %2 with a total of %3")
                    .arg(QLatin1String(kResults[i + 1]), Text(kResults[i + 1]), Text("Label9")));
        sum += values[i];
    }
    // each value is cut to 0.001 on its own, and so is the total
    Require(sum - total <= 0.001 + 1e-9 * total && total - sum <= 0.004 + 1e-9 * total,
            QStringLiteral("the four outcomes sum to %1, Label9 reads %2")
                .arg(sum, 0, 'g', 17)
                .arg(Text("Label9")));

    // the mean chord: no longer than the rod's diagonal, apart from the cut of its divisor
    Require(chord >= 0, QStringLiteral("Label24 reads %1").arg(Text("Label24")));
    const double diagonal = std::hypot(2 * s.TargetRadius, s.CavityHeight);
    const double cut = values[0];
    // With a target value of 0.5 the bound grows by 1 + 0.001 / 0.5 = 1.002, and with 0 it stays
    // the diagonal; a further millionth covers rounding.
    const double bound = diagonal * (cut > 0 ? 1 + 0.001 / cut : 1) * (1 + 1e-6);
    Require(chord <= bound, QStringLiteral("Label24 reads %1, longer than the rod's diagonal %2")
                                .arg(Text("Label24"))
                                .arg(diagonal, 0, 'g', 17));
}

// The automatic sweep traces each plane path once and replays it for every height and rise;
// it must give the tallies and the picture of one RayTrace per ray, bit for bit. Drawing every
// leg of 43,928 rays can take minutes under the sanitizers when the legs cross the whole
// picture, so only one comparison in four draws; the others compare the tallies alone.
void WindowDriver::CheckAgainstPlainSweep(const Snapshot& before) {
    // Works on copies of the form's state with zeroed tallies, so the form itself is not touched;
    // both sweeps get the same options and blank pictures.
    ++stats_.plainSweepComparisons;
    SweepOptions options;
    options.automatic = true;
    options.lambert = before.boxes[1];
    options.oval = form_.ui.CheckBox4->isChecked();
    CavityState fast = form_.State;
    ZeroTallies(fast);
    CavityState plain = fast;
    // Both pictures are drawn at 500 x 500 in a quarter of the comparisons, otherwise only the
    // tallies are compared.
    PlotSurface fastPicture; // 0 x 0: draws nothing
    PlotSurface plainPicture;
    if (ch_.Chance(0.25)) {
        fastPicture.Prepare(500, 500);
        plainPicture.Prepare(500, 500);
    }
    LaunchRays(fast, fastPicture, options);
    LaunchRaysPlain(plain, plainPicture, options);
    // SameState compares the parameters too, bit for bit, so both copies must also keep them.
    Require(SameState(fast, plain),
            QStringLiteral("the fast sweep's tallies %1 %2 %3 %4 %5 differ from one RayTrace per "
                           "ray: %6 %7 %8 %9 %10")
                .arg(Exact(fast.AbsorbedByTarget), Exact(fast.LostToSource),
                     Exact(fast.LostToLimits), Exact(fast.AbsorbedByReflector),
                     Exact(fast.ChordSum), Exact(plain.AbsorbedByTarget), Exact(plain.LostToSource),
                     Exact(plain.LostToLimits), Exact(plain.AbsorbedByReflector))
                .arg(Exact(plain.ChordSum)));
    Require(fastPicture.Pixels() == plainPicture.Pixels(),
            QStringLiteral("the fast sweep draws another picture than one RayTrace per ray"));
}

// Reset is disabled in the OK state, where Press checks that it changed nothing, so this runs only
// from the Raytrace state.
void WindowDriver::CheckReset(const Snapshot& before, const std::vector<ShownMessage>& shown) {
    ++stats_.resets;
    Require(shown.empty(), QStringLiteral("Reset showed %1").arg(MessageList(shown)));
    Require(InOk(), QStringLiteral("Reset did not return to the OK state"));
    // Reset keeps the cavity state bit for bit, every text but Button1's caption and every box,
    // and blanks the picture.
    Require(SameState(form_.State, before.state), QStringLiteral("Reset changed the cavity state"));
    for (const auto& [name, text] : before.texts) {
        if (name != QLatin1String("Button1")) {
            Require(Text(name) == text, QStringLiteral("Reset changed %1").arg(name));
        }
    }
    for (int i = 0; i < 4; ++i) {
        Require(form_.findChild<QCheckBox*>(QString::fromLatin1(kBoxes[i]))->isChecked() ==
                    before.boxes[i],
                QStringLiteral("Reset changed %1").arg(QLatin1String(kBoxes[i])));
    }
    Require(form_.ui.Image1->Canvas().BlackCount() == 0 && !form_.ui.Image1->ShowsDiagram(),
            QStringLiteral("Reset did not leave a blank picture"));
}

void WindowDriver::CheckPanel(const Snapshot& before, const std::vector<ShownMessage>& shown) {
    ++stats_.panelPresses;
    Require(SameState(form_.State, before.state),
            QStringLiteral("Calculate changed the cavity state"));
    // Only the four panel fields may change.
    for (const auto& [name, text] : before.texts) {
        const bool panelField =
            std::find(std::begin(kPanel), std::end(kPanel), name) != std::end(kPanel);
        if (!panelField) {
            Require(Text(name) == text, QStringLiteral("Calculate changed %1").arg(name));
        }
    }
    Require(InOk() == (before.texts.at("Button1") == QLatin1String("OK")),
            QStringLiteral("Calculate changed the run state"));

    auto panelUnchanged = [&](const char* why) {
        for (const char* name : kPanel) {
            Require(Text(name) == before.texts.at(name),
                    QStringLiteral("Calculate changed %1 (%2): %3 -> %4")
                        .arg(QLatin1String(name), QLatin1String(why), Quoted(before.texts.at(name)),
                             Quoted(Text(name))));
        }
    };

    double given[4] = {};
    // The first field in c, a, b, p order that does not convert must bring exactly one report, and
    // the panel is left as typed.
    for (int i = 0; i < 4; ++i) {
        const QString text = before.texts.at(kPanel[i]);
        const auto v = ParseFloat(text);
        if (!v) {
            Require(shown.size() == 1 && shown[0].errorReport &&
                        shown[0].text == QStringLiteral("\"%1\" is an invalid float").arg(text),
                    QStringLiteral("Calculate with %1 = %2 showed %3")
                        .arg(QLatin1String(kPanel[i]), Quoted(text), MessageList(shown)));
            panelUnchanged("a field that is not a number");
            return;
        }
        given[i] = *v;
    }
    int unknown = 0;
    for (const char* name : kPanel) {
        // Only the exact text "0" counts as unknown, so "0.0" or " 0" is a given value.
        unknown += before.texts.at(name) == QLatin1String("0");
    }
    // With other than two unknowns Calculate must show nothing and write nothing.
    if (unknown != 2) {
        Require(shown.empty(), QStringLiteral("Calculate with %1 unknown fields showed %2")
                                   .arg(unknown)
                                   .arg(MessageList(shown)));
        panelUnchanged("not two unknowns");
        return;
    }
    // A refusal is exactly one "ERROR:" message and leaves the panel as typed.
    if (!shown.empty()) {
        ++stats_.panelMessages;
        Require(shown.size() == 1 && shown[0].caption == QLatin1String("ERROR:"),
                QStringLiteral("Calculate showed %1").arg(MessageList(shown)));
        panelUnchanged("a message was shown");
        return;
    }

    // no message: the two unknowns are written as finite numbers, the given pair is kept, and
    // the four values belong to one ellipse, a^2 = b^2 + c^2
    ++stats_.panelWrites;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const QString typed = before.texts.at(kPanel[i]);
        const QString now = Text(kPanel[i]);
        // A given field keeps its text; an unknown must now hold a finite number.
        if (typed != QLatin1String("0")) {
            Require(now == typed, QStringLiteral("Calculate changed the given field %1")
                                      .arg(QLatin1String(kPanel[i])));
            v[i] = given[i];
            continue;
        }
        const auto parsed = ParseFloat(now);
        Require(parsed && !ReadsNonFinite(now),
                QStringLiteral("Calculate wrote %1 into %2").arg(Quoted(now), kPanel[i]));
        v[i] = *parsed;
    }
    const double c = v[0], a = v[1], b = v[2], p = v[3];
    Require(a >= 0 && b >= 0 && c >= 0 && p > 0,
            QStringLiteral("Calculate left c=%1 a=%2 b=%3 p=%4")
                .arg(Text("Edit10"), Text("Edit11"), Text("Edit12"), Text("Edit14")));
    // Scaling by the largest of the three keeps the squares inside the double range: c = 3, a = 5,
    // b = 4 scale to 0.6, 1 and 0.8, and 1 - 0.64 - 0.36 = 0.
    const double big = std::max({a, b, c});
    const double sa = a / big, sb = b / big, sc = c / big;
    Require(std::fabs(sa * sa - sb * sb - sc * sc) <= 1e-9,
            QStringLiteral("Calculate left c=%1 a=%2 b=%3, and a^2 != b^2 + c^2")
                .arg(Text("Edit10"), Text("Edit11"), Text("Edit12")));
}

// ---------------------------------------------------------------------------------------------

void WindowDriver::Step() {
    enum Action {
        Profile,
        Parameter,
        Boundary,
        Setup,
        Run,
        Reset,
        PanelCase,
        PanelField,
        Calculate,
        Boxes,
        Point,
        Paint,
        SaveFile,
        OpenFile,
        Analysis,
        Designer
    };
    struct Weighted {
        Action action;
        int weight;
    };
    // In the OK state the user mostly prepares a cavity and presses OK; in the Raytrace state
    // the user sweeps, changes the sweep options and resets. The panel works in both.
    static const Weighted kOkState[] = {
        {Profile, 22},  {Parameter, 16}, {Boundary, 6},  {Setup, 24},  {Reset, 2},
        {PanelCase, 6}, {PanelField, 4}, {Calculate, 7}, {Boxes, 7},   {Point, 4},
        {Paint, 2},     {SaveFile, 3},   {OpenFile, 5},  {Analysis, 1}};
    // A visit to the designer takes as long as a few hundred other steps: it comes about once
    // in 200 steps of the Raytrace state.
    static const Weighted kRaytraceState[] = {
        {Run, 72},       {Reset, 20},     {Boxes, 28},  {Point, 26},     {PanelCase, 14},
        {PanelField, 8}, {Calculate, 18}, {Paint, 4},   {Parameter, 10}, {SaveFile, 4},
        {OpenFile, 2},   {Analysis, 10},  {Designer, 1}};

    ++stats_.steps;
    // A step without a press reports 0 seconds instead of the last press's time.
    stats_.lastPressSeconds = 0;
    const Snapshot before = Take();
    const bool ok = InOk();
    // The weights sum to 109 in the OK state and 217 in the Raytrace state, so the designer comes
    // once in 217 steps there.
    const Weighted* table = ok ? kOkState : kRaytraceState;
    const std::size_t count = ok ? std::size(kOkState) : std::size(kRaytraceState);
    int totalWeight = 0;
    for (std::size_t i = 0; i < count; ++i) {
        totalWeight += table[i].weight;
    }
    int pick = static_cast<int>(ch_.Below(static_cast<std::uint64_t>(totalWeight)));
    std::size_t chosen = 0;
    // The walk ends inside the table because pick starts below the weights' sum: in the OK state,
    // pick 40 passes Profile at 22 and Parameter at 16 and lands on Boundary with 2 left.
    while (pick >= table[chosen].weight) {
        pick -= table[chosen].weight;
        ++chosen;
    }

    bool pressed = false;
    switch (table[chosen].action) {
    case Profile:
        TypeProfile();
        break;
    case Parameter:
        TypeParameter();
        break; // in the Raytrace state the fields take nothing
    case Boundary:
        TypeBoundary();
        break;
    case Setup:
    case Run:
        Press("Button1"), pressed = true;
        break;
    case Reset:
        Press("Button2"), pressed = true;
        break; // disabled in the OK state
    case PanelCase:
        TypePanelCase();
        break;
    case PanelField:
        TypePanelField();
        break;
    case Calculate:
        Press("Button3"), pressed = true;
        break;
    case Boxes:
        SetBoxes();
        break;
    case Point:
        TypeEdit6();
        break;
    case Paint:
        Repaint();
        break;
    case SaveFile:
        // File, analysis and designer actions count as presses, so the check for typing below is
        // skipped after them.
        SaveDesign(), pressed = true;
        break;
    case OpenFile:
        OpenDesignFile(), pressed = true;
        break;
    case Analysis:
        RunAnalysis(), pressed = true;
        break;
    case Designer:
        VisitDesigner(), pressed = true;
        break;
    }
    // A step that pressed nothing may change typed texts and boxes, but no message, cavity state,
    // run state or picture.
    if (!pressed) {
        // typing, ticking and painting run no handler
        const Snapshot after = Take();
        Require(after.messages == before.messages && SameState(after.state, before.state) &&
                    after.texts.at("Button1") == before.texts.at("Button1") &&
                    after.black == before.black,
                QStringLiteral("typing, ticking or painting ran a handler"));
    }
    // The state-wide rules are checked after every step, whatever it did.
    CheckAlways();
}
