#include "scene/wall.h"

#include "scene/walls/double_ellipse_wall.h"
#include "scene/walls/ellipse_wall.h"
#include "scene/walls/oval_wall.h"
#include "scene/walls/polygon_wall.h"

std::unique_ptr<Wall> MakeWall(const WallSpec& form) {
    switch (form.shape) {
    case WallShape::Oval:
        return std::make_unique<OvalWall>(form.a, form.b);
    case WallShape::DoubleEllipse:
        return std::make_unique<DoubleEllipseWall>(form.a, form.b);
    case WallShape::Polygon:
        return std::make_unique<PolygonWall>(form.points);
    case WallShape::Ellipse:
        break;
    }
    return std::make_unique<EllipseWall>(form.a, form.b);
}
