// A field that the window writes shows the beginning of its new text: the setup's a, b, r1,
// r2 and Npnt, and the side panel's solved pair.
#include "form_fixture.h"

#include <QtTest>

using Texts = QMap<QString, QString>;

class FieldStartTest : public QObject {
    Q_OBJECT

  private slots:
    void writtenFieldShowsItsBeginning_data();
    void writtenFieldShowsItsBeginning();
};

void FieldStartTest::writtenFieldShowsItsBeginning_data() {
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Texts>("written");
    // The typed texts carry more digits than the window writes back: "10.123456789012345" returns
    // as "10.1234567890123", and "9.4710000000000001" as "9.471". Edit6 is checked as written
    // though never typed.
    QTest::newRow("setup: a, b, r1, r2, Npnt") << Texts{{"Edit1", "10.123456789012345"},
                                                        {"Edit2", "9.4710000000000001"},
                                                        {"Edit4", "2.0000000000000001"},
                                                        {"Edit5", "2.5000000000000001"}}
                                               << "Button1"
                                               << Texts{{"Edit1", "10.1234567890123"},
                                                        {"Edit2", "9.471"},
                                                        {"Edit4", "2"},
                                                        {"Edit5", "2.5"},
                                                        {"Edit6", "8"}};
    // Typed with Edit1 smaller than Edit2, the two values come back exchanged.
    QTest::newRow("setup: the axes swapped")
        << Texts{{"Edit1", "9.471"}, {"Edit2", "10.71"}} << "Button1"
        << Texts{{"Edit1", "10.71"}, {"Edit2", "9.471"}};
    // The zeroed fields Edit12 and Edit14 are the ones Button3 fills in.
    QTest::newRow("panel: b and p")
        << Texts{{"Edit10", "5"}, {"Edit11", "10.71"}, {"Edit12", "0"}, {"Edit14", "0"}}
        << "Button3" << Texts{{"Edit12", "9.47122484159256"}, {"Edit14", "63.4609217335508"}};
    QTest::newRow("panel: c and a")
        << Texts{{"Edit10", "0"}, {"Edit11", "0"}, {"Edit12", "4"}, {"Edit14", "28.3616674051764"}}
        << "Button3" << Texts{{"Edit10", "2.99999997162377"}, {"Edit11", "4.99999998297426"}};
}

// Each written field holds its new text with the cursor, and so the view, at its start.
void FieldStartTest::writtenFieldShowsItsBeginning() {
    QFETCH(Texts, typed);
    QFETCH(QString, button);
    QFETCH(Texts, written);
    FormFixture f;
    f.Type(typed);
    // The qPrintable buffer lives until the end of this full expression, so it outlasts the Press
    // call.
    f.Press(qPrintable(button));
    // An empty list means the window raised no message box, so no check below passes only because
    // an error stopped the write.
    QCOMPARE(f.Messages(), QStringList());
    for (auto it = written.begin(); it != written.end(); ++it) {
        // The field name is prefixed on both sides so a failure names the field. Shown swaps '.'
        // for the locale's separator.
        QCOMPARE(it.key() + '=' + f.Text(it.key()), it.key() + '=' + Shown(it.value()));
        // A cursor at 0 keeps the text's beginning in view.
        QCOMPARE(f.Edit(it.key())->cursorPosition(), 0);
    }
}

QTEST_MAIN(FieldStartTest)
#include "field_start_test.moc"
