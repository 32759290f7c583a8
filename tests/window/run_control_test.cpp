// The OK / Raytrace / Reset cycle of the main button and Reset.
#include "form_fixture.h"

#include <QtTest>

#include <tuple>

namespace {

const char* const kParameterFields[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                                        "Edit7", "Edit8", "Edit9", "Edit13"};
const char* const kResultLabels[] = {"Label9",  "Label11", "Label13", "Label15",
                                     "Label17", "Label18", "Label20", "Label24"};

// Field by field (the record has padding after its last field).
bool SameState(const CavityState& x, const CavityState& y) {
    auto fields = [](const CavityState& s) {
        return std::tuple(s.SemiMajor, s.SemiMinor, s.FocalHalf, s.SourceRadius, s.TargetRadius,
                          s.SourceShift, s.TargetShift, s.CavityHeight, s.WallRefl, s.EndRefl,
                          s.LostToSource, s.AbsorbedByTarget, s.TotalEmitted, s.LostToLimits,
                          s.AbsorbedByReflector, s.ChordSum, s.CutoffOn);
    };
    return fields(x) == fields(y);
}

} // namespace

class RunControlTest : public QObject {
    Q_OBJECT

  private slots:
    void startsInOkState();
    void resetKeepsLabelsAndStateAndBlanksPicture();
    void resetBeforeAnySetupNeverBringsBackTheDiagram();
    void anyCaptionOtherThanOkRunsTheSweep_data();
    void anyCaptionOtherThanOkRunsTheSweep();
    void cutoffCountsFromTheNextSetup();
    void ovalCountsFromTheNextSweep();
    void edit6ReadsEightAfterSetup_data();
    void edit6ReadsEightAfterSetup();
};

void RunControlTest::startsInOkState() {
    FormFixture f;
    QVERIFY(f.form.InOkState());
    QVERIFY(!f.form.ui.Button2->isEnabled());
    for (const char* name : kParameterFields) {
        QVERIFY2(f.Edit(name)->isEnabled(), name);
    }
    QVERIFY(f.form.ui.Image1->ShowsDiagram());
    QVERIFY(SameState(f.form.State, CavityState{}));
}

void RunControlTest::resetKeepsLabelsAndStateAndBlanksPicture() {
    FormFixture f;
    f.Press("Button1"); // setup
    f.Press("Button1"); // sweep
    QMap<QString, QString> before;
    for (const char* name : kResultLabels) {
        before[name] = f.Text(name);
    }
    const CavityState state = f.form.State;
    f.Edit("Edit6")->setText("5");
    f.Box("CheckBox2")->setChecked(true);

    f.Press("Button2");
    QCOMPARE(f.Text("Button1"), QStringLiteral("OK"));
    QVERIFY(!f.form.ui.Button2->isEnabled());
    for (const char* name : kParameterFields) {
        QVERIFY2(f.Edit(name)->isEnabled(), name);
    }
    for (const char* name : kResultLabels) {
        QCOMPARE(f.Text(name), before[name]);
    }
    QVERIFY(SameState(f.form.State, state));
    QCOMPARE(f.Text("Edit6"), QStringLiteral("5"));
    QVERIFY(f.Box("CheckBox2")->isChecked());
    QCOMPARE(f.form.ui.Image1->Canvas().BlackCount(), 0L);
    QVERIFY(!f.form.ui.Image1->ShowsDiagram());
    QVERIFY(f.Messages().isEmpty());
}

void RunControlTest::resetBeforeAnySetupNeverBringsBackTheDiagram() {
    FormFixture f;
    f.Press("Button1");
    f.Press("Button2");
    f.Press("Button2"); // a disabled button's click does nothing
    const QImage picture = f.form.ui.Image1->Picture();
    QCOMPARE(picture.size(), QSize(500, 500));
    QVERIFY(picture.allGray());
    for (int row = 0; row < picture.height(); ++row) {
        for (int column = 0; column < picture.width(); ++column) {
            QCOMPARE(picture.pixel(column, row), qRgb(255, 255, 255));
        }
    }
}

void RunControlTest::anyCaptionOtherThanOkRunsTheSweep_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("sweeps");
    QTest::newRow("OK") << "OK" << false;
    QTest::newRow("ok") << "ok" << true;
    QTest::newRow("OK with a blank") << "OK " << true;
    QTest::newRow("Raytrace") << "Raytrace" << true;
}

void RunControlTest::anyCaptionOtherThanOkRunsTheSweep() {
    QFETCH(QString, caption);
    QFETCH(bool, sweeps);
    FormFixture f;
    f.Press("Button1"); // setup, now Raytrace
    f.form.ui.Button1->setText(caption);
    f.Box("CheckBox1")->setChecked(false); // the manual sweep is enough
    f.Press("Button1");
    QCOMPARE(f.Text("Label9"), sweeps ? QStringLiteral("17") : QStringLiteral("0"));
    QCOMPARE(f.Text("Button1"), sweeps ? caption : QStringLiteral("Raytrace"));
}

void RunControlTest::cutoffCountsFromTheNextSetup() {
    FormFixture f;
    f.Box("CheckBox1")->setChecked(false);
    f.Press("Button1");
    f.Press("Button1");
    const QString open = f.Text("Label15");
    f.Box("CheckBox3")->setChecked(true); // changed in the Raytrace state: no effect yet
    f.Press("Button1");
    QCOMPARE(f.Text("Label15"), open);
    QVERIFY(!f.form.State.CutoffOn);
    f.Press("Button2");
    f.Press("Button1"); // setup copies it now
    QVERIFY(f.form.State.CutoffOn);
    f.Press("Button1");
    QVERIFY(f.Text("Label15") != open);
}

void RunControlTest::ovalCountsFromTheNextSweep() {
    FormFixture f;
    f.Press("Button1");
    f.Press("Button1");
    const QString ellipse = f.Text("Label11");
    f.Box("CheckBox4")->setChecked(true);
    f.Press("Button1");
    QVERIFY(f.Text("Label11") != ellipse);
    // the outline drawn at setup stays the ellipse's: at x = 1.2 the oval's side row is clear
    // of the outline, though rays may cross it; the setup alone shows it
    FormFixture g;
    g.Press("Button1");
    g.Box("CheckBox4")->setChecked(true);
    QVERIFY(!g.form.ui.Image1->Canvas().IsBlack(278, 471));
}

void RunControlTest::edit6ReadsEightAfterSetup_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("edit6");
    QTest::newRow("passing") << "Edit7"
                             << "0.7"
                             << "8";
    QTest::newRow("failed check") << "Edit4"
                                  << "5.8"
                                  << "8";
    QTest::newRow("h not a number") << "Edit9"
                                    << "x"
                                    << "8";
    QTest::newRow("endRefl not a number") << "Edit13"
                                          << "x"
                                          << "3";
    QTest::newRow("a not a number") << "Edit1"
                                    << "x"
                                    << "3";
}

void RunControlTest::edit6ReadsEightAfterSetup() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, edit6);
    FormFixture f;
    f.Edit("Edit6")->setText("3");
    f.Edit(field)->setText(text);
    f.Press("Button1");
    QCOMPARE(f.Text("Edit6"), edit6);
}

QTEST_MAIN(RunControlTest)
#include "run_control_test.moc"
