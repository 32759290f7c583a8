#include "scene/walls/facet_crossing.h"

namespace walls {

void KeepCrossing(const Facets& facets, std::uint32_t f, double sa, double sb, double x, double y,
                  double dx, double dy, FacetExit& best) {
    if (sa == 0) {
        // back over the vertices on the line to the last one off it
        const auto n = static_cast<std::uint32_t>(facets.Count());
        std::uint32_t g = f;
        double s = 0;
        do {
            g = g == 0 ? n - 1 : g - 1;
            s = facets.Side(static_cast<int>(g), x, y, dx, dy);
        } while (s == 0 && g != f);
        if (s > 0) {
            return;
        }
    }
    const Point2 a = facets.vertex[f];
    const Point2 b = facets.vertex[f + 1];
    const double ta = (a.x - x) * dx + (a.y - y) * dy;
    const double tb = (b.x - x) * dx + (b.y - y) * dy;
    // the point a share -sa / (sb - sa) of the way from a to b
    const double t = (ta * sb - tb * sa) / ((sb - sa) * (dx * dx + dy * dy));
    if (t >= 0 && t < best.t) {
        best = {t, static_cast<int>(f)};
    }
}

} // namespace walls
