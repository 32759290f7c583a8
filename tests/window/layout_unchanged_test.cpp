// The window's layout as its Designer form states it: every control of orvane_unit1.ui has its
// class, parent, place, size, caption, hint, placeholder and enabled state, and the font of a
// newly opened window, both as the window opens and after every entry of the picture's menu,
// every shortcut, Return in the fields, the side panel's menu and an analysis dialog (opened
// twice) have been used.
#include "menu_fixture.h"

#include "window/analysis_dialog.h"
#include "window/analysis_worker.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QXmlStreamReader>

namespace {

// One widget of the form as the .ui file states it.
struct FormWidget {
    QString className;
    QString name;
    QString parent;
    std::optional<QRect> geometry;
    std::optional<QString> caption; // text, a group box's title or the form's window title
    QString toolTip;
    QString placeholder;
    bool enabled = true;
};

QString ReadString(QXmlStreamReader& xml) {
    xml.readNextStartElement(); // <string>
    const QString text = xml.readElementText();
    xml.skipCurrentElement(); // </property>
    return text;
}

// The widgets of the .ui file, the form itself first.
QList<FormWidget> ReadForm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<FormWidget> widgets;
    QList<int> open; // indices of the widgets being read, innermost last
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"widget") {
            open.removeLast();
        }
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"widget") {
            FormWidget w;
            w.className = xml.attributes().value("class").toString();
            w.name = xml.attributes().value("name").toString();
            w.parent = open.isEmpty() ? QString() : widgets[open.last()].name;
            open << widgets.size();
            widgets << w;
        } else if (xml.name() == u"property" && !open.isEmpty()) {
            FormWidget& w = widgets[open.last()];
            const QString property = xml.attributes().value("name").toString();
            if (property == "geometry") {
                xml.readNextStartElement(); // <rect>
                int v[4] = {};
                for (int& value : v) {
                    xml.readNextStartElement();
                    value = xml.readElementText().toInt();
                }
                w.geometry = QRect(v[0], v[1], v[2], v[3]);
                xml.skipCurrentElement(); // </rect>
                xml.skipCurrentElement(); // </property>
            } else if (property == "text" || property == "title" || property == "windowTitle") {
                w.caption = ReadString(xml);
            } else if (property == "toolTip") {
                w.toolTip = ReadString(xml);
            } else if (property == "placeholderText") {
                w.placeholder = ReadString(xml);
            } else if (property == "enabled") {
                w.enabled = ReadString(xml) != "false";
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    return xml.hasError() ? QList<FormWidget>{} : widgets;
}

QString Caption(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

QString Font(const QWidget* widget) {
    const QFont& f = widget->font();
    return QStringLiteral("%1 %2px weight %3%4")
        .arg(f.family())
        .arg(f.pixelSize())
        .arg(f.weight())
        .arg(f.italic() ? " italic" : "");
}

// The labels that show results: the run writes them, and those with autoSize grow.
const QStringList kResultLabels{"Label9",  "Label11", "Label13", "Label15",
                                "Label17", "Label18", "Label20", "Label24"};

// Uses every addition to the window, then presses Reset.
void UseEverything(MenuFixture& f) {
    QVERIFY(f.Activate());
    f.RightClickPicture();
    f.Menu().Menu()->close();
    f.chooser.savePath = f.Path("start.json");
    f.PressShortcut("saveDesign");
    f.chooser.openPath = f.chooser.savePath;
    f.PressShortcut("openDesign");
    QTest::keyClick(f.Edit("Edit12"), Qt::Key_Return); // Calculate
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.form.ui.GroupBox1->mapToGlobal(at));
    QApplication::sendEvent(f.form.ui.GroupBox1, &event);
    QVERIFY(f.form.PanelMenu()->isVisible());
    f.form.PanelMenu()->close();
    f.form.UsePanelAxes();                            // the panel's a and b into the cavity
    QTest::keyClick(f.Edit("Edit1"), Qt::Key_Return); // OK
    QTest::keyClick(f.Edit("Edit6"), Qt::Key_Return); // Raytrace
    f.chooser.savePath = f.Path("picture.png");
    f.PressShortcut("savePicture");
    f.PressShortcut("copyResults");
    QVERIFY(f.ChooseFromMenu("copyPicture"));
    QVERIFY(f.ChooseFromMenu("physicalAnalysis"));
    auto* dialog = f.form.findChild<AnalysisDialog*>();
    QVERIFY(dialog);
    dialog->findChild<QLineEdit*>("rays")->setText("5000");
    QSignalSpy finished(&dialog->Worker(), &AnalysisWorker::Finished);
    dialog->Run();
    QVERIFY(finished.wait(300000));
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    dialog->close();
    QVERIFY(destroyed.count() == 1 || destroyed.wait(300000));
    QVERIFY(f.ChooseFromMenu("physicalAnalysis")); // with the options and result kept
    dialog = f.form.findChild<AnalysisDialog*>();
    QVERIFY(dialog);
    dialog->close();
    f.Press("Button2"); // Reset
    QCOMPARE(f.Messages(), QStringList());
}

} // namespace

