// The Ellipse Create Helper through the window: texts typed into its four fields, Calculate
// pressed, then the fields, the boxes shown and the untouched rest of the window checked. Its
// context menu types its a and b into the cavity's fields, in the OK state only.
#include "form_fixture.h"

#include "ellipse/helper_panel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QtTest>

#include <cmath>

using Texts = QMap<QString, QString>;
using Values = QMap<QString, double>;

namespace {

// The panel's fields in the order c, a, b, p, with their starting texts.
const QStringList kPanelFields{"Edit10", "Edit11", "Edit12", "Edit14"};
const Texts kPanelDefaults{{"Edit10", "5"}, {"Edit11", "10.71"}, {"Edit12", "0"}, {"Edit14", "0"}};

// The ellipse a = 5, b = 4, c = 3.
const QString kP345 = QStringLiteral("28.3616674051764");

QString Panel(std::string_view text) {
    return QStringLiteral("ERROR:|") + QString::fromUtf8(text.data(), qsizetype(text.size()));
}
QString Report(const QString& text) {
    return QStringLiteral("Error|") + text;
}
QString InvalidFloat(const QString& text) {
    return Report(QLatin1Char('"') + text + QStringLiteral("\" is an invalid float"));
}

Texts Panel4(const QString& c, const QString& a, const QString& b, const QString& p) {
    return {{"Edit10", c}, {"Edit11", a}, {"Edit12", b}, {"Edit14", p}};
}

// Everything of the window outside the panel that a click could disturb: the texts of every
// field and label, the enabled states, and the cavity state with its tallies.
struct WindowSnapshot {
    QStringList texts;
    QList<double> state;

    static WindowSnapshot Of(FormFixture& f) {
        WindowSnapshot s;
        for (QWidget* w : f.form.findChildren<QWidget*>()) {
            if (f.form.ui.GroupBox1->isAncestorOf(w)) {
                continue;
            }
            QString text;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                text = edit->text();
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                text = button->text() + (button->isChecked() ? "[x]" : "[ ]");
            }
            s.texts << w->objectName() + '=' + text + (w->isEnabled() ? "" : " (disabled)");
        }
        const CavityState& c = f.form.State;
        s.state = {c.SemiMajor,       c.SemiMinor,    c.FocalHalf,           c.SourceRadius,
                   c.TargetRadius,    c.SourceShift,  c.TargetShift,         c.CavityHeight,
                   c.WallRefl,        c.EndRefl,      c.LostToSource,        c.AbsorbedByTarget,
                   c.TotalEmitted,    c.LostToLimits, c.AbsorbedByReflector, c.ChordSum,
                   double(c.CutoffOn)};
        return s;
    }
};

} // namespace

class HelperPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void calculate_data();
    void calculate();
    void useInTheCavity_data();
    void useInTheCavity();
};

