// The tracer on the window's cavity state, and the sweep behind the Raytrace button.
#include "raytrace/chord.h"
#include "raytrace/intersect.h"
#include "raytrace/ray_trace.h"
#include "raytrace/reflect.h"
#include "raytrace/results.h"
#include "raytrace/sweep_run.h"
#include "window/orvane_unit1.h"
#include "window/toolkit.h"

double TForm1::Intersect(double x, double y, double z, double dx, double dy, double dz,
                         double& hitX, double& hitY, double& hitZ, HitKind& hitKind) {
    return ::Intersect(State, ui.CheckBox4->isChecked(), x, y, z, dx, dy, dz, hitX, hitY, hitZ,
                       hitKind);
}

double TForm1::IntersectOval(double x, double y, double z, double dx, double dy, double dz,
                             double& hitX, double& hitY, double& hitZ, HitKind& hitKind) {
    return ::IntersectOval(State, x, y, z, dx, dy, dz, hitX, hitY, hitZ, hitKind);
}

void TForm1::Reflect2D(double x, double y, double dx, double dy, double& newDx, double& newDy) {
    ::Reflect2D(State, ui.CheckBox4->isChecked(), x, y, dx, dy, newDx, newDy);
}

void TForm1::ReflectByOval2D(double x, double y, double dx, double dy, double& newDx,
                             double& newDy) {
    ::ReflectByOval2D(State, x, y, dx, dy, newDx, newDy);
}

double TForm1::CalculateChord(double x, double y, double z, double dx, double dy, double dz) {
    return ::CalculateChord(State, x, y, z, dx, dy, dz);
}

void TForm1::RayTrace(double x, double y, double z, double dx, double dy, double dz,
                      double weight) {
    ::RayTrace(State, ui.CheckBox4->isChecked(), ui.Image1->Canvas(), x, y, z, dx, dy, dz, weight);
}

void TForm1::RunSweep() {
    SweepTexts texts;
    texts.automatic = ui.CheckBox1->isChecked();
    texts.lambert = ui.CheckBox2->isChecked();
    texts.oval = ui.CheckBox4->isChecked();
    texts.npnt = ui.Edit6->text().toStdString();
    const SweepRun run = ::RunSweep(texts, DecimalSeparator(), State, ui.Image1->Canvas());
    if (!run.labels) {
        // Npnt's own text fails the window's conversion just as it failed the core's
        StrToInt(ui.Edit6->text());
        return;
    }
    const SweepLabels& labels = *run.labels;
    MeanChord = labels.meanChord;
    SetCaption(ui.Label9, QString::fromStdString(labels.total));
    SetCaption(ui.Label11, QString::fromStdString(labels.target));
    SetCaption(ui.Label13, QString::fromStdString(labels.source));
    SetCaption(ui.Label15, QString::fromStdString(labels.limits));
    SetCaption(ui.Label17, QString::fromStdString(labels.reflector));
    SetCaption(ui.Label24, QString::fromStdString(labels.chord));
    labelsWritten_ = true;
}
