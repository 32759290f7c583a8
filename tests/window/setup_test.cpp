// The cavity setup behind OK: messages in order, run state, written fields and labels, the
// state it leaves, and the picture it draws.
#include "form_fixture.h"

#include "cavity/setup.h"

#include <QtTest>

#include <cmath>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

namespace {

QString Warning(const char* text) {
    return QStringLiteral("WARNING|") + QLatin1String(text);
}
QString Report(const QString& text) {
    return QStringLiteral("Error|") + text;
}

const QString kClosing = Warning(kCorrectData);

} // namespace

class SetupTest : public QObject {
    Q_OBJECT

  private slots:
    void setup_data();
    void setup();
    void stateAfterDefaultSetup();
    void reflectivitiesAreClampedSilently_data();
    void reflectivitiesAreClampedSilently();
    void enabledStatesAfterSetup();
    void pictureHoldsOutlineMarkersAndCircles();
    void ovalOutlineHasStraightSides();
    void stoppedSetupDrawsOnlyWhatCameBefore();
    void refusedAxesDrawNothing();
    void commaLocaleReadsBothSeparatorsAndWritesItsOwn();
};

void SetupTest::setup_data() {
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Texts>("shown"); // controls whose text is checked afterwards

    QTest::newRow("defaults") << Texts{} << QStringList{} << "Raytrace"
                              << Texts{{"Label18", "5.00042588186247"},
                                       {"Label20", "63.4602377302543"},
                                       {"Edit6", "8"},
                                       {"Edit1", "10.71"},
                                       {"Edit4", "2"},
                                       {"Edit5", "2.5"}};
    QTest::newRow("axes exchanged")
        << Texts{{"Edit1", "5"}, {"Edit2", "8"}}
        << QStringList{Warning(kR1TooLarge), Warning(kR2TooLarge), kClosing} << "OK"
        << Texts{{"Edit1", "8"}, {"Edit2", "5"}, {"Label18", "6.2449979983984"}};
    QTest::newRow("negative axis")
        << Texts{{"Edit1", "-10"}} << QStringList{} << "Raytrace" << Texts{{"Edit1", "10"}};
    QTest::newRow("written back in general format")
        << Texts{{"Edit1", "10.710"}, {"Edit4", "2.000"}} << QStringList{} << "Raytrace"
        << Texts{{"Edit1", "10.71"}, {"Edit4", "2"}};
    QTest::newRow("r1 too large") << Texts{{"Edit4", "5.8"}}
                                  << QStringList{Warning(kR1TooLarge), kClosing} << "OK"
                                  << Texts{{"Edit4", "5.8"}, {"Label20", "0"}, {"Edit6", "8"}};
    QTest::newRow("r1 too small") << Texts{{"Edit4", "0.01"}}
                                  << QStringList{Warning(kR1TooSmall), kClosing} << "OK"
                                  << Texts{{"Edit4", "0.01"}};
    QTest::newRow("r2 too small") << Texts{{"Edit5", "0.1"}}
                                  << QStringList{Warning(kR2TooSmall), kClosing} << "OK"
                                  << Texts{{"Edit5", "0.1"}};
    QTest::newRow("r2 too large") << Texts{{"Edit5", "5.8"}}
                                  << QStringList{Warning(kR2TooLarge), kClosing} << "OK" << Texts{};
    QTest::newRow("shifted into each other")
        << Texts{{"Edit3", "-4"}, {"Edit8", "4"}} << QStringList{Warning(kOverlap), kClosing}
        << "OK" << Texts{{"Edit3", "-4"}, {"Edit8", "4"}};
    QTest::newRow("two failures in check order")
        << Texts{{"Edit4", "5.8"}, {"Edit5", "0.1"}}
        << QStringList{Warning(kR1TooLarge), Warning(kR2TooSmall), kClosing} << "OK" << Texts{};
    QTest::newRow("source left of target")
        << Texts{{"Edit3", "-11"}, {"Edit4", "0.05"}, {"Edit5", "0.2"}}
        << QStringList{Warning(kOverlap), kClosing} << "OK" << Texts{};
    QTest::newRow("circle a = b") << Texts{{"Edit1", "10"}, {"Edit2", "10"}}
                                  << QStringList{Warning(kOverlap), kClosing} << "OK"
                                  << Texts{{"Label18", "0"}};
    QTest::newRow("r1 not a number")
        << Texts{{"Edit1", "-10.710"}, {"Edit4", "abc"}}
        << QStringList{Report("\"abc\" is an invalid float")} << "OK"
        << Texts{{"Edit1", "10.71"}, {"Edit2", "9.471"}, {"Label18", "5.00042588186247"},
                 {"Edit4", "abc"},   {"Edit6", "0"},     {"Label20", "0"}};
    QTest::newRow("h not a number")
        << Texts{{"Edit9", "abc"}} << QStringList{Report("\"abc\" is an invalid float")} << "OK"
        << Texts{{"Edit6", "8"}, {"Label20", "0"}};
    QTest::newRow("h not a number after a failed check")
        << Texts{{"Edit9", "h"}, {"Edit4", "5.8"}}
        << QStringList{Warning(kR1TooLarge), Report("\"h\" is an invalid float")} << "OK"
        << Texts{{"Edit6", "8"}};
    QTest::newRow("d1 not a number stops before c is written")
        << Texts{{"Edit3", "1,5.2"}} << QStringList{Report("\"1,5.2\" is an invalid float")} << "OK"
        << Texts{{"Label18", "unknown"}, {"Edit6", "0"}};
    QTest::newRow("both axes 0")
        << Texts{{"Edit1", "0"}, {"Edit2", "-0"}}
        << QStringList{Warning(kNoSize), Warning(kR1TooLarge), Warning(kR2TooLarge),
                       Warning(kOverlap), kClosing}
        << "OK" << Texts{{"Edit1", "0"}, {"Edit2", "0"}, {"Label18", "0"}, {"Edit6", "8"}};
    QTest::newRow("h zero") << Texts{{"Edit9", "0"}}
                            << QStringList{Warning(kHeightNotPositive), kClosing} << "OK"
                            << Texts{{"Edit9", "0"}, {"Label20", "0"}};
    QTest::newRow("h negative") << Texts{{"Edit9", "-23"}}
                                << QStringList{Warning(kHeightNotPositive), kClosing} << "OK"
                                << Texts{};
    QTest::newRow("h tiny is accepted")
        << Texts{{"Edit9", "1e-12"}} << QStringList{} << "Raytrace" << Texts{};
    QTest::newRow("c not finite") << Texts{{"Edit1", "1e200"}, {"Edit2", "1"}}
                                  << QStringList{Warning(kAxesTooLarge), Warning(kR1TooLarge),
                                                 Warning(kR1TooSmall),   Warning(kR2TooLarge),
                                                 Warning(kR2TooSmall),   kClosing}
                                  << "OK" << Texts{{"Label18", "unknown"}};
    QTest::newRow("c not a number")
        << Texts{{"Edit1", "1e200"}, {"Edit2", "1e200"}}
        << QStringList{Warning(kAxesTooLarge), Warning(kR1TooSmall), Warning(kR2TooSmall), kClosing}
        << "OK" << Texts{{"Label18", "unknown"}};
    QTest::newRow("lamp through the wall off the axis")
        << Texts{{"Edit1", "10"},
                 {"Edit2", "2"},
                 {"Edit3", "-8"},
                 {"Edit4", "3"},
                 {"Edit5", "0.15"}}
        << QStringList{Warning(kLampOutside), kClosing} << "OK"
        << Texts{{"Edit4", "3"}, {"Edit6", "8"}, {"Label20", "0"}};
    QTest::newRow("rod through the wall off the axis")
        << Texts{{"Edit1", "10"}, {"Edit2", "2"}, {"Edit8", "8"}, {"Edit5", "3"}, {"Edit4", "0.15"}}
        << QStringList{Warning(kRodOutside), kClosing} << "OK" << Texts{};
    QTest::newRow("both through the wall, after the axis checks")
        << Texts{{"Edit1", "10"},  {"Edit2", "2"}, {"Edit3", "-4.8"},
                 {"Edit8", "4.8"}, {"Edit4", "2"}, {"Edit5", "2"}}
        << QStringList{Warning(kLampOutside), Warning(kRodOutside), kClosing} << "OK" << Texts{};
    QTest::newRow("lamp too large along the axis is not also outside")
        << Texts{{"Edit1", "10"},
                 {"Edit2", "2"},
                 {"Edit3", "-8"},
                 {"Edit4", "30"},
                 {"Edit5", "0.15"}}
        << QStringList{Warning(kR1TooLarge), Warning(kOverlap), kClosing} << "OK" << Texts{};
    QTest::newRow("axes too large to trace")
        << Texts{{"Edit1", "1e60"}, {"Edit2", "9e59"}, {"Edit4", "1e59"}, {"Edit5", "1e59"}}
        << QStringList{Warning(kAxesTooLargeToTrace), kClosing} << "OK"
        << Texts{{"Edit1", "1e+60"}, {"Label18", "4.35889894354067e+59"}};
    QTest::newRow("axes too small to trace")
        << Texts{{"Edit1", "1e-60"}, {"Edit2", "9e-61"}, {"Edit4", "1e-61"}, {"Edit5", "1e-61"}}
        << QStringList{Warning(kAxesTooSmallToTrace), kClosing} << "OK" << Texts{};
    QTest::newRow("the default cavity in micrometres")
        << Texts{{"Edit1", "10710"},
                 {"Edit2", "9471"},
                 {"Edit4", "2000"},
                 {"Edit5", "2500"},
                 {"Edit9", "23000"}}
        << QStringList{} << "Raytrace" << Texts{{"Label18", "5000.42588186246"}};
    QTest::newRow("shifts beyond the double range")
        << Texts{{"Edit3", "1e308"}, {"Edit8", "-1e308"}}
        << QStringList{Warning(kR1TooLarge), Warning(kR2TooLarge), Warning(kTooLargeToCheck),
                       kClosing}
        << "OK" << Texts{};
}

