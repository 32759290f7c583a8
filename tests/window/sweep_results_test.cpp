// The sweep behind Raytrace and the six result labels it writes.
#include "form_fixture.h"
#include "window/toolkit.h"

#include <QtTest>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

namespace {

// Every test reads the labels in this order, and each expected list in sweep_data follows it: the
// first text is the total, which is also compared with State.TotalEmitted, and the next four carry
// a percentage in brackets.
const char* const kLabels[] = {"Label9", "Label11", "Label13", "Label15", "Label17", "Label24"};

// Setup, optionally a point index, then one sweep.
void SetupAndSweep(FormFixture& f, const Texts& typed, const Boxes& boxes, const QString& npnt) {
    f.Type(typed);
    f.Check(boxes);
    f.Press("Button1");
    // The first press has to take the form out of its OK state, and the joined messages show why
    // when it does not. A failed QVERIFY2 returns from this helper only, so the calling test's own
    // checks still run.
    QVERIFY2(!f.form.InOkState(), qPrintable(f.Messages().join('\n')));
    // An empty npnt leaves Edit6 untouched. The rows with "0" and "-40" type a point index between
    // the two presses.
    if (!npnt.isEmpty()) {
        f.Edit("Edit6")->setText(npnt);
    }
    f.Press("Button1");
}

// Counts the Paint events that reach the widget it is installed on. Returning false passes each
// event on, so the widget still paints as usual.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

} // namespace

class SweepResultsTest : public QObject {
    Q_OBJECT

  private slots:
    void sweep_data();
    void sweep();
    void secondSweepGivesTheSameLabelsAndPicture();
    void pointThatIsNotAnIntegerKeepsThePreviousLabels();
    void pictureIsShownOnceWhenTheSweepEnds();
    void sweepDrawsOverTheCavityWithoutClearing();
};

void SweepResultsTest::sweep_data() {
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QString>("npnt");
    QTest::addColumn<QStringList>("labels"); // Label9, 11, 13, 15, 17, 24

    // The four shares add up to the total: 17531.319 + 4658.438 + 0 + 21738.242 = 43927.999. The
    // percentages need not reach 100, since 39 + 10 + 0 + 49 = 98.
    QTest::newRow("automatic, unit weights")
        << Texts{} << Boxes{} << QString()
        << QStringList{"43927.999", "17531.319 (39%)", "4658.438 (10%)",
                       "0 (0%)",    "21738.242 (49%)", "5.40732846725402"};
    QTest::newRow("manual from point 8")
        << Texts{} << Boxes{{"CheckBox1", false}} << QString()
        << QStringList{"17",     "9.19 (54%)",  "2.8 (16%)",
                       "0 (0%)", "5.009 (29%)", "4.54169787091653"};
    // Lambert weights: the 17 manual weights sum to about 10.1532, the automatic ones to about
    // 18,288.27
    QTest::newRow("manual, Lambert")
        << Texts{} << Boxes{{"CheckBox1", false}, {"CheckBox2", true}} << QString()
        << QStringList{"10.153", "6.165 (60%)", "0.793 (7%)",
                       "0 (0%)", "3.194 (31%)", "4.62375793920585"};
    QTest::newRow("automatic, Lambert")
        << Texts{} << Boxes{{"CheckBox2", true}} << QString()
        << QStringList{"18288.266", "8664.462 (47%)", "2145.563 (11%)",
                       "0 (0%)",    "7478.24 (40%)",  "5.08572970506127"};
    QTest::newRow("perfect reflectors absorb nothing")
        << Texts{{"Edit7", "1"}, {"Edit13", "1"}} << Boxes{} << QString()
        << QStringList{"43928",  "35264 (80%)", "8664 (19%)",
                       "0 (0%)", "0 (0%)",      "6.09669097447927"};
    // The next two rows type a point index between the presses. "-40" ends with the shares of the
    // "manual from point 8" row, and its last label differs from that row's only from the eighth
    // significant digit. "0" gives other shares.
    QTest::newRow("manual from another point")
        << Texts{} << Boxes{{"CheckBox1", false}} << "0"
        << QStringList{"16.999", "5.88 (34%)",  "3.5 (20%)",
                       "0 (0%)", "7.619 (44%)", "3.78367704911183"};
    // 32 steps of the angle are a whole turn only up to about 1e-7 radian
    QTest::newRow("manual, point index beyond a turn")
        << Texts{} << Boxes{{"CheckBox1", false}} << "-40"
        << QStringList{"16.999", "9.19 (54%)",  "2.8 (16%)",
                       "0 (0%)", "5.009 (29%)", "4.54169753211298"};
    // Edit7 and Edit13 are at 0 here, where the "perfect reflectors" row sets them to 1. The
    // second label then reads 0 and the last one "0", while the other shares still add up: 0.05 +
    // 0.119 + 16.83 = 16.999.
    QTest::newRow("nothing reaches the rod")
        << Texts{{"Edit7", "0"}, {"Edit13", "0"}, {"Edit5", "0.12"}, {"Edit8", "3"}}
        << Boxes{{"CheckBox1", false}, {"CheckBox3", true}} << "0"
        << QStringList{"17", "0 (0%)", "0.05 (0%)", "0.119 (0%)", "16.83 (98%)", "0"};
}

