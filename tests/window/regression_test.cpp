// Faults found by the window fuzz driver (tests/fuzz), each kept as a row: what is typed, the
// check boxes, the presses, and the messages, run state and texts that must follow. Besides the
// texts a row names, no label may read "nan" or "inf" afterwards.
#include "form_fixture.h"

#include "ellipse/helper_panel.h"

#include <QtTest>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

namespace {

QString PanelMessage(std::string_view text) {
    return QStringLiteral("ERROR:|") + QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The sweep labels of the default cavity made so tall that no ray reaches an end cap: the same
// for h = 1e300 and for heights up to the largest double.
const Texts kTallDefaultCavity = {{"Label9", "43927.999"},        {"Label11", "23633.938 (53%)"},
                                  {"Label13", "5630.687 (12%)"},  {"Label15", "0 (0%)"},
                                  {"Label17", "14663.373 (33%)"}, {"Label24", "4.48764003268129"}};
const Texts kTallOvalLambert = {{"Label9", "18288.266"},       {"Label11", "9979.577 (54%)"},
                                {"Label13", "2162.71 (11%)"},  {"Label15", "0.002 (0%)"},
                                {"Label17", "6145.976 (33%)"}, {"Label24", "4.57068466266425"}};

} // namespace

class RegressionTest : public QObject {
    Q_OBJECT

  private slots:
    void finding_data();
    void finding();
};

void RegressionTest::finding_data() {
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("messages"); // "caption|text", in the order shown
    QTest::addColumn<QString>("state");        // Button1's caption afterwards
    QTest::addColumn<Texts>("shown");

    const QStringList setupAndSweep{"Button1", "Button1"};

    // Heights within a factor 9 of the largest double: the launch height m*h*0.5/10 overflowed
    // for |m| >= 2, the end-cap fold turned the infinite heights into NaN, and Label24 read
    // "nan". The sweep now launches at 0.45 h and below, as for any other height.
    QTest::newRow("h reference 1e300") << Texts{{"Edit9", "1e300"}} << Boxes{} << setupAndSweep
                                       << QStringList{} << "Raytrace" << kTallDefaultCavity;
    QTest::newRow("h largest double")
        << Texts{{"Edit9", "1.7976931348623157e308"}} << Boxes{} << setupAndSweep << QStringList{}
        << "Raytrace" << kTallDefaultCavity;
    QTest::newRow("h as the fuzzer typed it")
        << Texts{{"Edit9", "1.79769313486E+308"}} << Boxes{} << setupAndSweep << QStringList{}
        << "Raytrace" << kTallDefaultCavity;
    QTest::newRow("h 2e307, where m*h overflowed at m = 9")
        << Texts{{"Edit9", "2e307"}} << Boxes{} << setupAndSweep << QStringList{} << "Raytrace"
        << kTallDefaultCavity;
    QTest::newRow("h largest double, oval and Lambert")
        << Texts{{"Edit9", "1.7976931348623157e308"}}
        << Boxes{{"CheckBox2", true}, {"CheckBox4", true}} << setupAndSweep << QStringList{}
        << "Raytrace" << kTallOvalLambert;

    // Panel values whose squares underflow: case 5 wrote c = 0 (and a circle's perimeter) for
    // a > b, and the other cases that square their values wrote results of no digits either.
    // They now get a message, like values whose squares overflow; nothing is written.
    const QString tooSmall = PanelMessage(kPanelSquaresUnderflow);
    QTest::newRow("panel case 5 as the fuzzer found it")
        << Texts{{"Edit10", "0"},
                 {"Edit11", "6.808368e-220"},
                 {"Edit12", "6.09112885075212e-220"},
                 {"Edit14", "0"}}
        << Boxes{} << QStringList{"Button3"} << QStringList{tooSmall} << "OK"
        << Texts{{"Edit10", "0"}, {"Edit14", "0"}};
    QTest::newRow("panel case 5, 3-4-5 at 1e-200")
        << Texts{{"Edit10", "0"}, {"Edit11", "5e-200"}, {"Edit12", "4e-200"}, {"Edit14", "0"}}
        << Boxes{} << QStringList{"Button3"} << QStringList{tooSmall} << "OK"
        << Texts{{"Edit10", "0"}, {"Edit14", "0"}};
    QTest::newRow("panel case 4, 3-4-5 at 1e-200")
        << Texts{{"Edit10", "3e-200"}, {"Edit11", "5e-200"}, {"Edit12", "0"}, {"Edit14", "0"}}
        << Boxes{} << QStringList{"Button3"} << QStringList{tooSmall} << "OK"
        << Texts{{"Edit12", "0"}, {"Edit14", "0"}};
    QTest::newRow("panel case 6, 3-4-5 at 1e-200")
        << Texts{{"Edit10", "3e-200"}, {"Edit11", "0"}, {"Edit12", "4e-200"}, {"Edit14", "0"}}
        << Boxes{} << QStringList{"Button3"} << QStringList{tooSmall} << "OK"
        << Texts{{"Edit11", "0"}, {"Edit14", "0"}};
    QTest::newRow("panel case 1, 3-4-5 at 1e-200")
        << Texts{{"Edit10", "3e-200"},
                 {"Edit11", "0"},
                 {"Edit12", "0"},
                 {"Edit14", "2.83616674051764e-199"}}
        << Boxes{} << QStringList{"Button3"} << QStringList{tooSmall} << "OK"
        << Texts{{"Edit11", "0"}, {"Edit12", "0"}};
    QTest::newRow("panel case 5, 3-4-5 at 1e-150 is still solved")
        << Texts{{"Edit10", "0"}, {"Edit11", "5e-150"}, {"Edit12", "4e-150"}, {"Edit14", "0"}}
        << Boxes{} << QStringList{"Button3"} << QStringList{} << "OK"
        << Texts{{"Edit10", "3e-150"}, {"Edit14", "2.83616674051764e-149"}};
    QTest::newRow("panel case 5 in the Raytrace state")
        << Texts{{"Edit10", "0"}, {"Edit11", "5e-200"}, {"Edit12", "4e-200"}, {"Edit14", "0"}}
        << Boxes{} << QStringList{"Button1", "Button3"} << QStringList{tooSmall} << "Raytrace"
        << Texts{{"Edit10", "0"}, {"Edit14", "0"}};
}

void RegressionTest::finding() {
    QFETCH(Texts, typed);
    QFETCH(Boxes, boxes);
    QFETCH(QStringList, presses);
    QFETCH(QStringList, messages);
    QFETCH(QString, state);
    QFETCH(Texts, shown);

    FormFixture f;
    f.Type(typed);
    f.Check(boxes);
    for (const QString& button : presses) {
        f.Press(qPrintable(button));
    }
    QCOMPARE(f.Messages(), messages);
    QCOMPARE(f.Text("Button1"), state);
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        QCOMPARE(f.Text(it.key()), Shown(it.value()));
    }
    for (const char* label :
         {"Label9", "Label11", "Label13", "Label15", "Label17", "Label18", "Label20", "Label24"}) {
        const QString text = f.Text(label);
        QVERIFY2(!text.contains("nan", Qt::CaseInsensitive) &&
                     !text.contains("inf", Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("%1 reads %2").arg(label, text)));
    }
}

QTEST_MAIN(RegressionTest)
#include "regression_test.moc"