void SetupTest::setup() {
    QFETCH(Texts, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, state);
    QFETCH(Texts, shown);

    FormFixture f;
    f.Type(typed);
    f.Press("Button1");
    QCOMPARE(f.Messages(), messages);
    QCOMPARE(f.Text("Button1"), state);
    QCOMPARE(f.form.ui.Button2->isEnabled(), state == "Raytrace");
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        QCOMPARE(f.Text(it.key()), Shown(it.value()));
    }
    for (const ShownMessage& m : f.seam.messages) {
        QCOMPARE(m.icon, MessageIcon::Error); // WARNING boxes and the error report alike
    }
}

void SetupTest::stateAfterDefaultSetup() {
    FormFixture f;
    f.form.State.LostToLimits = 5; // a tally left from before
    f.Box("CheckBox3")->setChecked(true);
    f.Press("Button1");
    const CavityState& s = f.form.State;
    QCOMPARE(s.SemiMajor, 10.71);
    QCOMPARE(s.SemiMinor, 9.471);
    QCOMPARE(s.FocalHalf, std::sqrt(10.71 * 10.71 - 9.471 * 9.471));
    QCOMPARE(s.SourceRadius, 2.0);
    QCOMPARE(s.TargetRadius, 2.5);
    QCOMPARE(s.CavityHeight, 23.0);
    QCOMPARE(s.WallRefl, 0.7);
    QCOMPARE(s.EndRefl, 0.7);
    QCOMPARE(s.LostToLimits, 0.0);
    QVERIFY(s.CutoffOn);
    // a = 5, b = 8 gives c = sqrt(39)
    FormFixture g;
    g.Type({{"Edit1", "5"}, {"Edit2", "8"}});
    g.Press("Button1");
    QCOMPARE(g.form.State.FocalHalf, std::sqrt(39.0));
}

