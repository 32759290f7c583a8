/*
 * Turns an analysis result into text: the "name = value" figures that are shown and copied, a CSV
 * of the rod's absorbed-power map (or of the power arriving around the rod when there is no map)
 * headed by "#" lines that explain each column, and a scene variant of the figures. Every number
 * goes through one C-locale formatter, and each '.' is then swapped for the caller's separator, so
 * the output does not depend on the process locale. An estimate's decimals are set by the size of
 * its half-width. SceneFiguresText relies on AnalysisText writing a "rays = " line, because it
 * splices its own lines in just before it.
 */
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
    // With the classic locale the point is always '.' and there is no digit grouping, which the
    // replace below depends on.
    s.imbue(std::locale::classic());
    if (decimals >= 0) {
        s.setf(std::ios::fixed);
        s.precision(decimals);
    } else {
        // Without fixed, precision 6 means six significant digits in the default notation, which
        // can switch to an exponent: 1234567 prints as "1.23457e+06".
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
    // A half-width that is zero, negative, NaN or infinite gives the value with six significant
    // digits followed by "± 0".
    if (e.halfWidth <= 0 || !std::isfinite(e.halfWidth)) {
        return Format(e.value, separator) + " \u00b1 0";
    }
    // This keeps two significant digits of a half-width below 10. For 0.0234, log10 is -1.63, its
    // floor is -2 and 1-(-2) gives 3 decimals, so "0.451 ± 0.023". For 5 it gives 1 decimal. At 10
    // or more, max clamps it to 0 decimals.
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(e.halfWidth))));
    return Format(e.value, separator, decimals) + " \u00b1 " +
           Format(e.halfWidth, separator, decimals);
}

