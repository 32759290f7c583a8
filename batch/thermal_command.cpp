#include "batch/thermal_command.h"

#include "batch/arg_cursor.h"
#include "batch/thermal_load.h"
#include "report/study_plot.h"
#include "report/thermal_plot.h"
#include "scene/problem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <iomanip>
#include <locale>
#include <ostream>
#include <sstream>

namespace {

// The options that must be given.
const std::string kNeededOptions[] = {"--radius", "--length", "--heat"};

// ---------------------------------------------------------------------------------------------
// Output

constexpr double kPerCmInDioptres = 100;

// A figure to 6 significant digits with '.', whatever the locale.
std::string Figure(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(6) << value;
    return text.str();
}

std::string FocalText(const std::optional<ThermalLens>& lens, const char* needs) {
    if (!lens) {
        return std::string("not known (needs ") + needs + ")";
    }
    const double power = lens->fit.powerPerCm;
    if (power == 0) {
        return "none (no lens)";
    }
    return Figure(lens->fit.FocalCm()) + " cm (" + Figure(power * kPerCmInDioptres) + " dpt)";
}

std::string ProfileName(const ThermalArgs& args) {
    if (const auto csv = args.values.find("--profile-csv"); csv != args.values.end()) {
        return "from " + csv->second;
    }
    const auto profile = args.values.find("--profile");
    if (profile == args.values.end() || profile->second == "uniform") {
        return "uniform";
    }
    const auto beta = args.values.find("--beta");
    return "parabolic, beta " + (beta == args.values.end() ? std::string("0") : beta->second);
}

void PrintText(std::ostream& out, const ThermalArgs& args, const RodHeatLoad& load,
               const RodThermal& t) {
    const double share = load.apertureShare;
    out << "rod: radius " << Figure(load.radiusCm) << " cm, length " << Figure(load.lengthCm)
        << " cm, heat " << Figure(load.heatW) << " W (" << Figure(t.heatPerLengthWPerCm)
        << " W/cm), heat profile " << ProfileName(args) << '\n';
    out << "cooling: coolant " << Figure(load.coolantC) << " C, "
        << (load.filmWPerCm2K ? "film " + Figure(*load.filmWPerCm2K) + " W/(cm2 K)"
                              : std::string("surface at the coolant's temperature"))
        << '\n';
    out << "temperature: centre " << Figure(t.centreC) << " C, surface " << Figure(t.surfaceC)
        << " C, centre - surface " << Figure(t.deltaTK) << " K\n";
    out << "parabolas fitted over r <= " << Figure(t.apertureCm) << " cm (" << Figure(100 * share)
        << "% of the radius), weighted by area\n";
    out << "equivalent uniform heat: " << Figure(t.equivalentHeatWPerCm3) << " W/cm3\n";
    out << "focal length, dn/dT alone: " << FocalText(t.dnDt, "dn/dT") << '\n';
    out << "focal length, radial polarisation: " << FocalText(t.radial, "dn/dT, alpha, n0 and C_r")
        << '\n';
    out << "focal length, tangential polarisation: "
        << FocalText(t.tangential, "dn/dT, alpha, n0 and C_theta") << '\n';
    out << "end bulging alone: ";
    if (!t.endBulgingPowerPerCm) {
        out << "not known (needs alpha and n0)\n";
    } else if (*t.endBulgingPowerPerCm == 0) {
        out << "none (no lens)\n";
    } else {
        out << "focal length " << Figure(1 / *t.endBulgingPowerPerCm) << " cm ("
            << Figure(*t.endBulgingPowerPerCm * kPerCmInDioptres) << " dpt)\n";
    }
    out << "residual aberration of dn/dT (rms of the OPD minus its parabola): "
        << (t.dnDt ? Figure(t.dnDt->residualRmsUm) + " um" : std::string("not known")) << '\n';
    out << "mean temperature: " << Figure(t.meanC) << " C\n";
    out << "largest stress (hoop and axial, at the surface): "
        << (t.maxSurfaceStressMpa ? Figure(*t.maxSurfaceStressMpa) + " MPa"
                                  : std::string("not known (needs alpha, E and nu)"))
        << '\n';
    if (t.fractureLimitWPerCm) {
        out << "fracture limit (for this heat's shape): " << Figure(*t.fractureLimitWPerCm)
            << " W/cm, margin " << Figure(*t.fractureMargin);
        if (t.fractureStressMpa) {
            out << " (fracture stress " << Figure(*t.fractureStressMpa) << " MPa from R_T)";
        }
        out << '\n';
    } else {
        out << "fracture limit: not known (needs R_T)\n";
    }
}

// A number for JSON: null when it is not known or not finite.
QJsonValue Number(std::optional<double> value) {
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue Array(const std::vector<double>& values) {
    QJsonArray array;
    for (double v : values) {
        array.append(Number(v));
    }
    return array;
}

std::optional<double> Focal(const std::optional<ThermalLens>& lens) {
    return lens ? std::optional(lens->fit.FocalCm()) : std::nullopt;
}

std::optional<double> Dioptres(const std::optional<ThermalLens>& lens) {
    return lens ? std::optional(lens->fit.powerPerCm * kPerCmInDioptres) : std::nullopt;
}

QJsonValue OpdArray(const std::optional<ThermalLens>& lens) {
    return lens ? Array(lens->opdUm) : QJsonValue(QJsonValue::Null);
}

QJsonObject MaterialJson(const ThermalMaterial& m) {
    return {
        {"conductivity_w_per_cm_k", Number(m.conductivity)},
        {"dn_dt_per_k", Number(m.dnDt)},
        {"expansion_per_k", Number(m.expansion)},
        {"index", Number(m.index)},
        {"c_r", Number(m.cR)},
        {"c_theta", Number(m.cTheta)},
        {"poisson", Number(m.poisson)},
        {"young_gpa", Number(m.youngGpa)},
        {"shock_w_per_cm", Number(m.shock)},
    };
}

QJsonObject ResultJson(const ThermalArgs& args, const RodHeatLoad& load, const RodThermal& t) {
    const std::optional<double> bulging = t.endBulgingPowerPerCm;
    return {
        {"radius_cm", load.radiusCm},
        {"length_cm", load.lengthCm},
        {"heat_w", load.heatW},
        {"heat_per_length_w_per_cm", t.heatPerLengthWPerCm},
        {"profile", QString::fromStdString(ProfileName(args))},
        {"material", MaterialJson(load.material)},
        {"coolant_c", load.coolantC},
        {"film_w_per_cm2_k", Number(load.filmWPerCm2K)},
        {"aperture_share", load.apertureShare},
        {"aperture_radius_cm", t.apertureCm},
        {"cells", load.cells},
        {"centre_c", t.centreC},
        {"surface_c", t.surfaceC},
        {"delta_t_k", t.deltaTK},
        {"equivalent_heat_w_per_cm3", t.equivalentHeatWPerCm3},
        {"focal_dn_dt_cm", Number(Focal(t.dnDt))},
        {"focal_radial_cm", Number(Focal(t.radial))},
        {"focal_tangential_cm", Number(Focal(t.tangential))},
        {"focal_end_bulging_cm",
         Number(bulging && *bulging != 0 ? std::optional(1 / *bulging) : std::nullopt)},
        {"power_dn_dt_dpt", Number(Dioptres(t.dnDt))},
        {"power_radial_dpt", Number(Dioptres(t.radial))},
        {"power_tangential_dpt", Number(Dioptres(t.tangential))},
        {"power_end_bulging_dpt",
         Number(bulging ? std::optional(*bulging * kPerCmInDioptres) : std::nullopt)},
        {"opd_axis_um", Number(t.dnDt ? std::optional(t.dnDt->fit.axisUm) : std::nullopt)},
        {"residual_rms_um", Number(t.dnDt ? std::optional(t.dnDt->residualRmsUm) : std::nullopt)},
        {"mean_c", t.meanC},
        {"max_surface_stress_mpa", Number(t.maxSurfaceStressMpa)},
        {"fracture_stress_mpa", Number(t.fractureStressMpa)},
        {"fracture_limit_w_per_cm", Number(t.fractureLimitWPerCm)},
        {"fracture_margin", Number(t.fractureMargin)},
        {"profiles",
         QJsonObject{
             {"radius_cm", Array(t.radiusCm)},
             {"heat_w_per_cm3", Array(t.heatWPerCm3)},
             {"temperature_c", Array(t.temperatureC)},
             {"opd_dn_dt_um", OpdArray(t.dnDt)},
             {"opd_radial_um", OpdArray(t.radial)},
             {"opd_tangential_um", OpdArray(t.tangential)},
         }},
    };
}

} // namespace

std::optional<ThermalArgs> ParseThermalArgs(const std::vector<std::string>& args, bool& help,
                                            std::string& error) {
    ThermalArgs result;
    help = false;
    ArgCursor cursor(args);
    while (cursor.Next()) {
        const std::string& option = cursor.Option();
        if (option == "--help") {
            help = true;
            return std::nullopt;
        }
        if (option == "--json") {
            result.json = cursor.Flag(error);
        } else if (option == "--thermal-plot") {
            if (const auto value = cursor.Value(error)) {
                if (!IsPlotFileName(*value)) {
                    error = "--thermal-plot " + *value + ": the file name must end in .png or .svg";
                } else {
                    result.plot = *value;
                }
            }
        } else if (IsThermalLoadOption(option)) {
            if (const auto value = cursor.Value(error)) {
                if (!result.values.emplace(option, *value).second) {
                    error = "option " + option + " is given twice";
                }
            }
        } else {
            error = UnknownOptionError(cursor.Argument(), ThermalUsage());
        }
        if (!error.empty()) {
            return std::nullopt;
        }
    }

    // Step: the options together
    for (const std::string& needed : kNeededOptions) {
        if (!result.values.contains(needed)) {
            error = "thermal needs " + needed;
            return std::nullopt;
        }
    }
    const auto profile = result.values.find("--profile");
    if (profile != result.values.end() && result.values.contains("--profile-csv")) {
        error = "give --profile or --profile-csv, not both";
        return std::nullopt;
    }
    if (result.values.contains("--beta") &&
        (profile == result.values.end() || profile->second != "parabolic")) {
        error = "--beta needs --profile parabolic";
        return std::nullopt;
    }
    return result;
}

const char* ThermalUsage() {
    return "usage: orvane-batch thermal --radius R --length L --heat W [--unit mm|cm|m|in]\n"
           "                            [--profile uniform | --profile parabolic [--beta B] |\n"
           "                             --profile-csv FILE.csv]\n"
           "                            [--material nd-yag] [--conductivity K] [--dn-dt D]\n"
           "                            [--expansion A] [--index N] [--c-r C] [--c-theta C]\n"
           "                            [--poisson NU] [--young E] [--shock R]\n"
           "                            [--coolant C] [--film H] [--aperture SHARE] [--cells N]\n"
           "                            [--json] [--thermal-plot FILE.png|FILE.svg]\n"
           "The steady temperature of a rod cooled over its side and its thermal lens, from the\n"
           "heat deposited in it (no tracing).\n"
           "  --radius, --length   the rod, in --unit (default mm)\n"
           "  --heat W             the heat deposited in the whole rod, W\n"
           "  --profile            the heat's radial shape: uniform (default) or parabolic,\n"
           "                       Q(r) = Q0 (1 + B r^2 / r0^2) with --beta B >= -1 (default 0)\n"
           "  --profile-csv FILE   the shape as rows r,relative_heat under the header\n"
           "                       r_<unit>,relative_heat (r_mm, r_cm, r_m or r_in), from r = 0\n"
           "                       to the rod's radius, linear between rows; a radius given\n"
           "                       twice is a step. Only the shape counts: it is scaled to W.\n"
           "  --material nd-yag    the built-in constants; the constants given override them:\n"
           "  --conductivity K     W/(cm K)          --dn-dt D       1/K\n"
           "  --expansion A        alpha, 1/K        --index N       n0\n"
           "  --c-r, --c-theta     photo-elastic coefficients C_r, C_theta\n"
           "  --poisson NU         Poisson's ratio   --young E       Young's modulus, GPa\n"
           "  --shock R            thermal-shock parameter R_T, W/cm\n"
           "  --coolant C          the coolant's temperature, C (default 20)\n"
           "  --film H             the film coefficient, W/(cm2 K) (default: the surface is at\n"
           "                       the coolant's temperature)\n"
           "  --aperture SHARE     the share of the radius the lens's parabola is fitted over\n"
           "                       (default 0.8)\n"
           "  --cells N            radial grid cells (default 400)\n"
           "  --json               the figures as JSON, with the profiles over the grid; a\n"
           "                       figure whose constants are not known (or that is infinite)\n"
           "                       is null\n"
           "  --thermal-plot FILE  T(r), and the OPD of dn/dT with its fitted parabola\n"
           "The surface stress is alpha E (T_mean - T(r0)) / (1 - nu), exact for any round heat;\n"
           "the margin is the fracture stress R_T alpha E / ((1 - nu) K) over it. The lens's\n"
           "photo-elastic and end-bulging terms are those of the uniform heat whose parabola\n"
           "of T is the one fitted over the aperture.\n"
           "Exit status: 0 it ran, 2 a usage error or a bad value (or profile file), 3 the plot\n"
           "was not written.\n";
}

int RunThermalCommand(const ThermalArgs& args, std::ostream& out, std::ostream& err) {
    RodHeatLoad load;
    RodThermal thermal;
    try {
        load = ReadThermalLoad(args.values);
        thermal = SolveRodThermal(load);
    } catch (const ProblemError& e) {
        err << "orvane-batch: " << e.what() << '\n';
        return 2;
    }
    if (args.json) {
        out << QJsonDocument(ResultJson(args, load, thermal))
                   .toJson(QJsonDocument::Compact)
                   .toStdString()
            << '\n';
    } else {
        PrintText(out, args, load, thermal);
    }
    if (args.plot) {
        std::string problem;
        if (!WriteThermalPlot(thermal, *args.plot, problem)) {
            err << "orvane-batch: " << problem << '\n';
            return 3;
        }
    }
    return 0;
}
