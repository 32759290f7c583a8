// The window under locales whose decimal separator is '.', ',' or a character beyond ASCII
// (U+066B in ps_AF and fa_IR): what it writes into its fields it reads back, and the C
// library's locale, which QApplication sets from the environment, changes none of its texts.
#include "form_fixture.h"

#include <QtTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>

namespace {

// Every text the setup and the side panel write.
const char* const kWritten[] = {"Edit1",   "Edit2",  "Edit4",  "Edit5",  "Edit6", "Label18",
                                "Label20", "Edit10", "Edit11", "Edit12", "Edit14"};

QStringList WrittenTexts(FormFixture& f) {
    QStringList texts;
    for (const char* name : kWritten) {
        texts << f.Text(name);
    }
    return texts;
}

} // namespace

class LocaleTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void separator_data();
    void separator();
    void roundTrip_data();
    void roundTrip();

  private:
    /// Runs the rest of the test under `name`, as the window's QLocale and the C library's.
    bool UseLocale(const QString& name);

    std::string cLocale_;
};

void LocaleTest::init() {
    cLocale_ = std::setlocale(LC_ALL, nullptr);
}

void LocaleTest::cleanup() {
    std::setlocale(LC_ALL, cLocale_.c_str());
    QLocale::setDefault(QLocale::system());
}

bool LocaleTest::UseLocale(const QString& name) {
    if (std::setlocale(LC_ALL, qPrintable(name)) == nullptr) {
        return false;
    }
    QLocale::setDefault(QLocale(name.section('.', 0, 0)));
    return true;
}

void LocaleTest::separator_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("a"); // Edit1 after OK, from the stored "10.71"
    QTest::newRow("C") << "C.UTF-8"
                       << "10.71";
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "10,71";
    QTest::newRow("Pashto, U+066B") << "ps_AF.UTF-8"
                                    << "10.71";
    QTest::newRow("Persian, U+066B") << "fa_IR.UTF-8"
                                     << "10.71";
}

// The separator comes from QLocale: a single ASCII character is used as it is, any other
// falls back to '.', which every locale reads.
void LocaleTest::separator() {
    QFETCH(QString, locale);
    QFETCH(QString, a);
    if (!UseLocale(locale)) {
        QSKIP(qPrintable(locale + " is not installed"));
    }
    FormFixture f;
    f.Press("Button1");
    QCOMPARE(f.Messages(), QStringList{});
    QCOMPARE(f.Text("Edit1"), a);
}

void LocaleTest::roundTrip_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C.UTF-8";
    QTest::newRow("German") << "de_DE.UTF-8";
    QTest::newRow("Pashto") << "ps_AF.UTF-8";
    QTest::newRow("Persian") << "fa_IR.UTF-8";
}

// OK, Reset, OK again reads the texts the first OK wrote; Calculate, then Calculate from the
// b and p it wrote, reads the panel's own texts. Nothing is refused, and the texts stay.
void LocaleTest::roundTrip() {
    QFETCH(QString, locale);
    if (!UseLocale(locale)) {
        QSKIP(qPrintable(locale + " is not installed"));
    }
    FormFixture f;
    f.Press("Button1");
    f.Press("Button3");
    QCOMPARE(f.Messages(), QStringList{});
    QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
    const QStringList first = WrittenTexts(f);
    for (const QString& text : first) {
        QVERIFY2(std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 128; }),
                 qPrintable(text));
    }

    f.Press("Button2");
    f.Press("Button1");
    f.Type({{"Edit10", "0"}, {"Edit11", "0"}});
    f.Press("Button3");
    QCOMPARE(f.Messages(), QStringList{});
    QCOMPARE(f.Text("Button1"), QStringLiteral("Raytrace"));
    const QStringList second = WrittenTexts(f);
    for (qsizetype i = 0; i < first.size(); ++i) {
        const QString name = QLatin1String(kWritten[i]);
        if (name == "Edit10" || name == "Edit11") {
            // solved again from the panel's own b and p, to within the solver's tolerance
            bool ok = false;
            const double again = ShownNumber(second[i], &ok);
            QVERIFY2(ok, qPrintable(second[i]));
            const double before = ShownNumber(first[i], &ok);
            QVERIFY2(std::abs(again - before) <= 1e-6 * before, qPrintable(second[i]));
        } else {
            QCOMPARE(second[i], first[i]);
        }
    }
}

QTEST_MAIN(LocaleTest)
#include "locale_test.moc"
