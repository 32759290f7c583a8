#include "batch/wall_command.h"

#include "analysis/classic_scene.h"
#include "batch/arg_cursor.h"
#include "batch/design_options.h"
#include "batch/interrupt.h"
#include "numbers/text_number.h"
#include "report/convergence_plot.h"
#include "report/wall_picture.h"
#include "scene/scene_file.h"
#include "scene/validate_spectra.h"
#include "study/search_history.h"
#include "study/wall_profile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

constexpr int kMostEvaluations = 100'000;
constexpr int kMostTerms = 64;
constexpr int kMostFacets = 100'000;

// --- parsing ---------------------------------------------------------------------------------

// A whole number from `least` to `most` for `option`, or an error.
bool TakeCount(ArgCursor& cursor, long long least, long long most, long long& target,
               std::string& error) {
    const std::optional<std::string> value = cursor.Value(error);
    if (!value) {
        return false;
    }
    const std::optional<long long> n = Count(*value, most);
    if (!n || *n < least) {
        error = cursor.Option() + " " + *value + ": a whole number from " + std::to_string(least) +
                " to " + std::to_string(most);
        return false;
    }
    target = *n;
    return true;
}

// A number above `least` (or from it, when `inclusive`) for `option`, or an error.
bool TakeNumber(ArgCursor& cursor, double least, bool inclusive, double& target,
                std::string& error) {
    const std::optional<std::string> value = cursor.Value(error);
    if (!value) {
        return false;
    }
    const std::optional<double> v = TextToFloat(*value);
    if (!v || !std::isfinite(*v) || (inclusive ? *v < least : *v <= least)) {
        error = cursor.Option() + " " + *value + ": a number " + (inclusive ? "from " : "above ") +
                ShortestText(least);
        return false;
    }
    target = *v;
    return true;
}

// --box: "X,Y" or "none".
bool TakeBox(const std::string& text, WallComparisonSettings& settings, std::string& error) {
    if (text == "none") {
        settings.box.reset();
        settings.boxFromWall = false;
        return true;
    }
    const std::size_t comma = text.find(',');
    const std::optional<double> x = TextToFloat(text.substr(0, comma));
    const std::optional<double> y =
        comma == std::string::npos ? std::nullopt : TextToFloat(text.substr(comma + 1));
    if (!x || !y || !(*x > 0) || !(*y > 0) || !std::isfinite(*x) || !std::isfinite(*y)) {
        error = "--box " + text + ": give X,Y (two numbers above 0) or none";
        return false;
    }
    settings.box = std::pair(*x, *y);
    return true;
}

// --- output ----------------------------------------------------------------------------------

// A figure with 5 decimals and its half-width, written with '.' whatever the locale.
std::string Figure(const Estimate& e) {
    const auto fixed = [](double v) {
        char text[64];
        const auto written =
            std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 5);
        return std::string(text, written.ptr);
    };
    return fixed(e.value) + " +- " + fixed(e.halfWidth);
}

std::string Places(const Scene& scene) {
    std::string text;
    for (const LampSpec& l : scene.lamps) {
        text += (text.empty() ? "" : ", ") + std::string("lamp at (") + ShortestText(l.x) + ", " +
                ShortestText(l.y) + ")";
    }
    for (const RodSpec& r : scene.rods) {
        text += ", rod at (" + ShortestText(r.x) + ", " + ShortestText(r.y) + ")";
    }
    return text;
}

QJsonArray PlacesJson(const std::vector<Point2>& places) {
    QJsonArray array;
    for (const Point2& p : places) {
        array.append(QJsonArray{p.x, p.y});
    }
    return array;
}

QJsonArray NumbersJson(const std::vector<double>& values) {
    QJsonArray array;
    for (double v : values) {
        array.append(v);
    }
    return array;
}

