// Designs: a round trip through the window keeps every text exactly as typed and every box;
// a bad design file is refused with one box saying what is wrong and nothing changed; a design
// opens in the OK state only.
#include "menu_fixture.h"

#include "window/design_file.h"
#include "window/design_form.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The window's parameter and Npnt fields, and its four boxes.
const QStringList kFields{"Edit1", "Edit2", "Edit3", "Edit4",  "Edit5",
                          "Edit7", "Edit8", "Edit9", "Edit13", "Edit6"};
const QStringList kBoxes{"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};

// A good design file's object: the starting texts and boxes.
QJsonObject GoodObject() {
    return QJsonObject{
        {"a", "10.71"},    {"b", "9.471"},      {"r1", "2"},    {"r2", "2.5"},
        {"refl", "0.7"},   {"end_refl", "0.7"}, {"h", "23"},    {"d1", "0"},
        {"d2", "0"},       {"npnt", "0"},       {"auto", true}, {"lambert", false},
        {"cutoff", false}, {"oval", false},     {"version", 1},
    };
}

QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson();
}

QByteArray Without(const char* key) {
    QJsonObject object = GoodObject();
    object.remove(QLatin1String(key));
    return Json(object);
}

QByteArray With(const char* key, const QJsonValue& value) {
    QJsonObject object = GoodObject();
    object.insert(QLatin1String(key), value);
    return Json(object);
}

// A good design whose text at `key` is the raw bytes `text`, written as they are.
QByteArray WithBytes(const char* key, const QByteArray& text) {
    QByteArray json = With(key, "@@@");
    return json.replace("\"@@@\"", "\"" + text + "\"");
}

// A good design padded with blanks to exactly `size` bytes.
QByteArray PaddedTo(qint64 size) {
    QByteArray json = QJsonDocument(GoodObject()).toJson(QJsonDocument::Compact);
    json.append(QByteArray(size - json.size(), ' '));
    return json;
}

// Everything the window shows that opening a design could change.
QStringList Everything(FormFixture& f) {
    QStringList all;
    for (const QString& name : kFields) {
        all << name + '=' + f.Text(name);
    }
    for (const QString& name : kBoxes) {
        all << name + '=' + (f.Box(name)->isChecked() ? "on" : "off");
    }
    all << "Button1=" + f.Text("Button1");
    return all;
}

} // namespace

class DesignFileTest : public QObject {
    Q_OBJECT

  private slots:
    void roundTrip();
    void textsKeptExactly_data();
    void textsKeptExactly();
    void badFile_data();
    void badFile();
    void largestDesignOpens();
    void openInRaytraceState();
    void fileIsTheDocumentedJson();
};

// Save, change every field and box, open: everything is back, nothing was run, and each
// field shows the beginning of its text.
void DesignFileTest::roundTrip() {
    MenuFixture f;
    f.Type({{"Edit1", "12.5"},
            {"Edit2", "10"},
            {"Edit3", "0.25"},
            {"Edit4", "1.5"},
            {"Edit5", "3"},
            {"Edit7", "0.95"},
            {"Edit8", "-0.5"},
            {"Edit9", "60"},
            {"Edit13", "0.85"},
            {"Edit6", "12"}});
    f.Check({{"CheckBox1", false}, {"CheckBox2", true}, {"CheckBox3", true}, {"CheckBox4", true}});
    const QStringList saved = Everything(f);
    f.chooser.savePath = f.Path("round.json");
    QVERIFY(f.Use("saveDesign", Route::Menu));

    f.Type({{"Edit1", "1"},
            {"Edit2", "1"},
            {"Edit3", "1"},
            {"Edit4", "1"},
            {"Edit5", "1"},
            {"Edit7", "1"},
            {"Edit8", "1"},
            {"Edit9", "1"},
            {"Edit13", "1"},
            {"Edit6", "1"}});
    f.Check(
        {{"CheckBox1", true}, {"CheckBox2", false}, {"CheckBox3", false}, {"CheckBox4", false}});
    QVERIFY(Everything(f) != saved);

    f.chooser.openPath = f.chooser.savePath;
    QVERIFY(f.Use("openDesign", Route::Menu));
    QCOMPARE(Everything(f), saved);
    QCOMPARE(f.Messages(), QStringList());
    QCOMPARE(f.Text("Label9"), QStringLiteral("0"));
    for (const QString& name : kFields) {
        QCOMPARE(f.Edit(name)->cursorPosition(), 0);
    }
}

void DesignFileTest::textsKeptExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("comma decimal") << "10,71";
    QTest::newRow("blanks around") << "  2.5 ";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("quotes and backslash") << "\"1\\2\"";
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("r\u00b2 \u2248 \U0001F600");
    QTest::newRow("as long as a field holds") << QString(kLongestDesignText, '7');
}

// Whatever is typed comes back exactly, through the file.
void DesignFileTest::textsKeptExactly() {
    QFETCH(QString, text);
    MenuFixture f;
    f.Type({{"Edit4", text}});
    QCOMPARE(f.Text("Edit4"), text);
    f.chooser.savePath = f.Path("texts.json");
    f.chooser.openPath = f.chooser.savePath;
    QVERIFY(f.Use("saveDesign", Route::Menu));
    f.Type({{"Edit4", "2"}});
    QVERIFY(f.Use("openDesign", Route::Menu));
    QCOMPARE(f.Messages(), QStringList());
    QCOMPARE(f.Text("Edit4"), text);
}

