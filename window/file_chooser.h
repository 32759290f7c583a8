#pragma once

// Where the window asks for a file name: a file dialog in the application, a prepared answer
// in tests, so that no test ever waits on a dialog.

#include <QString>

class QWidget;

/// What a file is for: its dialog's caption, the filter of its kind and its suffix.
struct FileKind {
    QString caption;   ///< "Save picture"
    QString filter;    ///< "PNG pictures (*.png)"
    QString suffix;    ///< "png": added to a name typed without one
    QString suggested; ///< the file name offered first when saving
};

/// Asks the user for a file name.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    /// The path to write a file of `kind` to, or empty when the user cancels.
    virtual QString SavePath(QWidget* parent, const FileKind& kind) = 0;
    /// The path of an existing file of `kind` to read, or empty when the user cancels.
    virtual QString OpenPath(QWidget* parent, const FileKind& kind) = 0;
};

/// Asks with a file dialog over `parent`, starting in the folder of the last file chosen.
class DialogFileChooser : public FileChooser {
  public:
    /// A modal save dialog; the suffix of `kind` is added to a name typed without one.
    QString SavePath(QWidget* parent, const FileKind& kind) override;
    /// A modal open dialog for existing files.
    QString OpenPath(QWidget* parent, const FileKind& kind) override;

  private:
    QString folder_;
};
