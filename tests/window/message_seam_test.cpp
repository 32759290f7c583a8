// Without a recording seam the window shows its messages as modal message boxes.
#include "form_fixture.h"
#include "window/orvane_unit1.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Closes every modal message box as it opens, noting what it showed.
class BoxCloser : public QObject {
  public:
    BoxCloser() { Poll(); }
    QList<SeenBox> seen;

  private:
    void Poll() {
        QTimer::singleShot(10, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.append({box->windowTitle(), box->text(), box->icon(),
                             static_cast<int>(box->buttons().size())});
                box->button(QMessageBox::Ok)->click();
            }
            Poll();
        });
    }
};

} // namespace

class MessageSeamTest : public QObject {
    Q_OBJECT

  private slots:
    void setupWarningsAreModalErrorBoxes();
    void conversionFailureIsReportedAndTheWindowGoesOn();
};

void MessageSeamTest::setupWarningsAreModalErrorBoxes() {
    TForm1 form;
    form.show();
    BoxCloser closer;
    form.ui.Edit4->setText("5.8");
    form.ui.Button1->click(); // returns once both boxes are closed
    QCOMPARE(closer.seen.size(), 2);
    QCOMPARE(closer.seen[0].caption, QStringLiteral("WARNING"));
    QCOMPARE(closer.seen[0].text, QStringLiteral("r1 too large"));
    QCOMPARE(closer.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(closer.seen[0].buttons, 1);
    QCOMPARE(closer.seen[1].text, QStringLiteral("correct the data and try again"));
}

void MessageSeamTest::conversionFailureIsReportedAndTheWindowGoesOn() {
    TForm1 form;
    form.show();
    BoxCloser closer;
    form.ui.Edit10->setText("1.5.2");
    form.ui.Button3->click();
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen[0].text, QStringLiteral("\"1.5.2\" is an invalid float"));
    QCOMPARE(closer.seen[0].buttons, 1);
    // the window works on
    form.ui.Edit10->setText("5");
    form.ui.Button3->click();
    QCOMPARE(form.ui.Edit12->text(), Shown("9.47122484159256"));
    form.ui.Edit11->setText("4");
    form.ui.Edit12->setText("0");
    form.ui.Edit14->setText("0");
    form.ui.Button3->click(); // case 4 with a < c: the panel's own box, without icon
    QCOMPARE(closer.seen.size(), 2);
    QCOMPARE(closer.seen[1].caption, QStringLiteral("ERROR:"));
    QCOMPARE(closer.seen[1].icon, QMessageBox::NoIcon);
}

QTEST_MAIN(MessageSeamTest)
#include "message_seam_test.moc"