// Writes every file of --out; false, having said why on `err`, when one cannot be written.
bool WriteOutputs(const std::string& folder, const Scene& freeScene, const Scene& ellipseScene,
                  const std::vector<NamedHistory>& histories, const std::string& goal,
                  const std::string (&labels)[2], std::vector<std::string>& written,
                  std::ostream& err) {
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        err << "orvane-batch: cannot make the folder " << folder << '\n';
        return false;
    }
    const auto path = [&](const char* name) { return folder + "/" + name; };
    bool ok = true;
    const auto note = [&](const std::string& file, bool done) {
        if (done) {
            written.push_back(file);
        }
        ok = ok && done;
    };
    std::string problem;
    for (const auto& [name, scene] : {std::pair{"free_form_wall.json", &freeScene},
                                      std::pair{"best_ellipse_wall.json", &ellipseScene}}) {
        const bool done = WriteSceneFile(path(name), *scene, problem);
        if (!done) {
            err << "orvane-batch: " << problem << '\n';
        }
        note(path(name), done);
    }
    const std::vector<Point2>& points = freeScene.wall.points;
    note(path("profile.csv"),
         WriteWhole(path("profile.csv"), ProfileCsv(points, freeScene.unit), err));
    note(path("profile.svg"),
         WriteWhole(path("profile.svg"), ProfileSvg(points, freeScene.unit), err));
    const bool dxf = WriteProfileDxf(points, freeScene.unit, path("profile.dxf"));
    if (!dxf) {
        err << "orvane-batch: cannot write " << path("profile.dxf") << '\n';
    }
    note(path("profile.dxf"), dxf);
    note(path("convergence.csv"),
         WriteWhole(path("convergence.csv"), HistoryCsv(histories, goal), err));
    for (const auto& [name, picture] :
         {std::pair{"walls.png", 0}, std::pair{"convergence.png", 1}}) {
        std::string error;
        const bool done = picture == 0 ? WriteWallPicture(freeScene, ellipseScene, labels[0],
                                                          labels[1], path(name), error)
                                       : WriteConvergencePlot(histories, goal, path(name), error);
        if (!done) {
            err << "orvane-batch: " << error << '\n';
        }
        note(path(name), done);
    }
    return ok;
}

// Each fate's figure of `fates`, by its name.
QJsonObject FatesJson(const PowerFractions& fates) {
    QJsonObject json;
    for (const FateName& fate : kFateNames) {
        const Estimate& e = fates.*fate.member;
        json.insert(fate.name, QJsonObject{{"value", e.value}, {"half_width", e.halfWidth}});
    }
    return json;
}

// Where the power ends in both designs, side by side: a line per fate that either design has.
void PrintFates(std::ostream& out, const PowerFractions& ellipse, const PowerFractions& wall) {
    char line[160];
    std::snprintf(line, sizeof line, "%-12s%-22s%s\n", "fates =", "best ellipse", "free form");
    out << line;
    for (const FateName& fate : kFateNames) {
        const Estimate& e = ellipse.*fate.member;
        const Estimate& w = wall.*fate.member;
        if (e.value == 0 && w.value == 0) {
            continue; // no power ends there in either
        }
        std::snprintf(line, sizeof line, "  %-10s%-22s%s\n", fate.name, Figure(e).c_str(),
                      Figure(w).c_str());
        out << line;
    }
}

void PrintJson(std::ostream& out, const WallComparisonSettings& s, const WallComparison& c,
               const std::vector<std::string>& written) {
    const WallGoalInfo& goal = WallGoalOf(s.goal);
    const EllipseDesign& e = c.ellipses.finalists.front();
    const WallDesign& w = c.walls.finalists.front();
    const auto estimate = [](const Estimate& v) {
        return QJsonObject{{"value", v.value}, {"half_width", v.halfWidth}};
    };
    QJsonObject rules{{"gap", c.rules.gap}};
    if (c.rules.halfWidth) {
        rules.insert("box", QJsonArray{*c.rules.halfWidth, *c.rules.halfHeight});
    }
    QJsonArray files;
    for (const std::string& f : written) {
        files.append(QString::fromStdString(f));
    }
    const QJsonObject json{
        {"goal", QString(goal.maximise ? "maximise " : "minimise ") + goal.name},
        {"unit", UnitName(s.scene.unit)},
        {"rules", rules},
        {"method", BoxMethod(s.method)},
        {"evaluations", s.evaluations},
        {"rays", static_cast<double>(s.rays)},
        {"final_rays", static_cast<double>(s.finalRays)},
        {"seed", static_cast<double>(s.seed)},
        {"fresh_seed", static_cast<double>(c.ellipses.freshSeed)},
        {"complete", !c.stopped},
        {"ellipse", QJsonObject{{"a", e.a},
                                {"b", e.b},
                                {"places", PlacesJson(e.places)},
                                {"figure", estimate(e.figure)},
                                {"rod", estimate(e.rod)},
                                {"fates", FatesJson(e.fates)},
                                {"designs", static_cast<int>(c.ellipses.evaluated.size())},
                                {"broken", CountBroken(c.ellipses.evaluated)},
                                {"seconds", c.ellipses.seconds}}},
        {"free_form", QJsonObject{{"centre", QJsonArray{w.curve.centre.x, w.curve.centre.y}},
                                  {"cosines", NumbersJson(w.curve.cosines)},
                                  {"sines", NumbersJson(w.curve.sines)},
                                  {"facets", s.facets},
                                  {"places", PlacesJson(w.places)},
                                  {"figure", estimate(w.figure)},
                                  {"rod", estimate(w.rod)},
                                  {"fates", FatesJson(w.fates)},
                                  {"designs", static_cast<int>(c.walls.evaluated.size())},
                                  {"broken", CountBroken(c.walls.evaluated)},
                                  {"seconds", c.walls.seconds}}},
        {"gain", estimate(c.gain)},
        {"files", files}};
    out << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString() << '\n';
}

