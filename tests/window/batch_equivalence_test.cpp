// orvane-batch shows what the window shows: the same inputs run through a window in this
// process and through the executable's --json output give the same run state, the same
// messages in the same order and the same label and field texts.
#include "batch_args.h"
#include "form_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using Texts = QMap<QString, QString>;
using Boxes = QMap<QString, bool>;

namespace {

constexpr int kTimeoutMs = 120000; // only there to catch a hang

// What each command reports.
const QStringList kTraceLabels{"Label18", "Label20", "Label9",  "Label11",
                               "Label13", "Label15", "Label17", "Label24"};
const QStringList kTraceFields{"Edit1", "Edit2", "Edit4", "Edit5", "Edit6"};
const QStringList kHelperFields{"Edit10", "Edit11", "Edit12", "Edit14"};

// The window's starting check boxes: Auto checked, the others clear.
const Boxes kStartBoxes{
    {"CheckBox1", true}, {"CheckBox2", false}, {"CheckBox3", false}, {"CheckBox4", false}};

const QString kP345 = QStringLiteral("28.3616674051764");

Boxes With(Boxes boxes) {
    Boxes all = kStartBoxes;
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        all[it.key()] = it.value();
    }
    return all;
}

Texts Panel4(const QString& c, const QString& a, const QString& b, const QString& p) {
    return {{"Edit10", c}, {"Edit11", a}, {"Edit12", b}, {"Edit14", p}};
}

} // namespace

class BatchEquivalenceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void sameTexts_data();
    void sameTexts();
};

// The tool's window writes '.' decimals whatever the locale; the window here does the same.
void BatchEquivalenceTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
}

void BatchEquivalenceTest::sameTexts_data() {
    QTest::addColumn<bool>("helper");
    QTest::addColumn<Texts>("typed"); // Edit6 (trace) is typed only once the setup passed
    QTest::addColumn<Boxes>("boxes");

    const Boxes start = kStartBoxes;
    const Boxes manual = With({{"CheckBox1", false}});

    // Setups that refuse or stop.
    QTest::newRow("r1 too large") << false << Texts{{"Edit4", "5.8"}} << start;
    QTest::newRow("r2 too small") << false << Texts{{"Edit5", "0.1"}} << start;
    QTest::newRow("source and target overlap")
        << false << Texts{{"Edit3", "-4"}, {"Edit8", "4"}} << start;
    QTest::newRow("two failures") << false << Texts{{"Edit4", "5.8"}, {"Edit5", "0.1"}} << manual;
    QTest::newRow("a = 0") << false << Texts{{"Edit1", "0"}, {"Edit2", "0"}} << start;
    QTest::newRow("h = 0") << false << Texts{{"Edit9", "0"}} << start;
    QTest::newRow("r1 abc") << false << Texts{{"Edit4", "abc"}} << start;
    QTest::newRow("r1 not ASCII") << false << Texts{{"Edit4", QStringLiteral("π½ \"x\\")}} << start;
    QTest::newRow("h abc after a failed check")
        << false << Texts{{"Edit4", "5.8"}, {"Edit9", "abc"}} << start;
    QTest::newRow("npnt given to a refused setup")
        << false << Texts{{"Edit4", "5.8"}, {"Edit6", "3"}} << manual;

    // Sweeps.
    QTest::newRow("automatic") << false << Texts{} << start;
    QTest::newRow("manual") << false << Texts{} << manual;
    QTest::newRow("automatic Lambert") << false << Texts{} << With({{"CheckBox2", true}});
    QTest::newRow("manual Lambert")
        << false << Texts{} << With({{"CheckBox1", false}, {"CheckBox2", true}});
    QTest::newRow("automatic oval") << false << Texts{} << With({{"CheckBox4", true}});
    QTest::newRow("manual oval") << false << Texts{}
                                 << With({{"CheckBox1", false}, {"CheckBox4", true}});
    QTest::newRow("automatic cutoff") << false << Texts{} << With({{"CheckBox3", true}});
    QTest::newRow("manual npnt 3") << false << Texts{{"Edit6", "3"}} << manual;
    QTest::newRow("manual npnt -7") << false << Texts{{"Edit6", "-7"}} << manual;
    QTest::newRow("manual npnt x") << false << Texts{{"Edit6", "x"}} << manual;
    QTest::newRow("shifted, exchanged axes, clamped reflectivities, every option")
        << false
        << Texts{{"Edit1", "9.471"}, {"Edit2", "-10.71"}, {"Edit3", "0.5"}, {"Edit8", "-0.25"},
                 {"Edit7", "2"},     {"Edit13", "0"},     {"Edit9", "15"}}
        << With({{"CheckBox2", true}, {"CheckBox3", true}, {"CheckBox4", true}});

    // The side panel.
    QTest::newRow("helper defaults") << true << Texts{} << Boxes{};
    QTest::newRow("helper case 1") << true << Panel4("3", "0", "0", kP345) << Boxes{};
    QTest::newRow("helper case 3") << true << Panel4("0", "0", "4", kP345) << Boxes{};
    QTest::newRow("helper c > 0 and p > 0") << true << Panel4("0.0", "0", "0", "10") << Boxes{};
    QTest::newRow("helper c < p/2") << true << Panel4("5", "0", "0", "8") << Boxes{};
    QTest::newRow("helper a > 0 and p > 0") << true << Panel4("0", "-5", "0", "10") << Boxes{};
    QTest::newRow("helper a < p/4") << true << Panel4("0", "10", "0", "40") << Boxes{};
    QTest::newRow("helper b > 0 and p > 0") << true << Panel4("0", "0", "4", "-1") << Boxes{};
    QTest::newRow("helper b < p/2/pi") << true << Panel4("0", "0", "2", "10") << Boxes{};
    QTest::newRow("helper c > 0 and a > 0") << true << Panel4("-3", "5", "0", "0") << Boxes{};
    QTest::newRow("helper a > b > 0") << true << Panel4("0", "4", "5", "0") << Boxes{};
    QTest::newRow("helper c > 0 and b > 0") << true << Panel4("3", "0", "00", "0") << Boxes{};
    QTest::newRow("helper no ellipse for c and p")
        << true << Panel4("5", "0", "0", "15") << Boxes{};
    QTest::newRow("helper a below c") << true << Panel4("5", "3", "0", "0") << Boxes{};
    QTest::newRow("helper not a number") << true << Panel4("3", "5", "0", "p?") << Boxes{};
    QTest::newRow("helper three unknowns") << true << Panel4("5", "0", "0", "0") << Boxes{};
}