void HelperPanelTest::calculate_data() {
    QTest::addColumn<bool>("raytraceState"); // Button1 pressed once before the panel is used
    QTest::addColumn<Texts>("typed");        // panel fields typed; the others keep their texts
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Texts>("written"); // exact texts afterwards; unlisted fields unchanged
    QTest::addColumn<Values>("solved"); // values afterwards, to seven significant digits

    const QStringList none;

    // Cases 4 to 6 reproduce their unknowns exactly.
    QTest::newRow("default texts run case 4")
        << false << Texts{} << none
        << Texts{{"Edit12", "9.47122484159256"}, {"Edit14", "63.4609217335508"}} << Values{};
    QTest::newRow("default texts in the Raytrace state")
        << true << Texts{} << none
        << Texts{{"Edit12", "9.47122484159256"}, {"Edit14", "63.4609217335508"}} << Values{};
    QTest::newRow("case 4: c 3, a 5") << false << Panel4("3", "5", "0", "0") << none
                                      << Texts{{"Edit12", "4"}, {"Edit14", kP345}} << Values{};
    QTest::newRow("case 5: a 5, b 4") << false << Panel4("0", "5", "4", "0") << none
                                      << Texts{{"Edit10", "3"}, {"Edit14", kP345}} << Values{};
    QTest::newRow("case 6: c 3, b 4") << true << Panel4("3", "0", "4", "0") << none
                                      << Texts{{"Edit11", "5"}, {"Edit14", kP345}} << Values{};
    QTest::newRow("case 5: a = b gives c written as 0")
        << false << Panel4("0", "5", "5", "0") << none
        << Texts{{"Edit10", "0"}, {"Edit14", "31.415926"}} << Values{};

    // Cases 1 to 3 solve by bisection: close, not exact.
    QTest::newRow("case 1: c 3, p") << false << Panel4("3", "0", "0", kP345) << none << Texts{}
                                    << Values{{"Edit11", 5}, {"Edit12", 4}};
    QTest::newRow("case 2: a 5, p") << false << Panel4("0", "5", "0", kP345) << none << Texts{}
                                    << Values{{"Edit10", 3}, {"Edit12", 4}};
    QTest::newRow("case 3: b 4, p") << true << Panel4("0", "0", "4", kP345) << none << Texts{}
                                    << Values{{"Edit10", 3}, {"Edit11", 5}};

    // The first check of each case: a given value not above 0. Only the exact text "0" marks
    // an unknown, so "0.0", "00", " 0" and "-0" are given values.
    QTest::newRow("case 1: c typed 0.0") << false << Panel4("0.0", "0", "0", "10")
                                         << QStringList{Panel(kPanelNeedCP)} << Texts{} << Values{};
    QTest::newRow("case 1: p negative") << false << Panel4("3", "0", "0", "-28")
                                        << QStringList{Panel(kPanelNeedCP)} << Texts{} << Values{};
    QTest::newRow("case 1: c typed with a blank")
        << false << Panel4(" 0", "0", "0", "10") << QStringList{Panel(kPanelNeedCP)} << Texts{}
        << Values{};
    QTest::newRow("case 2: a typed 00") << false << Panel4("0", "00", "0", "10")
                                        << QStringList{Panel(kPanelNeedAP)} << Texts{} << Values{};
    QTest::newRow("case 3: p typed -0") << true << Panel4("0", "0", "4", "-0")
                                        << QStringList{Panel(kPanelNeedBP)} << Texts{} << Values{};
    QTest::newRow("case 4: c negative") << false << Panel4("-3", "5", "0", "0")
                                        << QStringList{Panel(kPanelNeedCA)} << Texts{} << Values{};
    QTest::newRow("case 5: b above a") << false << Panel4("0", "4", "5", "0")
                                       << QStringList{Panel(kPanelNeedAB)} << Texts{} << Values{};
    QTest::newRow("case 5: b typed 0.0") << false << Panel4("0", "4", "0.0", "0")
                                         << QStringList{Panel(kPanelNeedAB)} << Texts{} << Values{};
    QTest::newRow("case 6: b typed 0.0") << true << Panel4("3", "0", "0.0", "0")
                                         << QStringList{Panel(kPanelNeedCB)} << Texts{} << Values{};

    // The second check of cases 1 to 3 (strict: equality fails as well).
    QTest::newRow("case 1: c 5, p 8") << false << Panel4("5", "0", "0", "8")
                                      << QStringList{Panel(kPanelBoundCP)} << Texts{} << Values{};
    QTest::newRow("case 1: c exactly p/2")
        << false << Panel4("4", "0", "0", "8") << QStringList{Panel(kPanelBoundCP)} << Texts{}
        << Values{};
    QTest::newRow("case 2: a 10, p 40") << false << Panel4("0", "10", "0", "40")
                                        << QStringList{Panel(kPanelBoundAP)} << Texts{} << Values{};
    QTest::newRow("case 3: b 2, p 10") << true << Panel4("0", "0", "2", "10")
                                       << QStringList{Panel(kPanelBoundBP)} << Texts{} << Values{};

    // Pairs that pass the checks and fit no ellipse.
    QTest::newRow("case 1: p below about 4c")
        << false << Panel4("5", "0", "0", "15") << QStringList{Panel(kPanelNoEllipseCP)} << Texts{}
        << Values{};
    QTest::newRow("case 2: p above 2 pi a")
        << false << Panel4("0", "5", "0", "40") << QStringList{Panel(kPanelNoEllipseAP)} << Texts{}
        << Values{};
    QTest::newRow("case 3: p far above b")
        << true << Panel4("0", "0", "1", "20000") << QStringList{Panel(kPanelNoEllipseBP)}
        << Texts{} << Values{};
    QTest::newRow("case 4: a below c")
        << false << Panel4("5", "3", "0", "0") << QStringList{Panel(kPanelNoEllipseCA)} << Texts{}
        << Values{};
    QTest::newRow("case 2: below the solver's tolerance")
        << false << Panel4("0", "1e-12", "0", "5e-12") << QStringList{Panel(kPanelTooSmall)}
        << Texts{} << Values{};
    QTest::newRow("case 5: c overflows")
        << false << Panel4("0", "1e200", "1e199", "0") << QStringList{Panel(kPanelNotFinite)}
        << Texts{} << Values{};

    // Not exactly two unknowns: nothing at all.
    QTest::newRow("one field reads 0")
        << false << Panel4("3", "5", "4", "0") << none << Texts{} << Values{};
    QTest::newRow("three fields read 0")
        << true << Panel4("5", "0", "0", "0") << none << Texts{} << Values{};
    QTest::newRow("four fields read 0")
        << false << Panel4("0", "0", "0", "0") << none << Texts{} << Values{};
    QTest::newRow("no field reads 0")
        << false << Panel4("3", "5", "4", kP345) << none << Texts{} << Values{};
    QTest::newRow("0.0 is not an unknown")
        << false << Panel4("3", "5", "0.0", "0") << none << Texts{} << Values{};

    // A text that is not a number stops the click before any case is chosen, even where the
    // other fields would be solved and written.
    QTest::newRow("c not a number") << false << Panel4("abc", "5", "0", "0")
                                    << QStringList{InvalidFloat("abc")} << Texts{} << Values{};
    QTest::newRow("a not a number") << true << Panel4("3", "1,5.2", "0", "0")
                                    << QStringList{InvalidFloat("1,5.2")} << Texts{} << Values{};
    QTest::newRow("b not a number") << false << Panel4("0", "5", "4x", "0")
                                    << QStringList{InvalidFloat("4x")} << Texts{} << Values{};
    QTest::newRow("p not a number") << false << Panel4("3", "0", "0", "p")
                                    << QStringList{InvalidFloat("p")} << Texts{} << Values{};
    QTest::newRow("p empty") << true << Panel4("3", "0", "0", "") << QStringList{InvalidFloat("")}
                             << Texts{} << Values{};
    QTest::newRow("not a number beside a failing check")
        << false << Panel4("5", "0", "x", "8") << QStringList{InvalidFloat("x")} << Texts{}
        << Values{};
}

