// The calculation without a window (for studies and scripts) shows what the window shows:
// the same boxes, texts, labels and picture for the same typed cavity.
#include "form_fixture.h"

#include "study/calculation.h"

#include <QLocale>
#include <QtTest>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

class CalculationTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void sameAsTheWindow_data();
    void sameAsTheWindow();
};

void CalculationTest::sameAsTheWindow_data() {
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<Boxes>("boxes");
    QTest::newRow("defaults") << Texts{} << Boxes{};
    QTest::newRow("oval, Lambert, cutoff")
        << Texts{{"Edit5", "3"}}
        << Boxes{{"CheckBox2", true}, {"CheckBox3", true}, {"CheckBox4", true}};
    QTest::newRow("manual from point 3") << Texts{{"Edit6", "3"}} << Boxes{{"CheckBox1", false}};
    QTest::newRow("manual, Npnt not a number")
        << Texts{{"Edit6", "x"}} << Boxes{{"CheckBox1", false}};
    QTest::newRow("r1 too large") << Texts{{"Edit4", "5.8"}} << Boxes{};
    QTest::newRow("lamp through the wall") << Texts{{"Edit1", "10"},
                                                    {"Edit2", "2"},
                                                    {"Edit3", "-8"},
                                                    {"Edit4", "3"},
                                                    {"Edit5", "0.15"}}
                                           << Boxes{};
    QTest::newRow("h not a number") << Texts{{"Edit9", "abc"}} << Boxes{};
    QTest::newRow("micrometres, shifted")
        << Texts{{"Edit1", "10710"}, {"Edit2", "9471"}, {"Edit4", "2000"}, {"Edit5", "2500"},
                 {"Edit9", "23000"}, {"Edit3", "300"},  {"Edit8", "-200"}}
        << Boxes{{"CheckBox2", true}};
}

void CalculationTest::sameAsTheWindow() {
    QFETCH(Texts, typed);
    QFETCH(Boxes, boxes);
    FormFixture f;
    f.form.ui.Image1->Prepare();
    f.SetupThenSweep(typed, boxes);

    CalculationInput input;
    auto text = [&](const char* name, std::string& into) {
        if (typed.contains(name)) {
            into = typed.value(name).toStdString();
        }
    };
    text("Edit1", input.setup.a);
    text("Edit2", input.setup.b);
    text("Edit3", input.setup.d1);
    text("Edit8", input.setup.d2);
    text("Edit4", input.setup.r1);
    text("Edit5", input.setup.r2);
    text("Edit7", input.setup.refl);
    text("Edit13", input.setup.endRefl);
    text("Edit9", input.setup.h);
    if (typed.contains("Edit6")) {
        input.npnt = typed.value("Edit6").toStdString();
    }
    input.automatic = boxes.value("CheckBox1", true);
    input.lambert = boxes.value("CheckBox2", false);
    input.setup.cutoff = boxes.value("CheckBox3", false);
    input.setup.oval = boxes.value("CheckBox4", false);
    PlotSurface picture;
    picture.Prepare(f.form.ui.Image1->Canvas().Width(), f.form.ui.Image1->Canvas().Height());
    const Calculation calc = Calculate(input, &picture);

    QStringList messages;
    for (const ShownMessage& m : f.seam.messages) {
        messages << m.text;
    }
    QStringList calcMessages;
    for (const std::string& m : calc.messages) {
        calcMessages << QString::fromStdString(m);
    }
    QCOMPARE(calcMessages, messages);
    QCOMPARE(calc.accepted, !f.form.InOkState());
    QCOMPARE(QString::fromStdString(calc.a), f.Text("Edit1"));
    QCOMPARE(QString::fromStdString(calc.b), f.Text("Edit2"));
    QCOMPARE(QString::fromStdString(calc.c), f.Text("Label18"));
    if (calc.accepted) {
        QCOMPARE(QString::fromStdString(calc.perimeter), f.Text("Label20"));
    }
    if (calc.swept) {
        QCOMPARE(QString::fromStdString(calc.labels->total), f.Text("Label9"));
        QCOMPARE(QString::fromStdString(calc.labels->target), f.Text("Label11"));
        QCOMPARE(QString::fromStdString(calc.labels->source), f.Text("Label13"));
        QCOMPARE(QString::fromStdString(calc.labels->limits), f.Text("Label15"));
        QCOMPARE(QString::fromStdString(calc.labels->reflector), f.Text("Label17"));
        QCOMPARE(QString::fromStdString(calc.labels->chord), f.Text("Label24"));
        QCOMPARE(calc.figures->total, f.form.State.TotalEmitted);
        QCOMPARE(calc.figures->target, f.form.State.AbsorbedByTarget);
    }
    QVERIFY(picture.Pixels() == f.form.ui.Image1->Canvas().Pixels());
}

QTEST_MAIN(CalculationTest)
#include "calculation_test.moc"