std::string Seconds(double seconds) {
    return ShortestText(std::round(seconds * 10) / 10) + " s";
}

void PrintText(std::ostream& out, const WallComparisonSettings& s, const WallComparison& c,
               const std::vector<std::string>& written) {
    const WallGoalInfo& goal = WallGoalOf(s.goal);
    const EllipseDesign& e = c.ellipses.finalists.front();
    const WallDesign& w = c.walls.finalists.front();
    const std::string unit = std::string(" ") + UnitName(s.scene.unit);
    const std::string fresh = " (fresh seed, " + std::to_string(s.finalRays) + " rays)\n";
    out << "goal = " << (goal.maximise ? "maximise " : "minimise ") << goal.name << '\n'
        << "rules = gap " << ShortestText(c.rules.gap) << unit;
    if (c.rules.halfWidth) {
        out << ", |x| <= " << ShortestText(*c.rules.halfWidth)
            << ", |y| <= " << ShortestText(*c.rules.halfHeight) << unit;
    }
    out << "\nmethod = " << BoxMethod(s.method) << '\n'
        << "search = " << s.evaluations << " designs each, " << s.rays << " rays each, seed "
        << s.seed << '\n'
        << "best ellipse = a " << ShortestText(e.a) << ", b " << ShortestText(e.b) << unit << "; "
        << Places(c.ellipseScene) << '\n'
        << "  " << goal.name << " = " << Figure(e.figure) << fresh << "free-form wall = " << s.terms
        << " terms" << (s.asymmetric ? "" : ", symmetric") << ", " << s.facets << " facets; "
        << Places(c.wallScene) << '\n'
        << "  " << goal.name << " = " << Figure(w.figure) << fresh << "gain = " << Figure(c.gain)
        << '\n';
    PrintFates(out, e.fates, w.fates);
    out << "designs = ellipse " << c.ellipses.evaluated.size() << " ("
        << CountBroken(c.ellipses.evaluated) << " broke the rules) in "
        << Seconds(c.ellipses.seconds) << "; free form " << c.walls.evaluated.size() << " ("
        << CountBroken(c.walls.evaluated) << ") in " << Seconds(c.walls.seconds) << '\n';
    if (c.stopped) {
        out << "incomplete: stopped by " << (Interrupted() ? "Ctrl-C" : "--seconds") << '\n';
    }
    for (const std::string& f : written) {
        out << "wrote " << f << '\n';
    }
}

} // namespace

