// The main window as it opens: every control with its class, place, texts, font and state,
// the focus order, the window itself and the explanatory diagram in the picture.

#include "window/image_view.h"
#include "window/orvane_unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// Controls of the side panel are placed within the group box's client area, which starts
// inside the 2-pixel frame and below the 16-pixel title band.
constexpr QPoint kGroupClientOrigin(2, 16);

const QString kEditDisplacementReceptor = QStringLiteral(
    "displacement of receptor position relative to focus  (no protection, use with care!)");
const QString kLabelDisplacementReceptor = QStringLiteral(
    "displacement of receptor position relative to focus (no protection, use with care!)");
const QString kDisplacementSource = QStringLiteral(
    "displacement of source position relative to focus (no protection, use with care!)");
const QString kFocalHint = QStringLiteral("distance between focii (semi)");
const QString kManualPointHint =
    QStringLiteral("number of point on source to calculate for (in manual mode)");

enum Font { Default, Large };
enum State { Plain, Disabled, Checked };

struct Control {
    const char* name;
    const char* className;
    bool inGroup;
    QRect geometry; // within the window's client area, or the group's client area
    QString text;   // caption or starting text; empty for the picture
    QString toolTip;
    QString placeholder;
    Font font;
    State state;
};

QList<Control> Controls() {
    const QString none;
    const QString totalHint =
        QStringLiteral("This is how many source rays were emitted (multiplied by their weight)");
    const QString absorbedHint =
        QStringLiteral("This is how much of light has reached the laser rod");
    const QString backHint =
        QStringLiteral("This is how much of light has been returned to the lamp");
    const QString limitsHint = QStringLiteral(
        "This is how much of light was lost due to various reasons (too many reflections, or "
        "calculation errors, or just due to program bugs)");
    const QString reflectorHint = QStringLiteral(
        "This is how much of light was absorbed by the elliptic reflector (always zero if "
        "reflectivity is 100%)");
    const QString perimeterHint =
        QStringLiteral("The perimeter of the ellipse (using the famous Ramanujan formulae)");
    const QString chordHint = QStringLiteral("Mean ray path in the laser rod");
    return {
        {"Image1",
         "TImage",
         false,
         {0, 0, 500, 500},
         none,
         "Picture to visualize what happens (added for easier debugging and just for pleasure)",
         none,
         Default,
         Plain},
        {"GroupBox1",
         "QGroupBox",
         false,
         {672, 9, 120, 168},
         "Ellipse Create Helper",
         "To find unknown pair of parameters set them to zero. The other two must be non zero "
         "and positive though. Then press 'calculate'.",
         none,
         Default,
         Plain},
        // Parameter fields and their captions.
        {"Label1", "QLabel", false, {509, 8, 30, 29}, "a=", "large axis semi", none, Large, Plain},
        {"Edit1",
         "QLineEdit",
         false,
         {560, 8, 107, 37},
         "10.71",
         "large axis semi",
         "big axis semi",
         Large,
         Plain},
        {"Label2", "QLabel", false, {509, 48, 30, 29}, "b=", "small axis semi", none, Large, Plain},
        {"Edit2",
         "QLineEdit",
         false,
         {560, 48, 107, 37},
         "9.471",
         "small axis semi",
         "small axis semi",
         Large,
         Plain},
        {"Label3", "QLabel", false, {509, 88, 28, 29}, "c=", kFocalHint, none, Large, Plain},
        {"Label18", "QLabel", false, {560, 88, 113, 33}, "unknown", kFocalHint, none, Large, Plain},
        {"Label4", "QLabel", false, {509, 120, 39, 29}, "r1=", "source radius", none, Large, Plain},
        {"Edit4",
         "QLineEdit",
         false,
         {560, 120, 107, 37},
         "2",
         "source (lamp) radius",
         "source (lamp) radius",
         Large,
         Plain},
        {"Label5", "QLabel", false, {509, 160, 39, 29}, "r2=", "target radius", none, Large, Plain},
        {"Edit5",
         "QLineEdit",
         false,
         {560, 160, 107, 37},
         "2.5",
         "target (laser rod) radius",
         "target (laser rod) radius",
         Large,
         Plain},
        {"Label7",
         "QLabel",
         false,
         {509, 200, 58, 29},
         "Refl=",
         "reflectivity of ellipse",
         none,
         Large,
         Plain},
        {"Edit7",
         "QLineEdit",
         false,
         {592, 200, 75, 37},
         "0.7",
         "reflectivity of ellipse",
         "ellipse reflectivity",
         Large,
         Plain},
        {"Label31",
         "QLabel",
         false,
         {512, 240, 97, 29},
         "endRefl=",
         "reflectivity of endcaps",
         none,
         Large,
         Plain},
        {"Edit13",
         "QLineEdit",
         false,
         {611, 240, 75, 37},
         "0.7",
         "reflectivity of endcaps",
         "ellipse reflectivity",
         Large,
         Plain},
        {"Label25",
         "QLabel",
         false,
         {509, 280, 30, 29},
         "h=",
         "height of the ellipse",
         none,
         Large,
         Plain},
        {"Edit9",
         "QLineEdit",
         false,
         {560, 280, 107, 37},
         "23",
         "height of the ellipse",
         none,
         Large,
         Plain},
        {"Label22",
         "QLabel",
         false,
         {512, 331, 20, 13},
         "d2=",
         kLabelDisplacementReceptor,
         none,
         Default,
         Plain},
        {"Edit8",
         "QLineEdit",
         false,
         {544, 327, 45, 21},
         "0",
         kEditDisplacementReceptor,
         none,
         Default,
         Plain},
        {"Label21",
         "QLabel",
         false,
         {600, 331, 20, 13},
         "d1=",
         kDisplacementSource,
         none,
         Default,
         Plain},
        {"Edit3",
         "QLineEdit",
         false,
         {632, 327, 45, 21},
         "0",
         kDisplacementSource,
         none,
         Default,
         Plain},
        // Run controls.
        {"CheckBox4",
         "QCheckBox",
         false,
         {704, 331, 40, 17},
         "Oval",
         "Check this to use oval instead of ellipse (not yet thouroughfuly tested)",
         none,
         Default,
         Plain},
        {"Button1",
         "QPushButton",
         false,
         {528, 352, 128, 30},
         "OK",
         "when OK - press to init, when Raytrace - press to calculate",
         none,
         Default,
         Plain},
        {"Button2",
         "QPushButton",
         false,
         {667, 352, 48, 30},
         "Reset",
         "press to reset caclulator",
         none,
         Default,
         Disabled},
        {"Label6",
         "QLabel",
         false,
         {518, 384, 31, 13},
         "Npnt=",
         kManualPointHint,
         none,
         Default,
         Plain},
        {"Edit6",
         "QLineEdit",
         false,
         {560, 384, 68, 21},
         "0",
         kManualPointHint,
         none,
         Default,
         Plain},
        {"CheckBox1",
         "QCheckBox",
         false,
         {720, 388, 41, 17},
         "Auto",
         "check to enable auto mode or clear to enable manual mode",
         none,
         Default,
         Checked},
        {"CheckBox2",
         "QCheckBox",
         false,
         {720, 406, 78, 17},
         "Use Lambert",
         "Check to involve Lambertonian law for source",
         none,
         Default,
         Plain},
        {"CheckBox3",
         "QCheckBox",
         false,
         {720, 423, 49, 17},
         "Cutoff",
         "Use to cut the part of the ellipse left to the receptor (usefull to simulate "
         "bielliptic systems)",
         none,
         Default,
         Plain},
        // Results: caption label and value label share the hint.
        {"Label8",
         "QLabel",
         false,
         {516, 406, 65, 13},
         "Total count =",
         totalHint,
         none,
         Default,
         Plain},
        {"Label9", "QLabel", false, {600, 406, 6, 13}, "0", totalHint, none, Default, Plain},
        {"Label10",
         "QLabel",
         false,
         {516, 423, 105, 13},
         "Absorbed by target =",
         absorbedHint,
         none,
         Default,
         Plain},
        {"Label11", "QLabel", false, {632, 424, 6, 13}, "0", absorbedHint, none, Default, Plain},
        {"Label12",
         "QLabel",
         false,
         {516, 439, 104, 13},
         "Lost back to source =",
         backHint,
         none,
         Default,
         Plain},
        {"Label13", "QLabel", false, {640, 440, 6, 13}, "0", backHint, none, Default, Plain},
        {"Label14",
         "QLabel",
         false,
         {516, 456, 130, 13},
         "Lost due to limits of calcs =",
         limitsHint,
         none,
         Default,
         Plain},
        {"Label15", "QLabel", false, {661, 456, 6, 13}, "0", limitsHint, none, Default, Plain},
        {"Label16",
         "QLabel",
         false,
         {516, 474, 104, 13},
         "Absorbed by ellipse =",
         reflectorHint,
         none,
         Default,
         Plain},
        {"Label17", "QLabel", false, {640, 474, 6, 13}, "0", reflectorHint, none, Default, Plain},
        {"Label19",
         "QLabel",
         false,
         {516, 488, 121, 13},
         "Perimeter of the ellipse =",
         perimeterHint,
         none,
         Default,
         Plain},
        {"Label20", "QLabel", false, {650, 488, 6, 13}, "0", perimeterHint, none, Default, Plain},
        {"Label23",
         "QLabel",
         false,
         {514, 503, 124, 13},
         "Mean Absorption Chord =",
         chordHint,
         none,
         Default,
         Plain},
        {"Label24", "QLabel", false, {650, 503, 6, 13}, "0", chordHint, none, Default, Plain},
        // Side panel.
        {"Label26", "QLabel", true, {8, 8, 13, 13}, "c=", kFocalHint, none, Default, Plain},
        {"Edit10", "QLineEdit", true, {39, 8, 68, 21}, "5", kFocalHint, none, Default, Plain},
        {"Label27", "QLabel", true, {8, 40, 14, 13}, "a=", "large axis semi", none, Default, Plain},
        {"Edit11",
         "QLineEdit",
         true,
         {40, 36, 68, 21},
         "10.71",
         "large axis semi",
         none,
         Default,
         Plain},
        {"Label28", "QLabel", true, {8, 68, 14, 13}, "b=", "small axis semi", none, Default, Plain},
        {"Edit12",
         "QLineEdit",
         true,
         {40, 64, 68, 21},
         "0",
         "small axis semi",
         none,
         Default,
         Plain},
        {"Label29", "QLabel", true, {8, 96, 14, 13}, "p=", "perimeter", none, Default, Plain},
        {"Edit14", "QLineEdit", true, {40, 92, 68, 21}, "0", "perimeter", none, Default, Plain},
        {"Button3",
         "QPushButton",
         true,
         {24, 120, 72, 25},
         "Calculate",
         none,
         none,
         Default,
         Plain},
    };
}

