/*
 * Runs the analyse subcommand: ParseAnalyseArgs turns the words after it into AnalyseArgs, and
 * RunAnalyse either hands a --scene run to RunSceneAnalyse or drives the window's own setup form,
 * typing the fields into a TForm1 and clicking its OK button as the window would. Only when the
 * form leaves its OK state does it build the Scene of the accepted cavity, trace it with Analyse,
 * and print the figures as text or as one compact JSON line built by AnalysisJson and its helpers.
 * The map, plots, saved design, saved scene and dialog screenshot are written afterwards, each
 * through QSaveFile so that a failure leaves no half-written file. The exit status is 0 when it
 * ran, 1 when the setup refused the cavity or Analyse threw, and 3 when a file could not be
 * written.
 */
#include "batch/analyse_command.h"

#include "analysis/classic_scene.h"
#include "batch/analyse_scene.h"
#include "batch/arg_cursor.h"
#include "batch/design_file_option.h"
#include "numbers/text_number.h"
#include "report/heat_map.h"
#include "scene/scene_file.h"
#include "scene/scene_names.h"
#include "study/parameters.h"
#include "study/study_model.h"
#include "window/analysis_dialog.h"
#include "window/analysis_text.h"
#include "window/design_form.h"
#include "window/file_chooser.h"
#include "window/orvane_unit1.h"
#include "window/results_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace {

// The options that take a value, besides the fields.
const std::string kValueOptions[] = {
    "--emission",   "--rod",           "--rod-index", "--rod-absorption", "--lamp-power",
    "--efficiency", "--heat-fraction", "--material",  "--rays",           "--error",
    "--seed",       "--threads",       "--map",       "--thermal-plot",   "--spectrum-plot",
    "--unit",       "--extremes-grid"};

// --- parsing --------------------------------------------------------------------------

std::optional<double> Number(const std::string& text) {
    // An empty result means the text is not a number; each caller turns that into its "not a
    // number" message.
    return TextToFloat(text);
}

// Lowercases its own copy of `text`, so "Map.PNG" matches ".png", but `tail` must already be
// lowercase. The name must be strictly longer than the tail, so a bare ".png" does not count.
// Example: "Heat.CSV" against ".csv" gives "heat.csv", whose size 8 exceeds 4 and whose last 4
// characters compare equal, so it is true.
bool EndsWith(std::string text, const std::string& tail) {
    for (char& ch : text) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// --- output ---------------------------------------------------------------------------

QJsonObject EstimateJson(const Estimate& e) {
    // Every estimate in the JSON has the same two keys, its value and its half-width.
    return {{"value", e.value}, {"half_width", e.halfWidth}};
}

// A fraction, with its 95% upper bound when the fate can happen but had no event.
QJsonObject FractionJson(const Estimate& e, bool possible, long long rays) {
    QJsonObject json = EstimateJson(e);
    // The bound is added only when the fate can happen, none was counted and at least one ray was
    // traced; with 0 rays or an impossible fate the object keeps just value and half_width.
    if (possible && e.value == 0 && rays > 0) {
        json.insert("upper_95", UpperBound95(rays));
    }
    return json;
}

// Keeps the estimates in their order, so element i of the array is estimate i (a rod, lamp or tube
// index).
QJsonArray EstimatesJson(const std::vector<Estimate>& estimates) {
    QJsonArray array;
    for (const Estimate& e : estimates) {
        array.append(EstimateJson(e));
    }
    return array;
}

QJsonArray ArrayJson(const std::vector<double>& values) {
    QJsonArray array;
    for (double v : values) {
        array.append(v);
    }
    return array;
}

// One object per message box the seam recorded, in the order the setup raised them.
QJsonArray MessagesJson(const RecordingSeam& seam) {
    QJsonArray messages;
    for (const ShownMessage& m : seam.messages) {
        messages.append(QJsonObject{{"caption", m.caption}, {"text", m.text}});
    }
    return messages;
}

// Writes the map whole or not at all: into a temporary file that replaces `path` on success.
bool WriteMap(const AnalysisResult& r, const std::string& path, std::ostream& err) {
    // QSaveFile writes to a temporary file and only commit() puts it in place of `path`, so an
    // existing map survives a failed write.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        err << "orvane-batch: cannot write " << path << ": " << file.errorString().toStdString()
            << '\n';
        return false;
    }
    // The extension, in any case, picks the format: ".csv" writes the grid text of RodMapCsv, any
    // other name (the parser allows only .png otherwise) the PNG image. QIODevice::write returns
    // -1 on error, hence the test for at least 0.
    const bool written = EndsWith(path, ".csv")
                             ? file.write(QByteArray::fromStdString(RodMapCsv(r))) >= 0
                             : RodMapImage(r).save(&file, "PNG");
    // Because of the short-circuit, commit() is tried only after a successful write; cancelWriting
    // drops the temporary file in either failure.
    if (!written || !file.commit()) {
        file.cancelWriting();
        err << "orvane-batch: cannot write " << path << '\n';
        return false;
    }
    return true;
}