const char* WallUsage() {
    return "usage: orvane-batch wall [--scene FILE.json] [--out DIR] [--evals N] [--seconds S] "
           "[OPTIONS]\n"
           "Designs a free-form reflector for the scene's lamps and rods, and the best ellipse "
           "under the\n"
           "same rules and budget; reports both, traced again with a fresh seed and more rays, "
           "and the\n"
           "gain, with both designs' fates (where the emitted power ends) side by side. The "
           "free form\n"
           "is a curve in polar form about the origin, r(t) = c0 + sum c_k cos kt + s_k sin kt, "
           "started\n"
           "from a fit to the best ellipse and sampled into a polygon. Every design keeps the "
           "rules: the\n"
           "curve is simple, encloses every body and stays in the box, and any two of wall, "
           "lamps, rods\n"
           "and tubes keep the gap. Lengths are in the scene's unit.\n"
           "  --scene FILE.json  the lamps, rods, tubes, height and reflectances (its wall is "
           "replaced);\n"
           "                     default: the window's starting cavity, in mm, with a black "
           "rod\n"
           "  --maximise rod     the rods' share of the emitted power (the default)\n"
           "  --maximise rod-w   the watts absorbed in the rods (lamps with electrical "
           "powers)\n"
           "  --minimise cv      the first rod's cv: of its absorption map, or of its arrival "
           "by angle\n"
           "                     for a black rod\n"
           "  --gap G            the least gap between any two of wall, lamps, rods and tubes "
           "(0.5)\n"
           "  --box X,Y          every wall point within |x| <= X, |y| <= Y; default: the "
           "scene's wall's\n"
           "                     own box; --box none: no box\n"
           "  --terms K          the curve's terms (8)\n"
           "  --asymmetric       sine terms too: the curve need not be symmetric about the x "
           "axis\n"
           "  --facets M         the polygon's facets (720)\n"
           "  --span S           each term varies by +-S x c0 about the fit (0.25)\n"
           "  --move-bodies      the lamps and rods move too (along x; also along y with "
           "--asymmetric),\n"
           "                     in both searches\n"
           "  --evals N          designs traced by each search (2000)\n"
           "  --seconds S        stops the searches after S seconds in all (the fresh traces "
           "follow);\n"
           "                     then the same seed need not give the same result\n"
           "  --rays N           rays of each design (50000); every design of a search is "
           "traced with\n"
           "                     the same seed, so that the goal changes only with the design\n"
           "  --final-rays N     rays of each finalist's fresh trace (2000000)\n"
           "  --finalists N      the best designs of each search traced again (3)\n"
           "  --seed N           the searches' seed (1); the fresh traces use a seed made from "
           "it\n"
           "  --method global|multistart\n"
           "                     global (the default): DIRECT-L, Subplex from its best, "
           "DIRECT-L again;\n"
           "                     multistart: Subplex from the fit and from --starts N - 1 "
           "starts about it\n"
           "  --starts N         multistart's starts (3)\n"
           "  --threads N        threads of each trace (0: one per core)\n"
           "  --out DIR          writes free_form_wall.json and best_ellipse_wall.json (scene "
           "files),\n"
           "                     profile.csv, profile.dxf and profile.svg (the free form's "
           "vertices),\n"
           "                     walls.png (the free form over the best ellipse), "
           "convergence.csv and\n"
           "                     convergence.png (each search's figures in order, and the "
           "best so far)\n"
           "  --json             the figures as JSON\n"
           "  --quiet            no progress line\n"
           "The progress shows on stderr. The same seed and --evals give the same result.\n"
           "Exit status: 0 it ran, 1 no design kept the rules, 2 a usage error or a scene "
           "refused, 3 a\n"
           "file was not written, 130 Ctrl-C stopped it (what was found is still reported).\n";
}

