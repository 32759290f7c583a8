#pragma once

// The picture's context menu and the window's shortcuts: save and copy the picture, copy the
// results, save and open designs, and the physical analysis. Each entry is a QAction of the
// window, so that its shortcut works wherever the focus is in the window.
//
//   Save picture...       Ctrl+S
//   Copy picture
//   Copy results          Ctrl+Shift+C
//   Save design...        Ctrl+Shift+S
//   Open design...        Ctrl+O
//   Physical analysis...  (the Raytrace state only)
//   Open in designer      (the Raytrace state only)

#include "window/analysis_dialog.h"
#include "window/file_chooser.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAction;
class QMenu;
class TForm1;

class PictureMenu : public QObject {
    Q_OBJECT

  public:
    /// Adds the actions to `form` and the context menu to its picture.
    explicit PictureMenu(TForm1& form);
    ~PictureMenu() override;

    /// Takes file names from `chooser` (not owned) instead of file dialogs; nullptr restores
    /// the dialogs.
    void SetFileChooser(FileChooser* chooser);
    /// The context menu.
    QMenu* Menu() const { return menu_; }

    /// Save picture: the picture as a two-colour PNG, written whole or not at all.
    void SavePicture();
    /// Copy picture: the picture to the clipboard.
    void CopyPicture();
    /// Copy results: the text `orvane-batch trace` prints for the results the window shows,
    /// with the cavity behind them as a design file and as that command line (CopiedResults).
    void CopyResults();
    /// Save design: the fields' texts and the boxes to a design file.
    void SaveDesign();
    /// Open design: a design file typed into the fields and boxes (the OK state only).
    void OpenDesign();
    /// Physical analysis: a new analysis dialog for the cavity the setup accepted, with the
    /// option fields that the last one closed with and its result when of the same cavity.
    void PhysicalAnalysis();
    /// Open in designer: the cavity the setup accepted, as a scene in a new designer window.
    void OpenInDesigner();
    /// The designer window opened last (nullptr when closed).
    QWidget* LastDesigner() const { return lastDesigner_; }

  private:
    /// Shows the menu at `pos` on the picture, the analysis enabled in the Raytrace state.
    void Popup(const QPoint& pos);
    QAction* AddAction(const char* name, const QString& text, const QKeySequence& shortcut,
                       void (PictureMenu::*handler)());
    FileChooser& Files();
    void Warn(const QString& text);

    TForm1& form_;
    QMenu* menu_;
    QAction* analysis_ = nullptr;
    QAction* designer_ = nullptr;
    QPointer<QWidget> lastDesigner_;
    DialogFileChooser dialogs_;
    FileChooser* chooser_ = nullptr;
    AnalysisSession analysisSession_;
};
