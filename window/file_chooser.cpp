#include "window/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Runs `dialog`; the chosen path, or empty when it was cancelled.
QString Chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DialogFileChooser::SavePath(QWidget* parent, const FileKind& kind) {
    const QString folder = folder_.isEmpty() ? QDir::currentPath() : folder_;
    QFileDialog dialog(parent, kind.caption, QDir(folder).filePath(kind.suggested), kind.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(kind.suffix);
    const QString path = Chosen(dialog);
    if (!path.isEmpty()) {
        folder_ = QFileInfo(path).absolutePath();
    }
    return path;
}

QString DialogFileChooser::OpenPath(QWidget* parent, const FileKind& kind) {
    const QString folder = folder_.isEmpty() ? QDir::currentPath() : folder_;
    QFileDialog dialog(parent, kind.caption, folder, kind.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = Chosen(dialog);
    if (!path.isEmpty()) {
        folder_ = QFileInfo(path).absolutePath();
    }
    return path;
}