class LayoutUnchangedTest : public QObject {
    Q_OBJECT

  private slots:
    void asTheFormStates_data();
    void asTheFormStates();
    void windowHintTellsOfTheMenu();
};

void LayoutUnchangedTest::asTheFormStates_data() {
    QTest::addColumn<bool>("used");
    QTest::newRow("as the window opens") << false;
    QTest::newRow("after every addition was used") << true;
}

void LayoutUnchangedTest::asTheFormStates() {
    QFETCH(bool, used);
    const QList<FormWidget> form = ReadForm(QFINDTESTDATA("../../window/orvane_unit1.ui"));
    QVERIFY(form.size() > 50);
    MenuFixture f;
    if (used) {
        UseEverything(f);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    const TForm1 fresh;

    // the form itself
    const FormWidget& window = form.front();
    QVERIFY(window.geometry && window.caption);
    QCOMPARE(f.form.size(), window.geometry->size());
    QCOMPARE(f.form.windowTitle(), *window.caption);
    QCOMPARE(f.form.toolTip(), window.toolTip);

    for (const FormWidget& w : form.mid(1)) {
        const QWidget* shown = f.form.findChild<QWidget*>(w.name);
        QVERIFY2(shown, qPrintable(w.name));
        const QString tag = w.name + ": ";
        QCOMPARE(tag + shown->metaObject()->className(), tag + w.className);
        QCOMPARE(tag + shown->parentWidget()->objectName(), tag + w.parent);
        const bool grows = shown->property("autoSize").toBool();
        if (used && grows) {
            QCOMPARE(tag + QVariant(shown->pos()).toString(),
                     tag + QVariant(w.geometry->topLeft()).toString());
        } else {
            QCOMPARE(shown->geometry(), *w.geometry);
        }
        const bool written =
            qobject_cast<const QLineEdit*>(shown) || (used && kResultLabels.contains(w.name));
        if (w.caption && !written) {
            QCOMPARE(tag + Caption(shown), tag + *w.caption);
        }
        QCOMPARE(tag + shown->toolTip(), tag + w.toolTip);
        if (auto* edit = qobject_cast<const QLineEdit*>(shown)) {
            QCOMPARE(tag + edit->placeholderText(), tag + w.placeholder);
        }
        QCOMPARE(tag + (shown->isEnabled() ? "enabled" : "disabled"),
                 tag + (w.enabled ? "enabled" : "disabled"));
        QCOMPARE(tag + Font(shown), tag + Font(fresh.findChild<QWidget*>(w.name)));
    }
}

// The window's own hint is still one line, and now points at the right-click menu.
void LayoutUnchangedTest::windowHintTellsOfTheMenu() {
    const TForm1 form;
    QVERIFY(!form.toolTip().contains('\n'));
    QVERIFY2(form.toolTip().contains("Right-click the picture"), qPrintable(form.toolTip()));
}

QTEST_MAIN(LayoutUnchangedTest)
#include "layout_unchanged_test.moc"