void SetupTest::reflectivitiesAreClampedSilently_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("used");
    QTest::newRow("above 1") << "2" << 1.0;
    QTest::newRow("1.5") << "1.5" << 1.0;
    QTest::newRow("zero") << "0" << 0.01;
    QTest::newRow("negative") << "-0.3" << 0.01;
    QTest::newRow("inside") << "0.25" << 0.25;
}

void SetupTest::reflectivitiesAreClampedSilently() {
    QFETCH(QString, typed);
    QFETCH(double, used);
    FormFixture f;
    f.Type({{"Edit7", typed}, {"Edit13", typed}});
    f.Press("Button1");
    QCOMPARE(f.Messages(), QStringList{});
    QCOMPARE(f.form.State.WallRefl, used);
    QCOMPARE(f.form.State.EndRefl, used);
    QCOMPARE(f.Text("Edit7"), typed);
    QCOMPARE(f.Text("Edit13"), typed);
}

void SetupTest::enabledStatesAfterSetup() {
    FormFixture f;
    f.Press("Button1");
    for (const char* name :
         {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit7", "Edit8", "Edit9", "Edit13"}) {
        QVERIFY2(!f.Edit(name)->isEnabled(), name);
    }
    QVERIFY(f.Edit("Edit6")->isEnabled());
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}) {
        QVERIFY2(f.Box(name)->isEnabled(), name);
    }
    QVERIFY(f.form.ui.Button1->isEnabled());
    QVERIFY(f.form.ui.GroupBox1->isEnabled());
    QVERIFY(!f.form.ui.Image1->ShowsDiagram());
}