// Writes the analysis dialog showing `r` whole or not at all, as the window's "Physical
// analysis..." shows it after a run.
bool WriteDialog(const TForm1& form, const AnalysisResult& r, const AnalyseArgs& args,
                 MessageSeam& seam, std::ostream& err) {
    // The dialog gets the form's accepted state, the oval box and the cavity's description, as the
    // window builds it, and then shows `r` just as after a run.
    DialogFileChooser files;
    AnalysisDialog dialog(form.State, form.ui.CheckBox4->isChecked(), CavityDescription(form),
                          args.options, seam, files);
    dialog.ShowResult(r, args.options);
    // Shown before grab(), which renders the widget into a pixmap saved as PNG.
    dialog.show();
    // Called only when --screenshot was given, so the dereference holds; the parser has already
    // required a ".png" name.
    QSaveFile file(QString::fromStdString(*args.screenshot));
    // Opening, rendering and committing are tried in that order and stop at the first failure,
    // which cancels the temporary file and reports the path.
    if (!file.open(QIODevice::WriteOnly) || !dialog.grab().toImage().save(&file, "PNG") ||
        !file.commit()) {
        file.cancelWriting();
        err << "orvane-batch: cannot write " << *args.screenshot << '\n';
        return false;
    }
    return true;
}

// The spread figures with their half-widths, the grid the extremes are over and its noise.
QJsonObject UniformityJson(const Uniformity& u, const char* of) {
    // `of` says which quantity the extremes are taken over: AnalysisJson passes "map" for a
    // dielectric rod and "arrival" for a black one.
    return {{"of", of},
            {"max_over_mean", u.maxOverMean},
            {"max_half_width", u.maxHalfWidth},
            {"min_over_mean", u.minOverMean},
            {"min_half_width", u.minHalfWidth},
            {"cv", u.cv},
            {"cv_half_width", u.cvHalfWidth},
            {"extremes_grid", u.extremesGrid},
            {"extremes_over", QString::fromStdString(ExtremesOver(u))},
            {"cell_noise", u.cellNoise}};
}

// The watts ("power": emitted and each rod's absorbed, null without electrical powers).
QJsonValue PowerJson(const AnalysisResult& r) {
    // Without electrical powers there are no watts at all, so "power" is a single null rather than
    // an object of zeros.
    if (!r.power) {
        return QJsonValue::Null;
    }
    const PowerFigures& p = *r.power;
    QJsonArray rodsW;
    QJsonArray halfWidths;
    // The rods' absorbed watts go into two parallel arrays, values and half-widths, with the same
    // index for the same rod.
    for (const Estimate& e : p.rodsW) {
        rodsW.append(e.value);
        halfWidths.append(e.halfWidth);
    }
    return QJsonObject{{"electrical_w", p.electricalW},
                       {"emitted_w", p.emittedW},
                       {"rods_w", rodsW},
                       {"rods_w_half_width", halfWidths},
                       {"rods_density_w_per_cm3", ArrayJson(p.rodsDensityWPerCm3)}};
}

// The spectra (null without lamp spectra): bin edges, emitted and each rod's absorbed power
// per nm over the emitted power.
QJsonValue SpectrumJson(const AnalysisResult& r) {
    const SpectrumFigures& s = r.spectrum;
    // Empty bin edges are taken to mean the lamps have no spectra, so the whole "spectrum" key is
    // null.
    if (s.edgesNm.empty()) {
        return QJsonValue::Null;
    }
    QJsonArray rods;
    // One array per rod, each with one value per bin of `edgesNm`.
    for (const std::vector<double>& absorbed : s.rodsAbsorbed) {
        rods.append(ArrayJson(absorbed));
    }
    return QJsonObject{{"edges_nm", ArrayJson(s.edgesNm)},
                       {"emitted_per_nm", ArrayJson(s.emitted)},
                       {"rods_absorbed_per_nm", rods}};
}

