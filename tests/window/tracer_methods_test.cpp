// The window's tracer methods work on its own cavity state and read the Oval box at every call.
#include "form_fixture.h"

#include "tests/support/cavities.h"

#include <QtTest>

class TracerMethodsTest : public QObject {
    Q_OBJECT

  private slots:
    void ovalBoxIsReadAtEveryCall();
    void rayTraceDrawsOnTheWindowPicture();
};

void TracerMethodsTest::ovalBoxIsReadAtEveryCall() {
    FormFixture f;
    f.form.State = testcav::Cavity(6, 3, 0.5, 0.5);
    double x = 0, y = 0, z = 0;
    HitKind kind = HitNone;
    // towards the joint of the oval's top side and right end
    f.Box("CheckBox4")->setChecked(true);
    QCOMPARE(f.form.Intersect(0, 0, 0, 1, 1, 0, x, y, z, kind), std::sqrt(18.0));
    QCOMPARE(kind, HitWall);
    QCOMPARE(x, 3.0);
    f.Box("CheckBox4")->setChecked(false); // the ellipse x^2/36 + y^2/9 = 1 is nearer
    const double t = f.form.Intersect(0, 0, 0, 1, 1, 0, x, y, z, kind);
    QCOMPARE(kind, HitWall);
    QVERIFY(std::fabs(x - std::sqrt(7.2)) < 1e-12);
    QVERIFY(t < std::sqrt(18.0));

    // the oval's side rule against the ellipse's focal rule at the same point
    double ndx = 0, ndy = 0;
    f.Box("CheckBox4")->setChecked(true);
    f.form.Reflect2D(0, 3, 0.6, 0.8, ndx, ndy);
    QCOMPARE(ndx, 0.6);
    QCOMPARE(ndy, -0.8);
}

void TracerMethodsTest::rayTraceDrawsOnTheWindowPicture() {
    FormFixture f;
    f.Press("Button1");
    const long before = f.form.ui.Image1->Canvas().BlackCount();
    const double c = f.form.State.FocalHalf;
    f.form.RayTrace(c, 2, 0, 0, 1, 0, 1); // from the top of the lamp straight up
    QVERIFY(f.form.ui.Image1->Canvas().BlackCount() > before);
    const CavityState& s = f.form.State;
    QCOMPARE(s.AbsorbedByTarget + s.LostToSource + s.LostToLimits + s.AbsorbedByReflector, 1.0);
    QCOMPARE(f.form.CalculateChord(-c + 2.5, 0, 0, -1, 0, 0), 5.0); // the rod's diameter
}

QTEST_MAIN(TracerMethodsTest)
#include "tracer_methods_test.moc"