void SweepResultsTest::sweep() {
    QFETCH(Texts, typed);
    QFETCH(Boxes, boxes);
    QFETCH(QString, npnt);
    QFETCH(QStringList, labels);
    FormFixture f;
    SetupAndSweep(f, typed, boxes, npnt);
    QStringList shown;
    for (const char* name : kLabels) {
        shown << f.Text(name);
    }
    QCOMPARE(shown, Shown(labels));
    QCOMPARE(f.Messages(), QStringList{});
    QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
    // the cut tallies stay in the state
    QCOMPARE(FloatToStr(f.form.State.TotalEmitted), Shown(labels[0]));
    // value labels grow with their text
    for (const char* name : kLabels) {
        // A label narrower than its size hint would clip its text, such as the fourteen-digit last
        // label.
        auto* label = f.form.findChild<QLabel*>(name);
        QVERIFY2(label->width() >= label->sizeHint().width(), name);
    }
}

// The pixels match although a sweep does not clear the canvas, because the second sweep draws the
// same rays over pixels already set. The equal labels show that its tallies start again from zero
// instead of adding to the first sweep's.
void SweepResultsTest::secondSweepGivesTheSameLabelsAndPicture() {
    FormFixture f;
    SetupAndSweep(f, {}, {}, {});
    QStringList first;
    for (const char* name : kLabels) {
        first << f.Text(name);
    }
    const auto picture = f.form.ui.Image1->Canvas().Pixels();
    f.Press("Button1");
    QStringList second;
    for (const char* name : kLabels) {
        second << f.Text(name);
    }
    QCOMPARE(second, first);
    QVERIFY(f.form.ui.Image1->Canvas().Pixels() == picture);
}

void SweepResultsTest::pointThatIsNotAnIntegerKeepsThePreviousLabels() {
    FormFixture f;
    SetupAndSweep(f, {}, {{"CheckBox1", false}}, {});
    const QString total = f.Text("Label9");
    const auto picture = f.form.ui.Image1->Canvas().Pixels();
    f.Edit("Edit6")->setText("x");
    f.Press("Button1");
    QCOMPARE(f.Messages(), QStringList{"Error|\"x\" is an invalid integer"});
    // Label9 and Label11 keep the earlier sweep's texts while State's tallies read 0. So a point
    // that fails to parse leaves the labels unwritten.
    QCOMPARE(f.Text("Label9"), total);
    QCOMPARE(f.Text("Label11"), Shown("9.19 (54%)"));
    QCOMPARE(f.form.State.AbsorbedByTarget, 0.0); // zeroed before the point was read
    QCOMPARE(f.form.State.ChordSum, 0.0);
    QVERIFY(f.form.ui.Image1->Canvas().Pixels() == picture); // no ray launched
    QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
    // "8.5" and a value beyond 32 bits are no integers either
    f.seam.messages.clear();
    f.Edit("Edit6")->setText("99999999999");
    f.Press("Button1");
    QCOMPARE(f.Messages(), QStringList{"Error|\"99999999999\" is an invalid integer"});
}

void SweepResultsTest::pictureIsShownOnceWhenTheSweepEnds() {
    FormFixture f;
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    f.Press("Button1");
    // Paints left over from showing the form and from the setup press are flushed before the
    // counter is installed.
    QCoreApplication::processEvents();
    PaintCounter counter;
    f.form.ui.Image1->installEventFilter(&counter);
    f.Press("Button1");
    QCOMPARE(counter.paints, 0); // nothing painted while the sweep ran
    QCoreApplication::processEvents();
    QVERIFY(counter.paints <= 1);
}

void SweepResultsTest::sweepDrawsOverTheCavityWithoutClearing() {
    FormFixture f;
    f.Press("Button1");
    // p is a reference to the canvas, so its later reads see the sweep's drawing. cavity, declared
    // auto, is a copy taken before the sweep.
    const PlotSurface& p = f.form.ui.Image1->Canvas();
    const auto cavity = p.Pixels();
    const long before = p.BlackCount();
    f.Press("Button1");
    // The sweep must add black pixels, and every pixel set in the cavity drawing must still be set
    // afterwards.
    QVERIFY(p.BlackCount() > before);
    for (std::size_t i = 0; i < cavity.size(); ++i) {
        if (cavity[i]) {
            QVERIFY(p.Pixels()[i]);
        }
    }
}

QTEST_MAIN(SweepResultsTest)
#include "sweep_results_test.moc"
