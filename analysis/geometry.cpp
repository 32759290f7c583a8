#include "analysis/geometry.h"

#include <cmath>

CavityGeometry MakeGeometry(const CavityState& s, bool oval) {
    CavityGeometry g;
    g.a = s.SemiMajor;
    g.b = s.SemiMinor;
    g.oval = oval;
    g.sideHalf = s.SemiMajor - s.SemiMinor;
    g.lampX = s.FocalHalf + s.SourceShift;
    g.lampRadius = s.SourceRadius;
    g.rodX = s.TargetShift - s.FocalHalf;
    g.rodRadius = s.TargetRadius;
    g.halfHeight = s.CavityHeight / 2;
    g.aperture = s.CutoffOn;
    g.apertureX = g.rodX;
    g.wallRefl = s.WallRefl;
    g.endRefl = s.EndRefl;
    return g;
}

namespace {

// The far root of the ellipse along (dx, dy) from (x, y), in coordinates scaled by the axes so
// that the quadratic's size does not depend on the cavity's.
double EllipseExit(double a, double b, double x, double y, double dx, double dy) {
    const double px = x / a;
    const double py = y / b;
    const double ux = dx / a;
    const double uy = dy / b;
    const double qa = ux * ux + uy * uy;
    const double bh = px * ux + py * uy;
    const double qc = px * px + py * py - 1;
    double disc = bh * bh - qa * qc;
    disc = disc > 0 ? std::sqrt(disc) : 0;
    const double t = bh <= 0 ? (disc - bh) / qa : -qc / (bh + disc);
    return t > 0 ? t : 0;
}

// The oval: the side the ray heads for when it crosses that side's line within the straight
// part, else the end circle on that side.
double OvalExit(const CavityGeometry& g, double x, double y, double dx, double dy) {
    double crossX = dx > 0 ? kNoHit : -kNoHit; // where the ray meets its side's line
    if (dy != 0) {
        const double side = dy > 0 ? g.b : -g.b;
        const double t = (side - y) / dy;
        crossX = x + t * dx;
        if (std::fabs(crossX) <= g.sideHalf) {
            return t > 0 ? t : 0;
        }
    }
    const double endX = crossX > 0 ? g.sideHalf : -g.sideHalf;
    return CircleExit(endX, g.b, x, y, dx, dy);
}

} // namespace

double WallExit(const CavityGeometry& g, double x, double y, double dx, double dy) {
    return g.oval ? OvalExit(g, x, y, dx, dy) : EllipseExit(g.a, g.b, x, y, dx, dy);
}

bool InsideWall(const CavityGeometry& g, double x, double y) {
    if (!g.oval) {
        const double px = x / g.a;
        const double py = y / g.b;
        return px * px + py * py <= 1;
    }
    if (std::fabs(y) > g.b) {
        return false;
    }
    if (std::fabs(x) <= g.sideHalf) {
        return true;
    }
    const double ox = std::fabs(x) - g.sideHalf;
    return ox * ox + y * y <= g.b * g.b;
}

void WallNormal(const CavityGeometry& g, double x, double y, double& nx, double& ny) {
    if (!g.oval) {
        // the gradient of x^2/a^2 + y^2/b^2, scaled to stay representable
        nx = -(x / g.a) / g.a;
        ny = -(y / g.b) / g.b;
    } else if (std::fabs(x) <= g.sideHalf) {
        nx = 0;
        ny = y > 0 ? -1 : 1;
        return;
    } else {
        nx = (x > 0 ? g.sideHalf : -g.sideHalf) - x;
        ny = -y;
    }
    const double len = std::sqrt(nx * nx + ny * ny);
    nx /= len;
    ny /= len;
}
