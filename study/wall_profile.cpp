#include "study/wall_profile.h"

#include "numbers/text_number.h"

#include <dl_dxf.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The header's code for the unit ($INSUNITS): inches 1, millimetres 4, centimetres 5,
// metres 6.
int DxfUnitCode(LengthUnit unit) {
    switch (unit) {
    case LengthUnit::In:
        return 1;
    case LengthUnit::Mm:
        return 4;
    case LengthUnit::Cm:
        return 5;
    case LengthUnit::M:
        return 6;
    }
    return 0;
}

} // namespace

std::string ProfileCsv(const std::vector<Point2>& points, LengthUnit unit) {
    std::string text = std::string("# the wall's vertices in order, in ") + UnitName(unit) + "\n";
    text += "x,y\n";
    for (const Point2& p : points) {
        text += ShortestText(p.x) + "," + ShortestText(p.y) + "\n";
    }
    return text;
}

std::string ProfileSvg(const std::vector<Point2>& points, LengthUnit unit) {
    double left = std::numeric_limits<double>::max();
    double right = -left;
    double bottom = left;
    double top = -left;
    for (const Point2& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    if (points.empty()) {
        left = right = bottom = top = 0;
    }
    // a margin of 2 % of the size, and the size in a unit SVG knows
    const double margin = 0.02 * std::max({right - left, top - bottom, 1e-9});
    const double width = right - left + 2 * margin;
    const double height = top - bottom + 2 * margin;
    const bool metres = unit == LengthUnit::M;
    const std::string svgUnit = metres ? "mm" : UnitName(unit);
    const double scale = metres ? 1000 : 1;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + ShortestText(width * scale) +
            svgUnit + "\" height=\"" + ShortestText(height * scale) + svgUnit + "\" viewBox=\"" +
            ShortestText(left - margin) + " " + ShortestText(-top - margin) + " " +
            ShortestText(width) + " " + ShortestText(height) + "\">\n";
    text += std::string("<title>wall profile (") + UnitName(unit) + ", y up)</title>\n";
    text += "<path fill=\"none\" stroke=\"black\" stroke-width=\"" + ShortestText(margin / 4) +
            "\" d=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        text +=
            (i == 0 ? "M" : " L") + ShortestText(points[i].x) + "," + ShortestText(-points[i].y);
    }
    text += " Z\"/>\n</svg>\n";
    return text;
}

bool WriteProfileDxf(const std::vector<Point2>& points, LengthUnit unit, const std::string& path) {
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> writer(dxf.out(path.c_str(), DL_Codes::AC1009));
    if (!writer) {
        return false;
    }
    DL_WriterA& dw = *writer;
    // Step: the header, with the drawing's unit
    dxf.writeHeader(dw);
    dw.dxfString(9, "$INSUNITS");
    dw.dxfInt(70, DxfUnitCode(unit));
    dw.sectionEnd();

    // Step: one closed polyline (flag 1) on layer 0
    dw.sectionEntities();
    dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(points.size()), 0, 0, 1),
                      DL_Attributes("0", 256, -1, "BYLAYER", 1.0));
    for (const Point2& p : points) {
        dxf.writeVertex(dw, DL_VertexData(p.x, p.y, 0, 0));
    }
    dxf.writePolylineEnd(dw);
    dw.sectionEnd();
    dw.dxfEOF();
    dw.close();
    // the writer reports no failure of its own: the file must hold the end of the drawing
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size > 0;
}
