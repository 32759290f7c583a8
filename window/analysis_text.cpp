#include "window/analysis_text.h"

#include "numbers/text_number.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>

namespace {

// A number in the C locale: `decimals` fixed decimals, or six significant digits for -1.
std::string Format(double value, char separator, int decimals = -1) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    if (decimals >= 0) {
        s.setf(std::ios::fixed);
        s.precision(decimals);
    } else {
        s.precision(6);
    }
    s << value;
    std::string text = s.str();
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

} // namespace

std::string FigureText(double value, char separator) {
    return Format(value, separator);
}

std::string EstimateText(const Estimate& e, char separator) {
    if (e.halfWidth <= 0 || !std::isfinite(e.halfWidth)) {
        return Format(e.value, separator) + " \u00b1 0";
    }
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(e.halfWidth))));
    return Format(e.value, separator, decimals) + " \u00b1 " +
           Format(e.halfWidth, separator, decimals);
}

std::string AnalysisText(const AnalysisResult& r, bool dielectric, char separator) {
    std::string text;
    const auto line = [&text](const std::string& name, const std::string& value) {
        text += name + " = " + value + "\n";
    };
    const std::pair<const char*, const Estimate*> fractions[] = {
        {"rod", &r.fractions.rod},         {"lamp", &r.fractions.lamp},
        {"wall", &r.fractions.wall},       {"caps", &r.fractions.caps},
        {"escaped", &r.fractions.escaped}, {"limit", &r.fractions.limit},
    };
    for (const auto& [name, e] : fractions) {
        line(name, EstimateText(*e, separator));
    }
    if (!r.bodies.tubes.empty()) {
        line("tubes", EstimateText(r.fractions.tubes, separator));
    }
    // each body's own share, where there is more than one of a kind or a tube
    const auto bodies = [&](const char* kind, const std::vector<Estimate>& estimates) {
        if (estimates.size() < 2) {
            return;
        }
        for (std::size_t i = 0; i < estimates.size(); ++i) {
            line(std::string(kind) + " " + std::to_string(i), EstimateText(estimates[i], separator));
        }
    };
    bodies("rod", r.bodies.rods);
    bodies("lamp", r.bodies.lamps);
    if (r.bodies.tubes.size() == 1) {
        line("tube 0", EstimateText(r.bodies.tubes[0], separator));
    }
    bodies("tube", r.bodies.tubes);
    std::string over = "arrival";
    if (dielectric) {
        line("reached rod", EstimateText(r.dielectric.reached, separator));
        line("absorbed share", EstimateText(r.dielectric.absorbedShare, separator));
        line("mean path in rod", EstimateText(r.dielectric.meanPath, separator));
        over = "map";
    }
    const Uniformity& u = r.uniformity;
    line(over + " max/mean", EstimateText({u.maxOverMean, u.maxHalfWidth}, separator));
    line(over + " min/mean", EstimateText({u.minOverMean, u.minHalfWidth}, separator));
    line(over + " cv", EstimateText({u.cv, u.cvHalfWidth}, separator));
    if (r.power) {
        const PowerFigures& p = *r.power;
        line("emitted W", FigureText(p.emittedW, separator));
        for (std::size_t i = 0; i < p.rodsW.size(); ++i) {
            const std::string rod = "rod " + std::to_string(i);
            line(rod + " W", EstimateText(p.rodsW[i], separator));
            line(rod + " W/cm3", FigureText(p.rodsDensityWPerCm3[i], separator));
            if (i < r.thermal.size() && r.thermal[i]) {
                const RodThermal& t = *r.thermal[i];
                line(rod + " heat W", EstimateText(p.rodsHeatW[i], separator));
                line(rod + " delta T K", FigureText(t.deltaTK, separator));
                if (t.radial && t.tangential) {
                    line(rod + " focal radial cm", FigureText(t.radial->fit.FocalCm(), separator));
                    line(rod + " focal tangential cm",
                         FigureText(t.tangential->fit.FocalCm(), separator));
                }
                if (t.fractureMargin) {
                    line(rod + " fracture margin", FigureText(*t.fractureMargin, separator));
                }
            }
        }
    }
    line("rays", std::to_string(r.rays));
    line("seed", std::to_string(r.seed));
    line("threads", std::to_string(r.threads));
    line("seconds", FigureText(r.seconds, separator));
    line("rays per second", FigureText(r.raysPerSecond, separator));
    return text;
}

std::string RodMapCsv(const AnalysisResult& r) {
    std::string csv;
    const RodMapFigures& f = r.rodMap;
    if (!f.map.empty()) {
        for (int row = 0; row < f.gridSize; ++row) {
            for (int column = 0; column < f.gridSize; ++column) {
                const std::size_t i = static_cast<std::size_t>(row) * f.gridSize + column;
                csv += column ? "," : "";
                csv += f.cellInDisk[i] > 0 ? FloatToText(f.map[i]) : "nan";
            }
            csv += '\n';
        }
    } else {
        const double step = 360.0 / static_cast<double>(f.arrival.size());
        for (std::size_t k = 0; k < f.arrival.size(); ++k) {
            csv += FloatToText((static_cast<double>(k) + 0.5) * step) + "," +
                   FloatToText(f.arrival[k]) + "\n";
        }
    }
    return csv;
}
