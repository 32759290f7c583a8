// The setup: the window's side of it. Reads the parameter fields in order, writes the
// normalised values back, draws the cavity and reports every failed check.
#include "cavity/setup.h"
#include "window/orvane_unit1.h"
#include "window/toolkit.h"

#include <cmath>

void TForm1::CalcSetup() {
    CavityState& s = State;
    PlotSurface& canvas = ui.Image1->Canvas();

    // a new blank picture, zero tallies, the Cutoff switch
    ui.Image1->Prepare();
    ZeroTallies(s);
    s.CutoffOn = ui.CheckBox3->isChecked();
    bool fault = false;

    // axes and shifts
    s.SemiMajor = NormaliseAxis(StrToFloat(ui.Edit1->text()));
    s.SemiMinor = NormaliseAxis(StrToFloat(ui.Edit2->text()));
    s.SourceShift = StrToFloat(ui.Edit3->text());
    s.TargetShift = StrToFloat(ui.Edit8->text());
    OrderAxes(s.SemiMajor, s.SemiMinor);
    s.FocalHalf = FocalHalfOf(s.SemiMajor, s.SemiMinor);
    ui.Edit1->setText(FloatToStr(s.SemiMajor));
    ui.Edit2->setText(FloatToStr(s.SemiMinor));
    // a c that overflowed is refused below; the label then keeps saying it is not known
    SetCaption(ui.Label18,
               std::isfinite(s.FocalHalf) ? FloatToStr(s.FocalHalf) : QStringLiteral("unknown"));

    // the focus markers and the outline; nothing is drawn for axes that cannot be plotted
    const char* geometryRefusal = GeometryRefusal(s.SemiMajor, s.FocalHalf);
    if (geometryRefusal) {
        Warn(QString::fromLatin1(geometryRefusal));
        fault = true;
    } else {
        DrawFocusMarkers(canvas, s.SemiMajor, s.FocalHalf);
        DrawOutline(canvas, s.SemiMajor, s.SemiMinor, ui.CheckBox4->isChecked());
    }

    // radii and reflectivities
    s.SourceRadius = StrToFloat(ui.Edit4->text());
    s.TargetRadius = StrToFloat(ui.Edit5->text());
    s.WallRefl = ClampReflectivity(StrToFloat(ui.Edit7->text()));
    s.EndRefl = ClampReflectivity(StrToFloat(ui.Edit13->text()));

    // the five radius checks, one box for each failure
    for (const std::string& failure : RadiusCheckFailures(s)) {
        Warn(QString::fromStdString(failure));
        fault = true;
    }
    ui.Edit4->setText(FloatToStr(s.SourceRadius));
    ui.Edit5->setText(FloatToStr(s.TargetRadius));

    // the source and target circles
    if (!geometryRefusal) {
        DrawCircle(canvas, s.SemiMajor, s.FocalHalf + s.SourceShift, s.SourceRadius);
        DrawCircle(canvas, s.SemiMajor, s.TargetShift - s.FocalHalf, s.TargetRadius);
    }

    ui.Edit6->setText(QStringLiteral("8"));

    // the height, which the end-cap folding needs positive
    s.CavityHeight = StrToFloat(ui.Edit9->text());
    if (!(s.CavityHeight > 0)) {
        Warn(QString::fromLatin1(kHeightNotPositive));
        fault = true;
    }
    const double perimeter = CavityPerimeter(s.SemiMajor, s.SemiMinor);
    if (!fault && !std::isfinite(perimeter)) {
        Warn(QString::fromLatin1(kPerimeterTooLarge));
        fault = true;
    }

    if (fault) {
        Warn(QString::fromLatin1(kCorrectData));
        return;
    }
    EnterRaytraceState();
    SetCaption(ui.Label20, FloatToStr(perimeter));
}