void DesignFileTest::badFile_data() {
    QTest::addColumn<QByteArray>("content"); // the file's bytes; not written when null
    QTest::addColumn<QString>("name");       // the file name chosen
    QTest::addColumn<QString>("why");        // what the box says after "...: "

    QTest::newRow("no such file") << QByteArray() << "none.json"
                                  << "No such file or directory";
    QTest::newRow("a folder") << QByteArray() << "."
                              << "";
    QTest::newRow("empty") << QByteArray("") << "d.json"
                           << "it is not JSON";
    QTest::newRow("not JSON") << QByteArray("a = 10.71\n") << "d.json"
                              << "it is not JSON";
    QTest::newRow("cut short") << Json(GoodObject()).chopped(3) << "d.json"
                               << "it is not JSON";
    QTest::newRow("an array") << QByteArray("[\"10.71\"]") << "d.json"
                              << "it is not a JSON object";
    // bytes that are not UTF-8 in a text, after a backslash too (read as U+00C3 by the JSON
    // reader alone)
    QTest::newRow("a byte not UTF-8") << WithBytes("npnt", "8\xff") << "d.json"
                                      << "it is not UTF-8 text";
    QTest::newRow("a byte not UTF-8 after a backslash") << WithBytes("npnt", "8\\\xc3") << "d.json"
                                                        << "it is not UTF-8 text";
    QTest::newRow("a surrogate in UTF-8") << WithBytes("a", "\xed\xa0\x80") << "d.json"
                                          << "it is not UTF-8 text";
    for (const char* key : {"a", "b", "r1", "r2", "refl", "end_refl", "h", "d1", "d2", "npnt",
                            "auto", "lambert", "cutoff", "oval", "version"}) {
        QTest::addRow("no %s", key)
            << Without(key) << "d.json" << QStringLiteral("\"%1\" is missing").arg(key);
    }
    QTest::newRow("a number for a text") << With("a", 10.71) << "d.json"
                                         << "\"a\" must be a text in quotes";
    QTest::newRow("null for Npnt") << With("npnt", QJsonValue()) << "d.json"
                                   << "\"npnt\" must be a text in quotes";
    QTest::newRow("a text for a box") << With("oval", "true") << "d.json"
                                      << "\"oval\" must be true or false";
    QTest::newRow("a number for a box") << With("auto", 1) << "d.json"
                                        << "\"auto\" must be true or false";
    QTest::newRow("a text for the version") << With("version", "1") << "d.json"
                                            << "\"version\" must be 1";
    QTest::newRow("a later version") << With("version", 2) << "d.json"
                                     << "\"version\" must be 1";
    QTest::newRow("longer than a field holds")
        << With("h", QString(kLongestDesignText + 1, '7')) << "d.json"
        << "\"h\" is longer than a field holds";
    QTest::newRow("one byte over 1 MB") << PaddedTo(kLargestDesign + 1) << "d.json"
                                        << "it is larger than 1 MB";
}

// Opening a bad file shows one box in the window's style, naming the file and saying what is
// wrong, and changes nothing in the window.
void DesignFileTest::badFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, why);
    MenuFixture f;
    f.Type({{"Edit1", "11"}, {"Edit6", "3"}});
    f.Check({{"CheckBox2", true}});
    const QStringList before = Everything(f);
    f.chooser.openPath = f.Path(name);
    if (!content.isNull()) {
        QFile file(f.chooser.openPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    QVERIFY(f.Use("openDesign", Route::Shortcut));

    QCOMPARE(Everything(f), before);
    QCOMPARE(f.seam.messages.size(), std::size_t{1});
    const ShownMessage& m = f.seam.messages.front();
    QCOMPARE(m.caption, QStringLiteral("WARNING"));
    QVERIFY(m.icon == MessageIcon::Error);
    const QString intro =
        "Cannot open the design " + QDir::toNativeSeparators(f.chooser.openPath) + ": ";
    QVERIFY2(m.text.startsWith(intro + why), qPrintable(m.text));
    QVERIFY2(m.text.size() > intro.size(), qPrintable(m.text));
}

// A design of exactly 1 MB is still a design.
void DesignFileTest::largestDesignOpens() {
    MenuFixture f;
    f.Type({{"Edit1", "11"}});
    f.chooser.openPath = f.Path("big.json");
    QFile file(f.chooser.openPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(PaddedTo(kLargestDesign)), kLargestDesign);
    file.close();
    QVERIFY(f.Use("openDesign", Route::Menu));
    QCOMPARE(f.Messages(), QStringList());
    QCOMPARE(f.Text("Edit1"), QStringLiteral("10.71"));
}

// In the Raytrace state the fields are locked: opening says to press Reset first, asks for
// no file and changes nothing.
void DesignFileTest::openInRaytraceState() {
    MenuFixture f;
    f.Press("Button1");
    QVERIFY(!f.form.InOkState());
    const QStringList before = Everything(f);
    f.chooser.openPath = f.Path("never.json");
    QVERIFY(f.Use("openDesign", Route::Shortcut));
    QCOMPARE(f.chooser.asked, 0);
    QCOMPARE(Everything(f), before);
    QCOMPARE(f.seam.messages.size(), std::size_t{1});
    QCOMPARE(f.seam.messages.front().caption, QStringLiteral("WARNING"));
    QVERIFY(f.seam.messages.front().icon == MessageIcon::Error);
    QVERIFY2(f.seam.messages.front().text.startsWith("Press Reset first"),
             qPrintable(f.seam.messages.front().text));
}

// The saved file is the JSON object the README documents, keys and types as listed.
void DesignFileTest::fileIsTheDocumentedJson() {
    MenuFixture f;
    f.chooser.savePath = f.Path("start.json");
    QVERIFY(f.Use("saveDesign", Route::Shortcut));
    QFile file(f.chooser.savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(), GoodObject());
}

QTEST_MAIN(DesignFileTest)
#include "design_file_test.moc"
