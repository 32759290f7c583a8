#include "window/picture_menu.h"

#include "analysis/classic_scene.h"
#include "designer/designer_window.h"

#include "window/analysis_dialog.h"
#include "window/design_form.h"
#include "window/orvane_unit1.h"
#include "window/results_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QSaveFile>

namespace {

const FileKind kPicture{QStringLiteral("Save picture"), QStringLiteral("PNG pictures (*.png)"),
                        QStringLiteral("png"), QStringLiteral("orvane-picture.png")};
const FileKind kDesign{QStringLiteral("Design"),
                       QStringLiteral("Orvane designs (*.json);;All files (*)"),
                       QStringLiteral("json"), QStringLiteral("cavity.json")};

} // namespace

PictureMenu::PictureMenu(TForm1& form) : QObject(&form), form_(form), menu_(new QMenu(&form)) {
    setObjectName(QStringLiteral("pictureMenu"));
    menu_->setObjectName(QStringLiteral("pictureContextMenu"));
    AddAction("savePicture", QStringLiteral("Save picture..."), QKeySequence(Qt::CTRL | Qt::Key_S),
              &PictureMenu::SavePicture);
    AddAction("copyPicture", QStringLiteral("Copy picture"), {}, &PictureMenu::CopyPicture);
    AddAction("copyResults", QStringLiteral("Copy results"),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &PictureMenu::CopyResults);
    menu_->addSeparator();
    AddAction("saveDesign", QStringLiteral("Save design..."),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &PictureMenu::SaveDesign);
    AddAction("openDesign", QStringLiteral("Open design..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              &PictureMenu::OpenDesign);
    menu_->addSeparator();
    analysis_ = AddAction("physicalAnalysis", QStringLiteral("Physical analysis..."), {},
                          &PictureMenu::PhysicalAnalysis);
    designer_ = AddAction("openInDesigner", QStringLiteral("Open in designer"), {},
                          &PictureMenu::OpenInDesigner);

    form.ui.Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form.ui.Image1, &QWidget::customContextMenuRequested, this, &PictureMenu::Popup);
}

PictureMenu::~PictureMenu() = default;

QAction* PictureMenu::AddAction(const char* name, const QString& text, const QKeySequence& shortcut,
                                void (PictureMenu::*handler)()) {
    auto* action = new QAction(text, &form_);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    form_.addAction(action);
    menu_->addAction(action);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void PictureMenu::SetFileChooser(FileChooser* chooser) {
    chooser_ = chooser;
}

FileChooser& PictureMenu::Files() {
    return chooser_ ? *chooser_ : dialogs_;
}

void PictureMenu::Warn(const QString& text) {
    form_.Messages().Show({QStringLiteral("WARNING"), text, MessageIcon::Error, false});
}

void PictureMenu::Popup(const QPoint& pos) {
    analysis_->setEnabled(!form_.InOkState());
    designer_->setEnabled(!form_.InOkState());
    menu_->popup(form_.ui.Image1->mapToGlobal(pos));
}

void PictureMenu::SavePicture() {
    const QString path = Files().SavePath(&form_, kPicture);
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !form_.ui.Image1->Picture().convertToFormat(QImage::Format_Mono).save(&file, "PNG") ||
        !file.commit()) {
        Warn(QStringLiteral("Cannot save the picture %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.cancelWriting();
    }
}

void PictureMenu::CopyPicture() {
    QApplication::clipboard()->setImage(form_.ui.Image1->Picture());
}

void PictureMenu::CopyResults() {
    QApplication::clipboard()->setText(CopiedResults(form_));
}

void PictureMenu::SaveDesign() {
    FileKind kind = kDesign;
    kind.caption = QStringLiteral("Save design");
    const QString path = Files().SavePath(&form_, kind);
    if (path.isEmpty()) {
        return;
    }
    QString problem;
    if (!WriteDesign(path, DesignOf(form_), problem)) {
        Warn(problem);
    }
}

void PictureMenu::OpenDesign() {
    if (!form_.InOkState()) {
        Warn(QStringLiteral("Press Reset first: a design opens in the OK state only"));
        return;
    }
    FileKind kind = kDesign;
    kind.caption = QStringLiteral("Open design");
    const QString path = Files().OpenPath(&form_, kind);
    if (path.isEmpty()) {
        return;
    }
    QString problem;
    if (const std::optional<Design> design = ReadDesign(path, problem)) {
        TypeDesign(form_, *design);
    } else {
        Warn(problem);
    }
}

void PictureMenu::OpenInDesigner() {
    if (form_.InOkState()) {
        Warn(QStringLiteral("Press OK first: the designer opens the cavity that the setup "
                            "accepted"));
        return;
    }
    auto* designer = new DesignerWindow(
        ClassicScene(form_.State, form_.ui.CheckBox4->isChecked(), AnalysisOptions{}));
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->show();
    lastDesigner_ = designer;
}

void PictureMenu::PhysicalAnalysis() {
    if (form_.InOkState()) {
        Warn(QStringLiteral("Press OK first: the physical analysis traces the cavity that the "
                            "setup accepted"));
        return;
    }
    auto* dialog =
        new AnalysisDialog(form_.State, form_.ui.CheckBox4->isChecked(), CavityDescription(form_),
                           AnalysisOptions{}, form_.Messages(), Files(), &form_);
    analysisSession_.Restore(*dialog);
    // closed by its button, by Escape or by the window's frame, it goes, its options and result
    // kept for the next one
    connect(dialog, &QDialog::finished, this, [this, dialog] { analysisSession_.Keep(*dialog); });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
}
