#include "plot/plot_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Pixel coordinates are kept within +-2^28 before rasterising, so that every product in the
// rasteriser fits 64 bits. A line reaching further is clipped to this box first; the bitmap
// itself is far inside it.
constexpr double kSafe = 268435456.0; // 2^28

// Clips the segment p0-p1 to the box [-kSafe, kSafe]^2 (Liang-Barsky). False when nothing
// of it lies in the box.
bool ClipToSafeBox(double& x0, double& y0, double& x1, double& y1) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kSafe, kSafe - x0, y0 + kSafe, kSafe - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) {
            return false;
        }
    }
    const double nx0 = x0 + t0 * dx;
    const double ny0 = y0 + t0 * dy;
    const double nx1 = x0 + t1 * dx;
    const double ny1 = y0 + t1 * dy;
    x0 = std::clamp(nx0, -kSafe, kSafe);
    y0 = std::clamp(ny0, -kSafe, kSafe);
    x1 = std::clamp(nx1, -kSafe, kSafe);
    y1 = std::clamp(ny1, -kSafe, kSafe);
    return true;
}

double Finite(double v) {
    if (v == HUGE_VAL) {
        return 1e300;
    }
    if (v == -HUGE_VAL) {
        return -1e300;
    }
    return v;
}

// Minor-axis offset of step i along a line of major extent n and minor extent m (n > 0,
// 0 <= m <= n): i*m/n rounded to nearest, halves away from the start.
long long MinorOffset(long long i, long long m, long long n) {
    return (2 * i * m + n) / (2 * n);
}

} // namespace

void PlotSurface::Prepare(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void PlotSurface::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
}

bool PlotSurface::IsBlack(int column, int row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        return false;
    }
    return pixels_[static_cast<std::size_t>(row) * width_ + column] != 0;
}

long PlotSurface::BlackCount() const {
    return std::count(pixels_.begin(), pixels_.end(), 1);
}

double PlotSurface::MapColumn(double a, double x) const {
    const double half = width_ * 0.5;
    return static_cast<double>(width_ / 2) + std::trunc(half * (x / a));
}

double PlotSurface::MapRow(double a, double y) const {
    const double half = width_ * 0.5;
    return static_cast<double>(height_ / 2) + std::trunc(half * (y / a));
}

void PlotSurface::LinePixels(long long c1, long long r1, long long c2, long long r2) {
    if (width_ == 0 || height_ == 0) {
        return;
    }
    // Walk along the major axis: step i = 0 .. n-1 paints one pixel; the end (i = n) is not
    // painted. A line of zero length paints nothing.
    const long long dc = c2 - c1;
    const long long dr = r2 - r1;
    const bool columnMajor = std::llabs(dc) >= std::llabs(dr);
    const long long n = columnMajor ? std::llabs(dc) : std::llabs(dr);
    if (n == 0) {
        return;
    }
    const long long m = columnMajor ? std::llabs(dr) : std::llabs(dc);
    const long long sMajor = (columnMajor ? dc : dr) < 0 ? -1 : 1;
    const long long sMinor = (columnMajor ? dr : dc) < 0 ? -1 : 1;
    const long long major0 = columnMajor ? c1 : r1;
    const long long minor0 = columnMajor ? r1 : c1;
    const long long majorLimit = columnMajor ? width_ : height_;
    const long long minorLimit = columnMajor ? height_ : width_;

    // Steps whose major coordinate lies on the bitmap.
    long long lo = 0;
    long long hi = n; // exclusive
    if (sMajor > 0) {
        lo = std::max(lo, -major0);
        hi = std::min(hi, majorLimit - major0);
    } else {
        lo = std::max(lo, major0 - (majorLimit - 1));
        hi = std::min(hi, major0 + 1);
    }
    if (lo >= hi) {
        return;
    }
    // The minor offset grows with i; keep the steps whose minor coordinate is on the bitmap.
    // minor = minor0 + sMinor * off, with 0 <= minor < minorLimit.
    const long long offLo = sMinor > 0 ? -minor0 : minor0 - (minorLimit - 1);
    const long long offHi = sMinor > 0 ? minorLimit - 1 - minor0 : minor0; // inclusive
    if (offHi < 0 || offLo > m) {
        return;
    }
    auto firstAtLeast = [&](long long target, long long from, long long to) {
        // smallest i in [from, to) with MinorOffset(i) >= target, or `to`
        while (from < to) {
            const long long mid = from + (to - from) / 2;
            if (MinorOffset(mid, m, n) >= target) {
                to = mid;
            } else {
                from = mid + 1;
            }
        }
        return from;
    };
    lo = firstAtLeast(offLo, lo, hi);
    hi = firstAtLeast(offHi + 1, lo, hi);
    for (long long i = lo; i < hi; ++i) {
        const long long major = major0 + sMajor * i;
        const long long minor = minor0 + sMinor * MinorOffset(i, m, n);
        const long long c = columnMajor ? major : minor;
        const long long r = columnMajor ? minor : major;
        pixels_[static_cast<std::size_t>(r) * width_ + static_cast<std::size_t>(c)] = 1;
    }
}

void PlotSurface::DrawLine(double a, double x1, double y1, double x2, double y2) {
    double c1 = Finite(MapColumn(a, x1));
    double r1 = Finite(MapRow(a, y1));
    double c2 = Finite(MapColumn(a, x2));
    double r2 = Finite(MapRow(a, y2));
    if (std::isnan(c1) || std::isnan(r1) || std::isnan(c2) || std::isnan(r2)) {
        return;
    }
    const bool inside = std::fabs(c1) <= kSafe && std::fabs(r1) <= kSafe &&
                        std::fabs(c2) <= kSafe && std::fabs(r2) <= kSafe;
    if (!inside) {
        if (!ClipToSafeBox(c1, r1, c2, r2)) {
            return;
        }
        c1 = std::round(c1);
        r1 = std::round(r1);
        c2 = std::round(c2);
        r2 = std::round(r2);
    }
    LinePixels(static_cast<long long>(c1), static_cast<long long>(r1), static_cast<long long>(c2),
               static_cast<long long>(r2));
}

void PlotSurface::DrawPixel(double a, double x, double y) {
    const double c = MapColumn(a, x);
    const double r = MapRow(a, y);
    // the line from (c, r) to (c + 1, r + 1) paints its start pixel only; a pixel off the
    // bitmap, or not a number, fails these tests
    if (c >= 0 && r >= 0 && c < width_ && r < height_) {
        pixels_[static_cast<std::size_t>(r) * width_ + static_cast<std::size_t>(c)] = 1;
    }
}
