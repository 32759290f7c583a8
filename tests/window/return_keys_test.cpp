// Return in the window's fields: a parameter field or Npnt presses Button1 (whichever of OK
// and Raytrace it reads), a side-panel field presses Calculate, and nothing else is pressed.
#include "form_fixture.h"

#include <QSignalSpy>
#include <QtTest>

class ReturnKeysTest : public QObject {
    Q_OBJECT

  private slots:
    void pressesItsButton_data();
    void pressesItsButton();
    void npntRunsTheSweep();
    void otherKeysPressNothing();
};

void ReturnKeysTest::pressesItsButton_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char* field : {"Edit1", "Edit2", "Edit4", "Edit5", "Edit7", "Edit13", "Edit9",
                              "Edit8", "Edit3", "Edit6"}) {
        QTest::addRow("Return in %s", field) << field << "Button1" << int(Qt::Key_Return);
    }
    QTest::newRow("keypad Enter in Edit1") << "Edit1"
                                           << "Button1" << int(Qt::Key_Enter);
    for (const char* field : {"Edit10", "Edit11", "Edit12", "Edit14"}) {
        QTest::addRow("Return in %s", field) << field << "Button3" << int(Qt::Key_Return);
    }
    QTest::newRow("keypad Enter in Edit12") << "Edit12"
                                            << "Button3" << int(Qt::Key_Enter);
}

// The key presses the field's button once and no other button.
void ReturnKeysTest::pressesItsButton() {
    QFETCH(QString, field);
    QFETCH(QString, button);
    QFETCH(int, key);
    FormFixture f;
    QMap<QString, QSignalSpy*> spies;
    for (const char* name : {"Button1", "Button2", "Button3"}) {
        spies.insert(name, new QSignalSpy(f.form.findChild<QAbstractButton*>(name),
                                          &QAbstractButton::clicked));
    }
    QTest::keyClick(f.Edit(field), Qt::Key(key));
    for (auto it = spies.begin(); it != spies.end(); ++it) {
        QCOMPARE(it.value()->count(), it.key() == button ? 1 : 0);
    }
    qDeleteAll(spies);
    // and the press did what the button does
    if (button == "Button1") {
        QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
    } else {
        QCOMPARE(f.Text("Edit12"), Shown("9.47122484159256"));
    }
}

// In the Raytrace state the parameter fields are locked; Return in Npnt runs the sweep.
void ReturnKeysTest::npntRunsTheSweep() {
    FormFixture f;
    f.Press("Button1");
    QCOMPARE(f.Text("Label9"), QStringLiteral("0"));
    f.Type({{"Edit6", "3"}});
    QTest::keyClick(f.Edit("Edit6"), Qt::Key_Return);
    QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
    QVERIFY(f.Text("Label9") != QStringLiteral("0"));
    QCOMPARE(f.Messages(), QStringList());
}

// Typing and moving about a field presses nothing.
void ReturnKeysTest::otherKeysPressNothing() {
    FormFixture f;
    QSignalSpy ok(f.form.ui.Button1, &QAbstractButton::clicked);
    QSignalSpy calculate(f.form.ui.Button3, &QAbstractButton::clicked);
    for (QLineEdit* field : {f.Edit("Edit1"), f.Edit("Edit6"), f.Edit("Edit11")}) {
        QTest::keyClicks(field, "12");
        QTest::keyClick(field, Qt::Key_Tab);
        QTest::keyClick(field, Qt::Key_Space);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QCOMPARE(ok.count(), 0);
    QCOMPARE(calculate.count(), 0);
}

QTEST_MAIN(ReturnKeysTest)
#include "return_keys_test.moc"