// What a control shows as its caption or text.
QString ShownText(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

// The width a control has for its caption, or -1 for a control without one: a label's contents,
// a button's or a check box's text area as the style places it.
int CaptionWidth(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->contentsRect().width() - 2 * label->margin();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
        return button->style()
            ->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents,
                             &option, button)
            .width();
    }
    return -1;
}

// A control's name in the window's naming scheme.
const QRegularExpression
    kControlName(QStringLiteral("^(Edit|Label|Button|CheckBox|GroupBox|Image)[0-9]+$"));

} // namespace

Q_DECLARE_METATYPE(Font)
Q_DECLARE_METATYPE(State)

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    TForm1 form;

    QWidget* Find(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }

    static void ControlTable() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<Font>("font");
        QTest::addColumn<State>("state");
        for (const Control& c : Controls()) {
            QTest::newRow(c.name) << QString::fromLatin1(c.className) << c.inGroup << c.geometry
                                  << c.text << c.toolTip << c.placeholder << c.font << c.state;
        }
    }

  private slots:
    void layout_data() { ControlTable(); }
    void layout() {
        QFETCH(QString, className);
        QFETCH(bool, inGroup);
        QFETCH(QRect, geometry);
        QWidget* widget = Find(QTest::currentDataTag());
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QWidget* parent = inGroup ? Find("GroupBox1") : static_cast<QWidget*>(&form);
        QCOMPARE(widget->parentWidget(), parent);
        QRect placed = widget->geometry();
        if (inGroup)
            placed.translate(-kGroupClientOrigin);
        QCOMPARE(placed, geometry);
    }

    void texts_data() { ControlTable(); }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, placeholder);
        QWidget* widget = Find(QTest::currentDataTag());
        QVERIFY(widget);
        QCOMPARE(ShownText(widget), text);
        QCOMPARE(widget->toolTip(), toolTip);
        auto* edit = qobject_cast<QLineEdit*>(widget);
        QCOMPARE(edit ? edit->placeholderText() : QString(), placeholder);
    }

    void font_data() { ControlTable(); }
    void font() {
        QFETCH(Font, font);
        QWidget* widget = Find(QTest::currentDataTag());
        QVERIFY(widget);
        // the window's own font, or the large one of the same family, 24 pixels high
        QCOMPARE(widget->font().family(), form.font().family());
        QCOMPARE(widget->font().pixelSize(), font == Large ? 20 : 10);
        if (font == Large) {
            QCOMPARE(QFontMetrics(widget->font()).height(), 24);
        }
    }

    // Every caption fits the width its control has: none loses a character to clipping.
    void captionFits_data() { ControlTable(); }
    void captionFits() {
        QWidget* widget = Find(QTest::currentDataTag());
        QVERIFY(widget);
        const int width = CaptionWidth(widget);
        if (width < 0) {
            QSKIP("no caption");
        }
        const QString caption = ShownText(widget);
        const int needed = widget->fontMetrics().horizontalAdvance(caption);
        QVERIFY2(needed <= width, qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                                 .arg(caption)
                                                 .arg(needed)
                                                 .arg(width)));
    }

    // The main button's other caption fits as well.
    void raytraceCaptionFits() {
        TForm1 other;
        other.ui.Button1->click();
        QCOMPARE(other.ui.Button1->text(), QStringLiteral("Raytrace"));
        const int needed = other.ui.Button1->fontMetrics().horizontalAdvance("Raytrace");
        QVERIFY2(needed <= CaptionWidth(other.ui.Button1), qPrintable(QString::number(needed)));
    }

    void state_data() { ControlTable(); }
    void state() {
        QFETCH(State, state);
        QWidget* widget = Find(QTest::currentDataTag());
        QVERIFY(widget);
        QCOMPARE(widget->isEnabled(), state != Disabled);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QCOMPARE(box->isChecked(), state == Checked);
        }
    }

    // The window has exactly the listed controls: none missing, none extra, no name twice.
    void controlNames() {
        QSet<QString> expected;
        for (const Control& c : Controls())
            expected.insert(QString::fromLatin1(c.name));
        QCOMPARE(expected.size(), 53);

        QStringList found;
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            if (kControlName.match(widget->objectName()).hasMatch()) {
                found << widget->objectName();
            }
        }
        QCOMPARE(found.size(), 53);
        QCOMPARE(QSet<QString>(found.begin(), found.end()), expected);
    }

    void focusOrder() {
        const QStringList expected = {
            "Edit1",     "Edit2",     "Edit4",     "Edit5",   "Edit7",   "Edit13", "Edit9",
            "Edit8",     "Edit3",     "CheckBox4", "Button1", "Button2", "Edit6",  "CheckBox1",
            "CheckBox2", "CheckBox3", "Edit10",    "Edit11",  "Edit12",  "Edit14", "Button3"};
        QWidget* start = Find("Edit1");
        QVERIFY(start);
        QStringList order;
        QWidget* widget = start;
        for (int guard = 0; guard < 1000; ++guard) {
            if (widget->focusPolicy() & Qt::TabFocus)
                order << widget->objectName();
            widget = widget->nextInFocusChain();
            if (!widget || widget == start)
                break;
        }
        QCOMPARE(order, expected);
    }

    // No keyboard shortcut anywhere and no default button.
    void noShortcutsNoDefaultButton() {
        QVERIFY(!form.windowTitle().contains(u'&'));
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            if (!kControlName.match(widget->objectName()).hasMatch())
                continue;
            QVERIFY2(!ShownText(widget).contains(u'&'), qPrintable(widget->objectName()));
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
                QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
            }
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                QVERIFY2(!label->buddy(), qPrintable(label->objectName()));
            }
        }
    }

    void window() {
        QCOMPARE(form.windowTitle(), QStringLiteral("Orvane v 0.47 alfa"));
        QCOMPARE(form.size(), QSize(799, 520));
        QCOMPARE(form.geometry().topLeft(), QPoint(234, 141)); // client area on the screen
        // Its own hint: a one-line description.
        QVERIFY(!form.toolTip().trimmed().isEmpty());
        QVERIFY(!form.toolTip().contains(u'\n'));
    }

    // The picture starts with the diagram: black on white and nothing else.
    void diagramColours() {
        auto* image = form.findChild<TImage*>(QStringLiteral("Image1"));
        QVERIFY(image);
        const QImage picture = image->Picture().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.size(), QSize(500, 500));
        qsizetype black = 0;
        qsizetype white = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (pixel == 0xff000000u) {
                    ++black;
                } else if (pixel == 0xffffffffu) {
                    ++white;
                } else {
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 8, 16, QLatin1Char('0'))));
                }
            }
        }
        QVERIFY(black > 0);
        QVERIFY(white > 0);
    }

    // The diagram is drawn where the layout puts its parts, at the picture's own scale.
    void diagramLandmarks_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("ink");
        QTest::newRow("ellipse left end") << QPoint(51, 252) << true;
        QTest::newRow("ellipse right end") << QPoint(447, 252) << true;
        QTest::newRow("ellipse top") << QPoint(249, 153) << true;
        QTest::newRow("ellipse bottom") << QPoint(249, 351) << true;
        QTest::newRow("2a dimension line") << QPoint(248, 52) << true;
        QTest::newRow("2c dimension line") << QPoint(250, 98) << true;
        QTest::newRow("2b dimension line") << QPoint(36, 251) << true;
        QTest::newRow("receptor cross") << QPoint(123, 252) << true;
        QTest::newRow("source cross") << QPoint(373, 255) << true;
        QTest::newRow("ellipse centre") << QPoint(249, 252) << false;
        QTest::newRow("below the ellipse") << QPoint(249, 440) << false;
    }
    void diagramLandmarks() {
        QFETCH(QPoint, point);
        QFETCH(bool, ink);
        auto* image = form.findChild<TImage*>(QStringLiteral("Image1"));
        QVERIFY(image);
        const QImage picture = image->Picture().convertToFormat(QImage::Format_ARGB32);
        // A drawn part may sit one pixel off the nominal position.
        bool anyBlack = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                anyBlack |= picture.pixel(point + QPoint(dx, dy)) == 0xff000000u;
            }
        }
        QCOMPARE(anyBlack, ink);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