void BatchEquivalenceTest::sameTexts() {
    QFETCH(bool, helper);
    QFETCH(Texts, typed);
    QFETCH(Boxes, boxes);

    // The window.
    FormFixture f;
    if (helper) {
        f.Type(typed);
        f.Press("Button3");
    } else {
        f.SetupThenSweep(typed, boxes);
    }

    // The tool.
    QStringList args{helper ? "helper" : "trace"};
    const QMap<QString, QString>& options = helper ? kHelperOption : kTraceOption;
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        QVERIFY2(options.contains(it.key()), qPrintable(it.key()));
        args << options.value(it.key()) << it.value();
    }
    if (!helper) {
        args << BoxFlags(boxes);
    }
    args << "--json";
    QProcess process;
    process.start(QStringLiteral(ORVANE_BATCH_EXE), args);
    QVERIFY2(process.waitForFinished(kTimeoutMs), qPrintable(args.join(' ')));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray out = process.readAllStandardOutput();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(),
             qPrintable(args.join(' ') + "\n" + out + process.readAllStandardError()));
    const QJsonObject result = doc.object();

    // The same texts.
    if (!helper) {
        QCOMPARE(result.value("state").toString(), f.Text("Button1"));
    }
    QStringList messages;
    for (const QJsonValue& m : result.value("messages").toArray()) {
        messages << m.toObject().value("caption").toString() + '|' +
                        m.toObject().value("text").toString();
    }
    QCOMPARE(messages, f.Messages());
    const auto compare = [&](const char* group, const QStringList& names) {
        const QJsonObject texts = result.value(QLatin1String(group)).toObject();
        QCOMPARE(texts.size(), names.size());
        for (const QString& name : names) {
            QVERIFY2(texts.value(name).isString(), qPrintable(name));
            QCOMPARE(texts.value(name).toString() + " (" + name + ')',
                     f.Text(name) + " (" + name + ')');
        }
    };
    if (helper) {
        compare("fields", kHelperFields);
    } else {
        compare("labels", kTraceLabels);
        if (QTest::currentTestFailed()) {
            return;
        }
        compare("fields", kTraceFields);
    }
}

QTEST_MAIN(BatchEquivalenceTest)
#include "batch_equivalence_test.moc"