void HelperPanelTest::calculate() {
    QFETCH(bool, raytraceState);
    QFETCH(Texts, typed);
    QFETCH(QStringList, messages);
    QFETCH(Texts, written);
    QFETCH(Values, solved);

    FormFixture f;
    if (raytraceState) {
        f.Press("Button1");
        QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
        f.seam.messages.clear();
    }
    f.Type(typed);
    const WindowSnapshot before = WindowSnapshot::Of(f);

    f.Press("Button3");

    QCOMPARE(f.Messages(), messages);
    for (const ShownMessage& m : f.seam.messages) {
        // the panel's own boxes have no icon; the error report of a failed conversion has one
        const bool report = m.caption == QLatin1String("Error");
        QCOMPARE(m.errorReport, report);
        QCOMPARE(m.icon, report ? MessageIcon::Error : MessageIcon::None);
    }

    Texts expected = kPanelDefaults;
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        expected[it.key()] = it.value();
    }
    for (auto it = written.begin(); it != written.end(); ++it) {
        expected[it.key()] = Shown(it.value());
    }
    for (const QString& field : kPanelFields) {
        if (solved.contains(field)) {
            bool ok = false;
            const double value = ShownNumber(f.Text(field), &ok);
            QVERIFY2(ok, qPrintable(field + ": " + f.Text(field)));
            QVERIFY2(std::abs(value - solved[field]) <= 1e-6 * solved[field],
                     qPrintable(field + ": " + f.Text(field)));
        } else {
            QCOMPARE(f.Text(field), expected[field]);
        }
    }

    // Neither the run state nor anything else outside the panel changed.
    const WindowSnapshot after = WindowSnapshot::Of(f);
    QCOMPARE(after.texts, before.texts);
    QCOMPARE(after.state, before.state);
    QCOMPARE(f.Text("Button1"), raytraceState ? QStringLiteral("Raytrace") : QStringLiteral("OK"));
}

