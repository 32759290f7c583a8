#pragma once

#include <cstdint>
#include <vector>

/// The picture of the cavity plane: a black-on-white bitmap that the setup and the tracer
/// draw on, with the mapping from plane coordinates to pixels.
///
/// Pixel (0, 0) is the top left corner; columns grow to the right, rows downward. A plane
/// point (X, Y) maps to column W/2 + trunc((W*0.5)*(X/a)) and row H/2 + trunc((W*0.5)*(Y/a)),
/// so plane +y is drawn downward and both axes use the scale taken from the width.
class PlotSurface {
  public:
    /// An empty surface of size 0 x 0; Prepare gives it a size.
    PlotSurface() = default;

    /// Discards the bitmap for a new white one of width x height pixels (negative counts as 0).
    void Prepare(int width, int height);
    /// Fills the existing bitmap with white.
    void Clear();

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// True when pixel (column, row) is black; false for white and for pixels off the bitmap.
    bool IsBlack(int column, int row) const;
    /// Row-major pixels, one byte each: 1 black, 0 white.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// Number of black pixels.
    long BlackCount() const;

    /// Draws a one-pixel line from pixel (c1, r1) to pixel (c2, r2): the start pixel is
    /// painted, the end pixel is not. Pixels off the bitmap are skipped; the visible part of
    /// a line that leaves the bitmap is still drawn.
    void LinePixels(long long c1, long long r1, long long c2, long long r2);

    /// Draws the plane segment (x1, y1)-(x2, y2) for semi-major axis a (length units). A
    /// coordinate that is not a number draws nothing; infinite or huge ones are clipped.
    void DrawLine(double a, double x1, double y1, double x2, double y2);
    /// Paints the one pixel that the plane point (x, y) maps to, for semi-major axis a.
    void DrawPixel(double a, double x, double y);

    /// Column of plane coordinate x for semi-major axis a, as a double (not yet clipped).
    double MapColumn(double a, double x) const;
    /// Row of plane coordinate y for semi-major axis a, as a double (not yet clipped).
    double MapRow(double a, double y) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};
