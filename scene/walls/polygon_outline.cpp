#include "scene/walls/polygon_outline.h"

#include <algorithm>

namespace walls {

std::vector<Point2> CounterClockwiseOutline(std::vector<Point2> points) {
    // a vertex equal to the one before it (the last one's is the first) adds no facet
    std::vector<Point2> outline;
    outline.reserve(points.size());
    for (const Point2& p : points) {
        if (outline.empty() || !(p == outline.back())) {
            outline.push_back(p);
        }
    }
    while (outline.size() > 1 && outline.back() == outline.front()) {
        outline.pop_back();
    }

    // twice the signed area, about the first vertex
    double area2 = 0;
    const Point2 o = outline.empty() ? Point2{} : outline.front();
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        const Point2& p = outline[i];
        const Point2& q = outline[i + 1];
        area2 += (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    }
    if (area2 < 0) {
        std::reverse(outline.begin(), outline.end());
    }
    return outline;
}

} // namespace walls