void SetupTest::pictureHoldsOutlineMarkersAndCircles() {
    FormFixture f;
    f.Press("Button1");
    const PlotSurface& p = f.form.ui.Image1->Canvas();
    QCOMPARE(p.Width(), 500);
    QCOMPARE(p.Height(), 500);
    // the outline's top and bottom at x = 0 (+y is drawn downward)
    QVERIFY(p.IsBlack(250, 471));
    QVERIFY(p.IsBlack(250, 29));
    // the right focus marker: (c -+ 0.1a, 0) covers columns 341..390 of row 250, end excluded
    QVERIFY(p.IsBlack(341, 250));
    QVERIFY(p.IsBlack(390, 250));
    QVERIFY(!p.IsBlack(391, 250));
    QVERIFY(p.IsBlack(366, 225));
    QVERIFY(p.IsBlack(366, 274));
    QVERIFY(!p.IsBlack(366, 275));
    // the left focus marker
    QVERIFY(p.IsBlack(109, 250));
    QVERIFY(!p.IsBlack(159, 250));
    // the circles' tops and bottoms: source r1 = 2 at x = c, target r2 = 2.5 at x = -c
    QVERIFY(p.IsBlack(366, 296));
    QVERIFY(p.IsBlack(366, 204));
    QVERIFY(p.IsBlack(134, 308));
    QVERIFY(p.IsBlack(134, 192));
    // the ellipse is below row 471 at x = 1.2
    QVERIFY(p.IsBlack(278, 469));
    QVERIFY(!p.IsBlack(278, 471));
    // the point x = +a is never drawn
    QVERIFY(!p.IsBlack(499, 250) || p.IsBlack(498, 250));
}

void SetupTest::ovalOutlineHasStraightSides() {
    FormFixture f;
    f.Box("CheckBox4")->setChecked(true);
    f.Press("Button1");
    QCOMPARE(f.Text("Label20"), Shown("63.4602377302543"));
    const PlotSurface& p = f.form.ui.Image1->Canvas();
    // straight sides at y = +-9.471 for |x| < 1.239: columns 222..278 on rows 471 and 29
    for (int column = 222; column <= 278; ++column) {
        QVERIFY2(p.IsBlack(column, 471), qPrintable(QString::number(column)));
        QVERIFY2(p.IsBlack(column, 29), qPrintable(QString::number(column)));
    }
}

void SetupTest::stoppedSetupDrawsOnlyWhatCameBefore() {
    FormFixture f;
    f.Type({{"Edit4", "abc"}});
    f.Press("Button1");
    const PlotSurface& p = f.form.ui.Image1->Canvas();
    QVERIFY(p.IsBlack(250, 471));  // the outline
    QVERIFY(p.IsBlack(341, 250));  // a marker
    QVERIFY(!p.IsBlack(366, 296)); // no source circle
    QVERIFY(!p.IsBlack(134, 308)); // no target circle
    QVERIFY(!f.form.ui.Image1->ShowsDiagram());
}

void SetupTest::refusedAxesDrawNothing() {
    FormFixture f;
    f.Type({{"Edit1", "0"}, {"Edit2", "0"}});
    f.Press("Button1");
    QCOMPARE(f.form.ui.Image1->Canvas().BlackCount(), 0L);
    QCOMPARE(f.Text("Button1"), QStringLiteral("OK"));
}

void SetupTest::commaLocaleReadsBothSeparatorsAndWritesItsOwn() {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FormFixture f;
    f.Type({{"Edit2", "9,471"}}); // Edit1 keeps its stored "10.71"
    f.Press("Button1");
    QLocale::setDefault(previous);
    QCOMPARE(f.Messages(), QStringList{});
    QCOMPARE(f.form.State.SemiMajor, 10.71);
    QCOMPARE(f.form.State.SemiMinor, 9.471);
    QCOMPARE(f.Text("Edit1"), QStringLiteral("10,71"));
    QCOMPARE(f.Text("Label18"), QStringLiteral("5,00042588186247"));
    QCOMPARE(f.Text("Label20"), QStringLiteral("63,4602377302543"));
}

QTEST_MAIN(SetupTest)
#include "setup_test.moc"