// A figure that may be missing or infinite: null then.
QJsonValue Figure(std::optional<double> value) {
    // JSON has no NaN or infinity, so both, as well as a missing value, become null; std::isfinite
    // rejects NaN and either infinity.
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue::Null;
}

// Each rod's grey absorption coefficient where the lamps have spectra (else null), and the
// notes on them.
void AddGreyAbsorption(const AnalysisResult& r, QJsonObject& json) {
    QJsonArray grey;
    QJsonArray notes;
    // `grey` keeps one entry per rod so its index is the rod's, while `notes` holds only the rods
    // with a non-empty note, prefixed by their index; a note "x" for rod 2 becomes "rod 2: x".
    for (std::size_t i = 0; i < r.greyAbsorption.size(); ++i) {
        grey.append(Figure(r.greyAbsorption[i]));
        if (const std::string note = GreyAbsorptionNote(r, i); !note.empty()) {
            notes.append(QString::fromStdString("rod " + std::to_string(i) + ": " + note));
        }
    }
    json.insert("grey_absorption", grey);
    json.insert("notes", notes);
}

// Each rod's temperature and lens (null for a rod without heat figures).
QJsonArray ThermalJson(const AnalysisResult& r) {
    QJsonArray rods;
    for (std::size_t i = 0; i < r.thermal.size(); ++i) {
        // A null stands in for a rod without heat figures so that element i stays rod i.
        if (!r.thermal[i]) {
            rods.append(QJsonValue::Null);
            continue;
        }
        const RodThermal& t = *r.thermal[i];
        // A lens that is missing gives null, and one whose focal length is not finite also gives
        // null through Figure.
        const auto focal = [](const std::optional<ThermalLens>& lens) {
            return lens ? Figure(lens->fit.FocalCm()) : QJsonValue(QJsonValue::Null);
        };
        // Heat watts come from the power figures when there are any; otherwise the default
        // Estimate is written.
        const Estimate heat = r.power ? r.power->rodsHeatW[i] : Estimate{};
        // The residual and the optical path difference exist only with the dn/dT lens, so they are
        // null and an empty array without it.
        rods.append(QJsonObject{
            {"heat_w", heat.value},
            {"heat_w_half_width", heat.halfWidth},
            {"delta_t_k", t.deltaTK},
            {"centre_c", t.centreC},
            {"surface_c", t.surfaceC},
            {"focal_dn_dt_cm", focal(t.dnDt)},
            {"focal_radial_cm", focal(t.radial)},
            {"focal_tangential_cm", focal(t.tangential)},
            {"residual_rms_um", t.dnDt ? QJsonValue(t.dnDt->residualRmsUm) : QJsonValue::Null},
            {"aperture_cm", t.apertureCm},
            {"end_bulging_power_per_cm", Figure(t.endBulgingPowerPerCm)},
            {"max_surface_stress_mpa", Figure(t.maxSurfaceStressMpa)},
            {"fracture_stress_mpa", Figure(t.fractureStressMpa)},
            {"mean_c", t.meanC},
            {"fracture_limit_w_per_cm", Figure(t.fractureLimitWPerCm)},
            {"fracture_margin", Figure(t.fractureMargin)},
            {"radius_cm", ArrayJson(t.radiusCm)},
            {"temperature_c", ArrayJson(t.temperatureC)},
            {"opd_dn_dt_um", t.dnDt ? ArrayJson(t.dnDt->opdUm) : QJsonArray{}},
        });
    }
    return rods;
}

// Each rod's profiles: radial (rings of equal width) and axial, normalised to mean 1.
QJsonArray RodProfilesJson(const AnalysisResult& r) {
    // One object per entry of r.rodMaps, each with the radial, heat radial and axial profiles of
    // that rod.
    QJsonArray rods;
    for (const RodMapFigures& m : r.rodMaps) {
        rods.append(QJsonObject{{"radial_profile", ArrayJson(m.radialProfile)},
                                {"heat_radial_profile", ArrayJson(m.heatRadialProfile)},
                                {"axial_profile", ArrayJson(m.axialProfile)}});
    }
    return rods;
}

