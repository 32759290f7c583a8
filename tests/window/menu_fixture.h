#pragma once

// A main window with the picture's menu at hand: file names prepared in advance instead of
// file dialogs, a folder for the files, and the menu's entries reached by shortcut or by a
// right click on the picture. Copied texts (Copy results, Copy figures) taken apart into their
// figures, their design file and their command line.

#include "form_fixture.h"

#include "window/file_chooser.h"
#include "window/picture_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

/// Answers each file question with the path prepared for it, and counts the questions.
struct ScriptedChooser : FileChooser {
    QString SavePath(QWidget*, const FileKind& kind) override {
        ++asked;
        lastKind = kind.caption;
        return savePath;
    }
    QString OpenPath(QWidget*, const FileKind& kind) override {
        ++asked;
        lastKind = kind.caption;
        return openPath;
    }
    QString savePath;
    QString openPath;
    QString lastKind;
    int asked = 0;
};

/// How an entry is reached.
enum class Route { Shortcut, Menu };

struct MenuFixture : FormFixture {
    MenuFixture() {
        Menu().SetFileChooser(&chooser);
        QApplication::clipboard()->clear();
    }

    PictureMenu& Menu() { return *form.findChild<PictureMenu*>(); }
    QAction* Action(const QString& name) { return form.findChild<QAction*>(name); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    /// Shows the window and makes it the active one, as shortcuts need.
    bool Activate() {
        form.show();
        QApplication::setActiveWindow(&form);
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    /// Right-clicks the picture: its context menu opens.
    QMenu* RightClickPicture() {
        const QPoint at(250, 250);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.ui.Image1->mapToGlobal(at));
        QApplication::sendEvent(form.ui.Image1, &event);
        return Menu().Menu();
    }

    /// Chooses the entry `name` from the picture's context menu with the mouse; false when the
    /// menu did not open or the entry is not in it.
    bool ChooseFromMenu(const QString& name) {
        QMenu* menu = RightClickPicture();
        QAction* action = Action(name);
        if (!menu->isVisible() || !action || !menu->actions().contains(action)) {
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return true;
    }

    /// Presses the entry's shortcut with the focus in Edit1.
    void PressShortcut(const QString& name) {
        const QKeyCombination key = Action(name)->shortcut()[0];
        form.ui.Edit1->setFocus();
        QTest::keyClick(form.ui.Edit1, key.key(), key.keyboardModifiers());
    }

    /// Reaches the entry `name` by `route`; false when it could not be reached.
    bool Use(const QString& name, Route route) {
        if (route == Route::Menu) {
            return ChooseFromMenu(name);
        }
        if (!Activate() || Action(name)->shortcut().isEmpty()) {
            return false;
        }
        PressShortcut(name);
        return true;
    }

    ScriptedChooser chooser;
    QTemporaryDir dir;
};

Q_DECLARE_METATYPE(Route)

/// The words of a POSIX shell command line without expansions: blanks between words, single
/// quotes around literal text, a backslash before a literal character.
inline QStringList ShellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == u'\'') {
                quoted = false;
            } else {
                word += ch;
            }
        } else if (ch == u'\'') {
            quoted = inWord = true;
        } else if (ch == u'\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (ch == u' ') {
            if (inWord) {
                words << word;
            }
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

/// A copied text taken apart: what comes before the design file, the design file's text, and
/// the words of the command line after "orvane-batch".
struct CopiedText {
    bool ok = false;   ///< both captions found, in order, the text ending after the command
    QString before;    ///< everything up to the design file's caption
    QByteArray design; ///< the design file's text
    QString program;   ///< the command line's first word
    QStringList args;  ///< the command line's other words

    explicit CopiedText(const QString& text) {
        const QString designCaption = QStringLiteral("Design file of this cavity (Open design "
                                                     "reads it):\n");
        const QString commandCaption = QStringLiteral("Command line that runs it again:\n");
        const qsizetype d = text.indexOf(designCaption);
        const qsizetype c = text.indexOf(commandCaption);
        if (d < 0 || c < d || !text.endsWith(u'\n')) {
            return;
        }
        before = text.left(d);
        design = text.mid(d + designCaption.size(), c - d - designCaption.size()).toUtf8();
        const QString command = text.mid(c + commandCaption.size()).chopped(1);
        if (command.contains(u'\n')) {
            return;
        }
        args = ShellWords(command);
        program = args.isEmpty() ? QString() : args.takeFirst();
        ok = true;
    }
};