std::optional<WallArgs> ParseWallArgs(const std::vector<std::string>& args, bool& help,
                                      std::string& error) {
    WallArgs result;
    help = false;
    ArgCursor cursor(args);
    bool goalGiven = false;
    while (cursor.Next()) {
        const std::string& option = cursor.Option();
        long long n = 0;
        bool ok = true;
        if (option == "--help") {
            help = true;
            return std::nullopt;
        } else if (option == "--scene" || option == "--out") {
            const std::optional<std::string> value = cursor.Value(error);
            ok = value && !value->empty();
            if (ok) {
                (option == "--scene" ? result.scenePath : result.outDir) = *value;
            } else if (error.empty()) {
                error = "option " + option + " needs a value";
            }
        } else if (option == "--box") {
            const std::optional<std::string> value = cursor.Value(error);
            ok = value && TakeBox(*value, result.settings, error);
        } else if (option == "--maximise" || option == "--minimise") {
            const std::optional<std::string> value = cursor.Value(error);
            const std::optional<WallGoal> goal = value ? WallGoalNamed(*value) : std::nullopt;
            ok = goal && WallGoalOf(*goal).maximise == (option == "--maximise") && !goalGiven;
            if (ok) {
                result.settings.goal = *goal;
                goalGiven = true;
            } else if (value && error.empty()) {
                error = goalGiven ? "give one goal"
                                  : option + " " + *value +
                                        ": use --maximise rod, --maximise rod-w or --minimise cv";
            }
        } else if (option == "--gap") {
            ok = TakeNumber(cursor, 0, true, result.settings.gap, error);
        } else if (option == "--span") {
            ok = TakeNumber(cursor, 0, false, result.settings.span, error);
        } else if (option == "--seconds") {
            double seconds = 0;
            ok = TakeNumber(cursor, 0, false, seconds, error);
            result.settings.seconds = seconds;
        } else if (option == "--terms") {
            ok = TakeCount(cursor, 1, kMostTerms, n, error);
            result.settings.terms = static_cast<int>(n);
        } else if (option == "--facets") {
            ok = TakeCount(cursor, 16, kMostFacets, n, error);
            result.settings.facets = static_cast<int>(n);
        } else if (option == "--evals") {
            ok = TakeCount(cursor, 1, kMostEvaluations, n, error);
            result.settings.evaluations = static_cast<int>(n);
        } else if (option == "--starts") {
            ok = TakeCount(cursor, 1, 1000, n, error);
            result.settings.starts = static_cast<int>(n);
        } else if (option == "--finalists") {
            ok = TakeCount(cursor, 1, 100, n, error);
            result.settings.finalists = static_cast<int>(n);
        } else if (option == "--threads") {
            ok = TakeCount(cursor, 0, 4096, n, error);
            result.settings.threads = static_cast<int>(n);
        } else if (option == "--rays" || option == "--final-rays") {
            ok = TakeCount(cursor, 1, kMostRays, n, error);
            (option == "--rays" ? result.settings.rays : result.settings.finalRays) = n;
        } else if (option == "--seed") {
            const std::optional<std::string> value = cursor.Value(error);
            const std::optional<std::uint64_t> seed = value ? Seed(*value) : std::nullopt;
            ok = seed.has_value();
            if (ok) {
                result.settings.seed = *seed;
            } else if (value) {
                error = "--seed " + *value + ": a whole number from 0 to " +
                        std::to_string(kLargestSeed);
            }
        } else if (option == "--method") {
            const std::optional<std::string> value = cursor.Value(error);
            ok = value && (*value == "global" || *value == "multistart");
            if (ok) {
                result.settings.method =
                    *value == "global" ? BoxMethodKind::GlobalThenLocal : BoxMethodKind::Multistart;
            } else if (value) {
                error = "--method " + *value + ": use global or multistart";
            }
        } else if (option == "--asymmetric") {
            ok = cursor.Flag(error);
            result.settings.asymmetric = true;
        } else if (option == "--move-bodies") {
            ok = cursor.Flag(error);
            result.settings.moveBodies = true;
        } else if (option == "--json") {
            ok = cursor.Flag(error);
            result.json = true;
        } else if (option == "--quiet") {
            ok = cursor.Flag(error);
            result.quiet = true;
        } else {
            error = UnknownOptionError(cursor.Argument(), WallUsage());
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return result;
}

int RunWallCommand(const WallArgs& args, std::ostream& out, std::ostream& err) {
    // Step: the scene, and the folder checked before the long run
    WallComparisonSettings settings = args.settings;
    settings.scene = StartingScene();
    if (args.scenePath) {
        SceneReading reading = ReadSceneFile(*args.scenePath);
        if (!reading.scene) {
            for (const Problem& p : reading.problems) {
                err << "orvane-batch: " << p.message << '\n';
            }
            return 2;
        }
        settings.scene = *reading.scene;
    }
    if (args.outDir) {
        if (!QDir().mkpath(QString::fromStdString(*args.outDir))) {
            err << "orvane-batch: cannot make the folder " << *args.outDir << '\n';
            return 3;
        }
        if (!CanWrite(*args.outDir + "/convergence.csv", err)) {
            return 3;
        }
    }

    // Step: both searches, until Ctrl-C or the time bound
    CatchInterrupt interrupt;
    settings.stop = [] { return Interrupted(); };
    WallComparison c;
    try {
        std::optional<ProgressLine> line;
        std::string shown;
        settings.progress = [&](const char* search, int done, int budget) {
            if (shown != search) {
                line.reset();
                line.emplace(search == std::string("ellipse") ? "ellipses" : "free-form walls",
                             args.quiet);
                shown = search;
            }
            line->Tell(static_cast<std::size_t>(done), static_cast<std::size_t>(budget));
        };
        c = CompareWalls(settings);
    } catch (const ProblemError& e) {
        err << "orvane-batch: " << e.what() << '\n';
        if (Interrupted()) {
            return kInterruptedStatus;
        }
        return e.ExitStatus();
    }
    const WallGoalInfo& goal = WallGoalOf(settings.goal);
    const EllipseDesign& bestEllipse = c.ellipses.finalists.front();
    const WallDesign& bestWall = c.walls.finalists.front();

    // Step: the files
    std::vector<std::string> written;
    bool wrote = true;
    if (args.outDir) {
        const std::vector<NamedHistory> histories = {
            {"ellipse", SearchHistory(DesignFigures(c.ellipses.evaluated), goal.maximise)},
            {"free-form", SearchHistory(DesignFigures(c.walls.evaluated), goal.maximise)}};
        const std::string labels[2] = {
            "free form: " + std::string(goal.name) + " " + Figure(bestWall.figure),
            "best ellipse: " + std::string(goal.name) + " " + Figure(bestEllipse.figure)};
        wrote = WriteOutputs(*args.outDir, c.wallScene, c.ellipseScene, histories, goal.name,
                             labels, written, err);
    }

    // Step: the report
    if (args.json) {
        PrintJson(out, settings, c, written);
    } else {
        PrintText(out, settings, c, written);
    }
    if (Interrupted()) {
        return kInterruptedStatus;
    }
    return wrote ? 0 : 3;
}