// The units of the lengths and of the absorption coefficients, and for the classic cavity
// the option that sets them.
QJsonObject UnitsJson(const Scene& scene, bool classic) {
    // Absorption is labelled "per <unit>" from the same unit name as the lengths; "set_by" is
    // added only for the classic cavity, whose unit comes from --unit.
    const QString unit = QString::fromUtf8(UnitName(scene.unit));
    QJsonObject json{{"length", unit}, {"absorption", QStringLiteral("per ") + unit}};
    if (classic) {
        json.insert("set_by", "--unit");
    }
    return json;
}

} // namespace

std::string AnalyseHelp() {
    // Wrapped in std::string so that the const char* of ClassicUnitsHelp and the closing text can
    // be appended with +.
    return std::string(
               "usage: orvane-batch analyse [--a T] [--b T] [--r1 T] [--r2 T] [--refl T] "
               "[--end-refl T] [--h T]\n"
               "                            [--d1 T] [--d2 T] [--cutoff] [--oval]\n"
               "                            [--emission lambert|isotropic] [--rod "
               "black|dielectric]\n"
               "                            [--rod-index N] [--rod-absorption ALPHA] [--unit "
               "mm|cm|m|in]\n"
               "                            [--lamp-power W --efficiency E [--heat-fraction H]\n"
               "                             [--material nd-yag]]\n"
               "                            [--rays N | --error E] [--seed S] [--threads T]\n"
               "                            [--extremes-grid N] [--map FILE.png|FILE.csv]\n"
               "                            [--thermal-plot FILE.png|FILE.svg] [--json]\n"
               "                            [--design FILE.json] [--save-design FILE.json]\n"
               "                            [--screenshot FILE.png] [--save-scene FILE.json]\n"
               "       orvane-batch analyse --scene FILE.json [--rays N | --error E] [--seed S] "
               "[--threads T]\n"
               "                            [--extremes-grid N] [--map FILE.png|FILE.csv]\n"
               "                            [--thermal-plot FILE.png|FILE.svg] [--spectrum-plot "
               "FILE.png|FILE.svg]\n"
               "                            [--json]\n"
               "                            [--save-scene FILE.json]\n"
               "The physical analysis, a Monte Carlo in three dimensions, of the cavity that the "
               "window's\n"
               "own setup accepts from the texts given (typed as trace types them), or of a "
               "scene file.\n"
               "--rays N (default 1000000), or --error E: trace until the rod's half-width is at "
               "most E\n(a share, above 0 and below 1); "
               "the same --seed gives the same figures on any number of --threads. --rod "
               "dielectric\n"
               "refracts, reflects and absorbs in the rod, of --rod-index N and --rod-absorption "
               "ALPHA (per\n"
               "length unit). --lamp-power (W) and --efficiency give figures in watts; "
               "--heat-fraction the\n"
               "rod's heat, temperature and thermal lens (--thermal-plot). --map draws the rod's "
               "map as PNG\n"
               "or writes its grid as CSV; --save-scene writes the cavity traced as a scene; "
               "--screenshot\n"
               "writes the analysis dialog with the figures; --design and --save-design work as "
               "for trace.\n"
               "The map's max/mean and min/mean are the extremes of the cells' means on a grid "
               "of\n"
               "--extremes-grid N x N cells over the rod's cross-section (N from 1 to 64, the "
               "map's cells\n"
               "a side; default 8), those at least half inside it; a black rod's arrival's over "
               "24 angles\n"
               "of 15 degrees.\n"
               "The setup's message boxes go to stderr, one line each; a "
               "reflectivity outside 0 "
               "to 1 is\n"
               "clamped as the window clamps it, with a note on stderr.\n") +
           ClassicUnitsHelp() +
           "A scene's lengths and absorption coefficients are in its \"unit\"; --json gives "
           "\"units\".\n"
           "Exit status: 0 it ran, 1 the setup refused the cavity (nothing traced; or a scene "
           "that cannot\n"
           "be, or a plot with nothing to show), 2 a usage error or a bad option (or not a "
           "scene), 3 a\n"
           "file was not written.\n";
}

const char* ClassicUnitsHelp() {
    // Returned as a separate text so other help texts can append the same units note.
    return "Units: the classic cavity's lengths (a, b, r1, r2, h, d1, d2) are in any one unit "
           "of your\n"
           "choice, the same for all of them, and the rod's absorption alpha is per that unit; "
           "the sweep's\n"
           "figures do not depend on it. The physical analysis's watts per volume and thermal\n"
           "lens take the lengths as mm unless its unit option says cm, m or in (the unit is\n"
           "printed with the figures).\n";
}

