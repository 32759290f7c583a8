#pragma once

// The main window. TForm1 is built from the Designer form orvane_unit1.ui (the controls,
// under their names, are the members of `ui`) and owns the cavity state. Its handlers read and
// write the controls in the order the calculation needs and hand every computation to the
// Qt-free core (cavity/, raytrace/, plot/, ellipse/). The handlers themselves are defined in
// a file per subsystem: the setup in window/setup_form.cpp, the tracer and the sweep in
// window/trace_form.cpp, the drawing in window/plot_form.cpp and the side panel in
// window/helper_form.cpp. Message boxes and the error report go through a MessageSeam, so
// that tests and orvane-batch record them instead of blocking. The picture's context menu and
// the window's shortcuts are a PictureMenu (window/picture_menu.h), a child of the window; the
// side panel has a context menu of its own (window/helper_form.cpp). Each press of Button1 is
// kept as a RunRecord, so that Copy results can name the cavity behind the figures shown.

#include "cavity/cavity_state.h"
#include "raytrace/hit_kind.h"
#include "ui_orvane_unit1.h"
#include "window/design_file.h"
#include "window/message_seam.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
enum class SetupField;

/// One press of Button1 as the window keeps it for Copy results: the cavity it ran, the fields
/// and boxes it left, and the results text it left.
struct RunRecord {
    /// What the press ran: the parameter texts as typed at the OK press behind it, Cutoff as
    /// that setup read it, Npnt and the Auto, Use Lambert and Oval boxes as this press read them.
    Design ran;
    /// The fields and boxes when the press ended (the setup writes a, b, r1, r2 and Npnt back),
    /// Cutoff as the setup read it.
    Design shown;
    /// The results text (TraceText) when the press ended: its boxes, then the values.
    QString text;
    /// The press ran a sweep that wrote the result labels.
    bool figures = false;
};

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    /// Builds the window from its form with every starting value and the diagram shown.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    /// The controls, under their names.
    Ui::TForm1 ui;
    /// The cavity state of the current calculation.
    CavityState State;
    /// The mean absorption chord of the last sweep, the number Label24 shows.
    double MeanChord = 0;

    /// Sends message boxes to `seam` (not owned) instead of dialogs; nullptr restores dialogs.
    void SetMessageSeam(MessageSeam* seam);
    /// Where the window's message boxes go now.
    MessageSeam& Messages();
    /// The boxes shown by the last OK press and by the Raytrace press after it, the ones that
    /// explain the results the window shows.
    std::vector<ShownMessage> RunMessages() const;

    // --- handlers -----------------------------------------------------------------------
    /// The window's creation handler; it does nothing.
    void FormCreate();
    /// OK: runs the setup; any other caption: runs the sweep.
    void Button1Click();
    /// Reset: back to the OK state with a blank picture.
    void Button2Click();
    /// The side panel's Calculate.
    void Button3Click();

    // --- calculation, on the window's state and controls ----------------------------------
    /// Reads, checks and draws the cavity; switches to the Raytrace state when all checks pass.
    void CalcSetup();
    /// Zeroes the tallies, launches the rays chosen by Auto and Use Lambert, shows the results.
    void RunSweep();
    /// The next hit of a ray; reads the Oval box.
    double Intersect(double x, double y, double z, double dx, double dy, double dz, double& hitX,
                     double& hitY, double& hitZ, HitKind& hitKind);
    /// The next hit of a ray on the oval wall.
    double IntersectOval(double x, double y, double z, double dx, double dy, double dz,
                         double& hitX, double& hitY, double& hitZ, HitKind& hitKind);
    /// Turns a direction at the wall; reads the Oval box.
    void Reflect2D(double x, double y, double dx, double dy, double& newDx, double& newDy);
    /// Turns a direction at the oval wall.
    void ReflectByOval2D(double x, double y, double dx, double dy, double& newDx, double& newDy);
    /// Path length inside the rod of a ray arriving at (x, y, z) along (dx, dy, dz).
    double CalculateChord(double x, double y, double z, double dx, double dy, double dz);
    /// Traces one ray, drawing its legs and adding to the tallies.
    void RayTrace(double x, double y, double z, double dx, double dy, double dz, double weight);
    /// Marks the pixel of plane point (x, y).
    void DrawPixel(double x, double y);
    /// Draws the plane segment (x1, y1)-(x2, y2).
    void DrawLine(double x1, double y1, double x2, double y2);

    /// The run state: true when Button1 reads exactly "OK".
    bool InOkState() const;

    /// The press whose results the labels show: the last sweep that wrote them; before any,
    /// the last press of Button1; nullptr before the first press.
    const RunRecord* ShownRun() const;

    /// The side panel's context menu: "Use a and b in the cavity".
    QMenu* PanelMenu() const { return panelMenu_; }
    /// Use a and b in the cavity: types the panel's a and b texts into Edit1 and Edit2 (the
    /// OK state only; otherwise a "WARNING" box and nothing typed); presses nothing.
    void UsePanelAxes();

  private:
    /// Shows a box, kept with the run's boxes during a press of Button1.
    void Tell(const ShownMessage& message);
    /// Shows a "WARNING" box with the error icon.
    void Warn(const QString& text);
    /// Shows an "ERROR:" box without icon.
    void PanelError(const QString& text);
    /// Runs a handler; a conversion that fails inside it goes to the general error report.
    void RunHandler(void (TForm1::*handler)());
    /// Switches to the Raytrace state (caption, Reset, parameter fields).
    void EnterRaytraceState();
    /// Enables or disables the nine parameter fields, always in the same order.
    void SetParameterFieldsEnabled(bool enabled);
    /// The parameter field the setup reads for `field`.
    QLineEdit* ParameterField(SetupField field) const;
    /// Button1's press: Button1Click under RunHandler, kept as a RunRecord.
    void PressButton1();
    /// Gives the side panel its context menu.
    void AddPanelMenu();
    /// Shows the side panel's menu at `pos` on the panel, its entry enabled in the OK state.
    void PopupPanelMenu(const QPoint& pos);
    /// Shows the editing menu of the panel's `field` at `pos`, the panel's entry below it.
    void PopupPanelFieldMenu(QLineEdit* field, const QPoint& pos);

    std::unique_ptr<DialogSeam> dialogs_;
    MessageSeam* seam_ = nullptr;
    std::vector<ShownMessage> setupMessages_;     ///< the boxes of the last OK press
    std::vector<ShownMessage> sweepMessages_;     ///< the boxes of the Raytrace press after it
    std::vector<ShownMessage>* record_ = nullptr; ///< where the press under way keeps its boxes
    Design setupTyped_;                    ///< the fields and boxes as typed at the last OK press
    bool labelsWritten_ = false;           ///< the sweep under way wrote the result labels
    std::optional<RunRecord> lastPress_;   ///< the last press of Button1
    std::optional<RunRecord> lastFigures_; ///< the last press whose sweep wrote the labels
    QMenu* panelMenu_ = nullptr;
    QAction* usePanelAxes_ = nullptr;
};
