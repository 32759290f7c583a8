// The window's drawing operations: plane points and segments onto Image1's surface.
#include "window/orvane_unit1.h"

void TForm1::DrawPixel(double x, double y) {
    ui.Image1->Canvas().DrawPixel(State.SemiMajor, x, y);
}

void TForm1::DrawLine(double x1, double y1, double x2, double y2) {
    ui.Image1->Canvas().DrawLine(State.SemiMajor, x1, y1, x2, y2);
}