QJsonObject AnalysisJson(const AnalysisResult& r, const Scene& scene, const QString& state,
                         const QJsonArray& messages, bool classic) {
    // Reads scene.rods.front() and scene.lamps.front(), so the scene needs at least one rod and
    // one lamp; the "rod" block describes the first rod only.
    const RodSpec& first = scene.rods.front();
    const bool dielectric = first.model == RodModel::Dielectric;
    QJsonObject rod{{"model", RodModelName(first.model)}};
    if (dielectric) {
        rod.insert("index", first.index);
        // A tabulated absorption is written as the table's file name, a grey one as its number.
        if (first.absorption.table) {
            rod.insert(
                "absorption",
                QJsonObject{{"table", QString::fromStdString(first.absorption.table->file)}});
        } else {
            rod.insert("absorption", first.absorption.grey);
        }
        rod.insert("reached", EstimateJson(r.dielectric.reached));
        rod.insert("absorbed_share", EstimateJson(r.dielectric.absorbedShare));
        rod.insert("mean_path", EstimateJson(r.dielectric.meanPath));
    }
    // Gives each fate its own "possible" flag and the ray count, so FractionJson can decide on the
    // 95% upper bound.
    const auto fraction = [&r](const Estimate& e, Fate fate) {
        return FractionJson(e, r.possible[fate], r.rays);
    };
    const PowerFractions& f = r.fractions;
    // The keys "0" to "3+" hold paths[0] to paths[3]; "uniformity" is labelled "map" or "arrival"
    // by the same rod model as the "rod" block.
    QJsonObject json{
        {"state", state},
        {"messages", messages},
        {"rays", static_cast<qint64>(r.rays)},
        {"seed", static_cast<qint64>(r.seed)},
        {"threads", r.threads},
        {"seconds", r.seconds},
        {"rays_per_second", r.raysPerSecond},
        {"emission", EmissionName(scene.lamps.front().emission)},
        {"target_reached", r.targetReached},
        {"fractions", QJsonObject{{"rod", fraction(f.rod, kRod)},
                                  {"lamp", fraction(f.lamp, kLamp)},
                                  {"wall", fraction(f.wall, kWall)},
                                  {"caps", fraction(f.caps, kCaps)},
                                  {"tubes", fraction(f.tubes, kTubes)},
                                  {"escaped", fraction(f.escaped, kEscaped)},
                                  {"limit", fraction(f.limit, kLimit)}}},
        {"bodies", QJsonObject{{"rods", EstimatesJson(r.bodies.rods)},
                               {"lamps", EstimatesJson(r.bodies.lamps)},
                               {"tubes", EstimatesJson(r.bodies.tubes)}}},
        {"paths", QJsonObject{{"0", EstimateJson(r.paths[0])},
                              {"1", EstimateJson(r.paths[1])},
                              {"2", EstimateJson(r.paths[2])},
                              {"3+", EstimateJson(r.paths[3])}}},
        {"first_arrival", EstimateJson(r.firstArrival)},
        {"rod", rod},
        {"uniformity", UniformityJson(r.uniformity, dielectric ? "map" : "arrival")},
        {"radial_profile", ArrayJson(r.rodMap.radialProfile)},
        {"axial_profile", ArrayJson(r.rodMap.axialProfile)},
        {"arrival", ArrayJson(r.rodMap.arrival)},
        {"rod_profiles", RodProfilesJson(r)},
        {"power", PowerJson(r)},
        {"thermal", ThermalJson(r)},
        {"spectrum", SpectrumJson(r)},
        {"units", UnitsJson(scene, classic)},
    };
    // The grey absorption array and the notes are inserted after the object is built, as two more
    // top-level keys.
    AddGreyAbsorption(r, json);
    return json;
}

bool WriteAnalysisMap(const AnalysisResult& r, const std::string& path, std::ostream& err) {
    // Exposes the file-local WriteMap under a public name.
    return WriteMap(r, path, err);
}