std::string AnalysisText(const AnalysisResult& r, bool dielectric, char separator) {
    std::string text;
    const auto line = [&text](const std::string& name, const std::string& value) {
        text += name + " = " + value + "\n";
    };
    // The six fractions are always written, in this order, whatever bodies the cavity has.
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
        // A lone rod or lamp gets no per-body line.
        if (estimates.size() < 2) {
            return;
        }
        for (std::size_t i = 0; i < estimates.size(); ++i) {
            line(std::string(kind) + " " + std::to_string(i),
                 EstimateText(estimates[i], separator));
        }
    };
    bodies("rod", r.bodies.rods);
    bodies("lamp", r.bodies.lamps);
    // A single tube still gets its "tube 0" line, which bodies() would skip. With two or more
    // tubes bodies() writes them, so each tube appears once.
    if (r.bodies.tubes.size() == 1) {
        line("tube 0", EstimateText(r.bodies.tubes[0], separator));
    }
    bodies("tube", r.bodies.tubes);
    std::string over = "arrival";
    // For a dielectric rod the uniformity lines are labelled "map"; otherwise they are labelled
    // "arrival".
    if (dielectric) {
        line("reached rod", EstimateText(r.dielectric.reached, separator));
        line("absorbed share", EstimateText(r.dielectric.absorbedShare, separator));
        line("mean path in rod", EstimateText(r.dielectric.meanPath, separator));
        over = "map";
    }
    const Uniformity& u = r.uniformity;
    line(over + " max/mean", EstimateText({u.maxOverMean, u.maxHalfWidth}, separator));
    line(over + " min/mean", EstimateText({u.minOverMean, u.minHalfWidth}, separator));
    line(over + " extremes over", ExtremesOver(u));
    line(over + " cv", EstimateText({u.cv, u.cvHalfWidth}, separator));
    const auto greyNote = [&](std::size_t rod) {
        if (const std::string note = GreyAbsorptionNote(r, rod); !note.empty()) {
            line("rod " + std::to_string(rod) + " note", note);
        }
    };
    // Without power figures, the grey-absorption notes are written here for every rod. With power
    // figures, each note goes right after that rod's W line instead.
    if (!r.power) {
        for (std::size_t i = 0; i < r.greyAbsorption.size(); ++i) {
            greyNote(i);
        }
    }
    if (r.power) {
        const PowerFigures& p = *r.power;
        line("emitted W", FigureText(p.emittedW, separator));
        for (std::size_t i = 0; i < p.rodsW.size(); ++i) {
            const std::string rod = "rod " + std::to_string(i);
            line(rod + " W", EstimateText(p.rodsW[i], separator));
            greyNote(i);
            line(rod + " W/cm3", FigureText(p.rodsDensityWPerCm3[i], separator));
            // Heat and lens lines need a thermal entry at the rod's index; a missing or empty
            // entry skips them.
            if (i < r.thermal.size() && r.thermal[i]) {
                const RodThermal& t = *r.thermal[i];
                line(rod + " heat W", EstimateText(p.rodsHeatW[i], separator));
                line(rod + " delta T K", FigureText(t.deltaTK, separator));
                // The focal lengths are written only when both the radial and the tangential fit
                // exist.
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
    // These bookkeeping lines close the text; SceneFiguresText inserts before "rays = ".
    line("length unit", UnitName(r.unit));
    line("rays", std::to_string(r.rays));
    line("seed", std::to_string(r.seed));
    line("threads", std::to_string(r.threads));
    line("seconds", FigureText(r.seconds, separator));
    line("rays per second", FigureText(r.raysPerSecond, separator));
    return text;
}

std::string RodMapCsv(const AnalysisResult& r) {
    const RodMapFigures& f = r.rodMap;
    const bool map = !f.map.empty();
    // The CSV describes the map's uniformity when there is a map, otherwise the uniformity of the
    // arrival profile.
    const Uniformity& u = map ? f.mapUniformity : f.arrivalUniformity;
    const auto comment = [](const std::string& line) { return "# " + line + "\n"; };
    const auto estimate = [](double value, double halfWidth) {
        return EstimateText({value, halfWidth});
    };
    std::string csv;
    // The extremes, checked and cv fragments are shared by both layouts. The cv fragment ends at
    // "single ", and each branch finishes it with "cells" or "angles".
    const std::string extremes =
        "max/mean " + estimate(u.maxOverMean, u.maxHalfWidth) + " and min/mean " +
        estimate(u.minOverMean, u.minHalfWidth) +
        " (95% half-widths) are the largest and smallest mean over a cell of a grid fixed "
        "before the run, " +
        ExtremesOver(u);
    const std::string checked =
        " (a cell's noise there, its median relative standard error, " +
        Format(100 * u.cellNoise, '.', 2) +
        "% here); each group of rays in turn values the cell that the other groups find largest "
        "(smallest), and the half-widths hold the gap between what the choosing groups found "
        "and what the valuing group gave.";
    const std::string cv = "cv " + estimate(u.cv, u.cvHalfWidth) +
                           ": the standard deviation over the mean, from pairs of independent "
                           "groups of rays, so that the noise of single ";
    if (map) {
        // The n x n grid covers the square of side 2 x radius centred on the rod's axis.
        const int n = f.gridSize;
        csv += comment("The rod's absorbed power per unit area over its cross-section, one row "
                       "per cell of the " +
                       std::to_string(n) + " x " + std::to_string(n) +
                       " grid that lies at least partly inside the rod.");
        csv +=
            comment("x, y: the cell's centre in the length unit, " + std::string(UnitName(r.unit)) +
                    ", in the rod's frame "
                    "(the origin on the rod's axis, the axes along the cavity's x and y); the "
                    "cells are " +
                    FigureText(2 * f.radius / n) + " a side, the rod's radius " +
                    FigureText(f.radius) + ".");
        csv += comment("area_share: the share of the cell's area that lies inside the rod.");
        csv += comment("value: the power absorbed in the cell's part inside the rod per unit "
                       "area, over its mean over the rod: the mean of value weighted by "
                       "area_share is 1.");
        csv += comment(extremes + ", those at least half inside the rod" + checked);
        csv += comment("The smallest and largest values below are those of single cells, "
                       "noisier for their smaller area (most of all the slivers at the rim), so "
                       "they spread wider than min/mean and max/mean.");
        csv += comment(cv + "cells does not add to it; each cell weighted by area_share.");
        csv += "x,y,area_share,value\n";
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column) {
                // Cells are stored row by row, with row as y and column as x.
                const std::size_t i = static_cast<std::size_t>(row) * n + column;
                // cellInDisk is the cell's area share; cells wholly outside the rod (share 0) get
                // no row.
                if (f.cellInDisk[i] <= 0) {
                    continue;
                }
                // A cell's centre is r(2k+1-n)/n. With n=4 and r=2, k=0 gives -1.5 and k=3 gives
                // 1.5, so the centres run symmetrically across -r..r.
                const auto centre = [&](int k) { return f.radius * (2.0 * k + 1 - n) / n; };
                csv += FloatToText(centre(column)) + "," + FloatToText(centre(row)) + "," +
                       FloatToText(f.cellInDisk[i]) + "," + FloatToText(f.map[i]) + "\n";
            }
        }
    } else {
        const std::size_t bins = f.arrival.size();
        csv +=
            comment("The power arriving at the rod's surface per unit angle around it, in " +
                    std::to_string(bins) + " equal angles counter-clockwise from the cavity's +x.");
        csv += comment("angle_deg: the middle of the angle, in degrees.");
        csv += comment("value: over its mean around the rod, so that the mean of value is 1.");
        csv += comment(extremes + checked);
        csv += comment(cv + "angles does not add to it.");
        csv += "angle_deg,value\n";
        // When there are no bins the loop does nothing and only the header is written.
        const double step = 360.0 / static_cast<double>(bins);
        for (std::size_t k = 0; k < bins; ++k) {
            // Each row takes the middle of its angle: 36 bins give a step of 10 and k=0 gives 5
            // degrees.
            csv += FloatToText((static_cast<double>(k) + 0.5) * step) + "," +
                   FloatToText(f.arrival[k]) + "\n";
        }
    }
    return csv;
}

std::string SceneFiguresText(const AnalysisResult& r, const Scene& scene) {
    // Only the first rod's model decides whether the dielectric lines are written.
    const bool dielectric = !scene.rods.empty() && scene.rods.front().model == RodModel::Dielectric;
    std::string text = AnalysisText(r, dielectric);
    // The four entries of r.paths count wall reflections before reaching a rod; the last one holds
    // three or more.
    const char* paths[] = {"rod after 0 wall reflections", "rod after 1 wall reflection",
                           "rod after 2 wall reflections", "rod after 3 or more"};
    std::string more;
    for (int k = 0; k < 4; ++k) {
        more += std::string(paths[k]) + " = " + EstimateText(r.paths[k]) + "\n";
    }
    more += "first arrival at a rod = " + EstimateText(r.firstArrival) + "\n";
    // before the run's own lines (rays, seed, ...)
    const std::size_t at = text.find("\nrays = ");
    // Inserting at at+1, after the newline, puts the extra lines just before "rays = ". If that
    // line is not found, they are appended at the end.
    return at == std::string::npos ? text + more : text.insert(at + 1, more);
}