void HelperPanelTest::useInTheCavity_data() {
    QTest::addColumn<bool>("raytraceState"); // OK pressed before the panel is used
    QTest::addColumn<Texts>("typed");        // panel fields typed
    QTest::addColumn<bool>("calculate");     // Calculate pressed before
    QTest::addColumn<QString>("route");      // "panel" or "field" menu, or "call" directly
    QTest::addColumn<bool>("used");          // the cavity's a and b took the panel's
    const Texts none;
    QTest::newRow("solved b, from the panel's menu") << false << none << true << "panel" << true;
    QTest::newRow("solved b, from b's own menu") << false << none << true << "field" << true;
    QTest::newRow("case 6 solved: c 5, b 9 gives a")
        << false << Panel4("5", "0", "9", "0") << true << "panel" << true;
    QTest::newRow("the texts as they stand, unsolved")
        << false << Panel4("5", "12", "0", "0") << false << "call" << true;
    QTest::newRow("Raytrace state: the entry is off") << true << none << true << "panel" << false;
    QTest::newRow("Raytrace state: b's menu, the entry is off")
        << true << none << true << "field" << false;
    QTest::newRow("Raytrace state: asked directly") << true << none << true << "call" << false;
}

// "Use a and b in the cavity" types the panel's a and b, as they read, into the cavity's a and
// b and presses nothing; OK then sets up the cavity of the panel's c. In the Raytrace state the
// entry is off, and asked for directly it says to press Reset first; nothing changes.
void HelperPanelTest::useInTheCavity() {
    QFETCH(bool, raytraceState);
    QFETCH(Texts, typed);
    QFETCH(bool, calculate);
    QFETCH(QString, route);
    QFETCH(bool, used);
    FormFixture f;
    if (raytraceState) {
        f.Press("Button1");
        QVERIFY(!f.form.InOkState());
    }
    f.Type(typed);
    if (calculate) {
        f.Press("Button3");
    }
    f.seam.messages.clear();
    const QString panelA = f.Text("Edit11");
    const QString panelB = f.Text("Edit12");
    WindowSnapshot before = WindowSnapshot::Of(f);
    const QStringList cavityBefore{f.Text("Edit1"), f.Text("Edit2")};

    auto* action = f.form.findChild<QAction*>("usePanelAxes");
    QVERIFY(action);
    if (route == "call") {
        f.form.UsePanelAxes();
    } else {
        QWidget* where = route == "panel" ? static_cast<QWidget*>(f.form.ui.GroupBox1)
                                          : static_cast<QWidget*>(f.Edit("Edit12"));
        const QPoint at(4, 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, where->mapToGlobal(at));
        QApplication::sendEvent(where, &event);
        QMenu* menu = route == "panel" ? f.form.PanelMenu()
                                       : f.form.findChild<QMenu*>("panelFieldContextMenu");
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QVERIFY(menu->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Use a and b in the cavity"));
        QCOMPARE(action->isEnabled(), !raytraceState);
        if (route == "field") {
            QVERIFY(menu->actions().size() > 2); // the field's own editing entries stay
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.form.findChild<QMenu*>("panelFieldContextMenu")); // b's menu went
    }

    const QStringList cavity = used ? QStringList{panelA, panelB} : cavityBefore;
    QCOMPARE((QStringList{f.Text("Edit1"), f.Text("Edit2")}), cavity);
    for (const char* name : {"Edit1", "Edit2"}) {
        QVERIFY(!used || f.Edit(name)->cursorPosition() == 0); // showing the beginning
    }
    if (route == "call" && raytraceState) {
        QCOMPARE(f.seam.messages.size(), std::size_t{1});
        QCOMPARE(f.seam.messages.front().caption, QStringLiteral("WARNING"));
        QVERIFY(f.seam.messages.front().text.startsWith("Press Reset first"));
    } else {
        QCOMPARE(f.Messages(), QStringList());
    }
    // nothing else changed and nothing was pressed
    WindowSnapshot after = WindowSnapshot::Of(f);
    for (WindowSnapshot* s : {&before, &after}) {
        s->texts.removeIf(
            [](const QString& t) { return t.startsWith("Edit1=") || t.startsWith("Edit2="); });
    }
    QCOMPARE(after.texts, before.texts);
    QCOMPARE(after.state, before.state);
    QCOMPARE(f.form.InOkState(), !raytraceState);

    if (used && calculate) {
        // the cavity set up from them has the panel's c
        bool ok = false;
        const double c = ShownNumber(f.Text("Edit10"), &ok);
        QVERIFY(ok);
        f.Press("Button1");
        QCOMPARE(f.Messages(), QStringList());
        const double shown = ShownNumber(f.Text("Label18"), &ok);
        QVERIFY2(ok, qPrintable(f.Text("Label18")));
        QVERIFY2(std::abs(shown - c) <= 1e-9 * c, qPrintable(f.Text("Label18")));
    }
}

QTEST_MAIN(HelperPanelTest)
#include "helper_panel_test.moc"