// Returns no value both for --help (with `help` set) and for any error (with `error` set), so
// callers must check `help` first. Options are read in order, and later ones overwrite earlier
// ones of the same kind; the checks that involve several options run only after the loop, so their
// order does not matter. `classicOption` keeps the first option that describes the classic cavity,
// for the message that refuses mixing it with --scene.
std::optional<AnalyseArgs> ParseAnalyseArgs(const std::vector<std::string>& args, bool& help,
                                            std::string& error) {
    AnalyseArgs result;
    help = false;
    std::optional<std::string> rod;
    bool impliesDielectric = false;
    bool raysGiven = false;
    std::string classicOption; // the first option that describes the classic cavity
    ArgCursor cursor(args);
    while (cursor.Next()) {
        if (cursor.Argument() == "--help") {
            help = true;
            return std::nullopt;
        }
        const std::string& option = cursor.Option();
        std::string value;
        // On failure ArgCursor::Value has already filled `error`, and `value` stays empty.
        auto takeValue = [&]() {
            const std::optional<std::string> given = cursor.Value(error);
            if (given) {
                value = *given;
            }
            return given.has_value();
        };
        auto flag = [&](bool& target) {
            if (!cursor.Flag(error)) {
                return false;
            }
            target = true;
            return true;
        };
        // Builds "option value: why" and returns nullopt, which the enclosing function's return
        // converts to an empty AnalyseArgs.
        auto bad = [&](const std::string& why) {
            error = option + " " + value + ": " + why;
            return std::nullopt;
        };

        // the cavity's fields, typed as `orvane-batch trace` types them
        if (const ClassicParameter* typed = TypedParameterWithOption(option)) {
            if (!takeValue()) {
                return std::nullopt;
            }
            result.fields[std::string(typed->field)] = value;
            // Only the first classic option is kept, so the error names the earliest one given.
            classicOption = classicOption.empty() ? option : classicOption;
            continue;
        }
        if (option == "--scene" || option == "--save-scene") {
            if (!takeValue()) {
                return std::nullopt;
            }
            // An empty file name is refused here rather than left to fail when the file is
            // written.
            if (value.empty()) {
                error = "option " + option + " needs a file name";
                return std::nullopt;
            }
            (option == "--scene" ? result.scene : result.saveScene) = value;
            continue;
        }
        if (option == "--design" || option == "--save-design" || option == "--screenshot") {
            // These count as classic options even before their value is read, since all three act
            // on the window's form.
            classicOption = classicOption.empty() ? option : classicOption;
            if (!takeValue()) {
                return std::nullopt;
            }
            if (option == "--design") {
                // the design's texts and boxes; the options after it override them
                result.design = ReadDesignOption(value, error);
                // ReadDesignOption fills `error` itself when the design cannot be read.
                if (!result.design) {
                    return std::nullopt;
                }
                AddDesignFields(*result.design, false, result.fields);
                // The design sets cutoff and oval when it is met; the --cutoff and --oval flags
                // can only set them to true.
                result.cutoff = result.design->cutoff;
                result.oval = result.design->oval;
            } else if (value.empty()) {
                error = "option " + option + " needs a file name";
                return std::nullopt;
            } else if (option == "--save-design") {
                result.saveDesign = value;
            } else if (!EndsWith(value, ".png")) {
                return bad("the screenshot's file name must end in .png");
            } else {
                result.screenshot = value;
            }
            continue;
        }
        AnalysisOptions& o = result.options;
        // --cutoff and --oval describe the classic cavity; --json does not, so it may go with
        // --scene.
        if (option == "--cutoff" || option == "--oval") {
            classicOption = classicOption.empty() ? option : classicOption;
        }
        if (option == "--cutoff" || option == "--oval" || option == "--json") {
            // Each flag sets its own target to true; on failure the cursor has set `error`.
            if (!flag(option == "--cutoff" ? result.cutoff
                                           : (option == "--oval" ? result.oval : result.json))) {
                return std::nullopt;
            }
            continue;
        }
        // Anything neither handled above nor taking a value is unknown, and the error carries the
        // help text.
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
            std::end(kValueOptions)) {
            error = UnknownOptionError(cursor.Argument(), AnalyseHelp());
            return std::nullopt;
        }
        if (!takeValue()) {
            return std::nullopt;
        }
        // These rod and lamp options, and --unit below, mark the classic cavity; --rays, --error,
        // --seed, --threads, --extremes-grid, --map and the plots do not, so they may go with
        // --scene.
        if (option == "--emission" || option == "--rod" || option == "--rod-index" ||
            option == "--rod-absorption" || option == "--lamp-power" || option == "--efficiency" ||
            option == "--heat-fraction" || option == "--material") {
            classicOption = classicOption.empty() ? option : classicOption;
        }
        if (option == "--unit") {
            classicOption = classicOption.empty() ? option : classicOption;
            const std::optional<LengthUnit> unit = FromName<LengthUnit>(value);
            if (!unit) {
                return bad("the unit must be " + NameChoices<LengthUnit>());
            }
            o.unit = *unit;
        } else if (option == "--extremes-grid") {
            // The grid is bounded above by the map's own cells a side, and 0 is refused, so the
            // grid runs from 1 to the map's size.
            const std::optional<long long> v = Count(value, o.mapSize);
            if (!v || *v < 1) {
                return bad("the extremes' grid must be a whole number of cells a side from 1 to " +
                           std::to_string(o.mapSize) + " (the map's)");
            }
            o.extremesGrid = static_cast<int>(*v);
        } else if (option == "--emission") {
            if (value != "lambert" && value != "isotropic") {
                return bad("the emission must be lambert or isotropic");
            }
            o.emission = value == "lambert" ? Emission::Lambert : Emission::Isotropic;
        } else if (option == "--rod") {
            if (value != "black" && value != "dielectric") {
                return bad("the rod must be black or dielectric");
            }
            rod = value;
        } else if (option == "--rod-index" || option == "--rod-absorption") {
            const std::optional<double> v = Number(value);
            if (!v) {
                return bad("not a number");
            }
            (option == "--rod-index" ? o.rodIndex : o.rodAbsorption) = *v;
            // Giving either number alone makes the rod dielectric unless --rod black was given,
            // which is refused after the loop.
            impliesDielectric = true;
        } else if (option == "--lamp-power" || option == "--efficiency" ||
                   option == "--heat-fraction") {
            const std::optional<double> v = Number(value);
            if (!v) {
                return bad("not a number");
            }
            (option == "--lamp-power"   ? o.lampPowerW
             : option == "--efficiency" ? o.radiativeEfficiency
                                        : o.heatFraction) = *v;
        } else if (option == "--material") {
            o.material = value;
        } else if (option == "--thermal-plot" || option == "--spectrum-plot") {
            if (!EndsWith(value, ".png") && !EndsWith(value, ".svg")) {
                return bad("the plot's file name must end in .png or .svg");
            }
            (option == "--thermal-plot" ? result.pictures.thermalPlot
                                        : result.pictures.spectrumPlot) = value;
        } else if (option == "--rays") {
            // `raysGiven` is what lets --rays and --error be refused together, since o.rays may
            // already hold a default.
            const std::optional<long long> v = Count(value, kMostRays);
            if (!v) {
                return bad("the number of rays must be a whole number from 1 to " +
                           std::to_string(kMostRays));
            }
            o.rays = *v;
            raysGiven = true;
        } else if (option == "--error") {
            const std::optional<double> v = Number(value);
            if (!v) {
                return bad("not a number");
            }
            // Only parsed here; its range is left to the final check of the options.
            o.targetError = *v;
        } else if (option == "--seed") {
            const std::optional<std::uint64_t> v = Seed(value);
            if (!v) {
                return bad("the seed must be a whole number from 0 to " +
                           std::to_string(kLargestSeed));
            }
            o.seed = *v;
        } else if (option == "--threads") {
            // 0 is allowed, meaning one thread per core, as the message says.
            const std::optional<long long> v = Count(value, 4096);
            if (!v) {
                return bad("the threads must be a whole number from 0 (one per core) to 4096");
            }
            o.threads = static_cast<int>(*v);
        } else { // --map
            if (!EndsWith(value, ".png") && !EndsWith(value, ".csv")) {
                return bad("the map's file name must end in .png or .csv");
            }
            result.pictures.map = value;
        }
    }

    // the options together
    if (result.scene && !classicOption.empty()) {
        error = classicOption + " describes the classic cavity; a scene (--scene) carries its own";
        return std::nullopt;
    }
    // A set targetError means --error was given.
    if (raysGiven && result.options.targetError) {
        error = "give --rays or --error, not both";
        return std::nullopt;
    }
    if (rod == "black" && impliesDielectric) {
        error = "--rod-index and --rod-absorption need a dielectric rod, not --rod black";
        return std::nullopt;
    }
    // A dielectric rod comes from --rod dielectric or from --rod-index or --rod-absorption;
    // otherwise the rod is black. Example: "--rod-absorption 0.5" alone gives a dielectric rod.
    result.options.rod =
        rod == "dielectric" || impliesDielectric ? RodModel::Dielectric : RodModel::Black;
    // OptionsProblem has the last word on the options as a whole; a non-empty text refuses them.
    if (const std::string problem = OptionsProblem(result.options); !problem.empty()) {
        error = problem;
        return std::nullopt;
    }
    return result;
}

// Returns the exit status described in the help text.
int RunAnalyse(const AnalyseArgs& args, std::ostream& out, std::ostream& err) {
    if (args.scene) {
        return RunSceneAnalyse(args, out, err);
    }

    // Step: the window's own setup, as orvane-batch trace runs it
    TForm1 form;
    RecordingSeam seam;
    form.SetMessageSeam(&seam);
    if (args.design) {
        // The design is typed first so the fields given on the command line are typed over it; a
        // field name with no QLineEdit of that name is ignored.
        TypeDesign(form, *args.design); // the fields given are typed over it
    }
    for (const auto& [field, text] : args.fields) {
        if (auto* edit = form.findChild<QLineEdit*>(QString::fromStdString(field))) {
            edit->setText(QString::fromStdString(text));
        }
    }
    form.ui.CheckBox3->setChecked(args.cutoff);
    form.ui.CheckBox4->setChecked(args.oval);
    // The design is saved before the setup runs, so it is written even when the setup refuses the
    // cavity.
    if (args.saveDesign && !WriteDesignOption(DesignOf(form), *args.saveDesign, err)) {
        return 3;
    }
    const SetupRun setup = SetupOfForm(form); // what the window's OK reads and clamps
    // The clamping notes are printed before the click, since they come from what the form holds.
    PrintNotes(ClampNotes(setup), err);
    // The click runs the window's setup, and the button's text afterwards is the state reported.
    form.ui.Button1->click();
    const QString state = form.ui.Button1->text();
    // In JSON mode the message boxes go into the JSON instead of stderr.
    if (!args.json) {
        PrintBoxes(seam.messages, seam.messages.size(), setup, err);
    }
    // A form still in its OK state after the click means the setup refused the cavity: only the
    // state and messages are printed, and nothing is traced.
    if (form.InOkState()) {
        if (args.json) {
            const QJsonObject refused{{"state", state}, {"messages", MessagesJson(seam)}};
            out << QJsonDocument(refused).toJson(QJsonDocument::Compact).toStdString() << '\n';
        }
        return 1;
    }

    // Step: the scene of the cavity the setup accepted, and its analysis
    const Scene scene = ClassicScene(form.State, form.ui.CheckBox4->isChecked(), args.options);
    // --save-scene is written before tracing, so a failure to write it returns 3 without running
    // the analysis.
    if (!WriteSceneOption(args.saveScene, scene, err)) {
        return 3;
    }
    AnalysisResult result;
    try {
        // Analyse signals a cavity it cannot analyse with std::invalid_argument, which becomes
        // exit status 1.
        result = Analyse(form.State, form.ui.CheckBox4->isChecked(), args.options);
    } catch (const std::invalid_argument& e) {
        err << "orvane-batch: the cavity cannot be analysed: " << e.what() << '\n';
        return 1;
    }
    // Missing the target error is only a warning; the figures are still printed and the status can
    // still be 0.
    if (!result.targetReached) {
        err << "orvane-batch: the target error was not reached within " << result.rays << " rays\n";
    }

    // Step: the figures and the map
    const bool dielectric = args.options.rod == RodModel::Dielectric;
    if (args.json) {
        // `classic` is true here, so the JSON's "units" names --unit as what sets them.
        const QJsonObject json = AnalysisJson(result, scene, state, MessagesJson(seam), true);
        out << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        out << AnalysisText(result, dielectric);
    }
    // A non-zero status from the pictures is returned as it is, and the screenshot is then not
    // written.
    if (const int written = WriteAnalysisPictures(result, scene, args.pictures, err);
        written != 0) {
        return written;
    }
    // The screenshot comes last, after the figures have been printed and the pictures written.
    if (args.screenshot && !WriteDialog(form, result, args, seam, err)) {
        return 3;
    }
    return 0;
}
